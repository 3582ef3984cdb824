/*
 * Hashes palettes by content: the name and colour count, then each colour with the running seed,
 * so order counts.
 */
#include "model/busking/BuskPalette.h"

#include <QHashFunctions>

namespace lumora {

size_t qHash(const NamedColor& c, size_t seed) { return qHashMulti(seed, c.name, c.rgb.r, c.rgb.g, c.rgb.b); }

size_t qHash(const BuskPalette& p, size_t seed) {
    seed = qHashMulti(seed, p.name, p.colors.size());
    for (const NamedColor& c : p.colors) seed = qHash(c, seed);
    return seed;
}

}  // namespace lumora
