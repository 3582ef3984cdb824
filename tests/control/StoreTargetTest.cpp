/*
 * Sends control requests as JSON bodies through a fresh rig and compares three things: the answer
 * (an object, or a failure sentence), the show held by the store, and the look the engine was
 * given. Look and scene actions go through rig.run, or straight to StoreControlTarget::perform
 * when the scenes service has to be swapped. The report tests edit the show with changeShow and
 * then read LumoraAPI's status or state JSON. The StoreTarget tests call the target itself, some
 * from another thread, and those need the main thread to serve events until the work is done.
 * Snapshot ids count from s1 within one rig, so expected ids depend on what that rig has already
 * run.
 */
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include "control/ApiStore.h"
#include "control/ControlScenes.h"
#include "control/LumoraAPI.h"
#include "control/StoreControlTarget.h"
#include "ControlStoreRig.h"

namespace lumora::test {
namespace {

using control_rig::body;
using control_rig::ControlRig;
using control_rig::PlainScenes;

// A refused outcome has no "applied" key; toArray() then gives an empty array, so the result
// equals the empty list in the table rows.
QStringList appliedOf(const ActionOutcome& outcome) {
    QStringList list;
    for (const QJsonValue& v : outcome.object.value("applied").toArray()) list << v.toString();
    return list;
}

// One request and its whole expected result. A row fills either `applied` or `failure`, and the
// snapshot count tells how far the request got: 0 when refused before the first snapshot, 1 when
// refused after it, 2 when it was carried out.
struct LookCase {
    const char* body;
    QStringList applied;  // empty: refused with `failure`
    QString failure;
    int snapshots;  // taken by the request
};

// Table test for the wording and the order of checks of a look request. A request without targets
// for a part that needs them stops before any snapshot; the other refusals come after the first
// snapshot but still before the stage changes.
TEST(LookRequest, ChecksThenAppliesWithThePhrasesOfEachPart) {
    // Answer to an effect object without a usable kind, such as {} or {"kind": 3}. An effect given
    // as plain text isn't an object, so it counts as absent and gets the `nothing` sentence
    // instead.
    const QString effectKinds = QStringLiteral(
        "effect.kind is one of dimmer, colorStep, colorFade, rainbow, strobeHit, circle, panSweep, tiltSweep, position (a "
        "position animation's pattern: circle, square, triangle, diamond, star, figureEight, ballyhoo, sineWave, spiral, "
        "panSweep, tiltSweep).");
    // Answer when no part of the request could be read. A value of the wrong type, such as prism
    // "yes" or intensity true, is treated as not given rather than refused by name, so a request
    // made only of such values ends here.
    const QString nothing = QStringLiteral(
        "Nothing to change. Give intensity, color, gradient, aim, pan/tilt, zoom, strobe, gobo, prism, effect, "
        "clear_effects, bpm, blackout, haze or screens.");
    // Answer for a level below 0 or an unknown word. A valid level in this rig is refused for
    // another reason, since it has no hazers, while 0 and "Off" go through even without one.
    const QString hazeWords = QStringLiteral("haze takes a level 0…1 (every hazer, continuous) or \"off\".");
    // Levels up to 1 are fractions and larger ones are percent: 1 gives 100%, 1.5 gives 1%, 150 is
    // held to 100%. The 29 row guards the printing, because 0.29 * 100 is just under 29 in doubles
    // and plain truncation would say 28%. A tilt of -0.4 prints as 0°, without a minus sign. An
    // unknown color drops out of a gradient, so "red" with "nonsense" leaves one color and is
    // refused. Effect beats of 0 are raised to 0.0625, and exactly one beat is worded in the
    // singular.
    const std::vector<LookCase> cases = {
        {R"({"bpm": 120})", {"tempo 120 BPM"}, {}, 2},
        {R"({"intensity": 50})", {}, "Say which fixtures: fixtures (numbers), groups (names), kinds (par, wash, spot, beam, bar…) or all: true.", 0},
        {R"({"all": true, "intensity": 1})", {"intensity 100%"}, {}, 2},
        {R"({"all": true, "intensity": 1.5})", {"intensity 1%"}, {}, 2},
        {R"({"all": true, "intensity": 150})", {"intensity 100%"}, {}, 2},
        {R"({"all": true, "intensity": 29})", {"intensity 29%"}, {}, 2},
        {R"({"all": true, "color": 5})", {}, "5 isn't a color — a name (red, warm white, congo) or #rrggbb.", 1},
        {R"({"all": true, "color": "red"})", {"color #ff0000"}, {}, 2},
        {R"({"all": true, "color": "3200K"})", {"white 3200 K"}, {}, 2},
        {R"({"all": true, "gradient": ["red"]})", {}, "gradient takes two or more colors.", 1},
        {R"({"all": true, "gradient": ["red", "nonsense"]})", {}, "gradient takes two or more colors.", 1},
        {R"({"all": true, "gradient": ["red", "blue"]})", {"gradient #ff0000→#0000ff left → right"}, {}, 2},
        {R"({"haze": 0.4})", {}, "There are no hazers in the rig.", 1},
        {R"({"haze": 0})", {"haze off"}, {}, 2},
        {R"({"haze": "Off"})", {"haze off"}, {}, 2},
        {R"({"haze": -1})", {}, hazeWords, 1},
        {R"({"haze": "low"})", {}, hazeWords, 1},
        {R"({"all": true, "pan": 30})", {"pan/tilt 30°/–"}, {}, 2},
        {R"({"all": true, "tilt": -0.4})", {"pan/tilt –/0°"}, {}, 2},
        // Numbers are finite before they are used: "nan" is no number at all.
        {R"({"all": true, "pan": "nan", "intensity": "1e999"})", {}, nothing, 1},
        // A boolean is never a number; a fade that is no number is no fade.
        {R"({"all": true, "intensity": true, "strobe": false})", {}, nothing, 1},
        {R"({"all": true, "fade": "nan", "intensity": "0.5"})", {"intensity 50%"}, {}, 2},
        {R"({"all": true, "strobe": 0})", {"strobe off"}, {}, 2},
        {R"({"all": true, "white": 50, "uv": 0.25})", {"white 50%", "UV 25%"}, {}, 2},
        {R"({"all": true, "zoom": 0.3, "frost": 1})", {"zoom 30%", "frost 100%"}, {}, 2},
        {R"({"all": true, "gobo": "No Gobo"})", {"gobos open"}, {}, 2},
        {R"({"all": true, "gobo": "stars"})", {"gobo “stars” on 0"}, {}, 2},
        {R"({"all": true, "prism": true})", {"prism on"}, {}, 2},
        {R"({})", {}, nothing, 1},
        {R"({"all": true, "prism": "yes"})", {}, nothing, 1},
        {R"({"all": true, "effect": "rainbow"})", {}, nothing, 1},
        {R"({"all": true, "effect": {}})", {}, effectKinds, 1},
        {R"({"all": true, "effect": {"kind": 3}})", {}, effectKinds, 1},
        {R"({"kinds": ["par"], "effect": {"kind": "position"}})", {}, "A position animation needs moving fixtures (spots, washes, beams) among the targets.", 1},
        {R"({"kinds": ["par"], "effect": {"kind": "circle"}})", {"circle every 4.0 beats"}, {}, 2},
        {R"({"all": true, "effect": {"kind": "dimmer", "beats": 0}})", {"dimmer pulse every 0.0625 beats"}, {}, 2},
        {R"({"all": true, "effect": {"kind": "rainbow", "beats": 1}})", {"rainbow every 1.0 beat"}, {}, 2},
        {R"({"all": true, "effect": {"kind": "star", "pattern": "zigzag"}})", {"star position animation every 8.0 beats"}, {}, 2},
        {R"({"all": true, "clear_effects": true})", {"effects cleared"}, {}, 2},
        {R"({"blackout": true})", {"blackout"}, {}, 2},
        // Tempo is checked before anything changes.
        {R"({"all": true, "intensity": 1, "bpm": 400})", {}, "bpm is 30–300.", 1},
        // The screens part is read before anything changes; this rig has no screens.
        {R"({"screens": {"canvas": "main", "color": "red"}})", {}, "No screen takes a backdrop. Set up the screens in Lumora first.", 1},
        {R"({"all": true, "intensity": 1, "screens": []})", {},
         "screens takes a backdrop, or a list of them: {\"canvas\": \"wall\", \"color\": \"blue\"}.", 1},
    };
    // A new rig for each row keeps snapshot counts and fixture levels from carrying over into the
    // next one.
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.body);
        ControlRig rig;
        const ActionOutcome outcome = rig.run(LookAction::look, c.body);
        EXPECT_EQ(appliedOf(outcome), c.applied);
        // An absent failure is turned into an empty string so that it can be compared with the
        // empty `failure` of a successful row.
        EXPECT_EQ(outcome.failure.value_or(QString()), c.failure);
        EXPECT_EQ(rig.snapshotsTaken(), c.snapshots);
        // Checked after successes and refusals alike: neither a fade override nor the forced live
        // mode may outlast the request, or it would still be set at the operator's next edit.
        EXPECT_FALSE(rig.store().fadeOverride().has_value());
        EXPECT_FALSE(rig.store().forcedLive());
        // Some refused rows pair a good part with a bad one, such as intensity 1 with bpm 400. If
        // parts were applied as they were read, fixture 1 would be at full here instead of 0.
        if (outcome.failure) {
            EXPECT_EQ(rig.intensity(1), 0) << "a refusal changed the stage";
        }
    }
}

