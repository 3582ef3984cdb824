#pragma once

#include <cstddef>
#include <functional>
#include <map>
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

// The looks' fixture states of a show text, read before its parse, in chunks on several threads:
// every object that follows a text and a comma (as a state follows its UUID) is read as a plain
// state (fixtureStateFromText). The parse then takes the state read at each state's brace where
// there is one, the same state as it would have read itself from the same bytes, and skips its
// text. Objects that are no state, or lie inside a text, are read for nothing and never taken.
class StatesAhead {
public:
    // Reads [begin, end), a text followed by 16 zero bytes that nothing writes to meanwhile, in
    // chunks of `chunkBytes` on up to `threads` threads (the caller's among them).
    void read(const char* begin, const char* end, size_t chunkBytes, int threads);

    enum class Found { none, notPlain, state };
    // What was read at `open`: a state (into `node`, with `end` the byte after its object), an
    // object that does not read plainly, or nothing. Asked in increasing order of `open`.
    Found take(const char* open, StateNode& node, const char*& end);

private:
    struct Entry {
        const char* open;
        const char* end;  // null: not plain
        StateNode node;
    };
    static void readChunk(const char* begin, const char* from, const char* to, std::vector<Entry>& out);

    std::vector<std::vector<Entry>> chunks;
    size_t chunkAt = 0, entryAt = 0;
};

}  // namespace lumora::json
