#include <algorithm>

#include "store/ShowStore.h"

namespace lumora {

namespace {

const std::vector<FixtureAttribute> everyGroup{FixtureAttribute::intensity, FixtureAttribute::color,
                                               FixtureAttribute::position,  FixtureAttribute::beam,
                                               FixtureAttribute::strobe,    FixtureAttribute::spins,
                                               FixtureAttribute::picks};

}  // namespace

void ShowStore::makeDefault(const std::vector<FixtureAttribute>& groups) {
    for (PatchedFixture f : selectedFixtures()) {
        FixtureHome home = f.home.value_or(FixtureHome{});
        const FixtureState now = state(f.id);
        for (FixtureAttribute group : groups) {
            copy(group, now, home.state);
            // A home never keeps a gradient link: the link belongs to the look that spread it.
            home.state.gradient.reset();
            if (std::find(home.attributes.begin(), home.attributes.end(), group) == home.attributes.end())
                home.attributes.push_back(group);
        }
        f.home = std::move(home);
        updateFixtures({f});
    }
}

void ShowStore::forgetDefault(const std::optional<std::vector<FixtureAttribute>>& groups) {
    for (PatchedFixture f : selectedFixtures()) {
        if (!f.home) continue;
        if (groups) {
            std::erase_if(f.home->attributes, [&](FixtureAttribute a) {
                return std::find(groups->begin(), groups->end(), a) != groups->end();
            });
            if (f.home->attributes.empty()) f.home.reset();
        } else {
            f.home.reset();
        }
        // Written back even when the home kept none of the groups: the rig goes out again.
        forceFixtureWrite(f);
    }
}

void ShowStore::resetToDefault(const PatchedFixture& fixture, FixtureState& state,
                               const std::optional<std::vector<FixtureAttribute>>& groups) {
    const FixtureState rest = fixture.restingState();
    for (FixtureAttribute group : groups ? *groups : everyGroup) copy(group, rest, state);
}

void ShowStore::resetAttributesToDefault(const FixtureIDs& ids, const std::optional<std::vector<FixtureAttribute>>& groups) {
    updateFixtureStates(ids, [&](const PatchedFixture& f, FixtureState& s) { resetToDefault(f, s, groups); });
}

void ShowStore::forceFixtureWrite(const PatchedFixture& fixture) {
    const PatchedFixture* stored = this->fixture(fixture.id);
    if (!stored) return;
    if (*stored == fixture) {
        // Unchanged: the rig and the screens still go out and the save is scheduled, as for any write.
        changeShow([](ShowFile&) {});
        rigEdited();
        return;
    }
    updateFixtures({fixture});
}

}  // namespace lumora