// Follows one request all the way: store, engine, media fade, answer, and then the way back
// through the snapshot the answer names.
TEST(LookRequest, SetsTheLiveLookAndAnswersWithFixturesAndTwoSnapshots) {
    ControlRig rig;
    const ActionOutcome outcome = rig.run(LookAction::look, R"({"fixtures": [4, 1], "intensity": 60, "color": "blue"})");
    ASSERT_FALSE(outcome.failure) << qPrintable(*outcome.failure);
    // The request named 4 before 1; the answer lists the fixture numbers in ascending order.
    EXPECT_EQ(outcome.object.value("fixtures").toArray(), (QJsonArray{1, 4}));
    EXPECT_DOUBLE_EQ(rig.intensity(1), 0.6);
    EXPECT_DOUBLE_EQ(rig.intensity(4), 0.6);
    // Fixture 2 wasn't among the targets, so it has to stay dark.
    EXPECT_EQ(rig.intensity(2), 0);
    EXPECT_EQ(rig.store().show().live.states.at(idOf(4)).color, (RGB{0, 0, 1}));
    // The ids must differ, because the "before" id is what takes the stage back to the moment
    // ahead of this request.
    EXPECT_NE(outcome.object.value("snapshot_before"), outcome.object.value("snapshot_after"));
    // The engine has the new look, and without "fade" it lands at once.
    EXPECT_DOUBLE_EQ(rig.look.target().states.at(idOf(1)).intensity, 0.6);
    EXPECT_EQ(rig.look.media->sentFades.back(), 0);

    // Back to the moment before.
    const ActionOutcome back = rig.run(LookAction::restore, qPrintable(QStringLiteral(R"({"snapshot": "%1"})").arg(outcome.object.value("snapshot_before").toString())));
    EXPECT_FALSE(back.failure);
    EXPECT_EQ(rig.intensity(1), 0);
}

