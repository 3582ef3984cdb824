/*
 * Checks how the state of the show decides the colour of each pad and whether it is bright. A
 * fixture class fills a PadLightShow with callbacks for targets, live states and profiles, and the
 * tests change its other fields directly. Most tests ask padLight about one mapping: nullopt means
 * that the action has no light, while a light that is off still carries its colour.
 * wantedPadLights then combines mappings and MIDI triggers into one map keyed by message. The last
 * test covers the colour a paint gives to a pad.
 */
#include <gtest/gtest.h>

#include "FakeMidi.h"
#include "midi/PadLightsFromShow.h"
#include "model/busking/BuskAction.h"

namespace lumora {
namespace {

using test::cc;
using test::note;
using A = BuskAction;

const QUuid kScene = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-0000000000a1}"));
const QUuid kFix1 = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-000000000001}"));
const QUuid kFix2 = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-000000000002}"));
// mapping() uses this id, so entries in effectAdded and amounts under the same key belong to the
// mapping being tested.
const QUuid kMap = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-0000000000b1}"));

// Two fixtures, both targets of `all`, with their states on stage set by each test.
class PadLightsShow : public ::testing::Test {
protected:
    void SetUp() override {
        // Targets other than `all` resolve to no fixtures, which the select test uses for its
        // empty case.
        show.targetFixtures = [](const BuskTarget& t) {
            if (std::holds_alternative<BuskTarget::All>(t.value)) return std::vector<QUuid>{kFix1, kFix2};
            return std::vector<QUuid>{};
        };
        // States are looked up at each call, so a test can change them after SetUp. A fixture
        // without an entry gets a default FixtureState.
        show.liveState = [this](const QUuid& id) {
            const auto it = states.find(id);
            return it == states.end() ? FixtureState{} : it->second;
        };
        // Each fixture has the profile "spot", so a pick made for "wash" finds no target.
        show.profileOf = [](const QUuid&) { return std::optional<QString>(QStringLiteral("spot")); };
    }
    void both(FixtureState s) { states[kFix1] = states[kFix2] = std::move(s); }
    BuskMapping mapping(A action, MidiMessage m = note(40)) { return {kMap, m, std::move(action), {BuskTarget::All{}}}; }
    std::optional<MidiLight> light(A action) { return padLight(mapping(std::move(action)), show); }

    PadLightShow show;
    std::map<QUuid, FixtureState> states;
};

FixtureState litColor(RGB c) {
    FixtureState s;
    s.intensity = 1;
    s.color = c;
    return s;
}

