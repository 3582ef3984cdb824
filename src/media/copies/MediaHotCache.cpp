/*
 * Keeps copies of wanted media files in one folder, each named by its SHA-256, and records them in
 * a JSON manifest. Owners declare the hashes they want; missing ones wait in a list until a job on
 * the serial queue copies them one at a time into a .partial folder, checks the hash and renames
 * the result into place. A refresh looks for damaged copies and changed originals, and can bring
 * in a newer version, linked to the old hash by an update. Unwanted copies leave by replacement,
 * age or total size. One lock guards this state and is released for copying, hashing and
 * callbacks; methods ending in Locked expect the caller to hold it.
 */
#include "media/copies/MediaHotCache.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <future>
#include <system_error>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>

#include "dmx/SerialQueue.h"
#include "dmx/UptimeClock.h"
#include "model/media/MountFacts.h"
#include "model/media/Sha256.h"

Q_LOGGING_CATEGORY(lcHotMedia, "com.orvane.lumora.HotMedia")

namespace lumora {

namespace {

// One piece is 16 slices of 262,144 bytes. The piece is also how far a source may grow past its
// starting size before copyFile gives up on it.
constexpr qint64 copyPiece = 4'194'304;
constexpr qint64 checkPiece = 1'048'576;
constexpr qint64 copySlice = 262'144;
// Seconds between two progress reports, so about four a second at most. A copy also learns only at
// these moments that nobody wants it any more.
constexpr double reportEvery = 0.25;

QByteArray nativePath(const QString& path) { return QFile::encodeName(path); }

// Closes a descriptor at the end of its scope.
struct FileDescriptor {
    int fd = -1;
    explicit FileDescriptor(int fd) : fd(fd) {}
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
    // Two holders of one descriptor would both close it, and the second close could hit an
    // unrelated file that had been given the same number since.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
};

// Opens only a regular file, without blocking on a FIFO or a device on the way.
int openRegularForReading(const QString& path) {
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    // The check is made on the open descriptor, not on the path, so it speaks of the very file
    // that will be read even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Gives the bytes read, 0 at the end of the file or a negative number on an error. A read cut
// short by a signal is started again; a short read is handed on, so callers must loop.
ssize_t readSome(int fd, char* into, size_t size) {
    for (;;) {
        const ssize_t n = ::read(fd, into, size);
        if (n >= 0 || errno != EINTR) return n;
    }
}

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write may take only part of the data, so the rest is offered again from where it
        // stopped.
        data += n;
        size -= size_t(n);
    }
    return true;
}

// The SHA-256 of a whole regular file, read a megabyte at a time; none when it cannot be read or
// the cache stops meanwhile.
std::optional<QString> hashOfFile(const QString& path, const std::atomic<bool>& stopping) {
    FileDescriptor in(openRegularForReading(path));
    if (in.fd < 0) return std::nullopt;
    Sha256 sha;
    std::vector<char> buffer(checkPiece);
    for (;;) {
        // Looked at before each megabyte, so stopping the cache doesn't have to wait for a large
        // file on a slow share to be read to its end.
        if (stopping) return std::nullopt;
        const ssize_t n = readSome(in.fd, buffer.data(), buffer.size());
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        sha.add(buffer.data(), size_t(n));
    }
    return sha.finishHex();
}

void removeFile(const QString& path) { ::unlink(nativePath(path).constData()); }

// Gives none for a missing file and also for a folder or a device, so callers can use it as a test
// that a copy is really there.
std::optional<int64_t> sizeOfFile(const QString& path) {
    struct stat st {};
    if (::stat(nativePath(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return int64_t(st.st_size);
}

// The nanoseconds become a fraction: 100 s and 500,000,000 ns give 100.5.
Date modifiedOf(const struct stat& st) {
    return Date::fromUnix(double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) / 1e9);
}

bool isNetworkMagic(unsigned long magic) {
    switch (magic) {
    case 0x6969:      // nfs
    case 0x517b:      // smb
    case 0xff534d42:  // cifs
    case 0xfe534d42:  // smb2
    case 0x00c36400:  // ceph
    case 0x01021997:  // 9p
        return true;
    default:
        return false;
    }
}

// Whether the block device behind `device` is removable or hangs off USB; none when /sys says nothing.
std::optional<bool> isExternalDevice(dev_t device) {
    const QString link = QStringLiteral("/sys/dev/block/%1:%2").arg(major(device)).arg(minor(device));
    const QString real = QFileInfo(link).canonicalFilePath();
    // The link leads nowhere for devices that /sys doesn't list under a block number, and then
    // nothing can be said of them.
    if (real.isEmpty()) return std::nullopt;
    if (real.contains(QLatin1String("/usb"))) return true;
    // A partition says nothing of its own; its disk, one folder up, does.
    for (const QString& dir : {real, QFileInfo(real).path()}) {
        QFile removable(dir + QStringLiteral("/removable"));
        if (removable.open(QIODevice::ReadOnly)) return removable.readAll().trimmed() == "1";
    }
    return std::nullopt;
}

// Copy files are the hash, a dot and an extension; nothing else in the folder is a copy.
std::optional<std::pair<QString, QString>> copyFileName(const QString& name) {
    // The dot is required even when the extension is empty, and capital hex digits don't match, so
    // a file named that way is never taken for a stray and never deleted as one.
    static const QRegularExpression pattern(QStringLiteral("^([0-9a-f]{64})\\.([a-z0-9]{0,16})$"));
    const auto m = pattern.match(name);
    if (!m.hasMatch()) return std::nullopt;
    return std::make_pair(m.captured(1), m.captured(2));
}

// On Linux a nice value belongs to a single thread, so giving the calling thread's own id slows
// that thread alone and leaves the rest of the program as it was.
void lowerThreadPriority() { ::setpriority(PRIO_PROCESS, pid_t(::gettid()), 10); }

}  // namespace

// Makes the folder, loads the manifest and brings it in line with the files on disk before anyone
// else can see the cache, which is why no lock is taken here. Throws MediaHotOpenError when the
// folder cannot be made; a manifest that cannot be opened just leaves the cache empty.
std::shared_ptr<MediaHotCache> MediaHotCache::open(const QString& folder, Options options, LocalityFunction locality,
                                                   Clocks clocks) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(nativePath(folder).toStdString()), error);
    if (error) throw MediaHotOpenError(error.message());
    // The cache must be owned by a shared_ptr from the start, because schedulePump calls
    // weak_from_this.
    std::shared_ptr<MediaHotCache> cache(new MediaHotCache(folder, options, std::move(locality), std::move(clocks)));
    QFile file(QDir(folder).filePath(QStringLiteral("HotMedia.json")));
    if (file.open(QIODevice::ReadOnly)) cache->manifest_ = decodeMediaHotManifest(file.readAll());
    std::set<QString> named;
    for (auto it = cache->manifest_.entries.begin(); it != cache->manifest_.entries.end();) {
        // An entry whose file is gone is dropped, since state would otherwise report it as present
        // and needsCopy would never ask for it again.
        if (sizeOfFile(QDir(folder).filePath(it->second.fileName()))) {
            named.insert(it->second.fileName());
            ++it;
        } else {
            it = cache->manifest_.entries.erase(it);
        }
    }
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        const auto parts = copyFileName(info.fileName());
        // A file with a copy's name that no entry mentions is a stray. It is remembered so that it
        // counts toward the size limit and can expire, but it isn't offered as a copy.
        if (!parts || named.count(info.fileName())) continue;
        Entry stray;
        stray.sha256 = parts->first;
        stray.fileExtension = parts->second;
        stray.bytes = info.size();
        // The manifest has no date of use for a stray, so the file's own modification time stands
        // in for it when its age is judged.
        stray.lastUsed = Date::fromUnix(double(info.lastModified().toMSecsSinceEpoch()) / 1000);
        stray.copiedAt = stray.lastUsed;
        cache->strays.push_back(stray);
    }
    // No copy can be running yet, so partial files of any age are leftovers from an earlier run.
    cache->sweepPartials(0);
    return cache;
}

