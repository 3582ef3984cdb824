#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <QByteArray>
#include <QString>

#include "store/FileStamp.h"

namespace lumora {

struct ShowFile;

// Writes show.json on a thread of its own, so the main thread never waits for a save. Saves run
// in the order handed over; a save still waiting when a newer one arrives is dropped (the newer
// holds everything it held).
class ShowWriter {
public:
    struct Job {
        QString path;
        std::shared_ptr<const ShowFile> show;
        uint64_t generation = 0;
        // Before writing, copy the file as it is to this path and check the copy; a failed copy
        // writes nothing.
        std::optional<QString> keepOriginalAs;
        // Whether to copy the show while writing it for the next edit (takeSpare): not when the
        // caller waits for the write, as no edit can come meanwhile.
        bool spare = true;
    };
    struct Outcome {
        uint64_t generation = 0;
        std::optional<QString> error;  // the reason, as a phrase; none when written
        bool keptOriginal = false;
        bool keepFailed = false;
        // The file as this job left it, when written.
        std::optional<FileStamp> written;
    };

    ShowWriter();
    // Finishes the write under way and the one waiting.
    ~ShowWriter();
    ShowWriter(const ShowWriter&) = delete;
    ShowWriter& operator=(const ShowWriter&) = delete;

    // Called on the writer's thread after each job; the store posts it to the main thread.
    void onOutcome(std::function<void()> ready);

    void submit(Job job);
    // Returns once nothing is waiting or being written.
    void waitIdle();
    std::vector<Outcome> takeOutcomes();
    // A copy of `show`, made on the writer's thread while it writes that show, so that an edit
    // arriving meanwhile need not copy the show on the main thread; none when there is no such
    // copy (yet). Each copy is given out once.
    std::shared_ptr<ShowFile> takeSpare(const ShowFile* show);

private:
    void run();

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::optional<Job> waiting;
    bool busy = false;
    bool stopping = false;
    std::vector<Outcome> outcomes;
    std::function<void()> notify;
    std::shared_ptr<ShowFile> spare;
    const ShowFile* spareOf = nullptr;
    std::thread thread;
};

// Writes the bytes in place of the file at `path` so that a crash or power loss at any moment
// leaves the old file or the new one: a temporary file, flushed and synced, renamed over it, and
// the folder synced. Throws std::runtime_error with the reason.
void writeFileDurably(const QString& path, const QByteArray& bytes);

// Where a streamed write takes its text, a piece at a time; throws std::runtime_error when the
// file cannot take it.
using FilePieces = std::function<void(const char* data, size_t size)>;
// The same for text made as it is written: `produce` hands every piece to the sink it is given,
// in order. The disk starts writing the pieces as they come, so the closing sync waits only for the
// last of them. Whatever `produce` throws leaves the file as it was and goes on to the caller.
// Returns the new file's stamp (none when the system would not tell it).
std::optional<FileStamp> writeFileDurably(const QString& path, const std::function<void(const FilePieces&)>& produce);

// Copies `from` to `to` (replacing nothing) and checks size and bytes. Throws std::runtime_error
// with the reason.
void copyFileVerified(const QString& from, const QString& to);

}  // namespace lumora
