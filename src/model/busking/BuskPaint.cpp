/*
 * Reduces an action to the look it lays down and hashes that look, so that two actions differing
 * only in their value give equal paints with equal hashes.
 */
#include "model/busking/BuskPaint.h"

#include <QHashFunctions>

#include "model/busking/BuskAction.h"

namespace lumora {

std::optional<BuskPaint> BuskPaint::of(const BuskAction& action) {
    if (const auto* c = std::get_if<BuskAction::Color>(&action.value)) return BuskPaint{Color{c->rgb, c->name}};
    if (const auto* w = std::get_if<BuskAction::White>(&action.value)) return BuskPaint{White{w->kelvin}};
    if (const auto* g = std::get_if<BuskAction::Gradient>(&action.value)) return BuskPaint{Gradient{g->fill}};
    return std::nullopt;
}

size_t qHash(const BuskPaint& p, size_t seed) {
    // The alternative's index goes in first, so that a colour, a white and a gradient start from
    // different seeds.
    seed = qHashMulti(seed, int(p.value.index()));
    if (const auto* c = std::get_if<BuskPaint::Color>(&p.value)) return qHashMulti(seed, c->rgb.r, c->rgb.g, c->rgb.b, c->name);
    if (const auto* w = std::get_if<BuskPaint::White>(&p.value)) return qHashMulti(seed, w->kelvin);
    return qHash(std::get<BuskPaint::Gradient>(p.value).fill, seed);
}

}  // namespace lumora