MediaHotCache::MediaHotCache(QString folder, Options options, LocalityFunction locality, Clocks clocks)
    : folder_(std::move(folder)),
      options_(options),
      localityOf(locality ? std::move(locality) : LocalityFunction(&MediaHotCache::defaultLocality)),
      clocks(std::move(clocks)),
      queue(std::make_unique<SerialQueue>("com.orvane.media-hot-cache", lowerThreadPriority, "media-hot-cache")) {}

MediaHotCache::~MediaHotCache() {
    // The pump holds the cache while it runs; when it held the last reference, the queue cannot
    // join its own thread, so another thread ends it.
    if (queue->isCurrent()) std::thread([q = std::move(queue)]() mutable { q.reset(); }).detach();
}

Date MediaHotCache::now() const { return clocks.now ? clocks.now() : Date::now(); }

// Progress reports are timed by this steady clock rather than by now(), so a change of the
// system's date can't hold them back or let them flood.
double MediaHotCache::uptime() const {
    if (clocks.uptime) return clocks.uptime->uptime();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void MediaHotCache::setOnChange(std::function<void()> callback) {
    std::lock_guard hold(lock);
    onChange = std::move(callback);
}

void MediaHotCache::notify() {
    std::function<void()> call;
    {
        std::lock_guard hold(lock);
        // The callback is copied and then called without the lock, because it may well ask for
        // state() or summary(), which take it. It runs on whichever thread made the change, often
        // the queue's.
        call = onChange;
    }
    if (call) call();
}

// Sorts a path into away (missing, unreadable or not a regular file), remote (a network share or
// an external drive) or local. An external drive counts as remote because it can be unplugged like
// a share, so its files are worth copying.
MediaHotCache::Locality MediaHotCache::defaultLocality(const QString& path) {
    const QByteArray native = nativePath(path);
    struct stat st {};
    if (::access(native.constData(), R_OK) != 0 || ::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return Locality::away;
    const auto types = mountTypes();
    // The mount table is asked first, by device number; statfs serves only for a device the table
    // doesn't list. When that fails as well, the file is taken as local.
    const auto type = types.find(quint64(st.st_dev));
    if (type != types.end()) {
        if (isNetworkFileSystem(*type)) return Locality::remote;
    } else {
        struct statfs fs {};
        if (::statfs(native.constData(), &fs) != 0) return Locality::local;
        if (isNetworkMagic(static_cast<unsigned long>(fs.f_type))) return Locality::remote;
    }
    // When /sys can't tell whether the drive is external, it is treated as a built-in disk.
    return isExternalDevice(st.st_dev).value_or(false) ? Locality::remote : Locality::local;
}

void MediaHotCache::saveManifest() {
    QByteArray bytes;
    {
        // The lock covers only the encoding, which gives one consistent picture; writing to disk
        // may be slow and would hold up readers such as state().
        std::lock_guard hold(lock);
        bytes = encodeMediaHotManifest(manifest_);
    }
    QSaveFile file(QDir(folder_).filePath(QStringLiteral("HotMedia.json")));
    // A failed save is tried again at the next change; the manifest in memory stays right.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        qCWarning(lcHotMedia) << "couldn't save the local copies' manifest:" << file.errorString();
}

// Deletes partial files last changed at least `age` seconds ago. An age of 0 clears whatever is
// there, while removeExpired passes an hour.
void MediaHotCache::sweepPartials(double age) {
    const QDir partials(QDir(folder_).filePath(QStringLiteral(".partial")));
    if (!partials.exists()) return;
    const Date cutoff{now().seconds - age};
    std::optional<QString> current;
    {
        std::lock_guard hold(lock);
        current = copying_;
    }
    for (const QFileInfo& info : partials.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        // Partial names begin with the hash being copied, so this spares the pump's running copy.
        // A copy made by followNewer isn't in copying_ and is spared only by its recent date.
        if (current && info.fileName().startsWith(*current)) continue;
        struct stat st {};
        const QByteArray native = nativePath(info.filePath());
        // A file that cannot be examined gets a date far in the past, so it is swept rather than
        // left behind for good.
        const Date modified = ::lstat(native.constData(), &st) == 0 ? modifiedOf(st) : Date{-1e300};
        if (modified <= cutoff) ::unlink(native.constData());
    }
}

// The union over the owners: a hash stays wanted until the last owner that named it declares a
// list without it.
std::set<QString> MediaHotCache::wantedLocked() const {
    std::set<QString> wanted;
    for (const auto& [owner, wants] : owners)
        for (const auto& [hash, want] : wants) wanted.insert(hash);
    return wanted;
}

bool MediaHotCache::newerHasCopyLocked(const QString& hash) const {
    const auto chain = mediaHotUpdateChain(manifest_, hash);
    return std::any_of(chain.begin(), chain.end(),
                       [&](const Update& u) { return manifest_.entries.count(u.newer) > 0; });
}

// A hash needs no copy when it is stored, when it is being copied now, or when a newer version of
// it is stored. Without the last case, an old version would be fetched again after its file had
// moved on.
bool MediaHotCache::needsCopyLocked(const QString& hash) const {
    if (manifest_.entries.count(hash)) return false;
    if (copying_ == hash) return false;
    return !newerHasCopyLocked(hash);
}

// What expiry must leave alone: the wanted hashes and, for each, the newest version that is
// stored. If A was updated to B and B to C, and only A and B are stored, wanting A keeps A and B.
std::set<QString> MediaHotCache::keptLocked() const {
    std::set<QString> kept = wantedLocked();
    for (const QString& hash : wantedLocked()) {
        const auto chain = mediaHotUpdateChain(manifest_, hash);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            if (manifest_.entries.count(it->newer)) {
                kept.insert(it->newer);
                break;
            }
    }
    return kept;
}

std::set<QString> MediaHotCache::newerLocked() const {
    std::set<QString> newer;
    for (const QString& hash : wantedLocked())
        for (const Update& u : mediaHotUpdateChain(manifest_, hash)) newer.insert(u.newer);
    return newer;
}

// When several owners want the same hash, the first owner in map order decides the sources and the
// followed path.
std::optional<MediaHotCache::Want> MediaHotCache::wantForLocked(const QString& hash) const {
    for (const auto& [owner, wants] : owners) {
        const auto found = wants.find(hash);
        if (found != wants.end()) return found->second;
    }
    return std::nullopt;
}

// Adds missing hashes in the order of the hashes themselves, whereas declare keeps the order its
// caller gave.
void MediaHotCache::queueMissingLocked() {
    for (const QString& hash : wantedLocked())
        if (needsCopyLocked(hash) && std::find(pending_.begin(), pending_.end(), hash) == pending_.end())
            pending_.push_back(hash);
}

bool MediaHotCache::needsCopy(const QString& hash) const {
    std::lock_guard hold(lock);
    return needsCopyLocked(hash.toLower());
}

std::set<QString> MediaHotCache::keptHashes() const {
    std::lock_guard hold(lock);
    return keptLocked();
}

std::set<QString> MediaHotCache::newerHashes() const {
    std::lock_guard hold(lock);
    return newerLocked();
}

// Replaces what this owner wanted before, so an empty list gives up its claims. Other owners'
// wants stay untouched.
void MediaHotCache::declare(const std::vector<Want>& wants, const QString& owner) {
    const Date at = now();
    std::vector<Want> valid;
    for (const Want& w : wants) {
        const auto hash = mediaHotHash(w.sha256);
        // The hash and the extension name a file in the cache folder: nothing else may.
        if (!hash || !isMediaHotExtension(w.fileExtension.toLower())) {
            qCWarning(lcHotMedia) << "a wanted file with a bad hash or extension is left out";
            continue;
        }
        valid.emplace_back(*hash, w.sources, w.fileExtension, w.follows);
    }
    {
        std::lock_guard hold(lock);
        // Expiry does nothing until this is set: before the first declaration no hash is wanted,
        // and each stored copy would look unused.
        declared = true;
        std::map<QString, Want> map;
        // With the same hash twice in one list, emplace keeps the first and ignores the later one.
        for (const Want& w : valid) map.emplace(w.sha256, w);
        owners[owner] = std::move(map);
        for (const Want& w : valid) {
            const auto found = manifest_.entries.find(w.sha256);
            // Being declared counts as use, so the age limit starts afresh from now.
            if (found != manifest_.entries.end()) found->second.lastUsed = at;
        }
        const auto wanted = wantedLocked();
        // Hashes that lost their last owner leave the list here. One already being copied isn't in
        // it any more; copyFile notices at its next report and cancels.
        pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                      [&](const QString& h) { return !wanted.count(h); }),
                       pending_.end());
        for (const Want& w : valid)
            if (needsCopyLocked(w.sha256) && std::find(pending_.begin(), pending_.end(), w.sha256) == pending_.end())
                pending_.push_back(w.sha256);
    }
    saveManifest();
    schedulePump();
    // Only replaced versions go now. Removal by age or size waits for the end of the pump or for
    // refresh.
    removeExpired(at, true);
    notify();
}

