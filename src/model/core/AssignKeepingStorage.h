#pragma once

namespace lumora {

// Assigns `from` into `into` entry by entry when both hold the same keys, so the entries (and any
// storage of their own) stay where they are; a copy of the whole map otherwise.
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
