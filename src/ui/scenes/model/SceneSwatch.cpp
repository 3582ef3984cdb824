#include "ui/scenes/model/SceneSwatch.h"

#include <algorithm>
#include <climits>
#include <tuple>

#include "ui/scenes/model/ScenesColors.h"

namespace lumora {

std::vector<QColor> lookSwatch(const LookState& look, const std::vector<PatchedFixture>& rig) {
    struct Lit {
        int number;
        QUuid id;
        const FixtureState* state;
    };
    std::vector<Lit> lit;
    for (const auto& [id, state] : look.states)
        if (state.intensity > 0.05) lit.push_back({INT_MAX, id, &state});
    if (!lit.empty() && !rig.empty()) {
        std::map<QUuid, int> numbers;
        for (const PatchedFixture& f : rig) numbers.emplace(f.id, f.number);
        for (Lit& l : lit)
            if (const auto it = numbers.find(l.id); it != numbers.end()) l.number = it->second;
    }
    const size_t count = std::min<size_t>(4, lit.size());
    std::partial_sort(lit.begin(), lit.begin() + std::ptrdiff_t(count), lit.end(), [](const Lit& a, const Lit& b) {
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

}  // namespace lumora