// Posts at most one pump at a time; `pumping` is set under the lock, so two callers can't both
// post one.
void MediaHotCache::schedulePump() {
    {
        std::lock_guard hold(lock);
        if (pumping || pending_.empty()) return;
        pumping = true;
    }
    // The job holds only a weak reference, so waiting in the queue doesn't keep a cache alive that
    // nobody else uses.
    queue->post([weak = weak_from_this()] {
        if (const auto self = weak.lock()) self->pump();
    });
}

void MediaHotCache::pump() {
    std::unique_lock hold(lock);
    while (!pending_.empty() && !stopping) {
        const QString hash = pending_.front();
        pending_.pop_front();
        // Taken off the list and marked as copying under one hold of the lock, so state never sees
        // the hash in neither place.
        copying_ = hash;
        progress_.reset();
        hold.unlock();
        notify();
        hold.lock();
        // The want may have been withdrawn while the lock was free for notify, and then there is
        // nothing to copy.
        const auto want = wantForLocked(hash);
        hold.unlock();
        if (want) copyWant(*want);
        hold.lock();
        copying_.reset();
        progress_.reset();
        hold.unlock();
        notify();
        hold.lock();
    }
    // Cleared under the same hold that found the list empty. A hash added after this moment finds
    // `pumping` false and posts a new pump; with a gap between the two, it could lie there
    // unnoticed.
    pumping = false;
    hold.unlock();
    removeExpired(now(), false);
}