// Only the leader, fixture 6, is named in the requests. The picks must still reach its follower 7,
// both in the store's live look and in the engine's target.
TEST(LookRequest, GoboAndPrismTakeTheStoresRoadToTheFollowersAndTheEngine) {
    ControlRig rig;
    rig.store().changeShow([](ShowFile& show) {
        const FixtureProfile spot = named(
            profileOf({channel("dim", F::intensity),
                       channel("gobo", F::gobo, {capability(0, 9, Kind::open, "Open"), capability(10, 19, Kind::gobo, "Stars")}),
                       channel("prism", F::prism, {capability(0, 127, Kind::open, "Open"), capability(128, 255, Kind::prism, "Three-facet")})}),
            "spot", FixtureKind::spot);
        show.profiles[spot.id] = spot;
        PatchedFixture leader = patched(6, "spot", 2, 1);
        PatchedFixture follower = patched(7, "spot", 2, 1);
        // This link is the only reason fixture 7 changes at all.
        follower.follows = leader.id;
        show.fixtures.push_back(leader);
        show.fixtures.push_back(follower);
    });
    // Fixtures 6 and 7 were added after the rig was built, so the rig is pushed again before the
    // request; the checks below expect both in the engine's target.
    rig.store().pushRig();
    const ActionOutcome outcome = rig.run(LookAction::look, R"({"fixtures": [6], "gobo": "stars", "prism": true})");
    ASSERT_FALSE(outcome.failure) << qPrintable(*outcome.failure);
    // The phrases follow gobo, then prism, so the prism phrase comes last.
    EXPECT_EQ(appliedOf(outcome).last(), "prism on");
    // A pick is stored as the first value of the matching range: "stars" finds "Stars" at 10–19
    // and gives 10, and prism true takes the prism range 128–255 and gives 128.
    const std::map<QString, int> picked{{"gobo", 10}, {"prism", 128}};
    for (int n : {6, 7}) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(rig.store().show().live.states.contains(idOf(n)));
        EXPECT_EQ(rig.store().show().live.states.at(idOf(n)).picks, picked);
        ASSERT_TRUE(rig.look.target().states.contains(idOf(n)));
        EXPECT_EQ(rig.look.target().states.at(idOf(n)).picks, picked);
    }
    // Going back to open removes the picks instead of storing the open range's value 0, so the
    // maps end up empty on the leader and the follower.
    const ActionOutcome open = rig.run(LookAction::look, R"({"fixtures": [6], "gobo": "open", "prism": false})");
    ASSERT_FALSE(open.failure);
    for (int n : {6, 7}) EXPECT_TRUE(rig.store().show().live.states.at(idOf(n)).picks.empty()) << n;
}

// The phrase repeats the number that was asked for, while the stored pan is limited. 1e300 is far
// beyond any integer type and must be written out in digits, not overflow or turn into exponent
// form.
TEST(LookRequest, AHugePanIsHeldToTheFixturesTravelAndPrintedWhole) {
    ControlRig rig;
    const ActionOutcome outcome = rig.run(LookAction::look, R"({"all": true, "pan": 1e300})");
    ASSERT_EQ(appliedOf(outcome).size(), 1);
    EXPECT_TRUE(appliedOf(outcome)[0].startsWith("pan/tilt 1000000")) << qPrintable(appliedOf(outcome)[0]);
    EXPECT_EQ(rig.store().show().live.states.at(idOf(1)).pan, 270);
    // Fixture 3 may have no live state at all or one with pan 0; both pass. What may not happen is
    // that it takes a pan value.
    EXPECT_FALSE(rig.store().show().live.states.count(idOf(3)) && rig.store().show().live.states.at(idOf(3)).pan != 0);
}

// A color on a dark fixture would be invisible, so it also raises intensity to 1. An explicit
// intensity wins, even 0. The second request uses fixture 4 because 3 is already lit by then.
TEST(LookRequest, ColourBringsDarkFixturesUpUnlessIntensityIsGiven) {
    ControlRig rig;
    rig.run(LookAction::look, R"({"fixtures": [3], "color": "red"})");
    EXPECT_EQ(rig.intensity(3), 1);
    rig.run(LookAction::look, R"({"fixtures": [4], "color": "red", "intensity": 0})");
    EXPECT_EQ(rig.intensity(4), 0);
}

// Clearing removes the targets from an effect's fixture list. Taking 1 and 2 out of an effect on
// four fixtures leaves it running on 3 and 4; once the last ones go, the effect itself is dropped.
TEST(LookRequest, ClearEffectsTakesOnlyTheTargetsOut) {
    ControlRig rig;
    rig.run(LookAction::look, R"({"all": true, "effect": {"kind": "dimmer"}})");
    ASSERT_EQ(rig.store().show().live.effects.size(), 1u);
    rig.run(LookAction::look, R"({"fixtures": [1, 2], "clear_effects": true})");
    ASSERT_EQ(rig.store().show().live.effects.size(), 1u);
    EXPECT_EQ(rig.store().show().live.effects[0].fixtureIDs, (std::vector<QUuid>{idOf(3), idOf(4)}));
    rig.run(LookAction::look, R"({"fixtures": [3, 4], "clear_effects": true})");
    EXPECT_TRUE(rig.store().show().live.effects.empty());
}

// The limit on depth depends on the kind: the same 400 becomes 180 for a circle and 1 for a
// dimmer. A spread of 50 is read as percent and stored as 0.5. Waveform names ignore case, and
// "triangle" is stored as ramp.
TEST(LookRequest, EffectTuningIsReadAndBounded) {
    ControlRig rig;
    rig.run(LookAction::look, R"({"all": true, "effect": {"kind": "circle", "depth": 400, "waveform": "Square", "spread": 50}})");
    rig.run(LookAction::look, R"({"all": true, "effect": {"kind": "dimmer", "depth": 400, "waveform": "triangle"}})");
    // The two requests are of different kinds, so the second is added behind the first; the
    // indices below follow the order in which they were sent.
    const auto& effects = rig.store().show().live.effects;
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[0].depth, 180);
    EXPECT_EQ(effects[0].waveform, LightEffect::Waveform::square);
    EXPECT_DOUBLE_EQ(effects[0].spread, 0.5);
    EXPECT_EQ(effects[1].depth, 1);
    EXPECT_EQ(effects[1].waveform, LightEffect::Waveform::ramp);
}

// Needs the rig variant with a hazer, which has id 5. The request gives percent (40) and the store
// holds a fraction (0.4).
TEST(LookRequest, HazeSetsEveryHazerAndRunsContinuously) {
    ControlRig rig(true);
    const ActionOutcome outcome = rig.run(LookAction::look, R"({"haze": 40})");
    EXPECT_EQ(appliedOf(outcome), QStringList{"haze 40%, continuous, off by itself 3 hours after it was turned on"});
    EXPECT_DOUBLE_EQ(rig.store().show().atmosphere.hazers.at(idOf(5)).output, 0.4);
    EXPECT_EQ(rig.store().atmosphereStatus().mode, HazeMode::continuous);
}

