#include "media/sites/FolderTree.h"

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

namespace lumora {

namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The names in the folder open as `fd`; the descriptor stays open and its own.
bool namesIn(int fd, std::vector<std::string>& names) {
    const int reading = ::openat(fd, ".", folderFlags);
    if (reading < 0) return false;
    DIR* dir = ::fdopendir(reading);
    if (!dir) {
        ::close(reading);
        return false;
    }
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return true;
}

// Walks below the folder open as `top` (taken), depth first, holding one descriptor at a time:
// `entry` sees every entry that is not a folder, `leave` every folder once its contents were seen,
// each with the descriptor of the folder that holds it. Returns false when a folder couldn't be read.
bool walk(int top, const std::function<void(int, const std::string&, const struct stat&)>& entry,
          const std::function<void(int, const std::string&)>& leave) {
    struct Level {
        std::string name;  // this folder's name in the one above
        std::vector<std::string> pending;
    };
    bool whole = true;
    int fd = top;
    std::vector<Level> levels(1);
    if (!namesIn(fd, levels.back().pending)) whole = false;
    for (;;) {
        Level& here = levels.back();
        if (here.pending.empty()) {
            if (levels.size() == 1) break;
            const std::string name = std::move(here.name);
            levels.pop_back();
            // The folder was opened without following links, so ".." is the one it was reached from.
            const int up = ::openat(fd, "..", folderFlags);
            ::close(fd);
            if (up < 0) return false;
            fd = up;
            leave(fd, name);
            continue;
        }
        const std::string name = std::move(here.pending.back());
        here.pending.pop_back();
        struct stat st {};
        if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            whole = false;
            continue;
        }
        if (!S_ISDIR(st.st_mode)) {
            entry(fd, name, st);
            continue;
        }
        const int down = ::openat(fd, name.c_str(), folderFlags);
        if (down < 0) {
            whole = false;
            continue;
        }
        ::close(fd);
        fd = down;
        levels.push_back({name, {}});
        if (!namesIn(fd, levels.back().pending)) whole = false;
    }
    ::close(fd);
    return whole;
}

}  // namespace

bool FolderTree::remove(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    const int top = ::open(path.constData(), folderFlags);
    if (top < 0) {
        if (errno == ENOENT) return true;
        if (errno == ENOTDIR || errno == ELOOP) return ::unlink(path.constData()) == 0;
        return false;
    }
    bool gone = true;
    const bool walked = walk(
        top,
        [&](int fd, const std::string& name, const struct stat&) {
            if (::unlinkat(fd, name.c_str(), 0) != 0) gone = false;
        },
        [&](int fd, const std::string& name) {
            if (::unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0) gone = false;
        });
    return walked && gone && ::rmdir(path.constData()) == 0;
}

uint64_t FolderTree::regularFileBytes(const QString& folder) {
    const int top = ::open(QFile::encodeName(folder).constData(), folderFlags);
    if (top < 0) return 0;
    uint64_t total = 0;
    walk(
        top,
        [&](int, const std::string&, const struct stat& st) {
            if (S_ISREG(st.st_mode) && st.st_size > 0) total += uint64_t(st.st_size);
        },
        [](int, const std::string&) {});
    return total;
}

}  // namespace lumora