// Running copies see the flag at their next slice and give up. The job posted here comes after the
// pump in the queue, so its promise is met once the pump has returned, or the wait ends after
// waitSeconds.
void MediaHotCache::stop(double waitSeconds) {
    stopping = true;
    // The promise is shared because the job may run after the wait has timed out and this method
    // has returned.
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    queue->post([done] { done->set_value(); });
    finished.wait_for(std::chrono::duration<double>(waitSeconds));
}

void MediaHotCache::afterQueued(std::function<void()> task) { queue->post(std::move(task)); }

// Turns true just before the pump's last clean-up, so code that must wait for that as well should
// use afterQueued.
bool MediaHotCache::isIdle() const {
    std::lock_guard hold(lock);
    return !pumping;
}

bool MediaHotCache::leavesReserve(const Stamp& stamp) const {
    struct statvfs fs {};
    // If the disk cannot be asked, the copy is allowed. Otherwise the space free to ordinary users
    // must still reach the reserve afterwards: with 10 GB free and a reserve of 5 GB, a 6 GB file
    // is refused.
    if (::statvfs(nativePath(folder_).constData(), &fs) != 0) return true;
    const int64_t free = int64_t(fs.f_bavail) * int64_t(fs.f_frsize);
    return free - stamp.size.value_or(0) >= options_.reserveBytes;
}

// A share's file rewritten while it was copied gives bytes it never held (old ones at the front, new
// ones behind), and its size and date need not show it: a writer may keep them, and a share may
// report the ones it cached. So a newer version counts only when the file reads again to the same.
bool MediaHotCache::heldStill(const QString& source, const Stamp& before, const QString& digest) {
    // The cheap comparison of size and date comes first and spares the second full read when it
    // already fails. Either way of failing marks the source as restless.
    if (Stamp::of(source).matches(before) && hashOfFile(source, stopping) == digest) return true;
    std::lock_guard hold(lock);
    restless[source] = now();
    return false;
}

// Tells whether a source caught changing has been left alone long enough. With a settle of 10 and
// a mark made at 100, it says no at 105; at 110 it clears the mark and says yes.
bool MediaHotCache::restedSince(const QString& source) {
    std::lock_guard hold(lock);
    const auto found = restless.find(source);
    if (found == restless.end()) return true;
    if (now().seconds - found->second.seconds < options_.settle) return false;
    restless.erase(found);
    return true;
}

