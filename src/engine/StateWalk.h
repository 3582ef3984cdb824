#pragma once

#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>

#include <QUuid>

namespace lumora {

// QUuid's own ordering, inline: the variant first (a null id has none and sorts first), then the
// fields. QUuid::operator< is an out-of-line call that asks variant() and isNull() of both sides
// out of line too, and the frame's walks compare ids thousands of times.
inline bool idBefore(const QUuid& a, const QUuid& b) noexcept {
    const auto fieldsBefore = [&] {
        if (a.data1 != b.data1) return a.data1 < b.data1;
        if (a.data2 != b.data2) return a.data2 < b.data2;
        if (a.data3 != b.data3) return a.data3 < b.data3;
        for (int n = 0; n < 8; ++n)
            if (a.data4[n] != b.data4[n]) return a.data4[n] < b.data4[n];
        return false;
    };
    // Most often neither id is null (its first field is not 0) and both share the variant's bits:
    // then the fields alone decide.
    if (a.data1 != 0 && b.data1 != 0 && ((a.data4[0] ^ b.data4[0]) & 0xE0) == 0) return fieldsBefore();
    const auto variant = [](const QUuid& u) {
        const unsigned top = u.data4[0];
        if ((top & 0x80) == 0x00) {
            uint64_t rest;
            std::memcpy(&rest, u.data4, sizeof rest);
            return (u.data1 | u.data2 | u.data3 | rest) == 0 ? -1 : 0;
        }
        if ((top & 0xC0) == 0x80) return 2;
        if ((top & 0xE0) == 0xC0) return 6;
        return 7;
    };
    const int va = variant(a);
    const int vb = variant(b);
    if (va != vb) return va < vb;
    return fieldsBefore();
}

// QUuid's equality on its 16 bytes at once; the fields lie packed, with no padding between them.
inline bool sameId(const QUuid& a, const QUuid& b) noexcept {
    static_assert(sizeof(QUuid) == 16);
    uint64_t x[2], y[2];
    std::memcpy(x, &a, 16);
    std::memcpy(y, &b, 16);
    return ((x[0] ^ y[0]) | (x[1] ^ y[1])) == 0;
}

// Looks up ascending keys in an id-keyed map by walking it once: each find() must ask for a key
// no smaller than the one before. A frame visits thousands of fixtures in id order, and a walk
// costs a comparison or two where a lookup costs a dozen.
template <class Map>
class IdWalk {
public:
    explicit IdWalk(const Map& map) : it(map.begin()), end(map.end()) {}

    const typename Map::mapped_type* find(const QUuid& key) {
        // Equality first: it is cheap, and maps walked together mostly hold the same keys, so the
        // key is most often the one found last (asked again) or the entry just after it.
        if (it == end) return nullptr;
        if (sameId(it->first, key)) return &it->second;
        if (const auto next = std::next(it); next != end && sameId(next->first, key)) {
            it = next;
            return &it->second;
        }
        while (it != end && idBefore(it->first, key)) ++it;
        return it != end && sameId(it->first, key) ? &it->second : nullptr;
    }

private:
    typename Map::const_iterator it;
    typename Map::const_iterator end;
};

}  // namespace lumora
