/*
 * Hashes a layout by its alternative's index, then by the columns or the shape; a row has nothing
 * more to add.
 */
#include "model/rig/CellLayout.h"

#include <QHashFunctions>

namespace lumora {

size_t qHash(const CellLayout& layout, size_t seed) {
    seed = qHashMulti(seed, layout.value.index());
    if (const auto* grid = layout.asGrid()) return qHashMulti(seed, grid->columns);
    if (const auto* shape = layout.asShape()) return qHash(*shape, seed);
    return seed;
}

}  // namespace lumora