// Tries the sources in their given order. In this loop `continue` moves on to the next source,
// while `return` ends the want, either because it is met or because another source wouldn't help
// now.
void MediaHotCache::copyWant(const Want& want) {
    const std::optional<QString> followedPath = want.follows;
    for (const QString& source : want.sources) {
        const Locality where = localityOf(source);
        if (where == Locality::away) continue;
        // A local original can be used where it is, so unless the options ask for a copy, the
        // remaining sources aren't tried either.
        if (where == Locality::local && !options_.copyLocalOriginals) return;
        // Taken before the copy begins, so it describes the file as it was at the start and a
        // later comparison can show a change during the copy.
        const Stamp stamp = Stamp::of(source);
        const bool followed = followedPath && *followedPath == source;
        if (followed && !restedSince(source)) continue;
        if (!followed) {
            std::lock_guard hold(lock);
            const auto byHash = failed.find(want.sha256);
            if (byHash != failed.end()) {
                const auto at = byHash->second.find(source);
                // A source that failed is skipped for as long as its size and date stay the same,
                // which saves reading a large wrong file again on each refresh. A followed source
                // isn't held back this way, since new content is expected there.
                if (at != byHash->second.end() && at->second.matches(stamp)) continue;
            }
        }
        // Not a failure: the next refresh queues it again, when the disk may have room.
        if (!leavesReserve(stamp)) {
            qCWarning(lcHotMedia) << "a copy would leave too little free space; not copied now";
            return;
        }
        QString extension = want.fileExtension;
        if (extension.isEmpty()) {
            // Without an extension in the want, the source's own name gives it, but only when it
            // passes the test for names in the cache folder; otherwise the copy has none.
            extension = QFileInfo(source).suffix().toLower();
            if (!isMediaHotExtension(extension)) extension.clear();
        }
        const auto recordFailure = [&] {
            std::lock_guard hold(lock);
            failed[want.sha256][source] = stamp;
        };
        CopyResult copy;
        const CopyError error = copyFile(source, want.sha256, copy);
        // Cancelled means stopped or no longer wanted. That says nothing against the source, so no
        // failure is recorded.
        if (error == CopyError::cancelled) return;
        if (error == CopyError::failed) {
            recordFailure();
            continue;
        }
        if (copy.digest == want.sha256) {
            if (install(copy, extension, source, stamp, followed, std::nullopt)) return;
            recordFailure();
            continue;
        }
        // A followed path may hold other bytes than the wanted hash, and they count as a newer
        // version. For any other source a different digest means the wrong file.
        if (followed) {
            const bool fresh = options_.settle > 0 && stamp.modified &&
                               now().seconds - stamp.modified->seconds < options_.settle;
            // A file changed less than `settle` seconds ago may still be in the middle of being
            // written, so it is left for a later try without a failure on record.
            if (fresh || !heldStill(source, stamp, copy.digest)) {
                removeFile(copy.partial);
                continue;
            }
            if (install(copy, extension, source, stamp, true, want.sha256)) return;
            removeFile(copy.partial);
            continue;
        }
        removeFile(copy.partial);
        recordFailure();
    }
}