// The pad's colour comes from the mapping and stays red throughout; just its brightness follows
// the stage. Off by 0.02 in green and blue still counts as the same red, 0.05 does not. A fixture
// with a colour temperature set counts as white, even though its stored colour is red.
TEST_F(PadLightsShow, ColourMappingsAreBrightOnlyOverLitFixturesShowingThatColour) {
    struct Case {
        const char* what;
        FixtureState state;
        bool on;
    };
    FixtureState dark = litColor({1, 0, 0});
    dark.intensity = 0;
    FixtureState asWhite = litColor({1, 0, 0});
    asWhite.cct = 3200;
    const std::vector<Case> cases{
        {"near red", litColor({1, 0.02, 0.02}), true},
        {"too far", litColor({1, 0.05, 0.05}), false},
        {"dark", dark, false},
        {"set as a white", asWhite, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        both(c.state);
        EXPECT_EQ(light(A{A::Color{{1, 0, 0}, "Red", std::nullopt}}), (MidiLight{{1, 0, 0}, c.on}));
    }
}

// The temperature decides, not the colour that results from it: 3200.5 matches 3200, but with cct
// cleared the same RGB no longer does.
TEST_F(PadLightsShow, WhiteMappingsNeedTheSameTemperature) {
    FixtureState warm = litColor(RGB::fromKelvin(3200));
    warm.cct = 3200.5;
    both(warm);
    EXPECT_TRUE(light(A{A::White{3200, std::nullopt}})->on);
    warm.cct.reset();
    both(warm);
    EXPECT_FALSE(light(A{A::White{3200, std::nullopt}})->on);
    const RGB pad = light(A{A::White{3200, std::nullopt}})->color;
    // The white is scaled until its strongest channel is 1, so the pad shows the tint at full
    // brightness.
    EXPECT_DOUBLE_EQ(std::max({pad.r, pad.g, pad.b}), 1.0);
}

// Without a value, Intensity is lit by any light on the targets. With one it needs a close match:
// at 0.5 on stage, 0.504 counts and 0.505 does not. Strobe 2 is lit although the fixtures strobe
// at 3, so the rate need not agree.
TEST_F(PadLightsShow, OtherActionsLightByWhatTheTargetsShow) {
    FixtureState s = litColor({1, 1, 1});
    s.intensity = 0.5;
    s.strobe = 3;
    s.picks[QStringLiteral("Gobo")] = 20;
    both(s);
    EXPECT_EQ(light(A{A::Intensity{}}), (MidiLight{{1, 0.78, 0.5}, true}));
    EXPECT_TRUE(light(A{A::Intensity{0.504}})->on);
    EXPECT_FALSE(light(A{A::Intensity{0.505}})->on);
    EXPECT_EQ(light(A{A::Strobe{2}}), (MidiLight{{0.8, 0.9, 1.0}, true}));
    EXPECT_EQ(light(A{A::Pick{"spot", "Gobo", 20, "Stars"}}), (MidiLight{{1, 1, 0}, true}));
    EXPECT_FALSE(light(A{A::Pick{"spot", "Gobo", 30, "Dots"}})->on);
    EXPECT_FALSE(light(A{A::Pick{"wash", "Gobo", 20, "Stars"}})->on);  // no target of that profile
    // These actions give nullopt rather than a dark light, which lets a trigger on the same pad
    // show its own.
    EXPECT_EQ(light(A{A::LiveChangeTime{}}), std::nullopt);
    EXPECT_EQ(light(A{A::GrandMaster{}}), std::nullopt);
}

TEST_F(PadLightsShow, SelectNeedsTargetsEqualToTheSelection) {
    // Here the targets and the selection are both empty. They are equal, yet the pad stays off, so
    // a match of nothing with nothing does not count.
    EXPECT_EQ(padLight({kMap, note(1), A{A::Select{}}, {BuskTarget::Selection{}}}, show), (MidiLight{{0.2, 0.6, 1.0}, false}));
    show.selection = {kFix1, kFix2};
    EXPECT_TRUE(light(A{A::Select{}})->on);
    // One of the two targets is selected, and a partial match is not enough.
    show.selection = {kFix1};
    EXPECT_FALSE(light(A{A::Select{}})->on);
}

TEST_F(PadLightsShow, EffectsFlashesAndMixesFollowTheSession) {
    LightEffect effect;
    effect.id = QUuid::createUuid();
    effect.kind = LightEffect::Kind::dimmer;
    // Listed in the opposite order to the targets, to show that the fixtures are compared as a
    // set.
    effect.fixtureIDs = {kFix2, kFix1};
    show.live.effects = {effect};
    EXPECT_TRUE(light(A{A::Effect{LightEffect::Kind::dimmer}})->on);  // same kind over exactly the targets
    show.live.effects[0].fixtureIDs = {kFix1};
    EXPECT_FALSE(light(A{A::Effect{LightEffect::Kind::dimmer}})->on);
    // An effect recorded under the mapping's own id lights the pad even though its fixtures no
    // longer equal the targets.
    show.effectAdded[kMap] = effect.id;
    EXPECT_TRUE(light(A{A::Effect{LightEffect::Kind::dimmer}})->on);

    EXPECT_FALSE(light(A{A::Flash{}})->on);
    // Flashes are keyed by the message that started them, here the default note of mapping(). One
    // flashing fixture out of two is enough.
    show.flashing[note(40)] = {kFix1};
    EXPECT_TRUE(light(A{A::Flash{}})->on);

    // A mix follows the amount stored for its mapping, not the colours on stage: no entry is off,
    // 0.1 is on. The half-bright blue appears on the pad as full blue.
    const A mix{A::Color{{0, 0, 0.5}, "Blue", BuskValue::mix}};
    EXPECT_EQ(light(mix), (MidiLight{{0, 0, 1}, false}));
    show.amounts[kMap] = 0.1;
    EXPECT_TRUE(light(mix)->on);
}

TEST_F(PadLightsShow, MappingsWinOverTriggersAndFadersGetNoLight) {
    // Note 40 has just a trigger, while notes 41 and 42 also get a mapping below. The program
    // change can carry no light, so it must be missing from the result.
    show.triggers = {{QUuid::createUuid(), note(40), {MidiTrigger::Action::Scene{kScene}}},
                     {QUuid::createUuid(), note(41), {MidiTrigger::Action::Scene{kScene}}},
                     {QUuid::createUuid(), cc(1), {MidiTrigger::Action::Blackout{}}},
                     {QUuid::createUuid(), note(42), {MidiTrigger::Action::Tap{}}},
                     {QUuid::createUuid(), {MidiMessage::Kind::programChange, 0, 1}, {MidiTrigger::Action::NextScene{}}}};
    // Note 41 shows the flash's white instead of the scene's green. On note 42 GrandMaster has no
    // light, so the tap trigger's colour remains. Controller 7 sets a level and gets no light,
    // while controller 8 has the same colour without a level and does.
    show.mappings = {mapping(A{A::Flash{}}, note(41)),
                     mapping(A{A::Color{{1, 0, 0}, "Red", BuskValue::level}}, cc(7)),
                     mapping(A{A::Color{{1, 0, 0}, "Red", std::nullopt}}, cc(8)),
                     mapping(A{A::GrandMaster{}}, note(42))};
    PadLights lights = wantedPadLights(show);
    // Comparing the whole map also proves that the fader and the program change are absent.
    EXPECT_EQ(lights, (PadLights{{note(40), {{0, 1, 0}, false}},
                                 {note(41), {{1, 1, 1}, false}},
                                 {note(42), {{1, 0.6, 0}, false}},
                                 {cc(1), {{1, 0, 0}, false}},
                                 {cc(8), {{1, 0, 0}, false}}}));
    show.activeSceneID = kScene;
    show.blackout = true;
    lights = wantedPadLights(show);
    EXPECT_TRUE(lights.at(note(40)).on);
    EXPECT_TRUE(lights.at(cc(1)).on);
}

// Each channel is divided by the strongest one: {0.5, 0.25, 0} becomes {1, 0.5, 0}. A gradient
// uses its first colour, or white when it has none. Black has no strongest channel to divide by
// and stays black.
TEST(PadColor, IsTheHueAtFullBrightness) {
    EXPECT_EQ(padColor({BuskPaint::Color{{0.5, 0.25, 0}, "Amber"}}), (RGB{1, 0.5, 0}));
    EXPECT_EQ(padColor({BuskPaint::Gradient{GradientFill{{}, {}, {}}}}), (RGB{1, 1, 1}));
    EXPECT_EQ(padColor({BuskPaint::Gradient{GradientFill{{RGB{0, 0.2, 0.1}, RGB{1, 1, 1}}, {}, {}}}}), (RGB{0, 1, 0.5}));
    EXPECT_EQ(padColor({BuskPaint::Color{{0, 0, 0}, "Black"}}), (RGB{0, 0, 0}));
}

}  // namespace
}  // namespace lumora
