/*
 * Answers whether a file's content has a given SHA-256 without making the caller wait for the
 * hashing. verdict() looks up the path's cached result; for a new or changed file it records that
 * hashing is under way and hands the work to the thread pool. The worker stores the result under
 * the same lock and then has `hashed` called, after which asking again gives a settled answer.
 */
#include "media/show/MediaFileCheck.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QFile>
#include <QThreadPool>

#include "media/search/LumoraMediaSearch.h"

namespace lumora {

// The constructor is private, out of reach of std::make_shared. The object must be owned by a
// shared_ptr for weak_from_this() in hash() to work.
std::shared_ptr<MediaFileCheck> MediaFileCheck::create(std::function<void()> hashed) {
    return std::shared_ptr<MediaFileCheck>(new MediaFileCheck(std::move(hashed)));
}

std::optional<MediaFileCheck::Stamp> MediaFileCheck::stampOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return Stamp{qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

MediaFileCheck::Verdict MediaFileCheck::verdict(const QString& path, const QString& sha256) {
    const std::optional<Stamp> stamp = stampOf(path);
    if (!stamp) return Verdict::differs;
    {
        std::lock_guard guard(lock);
        Known& k = known[path];
        if (k.stamp == *stamp && (k.hash || k.hashing)) {
            if (k.hashing) return Verdict::unknown;
            return *k.hash == sha256.toLower() ? Verdict::matches : Verdict::differs;
        }
        // Marked as hashing before the lock is released, so a second caller with the same stamp
        // gets unknown and starts no second hash.
        k = Known{*stamp, std::nullopt, true};
    }
    hash(path, *stamp);
    return Verdict::unknown;
}

void MediaFileCheck::hash(const QString& path, Stamp stamp) {
    // The task holds only a weak reference: dropping the checker also cancels a hash in progress,
    // through expired().
    std::weak_ptr<MediaFileCheck> weak = weak_from_this();
    QThreadPool::globalInstance()->start([weak, path, stamp] {
        const std::optional<QString> sha = LumoraMediaSearch::fileSHA256(path, [weak] { return weak.expired(); });
        const std::shared_ptr<MediaFileCheck> self = weak.lock();
        if (!self) return;
        {
            std::lock_guard guard(self->lock);
            Known& k = self->known[path];
            if (!(k.stamp == stamp)) return;  // changed meanwhile: its own hash is under way
            k.hashing = false;
            // An unreadable file keeps no hash: it differs until it changes.
            k.hash = sha.value_or(QString());
        }
        if (!self->hashed || !QCoreApplication::instance()) return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak] {
                if (const auto s = weak.lock(); s && s->hashed) s->hashed();
            },
            Qt::QueuedConnection);
    });
}

}  // namespace lumora
