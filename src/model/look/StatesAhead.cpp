#include "model/look/StatesAhead.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "model/json/StateTokens.h"

namespace lumora::json {

StateNode freshStateNode() {
    std::map<QUuid, FixtureState> one;
    one.try_emplace(QUuid());
    return one.extract(one.begin());
}

namespace {

bool blankBefore(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

}  // namespace

// How far back from its chunk a reader looks for the comma and text before a brace: further
// back, the state is left to the parse (it reads it itself), and the text there may be gone.
constexpr size_t statesLookBack = size_t(64) << 10;

void StatesAhead::readChunk(const char* begin, const char* from, const char* to, std::vector<Entry>& out) {
    const char* const earliest = size_t(from - begin) > statesLookBack ? from - statesLookBack : begin;
    StateNode spare;
    for (const char* p = from; p < to; ++p) {
        p = static_cast<const char*>(std::memchr(p, '{', size_t(to - p)));
        if (!p) break;
        // After a text and a comma, as a state follows its UUID in a look's map.
        const char* q = p;
        while (q > earliest && blankBefore(q[-1])) --q;
        if (q == earliest || q[-1] != ',') continue;
        --q;
        while (q > earliest && blankBefore(q[-1])) --q;
        if (q == earliest || q[-1] != '"') continue;
        if (spare.empty()) spare = freshStateNode();
        if (const char* const end = fixtureStateFromText(p, spare.mapped())) {
            out.push_back({p, end, std::move(spare)});
        } else {
            out.push_back({p, nullptr, {}});
            spare.mapped() = FixtureState();
        }
    }
}

void shareOut(size_t count, int threads, const std::function<void(size_t)>& each) {
    std::atomic<size_t> next{0};
    std::mutex failing;
    std::exception_ptr failure;
    auto work = [&] {
        try {
            for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) each(i);
        } catch (...) {
            // Out of memory: the others stop at their next index, and the caller hears of it.
            next.store(count);
            const std::lock_guard lock(failing);
            if (!failure) failure = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> helpers;
        for (int t = 1; t < threads && size_t(t) < count; ++t) {
            try {
                helpers.emplace_back(work);
            } catch (const std::system_error&) {
                break;  // no more threads to be had: fewer do the work
            }
        }
        work();
    }
    if (failure) std::rethrow_exception(failure);
}

StatesAhead::~StatesAhead() { stop(); }

void StatesAhead::stop() {
    {
        const std::lock_guard lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    helpers.clear();  // each ends after the chunk it is on
}

void StatesAhead::start(const char* from, const char* to, size_t bytesEach, int threads, size_t windowBytes) {
    stop();
    begin = from;
    end = to;
    chunkBytes = std::max<size_t>(bytesEach, 1);
    window = std::max<size_t>(windowBytes / chunkBytes, 2);
    chunks = std::vector<Chunk>((size_t(end - begin) + chunkBytes - 1) / chunkBytes);
    chunkAt = entryAt = 0;
    nextChunk = lowestUnfinished = parseChunk = 0;
    stopping = false;
    failure = nullptr;
    for (int t = 0; t < threads && size_t(t) < chunks.size(); ++t) {
        try {
            helpers.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            break;  // no more threads to be had: fewer do the work, the parse the rest
        }
    }
}

void StatesAhead::readOne(size_t index) {
    const char* const from = begin + index * chunkBytes;
    readChunk(begin, from, from + std::min<size_t>(chunkBytes, size_t(end - from)), chunks[index].entries);
}

void StatesAhead::finished(std::unique_lock<std::mutex>&, size_t index) {
    chunks[index].done = true;
    while (lowestUnfinished < chunks.size() && chunks[lowestUnfinished].done) ++lowestUnfinished;
    changed.notify_all();
}

void StatesAhead::work() {
    std::unique_lock lock(mutex);
    for (;;) {
        changed.wait(lock, [&] { return stopping || nextChunk >= chunks.size() || nextChunk <= parseChunk + window; });
        if (stopping || nextChunk >= chunks.size()) return;
        const size_t index = nextChunk++;
        lock.unlock();
        try {
            readOne(index);
        } catch (...) {
            // Out of memory: the others stop, and the parse hears of it at its next take.
            lock.lock();
            if (!failure) failure = std::current_exception();
            stopping = true;
            changed.notify_all();
            return;
        }
        lock.lock();
        finished(lock, index);
    }
}

void StatesAhead::reached(const char* at) {
    const size_t index = size_t(at - begin) / chunkBytes;
    {
        const std::lock_guard lock(mutex);
        if (index <= parseChunk) return;
        parseChunk = index;
    }
    changed.notify_all();
}

const char* StatesAhead::readFrom() {
    size_t lowest;
    {
        const std::lock_guard lock(mutex);
        lowest = lowestUnfinished;
    }
    if (lowest >= chunks.size()) return end;
    const size_t from = lowest * chunkBytes;
    return begin + (from > statesLookBack ? from - statesLookBack : 0);
}

StatesAhead::Found StatesAhead::take(const char* open, StateNode& node, const char*& stateEnd) {
    if (open < begin || open >= end) return Found::none;
    const size_t index = size_t(open - begin) / chunkBytes;
    if (index < chunkAt) return Found::none;
    const size_t behind = chunkAt;
    if (index > chunkAt) {
        chunkAt = index;
        entryAt = 0;
        reached(open);
    }
    {
        std::unique_lock lock(mutex);
        // Chunks behind the parse are done with: what they hold was never taken. One still being
        // read (the parse asked nothing of it) is its thread's until it is done.
        for (size_t i = behind; i < index; ++i)
            if (chunks[i].done) std::vector<Entry>().swap(chunks[i].entries);
        while (!chunks[index].done) {
            if (failure) std::rethrow_exception(failure);
            if (nextChunk <= index) {
                // No thread has come this far: the parse reads the next chunk itself.
                const size_t own = nextChunk++;
                lock.unlock();
                readOne(own);
                lock.lock();
                finished(lock, own);
                continue;
            }
            changed.wait(lock);
        }
    }
    std::vector<Entry>& entries = chunks[index].entries;
    while (entryAt < entries.size() && entries[entryAt].open < open) ++entryAt;
    if (entryAt == entries.size()) return Found::none;
    Entry& e = entries[entryAt];
    if (e.open != open) return Found::none;
    ++entryAt;
    if (!e.end) return Found::notPlain;
    stateEnd = e.end;
    node = std::move(e.node);
    return Found::state;
}

}  // namespace lumora::json
