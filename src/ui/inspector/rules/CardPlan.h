#pragma once

#include <map>
#include <optional>
#include <set>
#include <vector>

#include <QString>

#include "model/look/FixtureState.h"
#include "model/rig/ChannelFunction.h"
#include "model/rig/FixtureProfile.h"
#include "model/rig/PatchedFixture.h"

namespace lumora {

class ShowStore;

// Which cards the inspector shows for the selection, top to bottom, and what each is given.
struct CardPlan {
    bool header = true;
    bool hint = false;
    // Into the selection the plan was made of, which outlives it.
    std::vector<const PatchedFixture*> hazers;  // the Haze card, when not empty
    std::vector<const PatchedFixture*> lights;  // the selected fixtures that are not pure hazers
    std::vector<const PatchedFixture*> pixels;  // the Pixels card, when not empty
    std::vector<int> pixelCounts;               // each of those fixtures' cells
    bool lightCards = false;             // Intensity, Colour, Beam (when it has a slider), wheels, Effects
    FixtureState state;                  // the first light's, as the inspector shows it
    std::set<ChannelFunction> functions;
    bool canStrobe = false;
    bool position = false;
    std::vector<FixtureProfile> positionProfiles;
    // The Position card's: the first light that can pan or tilt, so pars beside the heads do not
    // hide where the heads point.
    const PatchedFixture* firstMover = nullptr;
    FixtureState moverState;
    bool beam = false;

    // Pure: the selected fixtures (by number) and the show's profiles. A selected hazer is one whose
    // profile is of the haze kind or whose mode has a haze or fan channel, as the store counts them.
    static CardPlan of(const std::vector<PatchedFixture>& selected, const std::map<QString, FixtureProfile>& profiles,
                       bool trussInQuestion, bool screenPicked);
    static CardPlan of(const std::vector<PatchedFixture>& selected, const ShowStore& store, bool editingLayout);
    // A selected fixture that is not a pure hazer: its profile lacks, or has something beyond haze.
    static bool isLight(const PatchedFixture& fixture, const std::map<QString, FixtureProfile>& profiles);
};

namespace inspector {
// The text shown with nothing selected; with the key of "select all" when it has one.
QString nothingSelectedHint(const std::optional<QString>& selectAllKey);
}  // namespace inspector

}  // namespace lumora