// A request aims at the live look even while the operator edits in Blind. Blind has to stay open,
// with its own edit kept and nothing of the request mixed in.
TEST(LookRequest, ReachesTheLiveLookWhileTheOperatorIsInBlind) {
    ControlRig rig;
    rig.store().enterBlind();
    // With Blind open this edit lands in the Blind look, which is why fixture 3 is looked up there
    // below.
    rig.look.edit(3, 0.5);  // the operator's Blind work
    const ActionOutcome outcome = rig.run(LookAction::look, R"({"fixtures": [1], "intensity": 1})");
    ASSERT_FALSE(outcome.failure);
    EXPECT_EQ(rig.intensity(1), 1);
    ASSERT_TRUE(rig.store().blind());
    EXPECT_DOUBLE_EQ(rig.store().blind()->states.at(idOf(3)).intensity, 0.5);
    // Blind may or may not hold a state for fixture 1; it only must not have taken the requested
    // level of 1.
    EXPECT_FALSE(rig.store().blind()->states.count(idOf(1)) && rig.store().blind()->states.at(idOf(1)).intensity == 1);
    // The request's way past Blind has to end with it, so that the operator's next edit goes to
    // Blind again.
    EXPECT_FALSE(rig.store().forcedLive());
}

// The lock is checked ahead of the request's contents and ahead of the first snapshot, so the four
// refused actions leave no snapshot behind.
TEST(LookActions, OnlyRecallRunsWhileLocked) {
    ControlRig rig;
    rig.store().setLocked(true);
    for (LookAction action : {LookAction::look, LookAction::save, LookAction::restore, LookAction::media}) {
        // One body carries the fields for look, save and restore together, so a refusal can't come
        // from a missing field.
        const ActionOutcome outcome = rig.run(action, R"({"all": true, "intensity": 1, "name": "X", "snapshot": "s1"})");
        EXPECT_EQ(outcome.failure, StoreControlTarget::lockedSentence);
    }
    EXPECT_EQ(rig.snapshotsTaken(), 0);
    // Being told that the scene is unknown proves recall got past the lock. The list after
    // "Scenes:" is empty because this rig has no scenes.
    EXPECT_EQ(rig.run(LookAction::recall, R"({"scene": "Nope"})").failure, QStringLiteral("No lighting scene “Nope”. Scenes: ."));
}

// One save or recall and its expected result. The answer is compared as a whole object, so an
// extra key fails the row too; a refused request must give an empty object.
struct SceneCase {
    const char* body;
    QJsonObject answer;
    QString failure;
};

// Names are trimmed and matched without regard to case, and answers use the stored spelling: "
// worship " is answered as "Worship". Writing over an existing scene takes an explicit replace.
TEST(SceneActions, SaveAndRecallAnswerAsThePartsSay) {
    // "Praise" is on purpose both a link of the first scene and the name of the second, so that a
    // recall has to choose between them. The second scene sets no fade of its own.
    const auto withScenes = [](ControlRig& rig) {
        rig.store().changeShow([](ShowFile& show) {
            VazarIcene worship;
            worship.id = idOf(100);
            worship.name = "Worship";
            worship.links = {"Praise", "Songs"};
            worship.fadeSeconds = 3;
            VazarIcene praise;
            praise.id = idOf(101);
            praise.name = "Praise";
            show.scenes = {worship, praise};
        });
    };
    // A name of blanks and a name that isn't text are refused alike, as no name at all.
    const std::vector<SceneCase> cases = {
        {R"({"name": "   "})", {}, "Give the scene a name."},
        {R"({"name": 7})", {}, "Give the scene a name."},
        {R"({"name": " worship "})", {}, "There's a scene “Worship” already. Send replace: true to write what's on stage into it."},
        {R"({"name": " worship ", "replace": true})", {{"updated", "Worship"}}, {}},
        {R"({"name": " Evening "})", {{"saved", "Evening"}}, {}},
    };
    for (const SceneCase& c : cases) {
        SCOPED_TRACE(c.body);
        ControlRig rig;
        withScenes(rig);
        const ActionOutcome outcome = rig.run(LookAction::save, c.body);
        EXPECT_EQ(outcome.failure.value_or(QString()), c.failure);
        EXPECT_EQ(outcome.object, c.answer);
    }
    // The fade comes from the request if given, else from the scene: "songs" reaches Worship by
    // its link and uses its 3 seconds, while a fade of 0 in the request overrides them and isn't
    // taken as missing. Praise, with nothing set, answers 2. A body without "scene" is looked up
    // as an empty name and refused like an unknown one.
    const std::vector<SceneCase> recalls = {
        {R"({"scene": "songs"})", {{"recalled", "Worship"}, {"fade", 3}, {"snapshot_before", "s1"}, {"snapshot_after", "s2"}}, {}},
        // A name beats another scene's link.
        {R"({"scene": "PRAISE"})", {{"recalled", "Praise"}, {"fade", 2}, {"snapshot_before", "s1"}, {"snapshot_after", "s2"}}, {}},
        {R"({"scene": "Worship", "fade": 0})", {{"recalled", "Worship"}, {"fade", 0}, {"snapshot_before", "s1"}, {"snapshot_after", "s2"}}, {}},
        {R"({"scene": "Evening"})", {}, "No lighting scene “Evening”. Scenes: Worship, Praise."},
        {R"({"fade": 1})", {}, "No lighting scene “”. Scenes: Worship, Praise."},
    };
    for (const SceneCase& c : recalls) {
        SCOPED_TRACE(c.body);
        ControlRig rig;
        withScenes(rig);
        const ActionOutcome outcome = rig.run(LookAction::recall, c.body);
        EXPECT_EQ(outcome.failure.value_or(QString()), c.failure);
        EXPECT_EQ(outcome.object, c.answer);
        // A refused recall must stop before it reaches the scenes service.
        EXPECT_EQ(rig.scenes->recalled.size(), c.failure.isEmpty() ? 1u : 0u);
    }
}