// Copies a source into a new partial file and hashes it on the way. On success the partial belongs
// to the caller, who must install or remove it; on failure it is removed here. The digest isn't
// compared with `hash`, because callers treat a difference in their own ways.
MediaHotCache::CopyError MediaHotCache::copyFile(const QString& source, const QString& hash, CopyResult& out) {
    const QString partials = QDir(folder_).filePath(QStringLiteral(".partial"));
    std::error_code made;
    std::filesystem::create_directories(std::filesystem::path(nativePath(partials).toStdString()), made);
    if (made) return CopyError::failed;
    const QString partial = QDir(partials).filePath(
        hash + u'-' + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8));
    FileDescriptor in(openRegularForReading(source));
    if (in.fd < 0) return CopyError::failed;
    // O_EXCL refuses a name that already exists, so a partial from another copy is never written
    // over.
    FileDescriptor outFile(::open(nativePath(partial).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (outFile.fd < 0) return CopyError::failed;
    struct stat st {};
    const int64_t expected = ::fstat(in.fd, &st) == 0 ? int64_t(st.st_size) : 0;
    // A file still being written on the share is read only as far as it was plus one piece.
    const int64_t limit = expected + copyPiece;
    ::posix_fadvise(in.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    Sha256 sha;
    std::vector<char> buffer(copyPiece);
    int64_t count = 0;
    // So far in the past that the first piece is reported at once, and an unwanted copy ends
    // early.
    double lastReport = -1e300;
    const auto fail = [&](CopyError error) {
        removeFile(partial);
        return error;
    };
    for (;;) {
        // A piece is read, hashed and written in slices that stay in the processor's cache: whole
        // 4 MiB passes ran several times slower here.
        ssize_t n = 0;
        bool ended = false;
        while (n < copyPiece) {
            if (stopping) return fail(CopyError::cancelled);
            const ssize_t got = readSome(in.fd, buffer.data() + n, size_t(std::min<qint64>(copySlice, copyPiece - n)));
            if (got < 0) return fail(CopyError::failed);
            // The end can fall inside a piece or right on its edge. A 5 MiB file ends 1 MiB into
            // its second piece; an 8 MiB file fills two, and a third pass reads nothing and leaves
            // at the test for n == 0. An empty file leaves there at once with a count of 0.
            if (got == 0) {
                ended = true;
                break;
            }
            if (count + n + got > limit) return fail(CopyError::failed);
            sha.add(buffer.data() + n, size_t(got));
            if (!writeAll(outFile.fd, buffer.data() + n, size_t(got))) return fail(CopyError::failed);
            n += got;
        }
        if (n == 0) break;
        count += n;
        const double t = uptime();
        if (t - lastReport > reportEvery) {
            lastReport = t;
            bool wanted = false;
            {
                std::lock_guard hold(lock);
                // followNewer copies too, outside the pump's list, and its progress must not show
                // up as that of the hash the pump is working on.
                if (copying_ == hash)
                    progress_ = expected > 0 ? std::optional<double>(std::min(1.0, double(count) / double(expected)))
                                             : std::nullopt;
                wanted = wantedLocked().count(hash) > 0;
            }
            if (!wanted) return fail(CopyError::cancelled);
            notify();
        }
        if (ended) break;
    }
    out = {partial, sha.finishHex(), count};
    return CopyError::none;
}

bool MediaHotCache::install(const CopyResult& copy, const QString& extension, const QString& source,
                            const Stamp& stamp, bool followed, const std::optional<QString>& replaces) {
    // Reads the partial back from disk, so a copy damaged while it was written doesn't get its
    // final name.
    if (hashOfFile(copy.partial, stopping) != copy.digest) {
        removeFile(copy.partial);
        return false;
    }
    const Date at = now();
    Entry entry;
    entry.sha256 = copy.digest;
    entry.fileExtension = extension;
    entry.bytes = copy.bytes;
    entry.copiedAt = at;
    entry.lastUsed = at;
    entry.sourcePath = source;
    entry.sourceSize = stamp.size;
    entry.sourceModified = stamp.modified;
    if (followed) {
        entry.followedPath = source;
        entry.followedSize = stamp.size;
        entry.followedModified = stamp.modified;
    }
    if (replaces) {
        entry.replaces = *replaces;
        entry.updatedAt = at;
    }
    const QString place = QDir(folder_).filePath(entry.fileName());
    std::optional<Entry> existing;
    {
        std::lock_guard hold(lock);
        const auto found = manifest_.entries.find(copy.digest);
        if (found != manifest_.entries.end()) existing = found->second;
    }
    // The same content is already stored, perhaps under another extension. That file stays and the
    // new entry takes over its extension, since the entry's file name must point to the file that
    // exists.
    const bool keepFile = existing && sizeOfFile(QDir(folder_).filePath(existing->fileName()));
    if (keepFile) {
        removeFile(copy.partial);
        entry.fileExtension = existing->fileExtension;
    } else if (::rename(nativePath(copy.partial).constData(), nativePath(place).constData()) != 0) {
        removeFile(copy.partial);
        return false;
    }
    {
        std::lock_guard hold(lock);
        if (existing) {
            entry.lastUsed = std::max(at, existing->lastUsed);
            // A plain copy of known content keeps the history of the version it once replaced;
            // only a new replacement overwrites it.
            if (!replaces) {
                entry.replaces = existing->replaces;
                entry.updatedAt = existing->updatedAt;
            }
        }
        const QString name = entry.fileName();
        // The rename may have landed on a stray of this name. Left in the list, the stray would
        // later expire and take the new copy's file with it.
        strays.erase(std::remove_if(strays.begin(), strays.end(), [&](const Entry& s) { return s.fileName() == name; }),
                     strays.end());
        manifest_.entries[copy.digest] = entry;
        failed.erase(copy.digest);
        if (replaces) {
            const auto old = manifest_.entries.find(*replaces);
            if (old != manifest_.entries.end()) old->second.replacedBy = copy.digest;
            manifest_.updates[*replaces] = Update{*replaces, copy.digest, source, at, copy.bytes};
            // Stops the links from forming a ring. If A was updated to B and the file then returns
            // to A, the link from B to A is added and the one from A to B goes, so the chain ends
            // at A.
            manifest_.updates.erase(copy.digest);
            failed.erase(*replaces);
        }
    }
    saveManifest();
    return true;
}

// Notes the new size and date of a file whose content turned out to be the same, so the next
// refresh doesn't copy it again just to learn that.
void MediaHotCache::recordFollowedLocked(const Entry& entry, const QString& path, const Stamp& stamp) {
    const auto found = manifest_.entries.find(entry.sha256);
    if (found == manifest_.entries.end()) return;
    Entry& e = found->second;
    e.followedPath = path;
    e.followedSize = stamp.size;
    e.followedModified = stamp.modified;
    if (e.sourcePath == path) {
        e.sourceSize = stamp.size;
        e.sourceModified = stamp.modified;
    }
    e.sourceChanged.reset();
}

// Checks whether the followed file has moved on from this entry and, if so, stores its content as
// a newer version. Returns true when the manifest changed, which tells refresh to save it and
// notify.
bool MediaHotCache::followNewer(const Entry& entry, const QString& path) {
    if (localityOf(path) == Locality::away) return false;
    const Stamp stamp = Stamp::of(path);
    std::optional<Stamp> recorded;
    if (entry.followedPath == path) recorded = Stamp{entry.followedSize, entry.followedModified};
    else if (entry.sourcePath == path) recorded = Stamp{entry.sourceSize, entry.sourceModified};
    if (recorded && recorded->matches(stamp)) {
        // The file is as it was last seen. If it was known only as the source, its size and date
        // are now noted as the followed ones, with no copying.
        if (entry.followedPath == path) return false;
        std::lock_guard hold(lock);
        const auto found = manifest_.entries.find(entry.sha256);
        if (found != manifest_.entries.end()) {
            found->second.followedPath = path;
            found->second.followedSize = stamp.size;
            found->second.followedModified = stamp.modified;
        }
        return true;
    }
    if (options_.settle > 0 && stamp.modified && now().seconds - stamp.modified->seconds < options_.settle)
        return false;
    if (!restedSince(path) || !leavesReserve(stamp)) return false;
    CopyResult copy;
    if (copyFile(path, entry.sha256, copy) != CopyError::none) return false;
    // The stamp must belong to the bytes just copied. Recorded after a change in between, it could
    // mark unread content as already known.
    if (!Stamp::of(path).matches(stamp)) {
        removeFile(copy.partial);
        std::lock_guard hold(lock);
        restless[path] = now();
        return false;
    }
    if (copy.digest == entry.sha256) {
        removeFile(copy.partial);
        std::lock_guard hold(lock);
        recordFollowedLocked(entry, path, stamp);
        return true;
    }
    if (!heldStill(path, stamp, copy.digest)) {
        removeFile(copy.partial);
        return false;
    }
    const bool installed = install(copy, entry.fileExtension, path, stamp, true, entry.sha256);
    if (installed) notify();
    return installed;
}

void MediaHotCache::refresh() {
    bool changed = false;
    // Works from a copy of the wanted entries, since hashing and copying below can take long and
    // must not hold the lock. Later steps therefore look the entry up again by its hash.
    std::vector<Entry> snapshot;
    {
        std::lock_guard hold(lock);
        const auto wanted = wantedLocked();
        for (const auto& [hash, e] : manifest_.entries)
            if (wanted.count(hash)) snapshot.push_back(e);
    }
    for (const Entry& e : snapshot) {
        const QString file = QDir(folder_).filePath(e.fileName());
        const auto size = sizeOfFile(file);
        // A stored file of the wrong size is damaged; it is deleted and queued to be fetched
        // again. The content isn't hashed here, so only a change of size is noticed.
        if (!size || *size != e.bytes) {
            removeFile(file);
            std::lock_guard hold(lock);
            manifest_.entries.erase(e.sha256);
            if (std::find(pending_.begin(), pending_.end(), e.sha256) == pending_.end()) pending_.push_back(e.sha256);
            changed = true;
            continue;
        }
        // A replaced version has its newer one to stand for it, so its original isn't examined
        // again.
        if (e.replacedBy) continue;
        std::optional<Want> want;
        {
            std::lock_guard hold(lock);
            want = wantForLocked(e.sha256);
        }
        if (want && want->follows) {
            if (followNewer(e, *want->follows)) changed = true;
            continue;
        }
        if (!e.sourcePath || localityOf(*e.sourcePath) == Locality::away) continue;
        const Stamp stamp = Stamp::of(*e.sourcePath);
        // Same size and date as recorded: the original is taken as unchanged and isn't read.
        if (stamp.matches(Stamp{e.sourceSize, e.sourceModified})) continue;
        const auto hash = hashOfFile(*e.sourcePath, stopping);
        std::lock_guard hold(lock);
        const auto found = manifest_.entries.find(e.sha256);
        if (found != manifest_.entries.end()) {
            found->second.sourceSize = stamp.size;
            found->second.sourceModified = stamp.modified;
            found->second.sourceChanged = hash ? std::optional<bool>(*hash != e.sha256) : e.sourceChanged;
        }
        changed = true;
    }
    {
        std::lock_guard hold(lock);
        // Brings back wants that found no usable source earlier or were put off for lack of space.
        queueMissingLocked();
    }
    if (changed) {
        saveManifest();
        notify();
    }
    schedulePump();
    removeExpired(now(), false);
}

// The entries it returns are already out of the lists, but their files are still on disk and the
// manifest isn't saved. Both are left to the caller.
std::vector<MediaHotCache::Entry> MediaHotCache::expiredEntries(bool replacedOnly, Date at) {
    std::lock_guard hold(lock);
    return expiredLocked(replacedOnly, at);
}

// Takes out what may go and returns it without touching the disk. Kept hashes are never chosen, so
// the total can stay above the limit when they alone exceed it.
std::vector<MediaHotCache::Entry> MediaHotCache::expiredLocked(bool replacedOnly, Date at) {
    std::vector<Entry> given;
    if (!declared) return given;
    const auto kept = keptLocked();
    const auto old = [&](Date lastUsed) { return at.seconds - lastUsed.seconds > options_.keepUnused; };
    for (auto it = manifest_.entries.begin(); it != manifest_.entries.end();) {
        const Entry& e = it->second;
        // A replaced version goes as soon as nothing keeps it; any other copy must also have been
        // unused for longer than keepUnused.
        if (!kept.count(e.sha256) && (e.replacedBy || (!replacedOnly && old(e.lastUsed)))) {
            given.push_back(e);
            it = manifest_.entries.erase(it);
        } else {
            ++it;
        }
    }
    if (replacedOnly) return given;
    for (auto it = strays.begin(); it != strays.end();) {
        if (!kept.count(it->sha256) && old(it->lastUsed)) {
            given.push_back(*it);
            it = strays.erase(it);
        } else {
            ++it;
        }
    }
    int64_t total = 0;
    for (const auto& [hash, e] : manifest_.entries) total += e.bytes;
    for (const Entry& s : strays) total += s.bytes;
    if (total > options_.maxBytes) {
        struct Candidate {
            Entry entry;
            bool stray;
        };
        std::vector<Candidate> candidates;
        for (const auto& [hash, e] : manifest_.entries)
            if (!kept.count(hash)) candidates.push_back({e, false});
        for (const Entry& s : strays)
            if (!kept.count(s.sha256)) candidates.push_back({s, true});
        // Least recently used first, and removal stops once the total fits. With a limit of 100, a
        // total of 130 and candidates of 20 each, two go: 130, 110, 90.
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const Candidate& a, const Candidate& b) { return a.entry.lastUsed < b.entry.lastUsed; });
        for (const Candidate& c : candidates) {
            if (total <= options_.maxBytes) break;
            if (c.stray) {
                const QString name = c.entry.fileName();
                strays.erase(std::remove_if(strays.begin(), strays.end(),
                                            [&](const Entry& s) { return s.fileName() == name; }),
                             strays.end());
            } else {
                manifest_.entries.erase(c.entry.sha256);
            }
            total -= c.entry.bytes;
            given.push_back(c.entry);
        }
    }
    const auto newer = newerLocked();
    for (auto it = manifest_.updates.begin(); it != manifest_.updates.end();) {
        const bool keep = newer.count(it->first) || at.seconds - it->second.at.seconds <= options_.keepUnused;
        it = keep ? std::next(it) : manifest_.updates.erase(it);
    }
    return given;
}

