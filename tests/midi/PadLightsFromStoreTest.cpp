#include <gtest/gtest.h>

#include "FakeMidi.h"
#include "midi/PadLightsFromStore.h"
#include "model/busking/BuskAction.h"
#include "support/QuietStore.h"
#include "support/SampleShow.h"

namespace lumora {
namespace {

// A fixture the live look leaves alone stands at its home values on stage, and its pads say so:
// a house dimmer whose home is full is lit, one without a home is at the default state (dark).
TEST(PadLightsFromStore, AFixtureWithoutALiveStateShowsItsHome) {
    const auto fullHome = [](FixtureAttribute group) {
        FixtureHome home;
        home.state.intensity = 1;
        home.attributes = {group};
        return home;
    };
    const struct {
        const char* what;
        std::optional<FixtureHome> home;
        bool inPatch;
        bool on;
    } cases[] = {
        {"home at full", fullHome(FixtureAttribute::intensity), true, true},
        {"a home that leaves intensity out", fullHome(FixtureAttribute::color), true, false},
        {"no home", std::nullopt, true, false},
        {"not in the patch", fullHome(FixtureAttribute::intensity), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::QuietStore quiet;
        ShowStore& store = *quiet.store;
        ShowFile show = store.show();
        const QUuid house = test::addHouseDimmer(show);
        show.fixtures.front().home = c.home;
        show.live.states.clear();
        if (!c.inPatch) show.fixtures.clear();
        store.setShow(show);
        ASSERT_FALSE(store.show().live.states.contains(house));

        const PadLightShow pads = padLightShow(store);
        const FixtureState state = pads.liveState(house);
        EXPECT_EQ(state.intensity > 0, c.on);
        const BuskMapping lit{QUuid::createUuid(), test::note(40), BuskAction{BuskAction::Intensity{}},
                              BuskTarget{BuskTarget::Fixture{house}}};
        const auto light = padLight(lit, pads);
        if (c.inPatch) {
            ASSERT_TRUE(light);
            EXPECT_EQ(light->on, c.on);
        } else {
            EXPECT_FALSE(light && light->on);
        }
    }
}

}  // namespace
}  // namespace lumora