// Covers the limits of a saved fade, 0 to 60 seconds, and the merging of links when a scene is
// replaced.
TEST(SceneActions, SavedFadeIsHeldToAMinuteAndLinksAreMergedOnce) {
    // The text goes into the JSON as it stands, so the third entry keeps its quotes and arrives as
    // a string, which is read as a number all the same.
    const std::pair<const char*, double> fades[] = {{"90", 60}, {"-3", 0}, {"\"2.5\"", 2.5}};
    for (const auto& [fade, stored] : fades) {
        ControlRig rig;
        const ActionOutcome outcome = rig.run(LookAction::save, qPrintable(QStringLiteral(R"({"name": "New", "fade": %1})").arg(fade)));
        ASSERT_FALSE(outcome.failure);
        ASSERT_EQ(rig.store().show().scenes.size(), 1u);
        EXPECT_EQ(rig.store().show().scenes[0].fadeSeconds, stored) << fade;
    }
    // Replacing adds links to those the scene has: a, b and then b, c gives a, b, c, with b held
    // once. "new" finds "New", so there is still only one scene.
    ControlRig rig;
    rig.run(LookAction::save, R"({"name": "New", "links": ["a", "b"]})");
    rig.run(LookAction::save, R"({"name": "new", "replace": true, "links": ["b", "c"]})");
    std::vector<QString> links = rig.store().show().scenes[0].links;
    // Sorted so that the test asks only which links are there, not in what order they were merged.
    std::sort(links.begin(), links.end());
    EXPECT_EQ(links, (std::vector<QString>{"a", "b", "c"}));
    EXPECT_EQ(rig.scenes->recorded, 1);
}

// Calls perform directly because rig.run would bring the rig's own scenes service. Worship exists
// in the show, so the recall can only fail for want of the service, and it must do so before a
// snapshot is taken.
TEST(SceneActions, WithoutTheScenesServiceSaveAndRecallAreNotReadyAndChangeNothing) {
    ControlRig rig;
    ControlScenes none;
    rig.store().changeShow([](ShowFile& show) { VazarIcene worship;
        worship.id = idOf(100);
        worship.name = "Worship";
        show.scenes = {worship}; });
    EXPECT_EQ(StoreControlTarget::perform(rig.store(), none, LookAction::save, body(R"({"name": "New"})")).failure, "not ready");
    EXPECT_EQ(StoreControlTarget::perform(rig.store(), none, LookAction::recall, body(R"({"scene": "Worship"})")).failure, "not ready");
    EXPECT_EQ(rig.store().show().scenes.size(), 1u);
    EXPECT_EQ(rig.snapshotsTaken(), 0);
}

// An id that was never handed out, a missing id and an id that isn't text all get the same
// sentence.
TEST(SceneActions, RestoreOfAnUnknownOrMissingSnapshotIsGone) {
    const QString gone = "That snapshot is gone (Lumora keeps the last 100, and forgets them when it quits).";
    ControlRig rig;
    for (const char* json : {R"({"snapshot": "s99"})", R"({})", R"({"snapshot": 1})"})
        EXPECT_EQ(rig.run(LookAction::restore, json).failure, gone) << json;
    // Older than the last hundred.
    for (int i = 0; i < 101; ++i) rig.store().pushSnapshot();
    // With 101 snapshots pushed and 100 kept, s1 has dropped out and s2 is the oldest left. This
    // also shows that the failed restores took no snapshots, since one more would have pushed s2
    // out as well.
    EXPECT_EQ(rig.run(LookAction::restore, R"({"snapshot": "s1"})").failure, gone);
    EXPECT_EQ(rig.run(LookAction::restore, R"({"snapshot": "s2"})").object, (QJsonObject{{"restored", "s2"}}));
}

// The show holds dangling ids on purpose: a preset whose parent doesn't exist and an active scene
// that isn't in the show. Both must come out as null rather than as a stale id.
TEST(Status, ReportsTheConsoleAndLeavesOutWhatIsNotThere) {
    ControlRig rig;
    ControlScenes scenes;
    rig.store().changeShow([](ShowFile& show) {
        LightPreset orphan;
        orphan.id = idOf(200);
        orphan.name = "Orphan";
        orphan.parentID = idOf(999);
        orphan.types = {SceneType::worship};
        show.presets = {orphan};
        show.activeSceneID = idOf(123);
    });
    // Tempo is reported to one decimal: 119.96 rounds up to 120 and 119.94 down to 119.9.
    const std::pair<double, double> tempos[] = {{119.96, 120}, {119.94, 119.9}};
    for (const auto& [bpm, reported] : tempos) {
        {
            // The clock belongs to the engine and is changed under its lock. The inner scope gives
            // the lock back before the report reads the tempo.
            std::lock_guard guard(rig.store().engine().lock);
            rig.store().engine().clock.bpm = bpm;
        }
        const QJsonObject status = LumoraAPI::statusReport(rig.store(), scenes);
        EXPECT_EQ(status.value("bpm").toDouble(), reported);
        // These keys are left out when there is nothing to tell, unlike activeScene below, which
        // must be present and null: isNull() is false for a missing key.
        for (const char* absent : {"list", "looks", "lastCue", "heldByHand"}) EXPECT_FALSE(status.contains(absent)) << absent;
        EXPECT_EQ(status.value("fixtures").toInt(), 4);
        EXPECT_TRUE(status.value("activeScene").isNull());
        EXPECT_EQ(status.value("presets").toArray().at(0).toObject(),
                  (QJsonObject{{"name", "Orphan"}, {"basedOn", QJsonValue()}, {"types", QJsonArray{"worship"}}}));
        // A missing key would read as undefined, which isn't equal to null, so "error" has to be
        // there even when there is none.
        EXPECT_EQ(status.value("output").toObject().value("error"), QJsonValue());
    }
}

