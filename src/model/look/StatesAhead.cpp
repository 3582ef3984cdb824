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

void StatesAhead::readChunk(const char* begin, const char* from, const char* to, std::vector<Entry>& out) {
    StateNode spare;
    for (const char* p = from; p < to; ++p) {
        p = static_cast<const char*>(std::memchr(p, '{', size_t(to - p)));
        if (!p) break;
        // After a text and a comma, as a state follows its UUID in a look's map.
        const char* q = p;
        while (q > begin && blankBefore(q[-1])) --q;
        if (q == begin || q[-1] != ',') continue;
        --q;
        while (q > begin && blankBefore(q[-1])) --q;
        if (q == begin || q[-1] != '"') continue;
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

void StatesAhead::read(const char* begin, const char* end, size_t chunkBytes, int threads) {
    chunkBytes = std::max<size_t>(chunkBytes, 1);
    const size_t count = (size_t(end - begin) + chunkBytes - 1) / chunkBytes;
    chunks.clear();
    chunks.resize(count);
    chunkAt = entryAt = 0;
    shareOut(count, threads, [&](size_t i) {
        const char* const from = begin + i * chunkBytes;
        readChunk(begin, from, from + std::min<size_t>(chunkBytes, size_t(end - from)), chunks[i]);
    });
}

StatesAhead::Found StatesAhead::take(const char* open, StateNode& node, const char*& end) {
    for (; chunkAt < chunks.size(); ++chunkAt, entryAt = 0) {
        std::vector<Entry>& entries = chunks[chunkAt];
        while (entryAt < entries.size() && entries[entryAt].open < open) ++entryAt;
        if (entryAt == entries.size()) continue;
        Entry& e = entries[entryAt];
        if (e.open != open) return Found::none;
        ++entryAt;
        if (!e.end) return Found::notPlain;
        end = e.end;
        node = std::move(e.node);
        return Found::state;
    }
    return Found::none;
}

}  // namespace lumora::json