void MediaHotCache::removeExpired(Date at, bool replacedOnly) {
    std::vector<Entry> given;
    {
        std::lock_guard hold(lock);
        given = expiredLocked(replacedOnly, at);
    }
    // Files go after their entries, outside the lock. Should the program end before the manifest
    // is saved, open drops the entries whose files are missing.
    for (const Entry& e : given) removeFile(QDir(folder_).filePath(e.fileName()));
    if (!replacedOnly) sweepPartials(3600);
    if (given.empty()) return;
    saveManifest();
    notify();
}

// The first match decides: stored (itself or a newer version), copying, pending, and only then
// where the original lies. A pending file whose original is away shows as unavailable, because
// nothing can be copied until it returns.
MediaHotCache::State MediaHotCache::state(const QString& asked, Locality where) const {
    const QString hash = asked.toLower();
    std::lock_guard hold(lock);
    if (manifest_.entries.count(hash) || newerHasCopyLocked(hash)) return State::of(State::Kind::onThisComputer);
    if (copying_ == hash) return State::copying(progress_);
    if (std::find(pending_.begin(), pending_.end(), hash) != pending_.end())
        return State::of(where == Locality::away ? State::Kind::unavailable : State::Kind::waiting);
    switch (where) {
    case Locality::local: return State::of(State::Kind::onThisComputer);
    case Locality::remote: return State::of(State::Kind::remoteOnly);
    case Locality::away: return State::of(State::Kind::unavailable);
    }
    return State::of(State::Kind::unavailable);
}

