#include "store/ShowStore.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include "dmx/UptimeClock.h"
#include "engine/LightingEngine.h"
#include "fixtures/BuiltInProfiles.h"
#include "model/core/LargeText.h"
#include "model/look/StatesAhead.h"
#include "model/show/ShowReadInPlace.h"
#include "store/ShowWriter.h"
#include "store/StoreLog.h"

namespace lumora {

namespace {

// What reading show.json gave: the bytes, or that it is not there, or why it could not be read.
struct ShowFileBytes {
    std::optional<LargeText> bytes;
    bool missing = false;
    QString error;
};

// A large show file is read in pieces of this size on up to this many threads.
constexpr size_t showFileReadPiece = size_t(8) << 20;
constexpr int showFileReadThreads = 4;

ShowFileBytes readShowFileBytes(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // Only a file that is not there is a new show; anything else may hide the operator's show.
        if (error == ENOENT) return {std::nullopt, true, {}};
        return {std::nullopt, false, QString::fromLocal8Bit(std::strerror(error))};
    }
    // Read straight into a buffer of the file's size and of our own (backed by huge pages where
    // the system can, and given back behind the parse): a large show read through a small chunk
    // was copied twice and faulted in 4 KiB at a time.
    struct stat info {};
    size_t expected = 0;
    if (::fstat(fd, &info) == 0 && info.st_size > 0) expected = size_t(info.st_size);
    // Room past the end: the end of the file is seen without growing, and the reader adds its
    // zeros without moving it.
    LargeText bytes(expected + 1, expected + 64);
    size_t used = 0;
    // A large file in pieces on several threads: the pages' faults (zeroing, and the room the
    // system makes for huge pages) are most of a read from the page cache, and they share out.
    if (expected >= showFileReadPiece * 2) {
        std::atomic<bool> whole{true};
        std::atomic<int> failed{0};
        const size_t pieces = (expected + showFileReadPiece - 1) / showFileReadPiece;
        json::shareOut(pieces, showFileReadThreads, [&](size_t i) {
            size_t at = i * showFileReadPiece;
            const size_t to = std::min(expected, at + showFileReadPiece);
            while (at < to && whole.load(std::memory_order_relaxed)) {
                const ssize_t n = ::pread(fd, bytes.data() + at, to - at, off_t(at));
                if (n > 0) {
                    at += size_t(n);
                } else if (n < 0 && errno == EINTR) {
                    continue;
                } else {
                    // Failed, or the file is shorter than a moment ago: then it is read in one go.
                    if (n < 0) failed.store(errno);
                    whole.store(false);
                }
            }
        });
        if (const int error = failed.load()) {
            ::close(fd);
            return {std::nullopt, false, QString::fromLocal8Bit(std::strerror(error))};
        }
        // Then on from the end as one read would go, in case the file has grown since (pieces
        // leave the file's offset at its start).
        if (whole.load() && ::lseek(fd, off_t(expected), SEEK_SET) == off_t(expected)) used = expected;
    }
    for (;;) {
        if (used == bytes.size()) bytes.resize(bytes.size() + std::max<size_t>(bytes.size() / 2, 1 << 16));
        const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (n > 0) {
            used += size_t(n);
            continue;
        }
        if (n == 0) break;
        if (errno == EINTR) continue;
        const int error = errno;
        ::close(fd);
        return {std::nullopt, false, QString::fromLocal8Bit(std::strerror(error))};
    }
    bytes.resize(used);
    ::close(fd);
    return {std::move(bytes), false, {}};
}

// The show in the file's bytes, parsed where they lie and given back as the parse passes them. A
// text only Qt's reader takes as Qt does (rare: by then the fast reader has let the bytes go) is
// read from the file again for that reader.
ShowRead readShowFileText(const QString& path, LargeText bytes) {
    if (std::optional<ShowRead> read = readShowInPlace(std::move(bytes))) return std::move(*read);
    ShowFileBytes again = readShowFileBytes(path);
    if (!again.bytes)
        throw JsonError({}, QStringLiteral("The show file could not be read a second time (%1).")
                                .arg(again.missing ? QStringLiteral("it is gone") : again.error));
    return readShow(QByteArray::fromRawData(again.bytes->data(), qsizetype(again.bytes->size())));
}

// show.json -> show.<word>-<seconds>.json beside it; a name already taken gets "-2", "-3", ...
QString siblingCopyName(const QString& path, const QString& word, qint64 seconds) {
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    const QString stem = suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
    const QString base = stem + QLatin1Char('.') + word + QLatin1Char('-') + QString::number(seconds);
    QString candidate = base + QStringLiteral(".json");
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = base + QLatin1Char('-') + QString::number(n) + QStringLiteral(".json");
    return candidate;
}

// "houseZones should be a list but is a number." Some reasons already begin with their key path.
QString lossSentence(const json::Dropped& d) {
    QString sentence = d.reason;
    if (!d.path.isEmpty() && !sentence.startsWith(d.path)) sentence = d.path + QLatin1Char(' ') + sentence;
    if (!sentence.endsWith(QLatin1Char('.'))) sentence += QLatin1Char('.');
    return sentence;
}

}  // namespace

