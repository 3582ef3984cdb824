#pragma once

#include <map>

#include <QUuid>

namespace lumora {

// Looks up ascending keys in an id-keyed map by walking it once: each find() must ask for a key
// no smaller than the one before. A frame visits thousands of fixtures in id order, and a walk
// costs a comparison or two where a lookup costs a dozen. (QUuid's ordering is an out-of-line
// call; its equality is inline.)
template <class Map>
class IdWalk {
public:
    explicit IdWalk(const Map& map) : it(map.begin()), end(map.end()) {}

    const typename Map::mapped_type* find(const QUuid& key) {
        // Equality first: it is cheap, and maps walked together mostly hold the same keys.
        if (it != end && it->first == key) return &it->second;
        while (it != end && it->first < key) ++it;
        return it != end && it->first == key ? &it->second : nullptr;
    }

private:
    typename Map::const_iterator it;
    typename Map::const_iterator end;
};

// Assigns `from` into `into` entry by entry when both hold the same keys, so the states' own maps
// keep their storage; a copy of the whole map otherwise.
template <class Map>
void assignKeepingStorage(Map& into, const Map& from) {
    if (into.size() == from.size()) {
        auto i = into.begin();
        auto f = from.begin();
        for (; f != from.end(); ++i, ++f) {
            if (!(i->first == f->first)) break;
            i->second = f->second;
        }
        if (f == from.end()) return;
    }
    into = from;
}

}  // namespace lumora
