#pragma once

#include <cstddef>
#include <functional>

#include <QHashFunctions>
#include <QUuid>

namespace lumora {

// One pixel cell of one patched fixture; `cell` is the key of the fixture state's `cells` map.
// Never written to JSON.
struct CellRef {
    QUuid fixture;
    int cell = 0;

    bool operator==(const CellRef&) const = default;
    // By fixture, then cell, so selections can live in ordered sets.
    bool operator<(const CellRef& o) const { return fixture != o.fixture ? fixture < o.fixture : cell < o.cell; }
};

inline size_t qHash(const CellRef& c, size_t seed = 0) noexcept { return qHashMulti(seed, c.fixture, c.cell); }

}  // namespace lumora

template <>
struct std::hash<lumora::CellRef> {
    size_t operator()(const lumora::CellRef& c) const noexcept { return lumora::qHash(c); }
};