// Gives the path of exactly this hash, without looking for a newer version or checking the disk;
// latestUpdate finds the newer one.
std::optional<QString> MediaHotCache::localURL(const QString& hash) const {
    std::lock_guard hold(lock);
    const auto found = manifest_.entries.find(hash.toLower());
    if (found == manifest_.entries.end()) return std::nullopt;
    return QDir(folder_).filePath(found->second.fileName());
}

std::optional<MediaHotCache::Entry> MediaHotCache::entry(const QString& hash) const {
    std::lock_guard hold(lock);
    const auto found = manifest_.entries.find(hash.toLower());
    if (found == manifest_.entries.end()) return std::nullopt;
    return found->second;
}

// Walks the chain back from its newest end to a version that is stored. If A was updated to B and
// B to C but C has no copy, asking for A gives an update straight from A to B.
std::optional<MediaHotCache::Update> MediaHotCache::latestUpdate(const QString& asked) const {
    const QString hash = asked.toLower();
    std::lock_guard hold(lock);
    const auto chain = mediaHotUpdateChain(manifest_, hash);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (manifest_.entries.count(it->newer)) return Update{hash, it->newer, it->path, it->at, it->bytes};
    return std::nullopt;
}

QString MediaHotCache::summary() const {
    qsizetype entries = 0;
    int64_t bytes = 0;
    qsizetype copyingCount = 0;
    qsizetype inUse = 0;
    {
        std::lock_guard hold(lock);
        const auto wanted = wantedLocked();
        entries = qsizetype(manifest_.entries.size());
        for (const auto& [hash, e] : manifest_.entries) {
            bytes += e.bytes;
            // Counts only hashes named by an owner, so a newer version kept on behalf of an old
            // hash isn't in use by this count.
            if (wanted.count(hash)) ++inUse;
        }
        // The hash being copied has already left the pending list, so it is added separately.
        copyingCount = qsizetype(pending_.size()) + (copying_ ? 1 : 0);
    }
    QString text;
    if (entries == 0) {
        text = QStringLiteral("Nothing copied to this computer yet.");
    } else {
        text = QStringLiteral("%1 file%2 on this computer (%3), %4 in use.")
                   .arg(entries)
                   .arg(entries == 1 ? QString() : QStringLiteral("s"))
                   .arg(QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat))
                   .arg(inUse);
    }
    if (copyingCount > 0) text += QStringLiteral(" %1 being copied.").arg(copyingCount);
    return text;
}

MediaHotCache::Manifest MediaHotCache::manifest() const {
    std::lock_guard hold(lock);
    return manifest_;
}

std::vector<QString> MediaHotCache::pending() const {
    std::lock_guard hold(lock);
    return {pending_.begin(), pending_.end()};
}

std::optional<QString> MediaHotCache::copying() const {
    std::lock_guard hold(lock);
    return copying_;
}

std::optional<double> MediaHotCache::progress() const {
    std::lock_guard hold(lock);
    return progress_;
}

}  // namespace lumora