// Fills the show with broken references and odd sizes, then checks that the state report leaves
// out or replaces each one without failing.
TEST(Rig, ReportsWhatTheShowHoldsWithItsEdgeCases) {
    ControlRig rig;
    rig.store().changeShow([](ShowFile& show) {
        // No profile has the id "missing". The report falls back to that id as the type, to
        // "other" as the kind, and treats the fixture as one that can't move.
        show.fixtures.push_back(patched(9, "missing", 2, 1));
        FixtureGroup front;
        front.name = "Front";
        // Id 77 belongs to no fixture, so the group is reported with fixture 3 alone.
        front.fixtureIDs = {idOf(77), idOf(3)};
        show.groups.push_back(front);
        Truss t;
        t.id = idOf(300);
        t.size = 0.3;
        show.trusses.push_back(t);
        // The only truss has id 300, so this mount points nowhere.
        show.fixtures[0].mount = FixtureMount::onTruss(idOf(301), MountSide::bottom);
        show.activeSceneID = idOf(5);
    });
    // Held to 30 seconds, which is what live_change_seconds reports below.
    rig.store().setLiveFadeSeconds(45);
    rig.store().changeShow([](ShowFile& show) {
        ScreenCanvas flat;
        flat.id = "wall";
        // A canvas 0 pixels wide has no usable aspect ratio; its placed height must come out as 0,
        // not as the result of a division by zero.
        flat.size = {0, 1080};
        flat.placement = ScreenPlacement{};
        show.screens.canvases = {flat};
        ScreenOutput left;
        left.id = "left";
        // Neither a port nor a name is given, so the report has to say in words that the port is
        // missing.
        left.device = {ScreenDevice::Kind::deckLink, std::nullopt, std::nullopt};
        ScreenOutput right;
        right.id = "right";
        right.device = {ScreenDevice::Kind::display, QString("Projector"), std::nullopt};
        show.screens.outputs = {left, right};
    });
    const QJsonObject report = LumoraAPI::stateReport(rig.store(), ControlScenes());
    const QJsonObject screens = report.value("screens").toObject();
    EXPECT_EQ(screens.value("canvases").toArray().at(0).toObject().value("placed_m").toObject().value("height").toDouble(), 0);
    EXPECT_EQ(screens.value("outputs").toArray().at(0).toObject().value("device").toString(), "DeckLink, no port set");
    EXPECT_EQ(screens.value("outputs").toArray().at(1).toObject().value("device").toString(), "the display “Projector”");
    const QJsonArray fixtures = report.value("fixtures").toArray();
    ASSERT_EQ(fixtures.size(), 5);
    const QJsonObject lost = fixtures.at(4).toObject();
    EXPECT_EQ(lost.value("type").toString(), "missing");
    EXPECT_EQ(lost.value("kind").toString(), "other");
    EXPECT_FALSE(lost.value("can_move").toBool());
    // Pan is left out for a fixture that can't move, instead of being reported as 0; fixture 1
    // below does have it.
    EXPECT_FALSE(lost.contains("pan"));
    // A stored mount on a deleted truss leaves the fixture free.
    EXPECT_FALSE(fixtures.at(0).toObject().contains("mounted_on"));
    EXPECT_TRUE(fixtures.at(0).toObject().contains("pan"));
    EXPECT_EQ(report.value("groups").toArray().at(0).toObject().value("fixtures").toArray(), QJsonArray{3});
    EXPECT_EQ(report.value("trusses").toArray().at(0).toObject().value("height_m").toDouble(), 0.3);
    EXPECT_TRUE(report.value("active_scene").isNull());
    EXPECT_EQ(report.value("live_change_seconds").toDouble(), 30);
    EXPECT_EQ(report.value("orvane_scenes").toArray(), QJsonArray{});
    EXPECT_EQ(report.value("screens").toObject().value("vistrel").toObject(),
              (QJsonObject{{"status", "off"}, {"connected", false}, {"note", "No link to Vistrel in this Lumora."}}));
}

// Five scenes for the choice of preset. A partial scene builds on the preset it picked or, failing
// that, on the one for its type; a complete look only names the preset it doesn't use.
TEST(Rig, ScenesNameThePresetTheStoreSaysTheyBuildOn) {
    ControlRig rig;
    rig.store().changeShow([](ShowFile& show) {
        LightPreset worship;
        worship.id = idOf(200);
        worship.name = "Worship";
        worship.types = {SceneType::worship};
        show.presets = {worship};
        const auto scene = [](int n, const char* name) {
            VazarIcene s;
            s.id = idOf(n);
            s.name = name;
            return s;
        };
        VazarIcene partial = scene(400, "Partial by type");
        partial.sceneType = SceneType::worship;
        // Having `owned` set, even with nothing in it, makes the scene partial. The next scene
        // leaves it unset and so counts as a complete look.
        partial.owned = OwnedAttributes{};
        VazarIcene whole = scene(401, "Whole by type");
        whole.sceneType = SceneType::worship;
        VazarIcene picked = scene(402, "Picked, preset gone");
        // The picked preset doesn't exist, so the scene falls back to the Worship preset through
        // its type.
        picked.presetID = idOf(999);
        picked.sceneType = SceneType::worship;
        picked.owned = OwnedAttributes{};
        VazarIcene sub = scene(403, "Sub");
        // With a parent scene, neither key is reported, although the preset picked on the next
        // line does exist.
        sub.parentID = idOf(400);
        sub.presetID = idOf(200);
        sub.owned = OwnedAttributes{};
        VazarIcene speaking = scene(404, "Speaking");
        // No preset in this show is meant for speaking, so there is nothing to build on.
        speaking.sceneType = SceneType::speaking;
        show.scenes = {partial, whole, picked, sub, speaking};
    });
    const QJsonArray scenes = LumoraAPI::stateReport(rig.store(), ControlScenes()).value("scenes").toArray();
    ASSERT_EQ(scenes.size(), 5);
    struct Case {
        int index;
        const char* buildsOn;
        const char* unused;
    };
    const Case cases[] = {{0, "Worship", nullptr}, {1, nullptr, "Worship"}, {2, "Worship", nullptr}, {3, nullptr, nullptr}, {4, nullptr, nullptr}};
    for (const Case& c : cases) {
        const QJsonObject scene = scenes.at(c.index).toObject();
        SCOPED_TRACE(scene.value("name").toString().toStdString());
        // Reading an absent key gives Undefined, which differs from null, so these two checks
        // demand that the key be left out altogether.
        EXPECT_EQ(scene.value("builds_on_preset"), c.buildsOn ? QJsonValue(c.buildsOn) : QJsonValue(QJsonValue::Undefined));
        EXPECT_EQ(scene.value("preset_unused_complete_look"), c.unused ? QJsonValue(c.unused) : QJsonValue(QJsonValue::Undefined));
    }
}