void ShowStore::load() {
    const QString path = *fileURL_;
    const QString fileName = QFileInfo(path).fileName();
    ShowFileBytes read = readShowFileBytes(path);
    if (read.missing) return;
    if (!read.bytes) {
        savingEnabled_ = false;
        fileProblem_ = QStringLiteral("Lumora couldn’t read %1 (%2), so it opened an empty show and won’t save over "
                                      "the file. Fix the problem and restart Lumora.")
                           .arg(fileName, read.error);
        qCCritical(lcStoreShow).noquote() << "couldn't read" << fileName << "(" + read.error + ");"
                                          << "starting empty with saving off";
        return;
    }
    try {
        ShowRead shown = readShowFileText(path, std::move(*read.bytes));
        read.bytes.reset();
        *show_ = std::move(shown.show);
        if (!shown.dropped.empty()) {
            for (const json::Dropped& d : shown.dropped) lossReport_.append(lossSentence(d));
            keepOriginalAs = siblingCopyName(path, QStringLiteral("before-repair"), qint64(unixNow()));
            qCWarning(lcStoreShow).noquote() << fileName << "read with" << shown.dropped.size()
                                             << "values dropped; the original is kept before the first save";
        }
    } catch (const JsonError& e) {
        QString why = QString::fromUtf8(e.what());
        if (why.endsWith(QLatin1Char('.'))) why.chop(1);  // it sits inside a sentence of ours
        const QString copy = siblingCopyName(path, QStringLiteral("unreadable"), qint64(std::trunc(unixNow())));
        try {
            copyFileVerified(path, copy);
            qCCritical(lcStoreShow).noquote() << QStringLiteral("%1 unreadable (%2); kept a copy, starting empty").arg(fileName, why);
            // Not a problem that blocks saving, so it goes with what the reading lost.
            lossReport_.append(QStringLiteral("%1 couldn’t be read (%2), so Lumora started an empty show. The file is "
                                              "kept as “%3”.")
                                   .arg(fileName, why, QFileInfo(copy).fileName()));
        } catch (const std::runtime_error& copyError) {
            // Without a checked copy the next save would destroy the only original.
            savingEnabled_ = false;
            const QString copyWhy = QString::fromUtf8(copyError.what());
            qCCritical(lcStoreShow).noquote()
                << QStringLiteral("%1 unreadable (%2); couldn't keep a copy (%3), starting empty with saving off")
                       .arg(fileName, why, copyWhy);
            fileProblem_ = QStringLiteral("%1 couldn’t be read (%2), and Lumora couldn’t keep a copy of it (%3), so it "
                                          "opened an empty show and won’t save over the file. Move the file somewhere "
                                          "safe and restart Lumora.")
                               .arg(fileName, why, copyWhy);
        }
    }
}

void ShowStore::refreshBuiltInProfiles() {
    // Replace stale copies of the built-ins the show uses; add none it does not.
    for (const FixtureProfile& builtIn : builtInProfiles())
        if (auto it = show_->profiles.find(builtIn.id); it != show_->profiles.end()) it->second = builtIn;
}

void ShowStore::pushFirstLook() {
    LookState look = resolveFollowingBackdrops(show_->live);
    const double now = uptime_->uptime();
    std::lock_guard guard(engine_->lock);
    engine_->setLook(false, std::move(look), 0, now);
}

}  // namespace lumora
