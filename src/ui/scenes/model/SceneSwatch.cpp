/*
 * Picks up to four colours that stand for a look, from the states that are lit. Both swatch
 * functions gather lit states as pointers with a fixture number and hand them to one shared step
 * that orders, cuts and converts them, so they agree on order and fallback. restedLookSwatch needs
 * a SwatchRig from swatchRig, which has to be made again when the rig changes.
 */
#include "ui/scenes/model/SceneSwatch.h"

#include <algorithm>
#include <climits>
#include <map>
#include <tuple>

#include "ui/scenes/model/ScenesColors.h"

namespace lumora {

namespace {

// The pointer borrows from the look or the SwatchRig, which must outlive the list.
struct SwatchLit {
    int number;
    QUuid id;
    const FixtureState* state;
};

std::vector<QColor> swatchOfLit(std::vector<SwatchLit>& lit) {
    const size_t count = std::min<size_t>(4, lit.size());
    // Only the first four places need sorting; the id settles equal numbers, such as the INT_MAX
    // of unpatched fixtures.
    std::partial_sort(lit.begin(), lit.begin() + std::ptrdiff_t(count), lit.end(), [](const SwatchLit& a, const SwatchLit& b) {
        return std::tie(a.number, a.id) < std::tie(b.number, b.id);
    });
    std::vector<QColor> colours;
    for (size_t i = 0; i < count; ++i) {
        const RGB& c = lit[i].state->color;
        colours.push_back(QColor::fromRgbF(float(std::clamp(c.r, 0.0, 1.0)), float(std::clamp(c.g, 0.0, 1.0)),
                                           float(std::clamp(c.b, 0.0, 1.0))));
    }
    if (colours.empty()) colours.push_back(ScenesColor::emptySwatch());
    return colours;
}

bool litInSwatch(const FixtureState& state) { return state.intensity > 0.05; }

}  // namespace

std::vector<QColor> lookSwatch(const LookState& look, const std::vector<PatchedFixture>& rig) {
    std::vector<SwatchLit> lit;
    for (const auto& [id, state] : look.states)
        if (litInSwatch(state)) lit.push_back({INT_MAX, id, &state});
    if (!lit.empty() && !rig.empty()) {
        std::map<QUuid, int> numbers;
        // emplace keeps the first number for a repeated id, matching swatchRig.
        for (const PatchedFixture& f : rig) numbers.emplace(f.id, f.number);
        for (SwatchLit& l : lit)
            if (const auto it = numbers.find(l.id); it != numbers.end()) l.number = it->second;
    }
    return swatchOfLit(lit);
}

SwatchRig swatchRig(const std::vector<PatchedFixture>& rig) {
    SwatchRig out;
    out.byID.reserve(rig.size());
    for (const PatchedFixture& f : rig) out.byID.push_back({f.id, f.number, f.restingState()});
    // A stable sort keeps rig order among equal ids and puts them side by side, so unique drops
    // the later ones.
    std::stable_sort(out.byID.begin(), out.byID.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    out.byID.erase(std::unique(out.byID.begin(), out.byID.end(), [](const auto& a, const auto& b) { return a.id == b.id; }),
                   out.byID.end());
    return out;
}

std::vector<QColor> restedLookSwatch(const LookState& look, const SwatchRig& rig) {
    // The look's states and the rig, both in id order, walked side by side.
    std::vector<SwatchLit> lit;
    auto state = look.states.begin();
    auto fixture = rig.byID.begin();
    while (state != look.states.end() || fixture != rig.byID.end()) {
        // With states for ids 2 and 5 and fixtures 2 and 3, id 2 uses its state, 3 its resting
        // state, and 5 comes in with INT_MAX.
        if (fixture == rig.byID.end() || (state != look.states.end() && state->first < fixture->id)) {
            if (litInSwatch(state->second)) lit.push_back({INT_MAX, state->first, &state->second});
            ++state;
        } else if (state == look.states.end() || fixture->id < state->first) {
            if (litInSwatch(fixture->resting)) lit.push_back({fixture->number, fixture->id, &fixture->resting});
            ++fixture;
        } else {
            if (litInSwatch(state->second)) lit.push_back({fixture->number, state->first, &state->second});
            ++state;
            ++fixture;
        }
    }
    return swatchOfLit(lit);
}

}  // namespace lumora