// The report goes by where a fixture effectively hangs, not just by its stored mount, and the
// truss's own fixture list has to agree with that.
TEST(Rig, MountsAndTrussFixturesAreWhereTheFixturesEffectivelyHang) {
    ControlRig rig;
    rig.store().changeShow([](ShowFile& show) {
        Truss overhead;
        overhead.id = idOf(300);
        overhead.name = "Overhead";
        overhead.start = {-4, 5, 0};
        overhead.end = {4, 5, 0};
        show.trusses = {overhead};
        // The truss runs at height 5 from x -4 to 4, so a fixture at x 1 and height 4.7 is 0.3
        // below it and is reported on its bottom side.
        show.fixtures[0].position = {1, 4.7, 0};  // no stored mount, just under the truss
        show.fixtures[1].position = {-2, 4.7, 0};
        show.fixtures[1].mount = FixtureMount::onTruss(idOf(300), MountSide::bottom);
        show.fixtures[2].position = {0, 0, 2};
        show.fixtures[2].mounting = PatchedFixture::Mounting::standing;
        // Well away from the truss, so once the stored mount fails to resolve, the position gives
        // no other and the key is left out.
        show.fixtures[3].position = {0, 3, 3};
        show.fixtures[3].mount = FixtureMount::onTruss(idOf(301), MountSide::bottom);  // a truss since deleted
    });
    const QJsonObject report = LumoraAPI::stateReport(rig.store(), ControlScenes());
    const QJsonArray fixtures = report.value("fixtures").toArray();
    ASSERT_EQ(fixtures.size(), 4);
    const QJsonObject onTruss{{"name", "Overhead"}, {"side", "bottom"}};
    EXPECT_EQ(fixtures.at(0).toObject().value("mounted_on").toObject(), onTruss);
    EXPECT_EQ(fixtures.at(1).toObject().value("mounted_on").toObject(), onTruss);
    EXPECT_EQ(fixtures.at(2).toObject().value("mounted_on").toObject(), (QJsonObject{{"ground", true}}));
    EXPECT_FALSE(fixtures.at(3).toObject().contains("mounted_on"));
    // Fixture 1 is listed beside 2 even though only 2 has a stored mount.
    EXPECT_EQ(report.value("trusses").toArray().at(0).toObject().value("fixtures").toArray(), (QJsonArray{1, 2}));
}

// The hold itself is never cleared here. Changing the active scene is enough to make the key
// disappear, because the report compares the held scene's id with the active one.
TEST(Status, NamesTheSceneHeldByHandOnlyWhileItIsOnStage) {
    ControlRig rig;
    ControlScenes scenes;
    rig.store().changeShow([](ShowFile& show) {
        VazarIcene held;
        held.id = idOf(400);
        held.name = "Prayer";
        VazarIcene next;
        next.id = idOf(401);
        next.name = "Sermon";
        show.scenes = {held, next};
        show.activeSceneID = held.id;
    });
    rig.store().setHeldByHand(HandHold{idOf(400), QString("c1"), QString("Prayer")});
    EXPECT_EQ(LumoraAPI::statusReport(rig.store(), scenes).value("heldByHand"), QJsonValue("Prayer"));
    rig.store().changeShow([](ShowFile& show) { show.activeSceneID = idOf(401); });
    EXPECT_FALSE(LumoraAPI::statusReport(rig.store(), scenes).contains("heldByHand"));
}

// Runs `work` on another thread while this (the main) thread serves hops, for at most a few seconds.
template <class Work>
auto offMain(Work work) {
    // launch::async forces a real thread; a deferred task would run inside get() on this thread
    // and never test the hop.
    auto future = std::async(std::launch::async, std::move(work));
    // Waits up to a millisecond per round and serves events in between, about five seconds at
    // most. Without the events a hop from the worker would never be run.
    for (int i = 0; i < 5000 && future.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready; ++i)
        QCoreApplication::processEvents();
    // Passes on the result, or rethrows what the work threw. If the work still isn't done, this
    // blocks until it is.
    return future.get();
}

// Walks the target through calls from a worker thread while the store lives, then destroys the
// store under it. After that a query gives nothing and an action says "not ready".
TEST(StoreTarget, HopsToTheMainThreadAndGivesNoneOnceTheStoreHasGone) {
    auto rig = std::make_unique<ControlRig>();
    StoreControlTarget target(rig->store(), rig->scenes);
    const auto status = offMain([&] { return target.statusSnapshot(); });
    ASSERT_TRUE(status);
    EXPECT_EQ(status->value("app").toString(), "Lumora");
    offMain([&] { target.setBlackout(true); return 0; });
    EXPECT_TRUE(rig->store().blackout());
    // Set directly on the target, a tempo below the range is raised to 30, whereas a look request
    // with a tempo out of range is refused. It also marks the song as the clock's source.
    offMain([&] { target.setBPM(20); return 0; });
    {
        std::lock_guard guard(rig->store().engine().lock);
        EXPECT_EQ(rig->store().engine().clock.bpm, 30);
        EXPECT_EQ(rig->store().engine().clock.source, BeatClock::Source::song);
    }
    // Events are served before the result is read, so the note may also arrive by way of the event
    // queue.
    target.noteHeard();
    QCoreApplication::processEvents();
    EXPECT_TRUE(rig->store().orvaneHeardAt().has_value());

    // Only the store goes; the target stays and has to notice. rig->store() must not be used from
    // here on.
    rig->look.harness.store.reset();
    EXPECT_FALSE(offMain([&] { return target.statusSnapshot(); }));
    EXPECT_EQ(offMain([&] { return target.runLookAction(LookAction::look, body(R"({"all": true})")); }).failure, "not ready");
}

// A hop that timed out has to be withdrawn as well. If it stayed queued, the caller would be told
// "not ready" and the blackout would still come later.
TEST(StoreTarget, ABusyMainThreadIsNotReadyAndTheWithdrawnWorkNeverRuns) {
    ControlRig rig;
    // The short time limit makes the hop give up after 30 ms.
    StoreControlTarget target(rig.store(), rig.scenes, std::chrono::milliseconds(30));
    // This thread does not serve events while it waits: the hop runs out of time.
    auto late = std::async(std::launch::async, [&] {
        try {
            target.setBlackout(true);
            return false;
        } catch (const ControlNotReady&) {
            return true;
        }
    });
    // get() blocks the main thread without serving events, which is what makes it busy for the
    // worker.
    EXPECT_TRUE(late.get());
    // Serving events now would run anything still in the queue, so the check that follows proves
    // the blackout was withdrawn.
    QCoreApplication::processEvents();
    EXPECT_FALSE(rig.store().blackout());
}

