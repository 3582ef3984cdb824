#include "store/ShowWriter.h"

#include <cerrno>
#include <cstring>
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
    // Unbuffered: each piece goes straight to the file, where the disk can start on it.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) throw fileFailure(file.errorString());
    const int fd = file.handle();
    // Every few megabytes the written part is handed to the disk without waiting for it, so that
    // writing overlaps making the text rather than all of it waiting for the final sync. Before a
    // part is started, the writes started a few parts earlier are waited for: the dirty pages stay
    // a few parts' worth, so the system never stalls the writer to flush a heap of them, and the
    // final sync finds only the last parts left.
    constexpr off_t partSize = off_t(4) << 20;
    constexpr off_t partsInFlight = 8;
    off_t written = 0, started = 0, waited = 0;
    const auto startWriteBack = [&](off_t upTo) {
        if (const off_t old = started - partSize * (partsInFlight - 1); old > waited) {
            ::sync_file_range(fd, waited, old - waited, SYNC_FILE_RANGE_WAIT_BEFORE);
            waited = old;
        }
        ::sync_file_range(fd, started, upTo - started, SYNC_FILE_RANGE_WRITE);
        started = upTo;
    };
    const FilePieces sink = [&](const char* data, size_t size) {
        if (file.write(data, qint64(size)) != qint64(size)) throw fileFailure(file.errorString());
        written += off_t(size);
        if (written - started >= partSize) startWriteBack(written);
    };
    try {
        produce(sink);
    } catch (...) {
        file.cancelWriting();
        throw;
    }
    if (::fsync(fd) != 0) {
        const QString why = errnoText(errno);
        file.cancelWriting();
        throw fileFailure(why);
    }
    // Taken before the rename, which keeps the file and its time: nobody else can have written it yet.
    const std::optional<FileStamp> stamp = fileStampOf(fd);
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
