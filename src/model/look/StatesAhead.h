#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <QUuid>

#include "model/look/FixtureState.h"

namespace lumora::json {

// Runs each(0) .. each(count - 1) on up to `threads` threads (the caller's among them), handing
// out the next index to whichever is free; rethrows the first failure once all have stopped.
void shareOut(size_t count, int threads, const std::function<void(size_t)>& each);

// A look's map entry made apart from its map, which takes it in without copying or allocating.
using StateNode = std::map<QUuid, FixtureState>::node_type;
// An entry holding a default state (under a null key, set when it goes into its map).
StateNode freshStateNode();

// The looks' fixture states of a show text, read alongside its parse, in chunks on threads of
// their own: every object that follows a text and a comma (as a state follows its UUID) is read
// as a plain state (fixtureStateFromText). The parse takes the state read at each state's brace
// where there is one, the same state as it would have read itself from the same bytes, and skips
// its text. Objects that are no state, or lie inside a text, are read for nothing and never taken.
// Chunks are handed out in order and at most `windowBytes` ahead of the parse, so the states read
// and not yet taken stay few; the parse waits only for the chunk that holds the state it is at
// (reading it itself when no thread has started on it).
class StatesAhead {
public:
    static constexpr size_t defaultWindow = size_t(64) << 20;

    StatesAhead() = default;
    ~StatesAhead();
    StatesAhead(const StatesAhead&) = delete;
    StatesAhead& operator=(const StatesAhead&) = delete;

    // Starts reading [begin, end), a text followed by 16 zero bytes that nothing writes to
    // meanwhile, in chunks of `chunkBytes` on `threads` threads of its own (none: each chunk is
    // read when it is first taken from).
    void start(const char* begin, const char* end, size_t chunkBytes, int threads, size_t windowBytes = defaultWindow);

    enum class Found { none, notPlain, state };
    // What was read at `open`: a state (into `node`, with `end` the byte after its object), an
    // object that does not read plainly, or nothing. Asked in increasing order of `open`.
    // Rethrows what stopped a reading thread (out of memory).
    Found take(const char* open, StateNode& node, const char*& end);

    // The parse has come to `at`: chunks go out up to the window past it.
    void reached(const char* at);
    // The lowest byte any thread reading ahead may still read: the text before it is theirs no
    // longer.
    const char* readFrom();

private:
    struct Entry {
        const char* open;
        const char* end;  // null: not plain
        StateNode node;
    };
    struct Chunk {
        std::vector<Entry> entries;
        bool done = false;
    };
    static void readChunk(const char* begin, const char* from, const char* to, std::vector<Entry>& out);
    void readOne(size_t index);
    void finished(std::unique_lock<std::mutex>& lock, size_t index);
    void work();
    void stop();

    const char* begin = nullptr;
    const char* end = nullptr;
    size_t chunkBytes = 1, window = 1;
    std::vector<Chunk> chunks;
    size_t chunkAt = 0, entryAt = 0;  // the parse's place

    std::mutex mutex;
    std::condition_variable changed;
    size_t nextChunk = 0;  // the next to hand out
    size_t lowestUnfinished = 0;  // every chunk before it is read
    size_t parseChunk = 0;
    bool stopping = false;
    std::exception_ptr failure;
    std::vector<std::jthread> helpers;  // last: they stop and join first
};

}  // namespace lumora::json
