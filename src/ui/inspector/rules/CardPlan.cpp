/*
 * Decides which inspector cards a selection gets and gathers the data behind them. The pure `of`
 * sorts the selected fixtures into hazers and lights, then walks the lights to collect functions,
 * pixel fixtures and movers. The overload taking the store answers the truss and screen questions
 * first, calls the pure one, and then adds the inspected states. The plan holds pointers into the
 * `selected` vector, so that vector must stay alive and unchanged while the plan is in use.
 */
#include "ui/inspector/rules/CardPlan.h"

#include <algorithm>

#include "store/ShowStore.h"

namespace lumora {

namespace {

// One of these among the lights' functions is enough to turn on `beam`.
const std::set<ChannelFunction>& beamFunctions() {
    static const std::set<ChannelFunction> set{ChannelFunction::zoom, ChannelFunction::focus, ChannelFunction::iris,
                                               ChannelFunction::frost, ChannelFunction::goboRotation,
                                               ChannelFunction::prismRotation};
    return set;
}

// Gives null for an unknown profile. Otherwise the pointer leads into the map and lasts as long as
// that entry does.
const FixtureProfile* profileIn(const std::map<QString, FixtureProfile>& profiles, const PatchedFixture& f) {
    const auto found = profiles.find(f.profileID);
    return found == profiles.end() ? nullptr : &found->second;
}

}  // namespace

namespace {

// A fixture with an unknown profile counts as a light, as does one with no sign of haze. For the
// rest a single function outside the hazer list decides: haze, fan and intensity make a pure
// hazer, and adding zoom makes it a light too.
bool isLightOf(const FixtureProfile* profile, const std::set<ChannelFunction>& functions) {
    if (!profile) return true;
    if (profile->kind != FixtureKind::haze && !functions.contains(ChannelFunction::haze) &&
        !functions.contains(ChannelFunction::fan))
        return true;
    static const std::set<ChannelFunction> hazerOnly{
        ChannelFunction::haze,   ChannelFunction::fan,    ChannelFunction::intensity, ChannelFunction::shutter,
        ChannelFunction::control, ChannelFunction::speed, ChannelFunction::unused,    ChannelFunction::generic,
        ChannelFunction::effect, ChannelFunction::panTiltSpeed};
    for (ChannelFunction f : functions)
        if (!hazerOnly.contains(f)) return true;
    // A profile of the haze kind whose mode has no functions also ends here, as a pure hazer.
    return false;
}

// What one profile and mode offer, worked out once however many fixtures share them.
struct ModeFacts {
    const FixtureProfile* profile = nullptr;
    std::set<ChannelFunction> functions;
    // The highest cell number of the mode, left at 0 when the profile is unknown.
    int cells = 0;
    bool light = true;
    bool hazer = false;
};

}  // namespace

bool CardPlan::isLight(const PatchedFixture& fixture, const std::map<QString, FixtureProfile>& profiles) {
    const FixtureProfile* profile = profileIn(profiles, fixture);
    return isLightOf(profile, profile ? profile->functions(fixture.mode) : std::set<ChannelFunction>{});
}

CardPlan CardPlan::of(const std::vector<PatchedFixture>& selected, const std::map<QString, FixtureProfile>& profiles,
                      bool trussInQuestion, bool screenPicked) {
    CardPlan plan;
    // The header goes only when a truss is in question and no fixture is selected. A picked screen
    // alone keeps the header but drops the hint.
    plan.header = !(trussInQuestion && selected.empty());
    if (selected.empty()) {
        plan.hint = !trussInQuestion && !screenPicked;
        return plan;
    }
    std::map<std::pair<QString, QString>, ModeFacts> facts;
    // Returning a reference is sound because a std::map does not move its entries when others are
    // added.
    const auto factsOf = [&](const PatchedFixture& f) -> const ModeFacts& {
        auto [it, fresh] = facts.try_emplace({f.profileID, f.mode});
        if (fresh) {
            ModeFacts& m = it->second;
            m.profile = profileIn(profiles, f);
            if (m.profile) {
                m.functions = m.profile->functions(f.mode);
                m.cells = m.profile->highestCell(f.mode);
            }
            m.light = isLightOf(m.profile, m.functions);
            // Worked out here once a mode rather than asking the store for every hazer of the show.
            m.hazer = m.profile && (m.profile->kind == FixtureKind::haze || m.functions.contains(ChannelFunction::haze) ||
                                    m.functions.contains(ChannelFunction::fan));
        }
        return it->second;
    };
    for (const PatchedFixture& f : selected) {
        // The two tests are independent: a fixture with both haze and zoom lands in both lists.
        if (factsOf(f).hazer) plan.hazers.push_back(&f);
        if (factsOf(f).light) plan.lights.push_back(&f);
    }
    // With pure hazers alone the plan ends here, so the light cards stay off.
    if (plan.lights.empty()) return plan;
    plan.lightCards = true;
    std::set<QString> seenProfiles;
    for (const PatchedFixture* light : plan.lights) {
        const PatchedFixture& f = *light;
        const ModeFacts& m = factsOf(f);
        // A light without a profile stays in `lights` but adds no functions, pixels or movement.
        if (!m.profile) continue;
        plan.functions.insert(m.functions.begin(), m.functions.end());
        // A single cell is not worth a Pixels card. The two lists grow together, so an index in
        // one fits the other.
        if (m.cells > 1) {
            plan.pixels.push_back(&f);
            plan.pixelCounts.push_back(m.cells);
        }
        const bool moves = m.profile->physical.panRange > 0 || m.profile->physical.tiltRange > 0;
        if (moves && !plan.firstMover) plan.firstMover = &f;
        // The insert comes first so that the profile is noted whether or not it moves. Two heads
        // of one profile give one entry in positionProfiles, even in different modes.
        if (seenProfiles.insert(f.profileID).second && moves) {
            plan.position = true;
            plan.positionProfiles.push_back(*m.profile);
        }
    }
    plan.canStrobe = plan.functions.contains(ChannelFunction::shutter);
    for (ChannelFunction f : beamFunctions())
        if (plan.functions.contains(f)) plan.beam = true;
    return plan;
}

CardPlan CardPlan::of(const std::vector<PatchedFixture>& selected, const ShowStore& store, bool editingLayout) {
    // The picked truss counts only while editing the layout and only if the show still has a truss
    // with that id.
    const bool truss = editingLayout && store.pickedTruss() &&
                       std::any_of(store.show().trusses.begin(), store.show().trusses.end(),
                                   [&](const Truss& t) { return t.id == *store.pickedTruss(); });
    const bool screen = store.screenSelected() && store.pickedScreen().has_value();
    CardPlan plan = of(selected, store.show().profiles, truss, screen);
    if (!plan.lights.empty()) plan.state = store.inspectedState(plan.lights.front()->id);
    // The mover is often the first light, and its state is then reused rather than asked for
    // again. With no mover, moverState keeps its default.
    if (plan.firstMover)
        plan.moverState = plan.firstMover == plan.lights.front() ? plan.state : store.inspectedState(plan.firstMover->id);
    return plan;
}

// With a key of Ctrl+A the text ends in "several; Ctrl+A selects all."; without one it ends in
// "several."
QString inspector::nothingSelectedHint(const std::optional<QString>& selectAllKey) {
    QString text = QStringLiteral(
        "Select fixtures or a screen on the stage to change them. Shift-click adds; drag across empty stage to "
        "select several");
    if (selectAllKey) text += QStringLiteral("; ") + *selectAllKey + QStringLiteral(" selects all");
    return text + u'.';
}

}  // namespace lumora