// Beats come from time and tempo, so changing the tempo alone would make the count jump. The count
// at the moment of the change must be the same before and after.
TEST(StoreTarget, BpmChangeKeepsTheBeatCount) {
    ControlRig rig;
    StoreControlTarget target(rig.store(), rig.scenes);
    // Sets the harness clock to the same moment at which the beats are read on both sides of the
    // change.
    rig.look.harness.clock.set(2000);
    double before = 0;
    {
        std::lock_guard guard(rig.store().engine().lock);
        before = rig.store().engine().clock.beats(2000);
    }
    target.setBPM(90);  // on the main thread: runs at once
    std::lock_guard guard(rig.store().engine().lock);
    EXPECT_DOUBLE_EQ(rig.store().engine().clock.beats(2000), before);
    EXPECT_EQ(rig.store().engine().clock.bpm, 90);
}

}  // namespace
}  // namespace lumora::test

namespace lumora::test {
namespace {

// Without a provider the answer is an empty object, not a missing one; missing is kept for a store
// that has gone.
TEST(StoreTarget, ShortcutListComesFromWhatTheApplicationGives) {
    control_rig::ControlRig rig;
    StoreControlTarget target(rig.store(), rig.scenes);
    EXPECT_EQ(target.shortcutList(), QJsonObject());
    target.setShortcutList([] { return QJsonObject{{"actions", QJsonArray{}}, {"fixed", QJsonArray{"⌘Q quits"}}}; });
    EXPECT_EQ(target.shortcutList()->value("fixed").toArray(), QJsonArray{"⌘Q quits"});
}

// Goes through the three states in turn: no searcher, one that answers, and one that refuses by
// throwing. The thrown Failure's text becomes the outcome's failure, and the query must reach the
// searcher unchanged.
TEST(StoreTarget, MediaSearchRunsWhatTheApplicationGivesAndItsRefusalIsTheAnswer) {
    control_rig::ControlRig rig;
    StoreControlTarget target(rig.store(), rig.scenes);
    const std::map<QString, QString> query{{"q", "sunrise"}, {"limit", "3"}};
    EXPECT_EQ(target.searchMedia(query), (ActionOutcome{{}, QString("Media search isn't set up in this Lumora.")}));
    std::map<QString, QString> asked;
    target.setMediaSearcher([&](const std::map<QString, QString>& q, const ShowStore&) {
        asked = q;
        return QJsonObject{{"query", q.at("q")}};
    });
    EXPECT_EQ(target.searchMedia(query), (ActionOutcome{QJsonObject{{"query", "sunrise"}}, std::nullopt}));
    EXPECT_EQ(asked, query);
    // The return type is written out because the body only throws; it would otherwise be deduced
    // as void and not fit the searcher's signature.
    target.setMediaSearcher([](const std::map<QString, QString>&, const ShowStore&) -> QJsonObject {
        throw LumoraAPI::Failure("There's no canvas “side” in the screens' layout.");
    });
    EXPECT_EQ(target.searchMedia(query), (ActionOutcome{{}, QString("There's no canvas “side” in the screens' layout.")}));
}

// Without a provider the section is still present and says that nothing is set up; with one, the
// provider's object replaces it whole.
TEST(StoreTarget, TheStateReportsMediaFoldersComeFromTheApplicationElseSayThereAreNone) {
    control_rig::ControlRig rig;
    StoreControlTarget target(rig.store(), rig.scenes);
    EXPECT_EQ(target.stateReport()->value("media_folders").toObject(),
              (QJsonObject{{"set_up", false}, {"note", "Media search isn't set up in this Lumora."}}));
    target.setMediaFoldersSection([] { return QJsonObject{{"items", 3}}; });
    EXPECT_EQ(target.stateReport()->value("media_folders").toObject(), (QJsonObject{{"items", 3}}));
}

}  // namespace
}  // namespace lumora::test

namespace lumora::test {
namespace {

// Releases the target on a thread other than the one its store lives on. There is no value to
// compare: the test passes by reaching the end without a crash or a hang.
TEST(StoreTarget, TheLastHolderMayLetGoOnAnotherThread) {
    control_rig::ControlRig rig;
    auto target = std::make_shared<StoreControlTarget>(rig.store(), rig.scenes);
    // Moving the pointer into the lambda leaves no holder on this thread, so reset() really is the
    // last release. The lambda must be mutable for that.
    std::thread([held = std::move(target)]() mutable { held.reset(); }).join();
    // Its main-thread object goes when the main thread next runs its deferred deletions.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SUCCEED();
}

}  // namespace
}  // namespace lumora::test

namespace lumora::test {
namespace {

// Covers the default fade of one second and a fade sent as text, "2.5", which is read as a number.
TEST(SceneActions, RestoreWithoutAFadeFadesOverASecond) {
    control_rig::ControlRig rig;
    const ActionOutcome look = rig.run(LookAction::look, R"({"fixtures": [1], "intensity": 1})");
    const QString before = look.object.value("snapshot_before").toString();
    ASSERT_EQ(rig.run(LookAction::restore, qPrintable(QStringLiteral(R"({"snapshot": "%1"})").arg(before))).failure, std::nullopt);
    EXPECT_EQ(rig.look.intensityFade(1), 1.0);
    // Brings fixture 1 up again so that the second restore has a change to fade; the same snapshot
    // can be restored more than once.
    rig.run(LookAction::look, R"({"fixtures": [1], "intensity": 1})");
    ASSERT_EQ(rig.run(LookAction::restore, qPrintable(QStringLiteral(R"({"snapshot": "%1", "fade": "2.5"})").arg(before))).failure, std::nullopt);
    EXPECT_EQ(rig.look.intensityFade(1), 2.5);
}

}  // namespace
}  // namespace lumora::test
