#include "store/ShowWriter.h"

#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "model/show/ShowFile.h"

namespace lumora {

namespace {

std::runtime_error fileFailure(const QString& what) { return std::runtime_error(what.toStdString()); }

QString errnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Whether nothing at all is at the path, as opposed to a file we may not look at.
bool isMissing(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

void syncFolderOf(const QString& path) {
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw fileFailure(errnoText(errno));
    const int result = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    // Some file systems cannot sync a folder; the rename is then as durable as they make it.
    if (result != 0 && error != EINVAL && error != EROFS) throw fileFailure(errnoText(error));
}

// Writes the pieces handed to it to a file descriptor on a thread of its own, a few pieces
// behind at most. Every few megabytes the written part is handed to the disk without waiting for
// it; before a part is started, the parts started a few earlier are waited for, so the dirty pages
// stay a few parts' worth and the final sync finds only the last of them.
class StreamToFile {
public:
    explicit StreamToFile(int fd) : fd(fd), thread([this] { run(); }) {}
    ~StreamToFile() { abandon(); }
    StreamToFile(const StreamToFile&) = delete;
    StreamToFile& operator=(const StreamToFile&) = delete;

    // Throws the writing's failure, once there is one.
    void put(const char* data, size_t size) {
        std::unique_lock guard(mutex);
        roomFreed.wait(guard, [&] { return full.size() < piecesAhead || failure; });
        if (failure) throw fileFailure(*failure);
        QByteArray piece;
        if (!spare.empty()) {
            piece = std::move(spare.back());
            spare.pop_back();
        }
        guard.unlock();
        // A spare keeps its capacity: no allocation past the first few. A larger one is made to
        // size, as resize() would grow it to twice the piece.
        if (piece.capacity() < qsizetype(size)) {
            piece = QByteArray();
            piece.reserve(qsizetype(size));
        }
        piece.resize(qsizetype(size));
        std::memcpy(piece.data(), data, size);
        guard.lock();
        full.push_back(std::move(piece));
        pieceReady.notify_one();
    }
    // Waits until everything put is in the file; throws the writing's failure.
    void finish() {
        {
            std::lock_guard guard(mutex);
            done = true;
        }
        pieceReady.notify_one();
        if (thread.joinable()) thread.join();
        if (failure) throw fileFailure(*failure);
    }
    // Stops writing; what is not written yet is dropped.
    void abandon() {
        {
            std::lock_guard guard(mutex);
            done = true;
            full.clear();
        }
        pieceReady.notify_one();
        if (thread.joinable()) thread.join();
    }

private:
    static constexpr size_t piecesAhead = 4;
    static constexpr off_t partSize = off_t(4) << 20;
    static constexpr off_t partsInFlight = 8;

    void run() {
        for (;;) {
            QByteArray piece;
            {
                std::unique_lock guard(mutex);
                pieceReady.wait(guard, [&] { return !full.empty() || done; });
                if (full.empty()) return;
                piece = std::move(full.front());
                full.pop_front();
            }
            const std::optional<QString> why = write(piece);
            std::lock_guard guard(mutex);
            if (why) {
                failure = why;
                full.clear();
                done = true;
            } else if (spare.size() < piecesAhead + 1) {
                spare.push_back(std::move(piece));
            }
            roomFreed.notify_one();
            if (why) return;
        }
    }

    std::optional<QString> write(const QByteArray& piece) {
        for (qsizetype at = 0; at < piece.size();) {
            const ssize_t n = ::write(fd, piece.constData() + at, size_t(piece.size() - at));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return errnoText(errno);
            at += n;
        }
        written += off_t(piece.size());
        if (written - started >= partSize) {
            if (const off_t old = started - partSize * (partsInFlight - 1); old > waited) {
                ::sync_file_range(fd, waited, old - waited, SYNC_FILE_RANGE_WAIT_BEFORE);
                waited = old;
            }
            ::sync_file_range(fd, started, written - started, SYNC_FILE_RANGE_WRITE);
            started = written;
        }
        return std::nullopt;
    }

    const int fd;
    off_t written = 0, started = 0, waited = 0;  // the writing thread's own
    std::mutex mutex;
    std::condition_variable pieceReady, roomFreed;
    std::deque<QByteArray> full;
    std::vector<QByteArray> spare;
    bool done = false;
    std::optional<QString> failure;
    std::thread thread;  // last: starts once the rest is made
};

}  // namespace

void writeFileDurably(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw fileFailure(file.errorString());
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString why = file.errorString();
        file.cancelWriting();
        throw fileFailure(why);
    }
    if (::fsync(file.handle()) != 0) {
        const QString why = errnoText(errno);
        file.cancelWriting();
        throw fileFailure(why);
    }
    if (!file.commit()) throw fileFailure(file.errorString());
    syncFolderOf(path);
}

std::optional<FileStamp> writeFileDurably(const QString& path, const std::function<void(const FilePieces&)>& produce) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) throw fileFailure(file.errorString());
    // The text is made on this thread while a thread of its own hands it to the file, so making
    // it, copying it into the system and the disk's writing all overlap.
    StreamToFile stream(file.handle());
    try {
        produce([&](const char* data, size_t size) { stream.put(data, size); });
        stream.finish();
    } catch (...) {
        stream.abandon();
        file.cancelWriting();
        throw;
    }
    if (::fsync(file.handle()) != 0) {
        const QString why = errnoText(errno);
        file.cancelWriting();
        throw fileFailure(why);
    }
    // Taken before the rename, which keeps the file and its time: nobody else can have written it yet.
    const std::optional<FileStamp> stamp = fileStampOf(file.handle());
    if (!file.commit()) throw fileFailure(file.errorString());
    syncFolderOf(path);
    return stamp;
}

void copyFileVerified(const QString& from, const QString& to) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) throw fileFailure(source.errorString());
    const QByteArray original = source.readAll();
    if (source.error() != QFileDevice::NoError) throw fileFailure(source.errorString());
    if (QFile::exists(to)) throw fileFailure(QStringLiteral("%1 already exists").arg(QFileInfo(to).fileName()));
    writeFileDurably(to, original);
    QFile copy(to);
    if (!copy.open(QIODevice::ReadOnly)) throw fileFailure(copy.errorString());
    if (copy.size() != original.size() || copy.readAll() != original)
        throw fileFailure(QStringLiteral("the copy does not match the original"));
}

ShowWriter::ShowWriter() : thread([this] { run(); }) {}

ShowWriter::~ShowWriter() {
    {
        std::lock_guard guard(mutex);
        stopping = true;
    }
    wake.notify_all();
    thread.join();
}

void ShowWriter::onOutcome(std::function<void()> ready) {
    std::lock_guard guard(mutex);
    notify = std::move(ready);
}

void ShowWriter::submit(Job job) {
    {
        std::lock_guard guard(mutex);
        // A copy still owed to a dropped job goes with the newer one.
        if (waiting && waiting->keepOriginalAs && !job.keepOriginalAs) job.keepOriginalAs = waiting->keepOriginalAs;
        waiting = std::move(job);
    }
    wake.notify_all();
}

void ShowWriter::waitIdle() {
    std::unique_lock guard(mutex);
    idle.wait(guard, [&] { return !waiting && !busy; });
}

std::shared_ptr<ShowFile> ShowWriter::takeSpare(const ShowFile* show) {
    std::lock_guard guard(mutex);
    if (!spare || spareOf != show) return nullptr;
    spareOf = nullptr;
    return std::move(spare);
}

std::vector<ShowWriter::Outcome> ShowWriter::takeOutcomes() {
    std::lock_guard guard(mutex);
    return std::exchange(outcomes, {});
}

void ShowWriter::run() {
    for (;;) {
        Job job;
        {
            std::unique_lock guard(mutex);
            wake.wait(guard, [&] { return waiting || stopping; });
            if (!waiting) return;  // stopping with nothing left
            job = std::move(*waiting);
            waiting.reset();
            busy = true;
        }
        // Both this copy and the encoding only read the show, as the main thread does while we hold it.
        if (job.spare) {
            auto copy = std::make_shared<ShowFile>(*job.show);
            std::lock_guard guard(mutex);
            spare = std::move(copy);
            spareOf = job.show.get();
        }
        Outcome outcome;
        outcome.generation = job.generation;
        try {
            // An original that is gone (its folder removed) leaves nothing to keep and nothing to write
            // over: the copy stays owed until a write lands, which then puts our own file there.
            const bool keep = job.keepOriginalAs && !isMissing(job.path);
            if (keep) {
                try {
                    copyFileVerified(job.path, *job.keepOriginalAs);
                    outcome.keptOriginal = true;
                } catch (const std::runtime_error& e) {
                    outcome.keepFailed = true;
                    throw;
                }
            }
            // Streamed: the text goes to the file as it is made, never whole in memory.
            outcome.written = writeFileDurably(job.path, [&](const FilePieces& sink) { writeShow(*job.show, sink); });
            if (job.keepOriginalAs) outcome.keptOriginal = true;
        } catch (const std::runtime_error& e) {
            // JsonError (a number JSON cannot hold) is a runtime_error too: the file stays as it was.
            outcome.error = QString::fromUtf8(e.what());
        }
        std::shared_ptr<ShowFile> unused;
        {
            std::lock_guard guard(mutex);
            unused = std::move(spare);
            spareOf = nullptr;
        }
        unused.reset();
        job.show.reset();  // before the main thread hears, so its next edit need not copy
        std::function<void()> ready;
        {
            std::lock_guard guard(mutex);
            outcomes.push_back(std::move(outcome));
            busy = false;
            ready = notify;
        }
        idle.notify_all();
        if (ready) ready();
    }
}

}  // namespace lumora
