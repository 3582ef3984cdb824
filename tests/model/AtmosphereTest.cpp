/*
 * Checks the haze settings, the clock that runs hazers in bursts or continuously, and the rule for
 * which fixtures give light. Times are plain seconds passed in by the caller, so the tests move
 * through hours without waiting. Settings keep the values they were given, and limits apply when a
 * run uses them. Setting a mode starts or keeps the clock, and burst state, status and hazer
 * levels are then worked out from that start time.
 */
#include "model/look/Atmosphere.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "model/look/AtmosphereRun.h"
#include "model/rig/FixtureProfile.h"

using namespace lumora;

namespace {

AtmosphereRun startedRun(HazeMode mode, double at, double run = 30, double every = 300, double autoOffHours = 3) {
    AtmosphereRun r;
    r.settings.runSeconds = run;
    r.settings.everySeconds = every;
    r.settings.autoOffHours = autoOffHours;
    r.setMode(mode, at);
    return r;
}

// Builds a profile with the single mode \"main\", naming each channel after its function's JSON
// name. A function listed twice would share one channel definition but appear twice in the mode.
FixtureProfile profileWith(FixtureKind kind, std::vector<ChannelFunction> functions) {
    FixtureProfile p;
    p.kind = kind;
    FixtureProfile::ModeDef mode{"main", {}};
    for (ChannelFunction f : functions) {
        const QString name = json::enumToJson(f, channelFunctionNames).toString();
        ChannelDef def;
        def.name = name;
        def.function = f;
        p.channels[name] = def;
        mode.channels.push_back(name);
    }
    p.modes.push_back(mode);
    return p;
}

}  // namespace

TEST(AtmosphereJson, ReadingNeverFailsAndReportsWhatItDropped) {
    EXPECT_EQ(atmosphereSettingsFromJson(QJsonObject{}), AtmosphereSettings{});
    const AtmosphereSettings d;
    EXPECT_TRUE(d.hazers.empty());
    EXPECT_EQ(d.runSeconds, 30);
    EXPECT_EQ(d.everySeconds, 300);
    EXPECT_EQ(d.autoOffHours, 3);

    const QUuid id = QUuid::createUuid();
    const QString idText = json::uuidText(id);
    // The report is not passed to the reader, so it has to exist before the read in order to
    // collect what is dropped.
    json::ReadReport report;
    // Hazers are stored as a flat array of alternating id and level. The text \"nope\" is no id,
    // so the whole map is dropped as one report entry. The null autoOffHours takes its default
    // without being reported, which leaves two entries in total.
    AtmosphereSettings s = atmosphereSettingsFromJson(QJsonObject{
        {"runSeconds", "long"}, {"everySeconds", 1e6}, {"autoOffHours", QJsonValue()},
        {"hazers", QJsonArray{idText, QJsonObject{{"output", 0.6}, {"fan", 0.2}}, "nope", QJsonObject{}}}});
    EXPECT_EQ(s.runSeconds, 30);
    EXPECT_EQ(s.everySeconds, 1e6);  // kept as stored; limited where it is used
    EXPECT_EQ(s.autoOffHours, 3);
    EXPECT_TRUE(s.hazers.empty());  // one bad entry empties the map
    ASSERT_EQ(report.dropped().size(), 2u);
    EXPECT_EQ(report.dropped()[0].path, "hazers");
    EXPECT_EQ(report.dropped()[1].path, "runSeconds");
    EXPECT_EQ(atmosphereSettingsFromJson(QJsonValue("x")), AtmosphereSettings{});

    s.hazers[id] = {0.6, 0.2};
    const QJsonObject written = toJson(s).toObject();
    // QJsonObject returns its keys sorted, so this list is alphabetical whatever order they were
    // written in.
    EXPECT_EQ(written.keys(), (QStringList{"autoOffHours", "everySeconds", "hazers", "runSeconds"}));
    EXPECT_EQ(written["hazers"].toArray().at(0), idText);
    EXPECT_EQ(atmosphereSettingsFromJson(written), s);
    // A single hazer level is read strictly: a missing or non-numeric fan throws. The settings
    // reader absorbs such errors.
    EXPECT_THROW(hazerLevelFromJson(QJsonObject{{"output", 1}}), JsonError);
    EXPECT_THROW(hazerLevelFromJson(QJsonObject{{"output", 1}, {"fan", "x"}}), JsonError);
}

// Levels above 1 are cut to 1, and zero or less means off. The word is accepted in any case but
// written back in lower case.
TEST(SceneHazeJson, NumbersAndOff) {
    struct Case {
        QJsonValue json;
        SceneHaze haze;
    } cases[] = {
        {1.7, SceneHaze::at(1)}, {0.4, SceneHaze::at(0.4)}, {0, SceneHaze::off()},
        {-0.2, SceneHaze::off()}, {"OFF", SceneHaze::off()}, {"Off", SceneHaze::off()},
    };
    for (const auto& c : cases) EXPECT_EQ(sceneHazeFromJson(c.json), c.haze);
    for (const QJsonValue& bad : {QJsonValue("low"), QJsonValue(true), QJsonValue(QJsonArray{})}) {
        try {
            sceneHazeFromJson(bad);
            // Reached only if the bad value was accepted without throwing.
            ADD_FAILURE();
        } catch (const JsonError& e) {
            EXPECT_EQ(e.reason, QString::fromUtf8("haze is \"off\" or a level 0\u20261"));
        }
    }
    EXPECT_EQ(toJson(SceneHaze::off()), "off");
    EXPECT_EQ(toJson(SceneHaze::at(0.5)), 0.5);
}

// With 30 s bursts every 300 s from t = 100, the first ends at 130, an end time that no longer
// counts as bursting. The next begins at 400, so at 200 there are 200 s to go.
TEST(AtmosphereRun, IntervalBurstsFromTheMomentItIsTurnedOn) {
    const AtmosphereRun r = startedRun(HazeMode::interval, 100);
    struct Case {
        double t;
        bool bursting;
        double nextChange;
    } cases[] = {
        {100, true, 30}, {110, true, 20}, {129.999, true, 0.001}, {130, false, 270},
        {200, false, 200}, {400, true, 30}, {50, true, 30},  // before the start counts as the start
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(r.isBursting(c.t), c.bursting);
        const AtmosphereStatus s = r.status(c.t);
        EXPECT_EQ(s.bursting, c.bursting);
        ASSERT_TRUE(s.nextChange);
        EXPECT_NEAR(*s.nextChange, c.nextChange, 1e-9);
    }
}

TEST(AtmosphereRun, TimingIsLimitedWhereItIsUsed) {
    // A run of 2 s is raised to 5 and an interval of 10 s to 30, so haze flows until 5 and again
    // from 30. The stored setting stays 2.
    const AtmosphereRun tight = startedRun(HazeMode::interval, 0, 2, 10);
    EXPECT_TRUE(tight.isBursting(4.9));
    EXPECT_FALSE(tight.isBursting(5));
    EXPECT_TRUE(tight.isBursting(30));
    EXPECT_EQ(tight.settings.runSeconds, 2);

    // A burst longer than its interval never ends, so there is no next change to report.
    const AtmosphereRun always = startedRun(HazeMode::interval, 0, 700, 500);
    for (double t : {0.0, 499.0, 650.0, 10000.0}) EXPECT_TRUE(always.isBursting(t));
    EXPECT_FALSE(always.status(10).nextChange);

    // Values that are not numbers fall to the lower limits.
    const AtmosphereRun nan = startedRun(HazeMode::interval, 0, std::nan(""), std::nan(""));
    EXPECT_EQ(nan.runSeconds(), 5);
    EXPECT_EQ(nan.everySeconds(), 30);

    const AtmosphereRun continuous = startedRun(HazeMode::continuous, 0);
    EXPECT_TRUE(continuous.isBursting(250));
    EXPECT_FALSE(continuous.status(250).nextChange);
    EXPECT_FALSE(AtmosphereRun{}.isBursting(0));
}

// Three hours are 10800 s. The call reports true once, at the moment it switches the mode off;
// later calls return false because nothing is running. The status keeps a flag saying that the
// timer did it.
TEST(AtmosphereRun, TurnsItselfOffWhenTheTimeIsUp) {
    AtmosphereRun r = startedRun(HazeMode::continuous, 0);
    EXPECT_FALSE(r.autoOffIfDue(10799));
    EXPECT_EQ(r.status(10799).autoOffIn, 1);
    EXPECT_TRUE(r.autoOffIfDue(10800));
    EXPECT_FALSE(r.autoOffIfDue(10801));
    EXPECT_EQ(r.status(10800), (AtmosphereStatus{HazeMode::off, false, std::nullopt, std::nullopt, true}));

    r.setMode(HazeMode::interval, 20000);  // turned on again: a new clock, the auto stop forgotten
    EXPECT_EQ(r.startedAt, 20000);
    EXPECT_FALSE(r.stoppedByAutoOff);

    struct Case {
        double hours, limit;
    } cases[] = {{0.25, 1800}, {0.5, 1800}, {20, 43200}, {1, 3600}, {std::nan(""), 1800}};
    // The limit is held between half an hour and 12 hours: 0.25 h gives 1800 s and 20 h gives
    // 43200 s. A value that is not a number takes the lower bound.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hours);
        AtmosphereRun run = startedRun(HazeMode::continuous, 0, 30, 300, c.hours);
        EXPECT_FALSE(run.autoOffIfDue(c.limit - 0.5));
        EXPECT_TRUE(run.autoOffIfDue(c.limit));
    }
}

TEST(AtmosphereRun, SwitchingBetweenRunningModesKeepsTheClock) {
    AtmosphereRun r = startedRun(HazeMode::continuous, 100);
    // The start time stays at 100, so changing modes cannot postpone the automatic stop. At 3700
    // the run is 3600 s old, a whole number of 300 s intervals, so a burst is just beginning.
    r.setMode(HazeMode::interval, 3700);
    EXPECT_EQ(r.startedAt, 100);
    EXPECT_TRUE(r.isBursting(3700));   // 3600 s in: a burst began at 3600
    EXPECT_FALSE(r.isBursting(3730));
    EXPECT_EQ(r.status(3700).autoOffIn, 10800 - 3600);

    // Set by hand to show that choosing the current mode again returns without clearing it, while
    // a real change of mode does clear it.
    r.stoppedByAutoOff = true;
    r.setMode(HazeMode::interval, 5000);  // the mode it has: nothing changes
    EXPECT_TRUE(r.stoppedByAutoOff);
    r.setMode(HazeMode::off, 5000);
    EXPECT_FALSE(r.stoppedByAutoOff);
    EXPECT_EQ(r.status(5000), (AtmosphereStatus{}));
}

// Between bursts output falls to 0 but the fan keeps its set speed. During a burst the fan runs at
// 0.1 or more, so a setting of 0.05 is raised to 0.1 then and stays 0.05 afterwards. A hazer
// without an entry uses 0.4 output and 0.5 fan.
TEST(AtmosphereRun, HazerLevelsWithTheFanKeptRunning) {
    const QUuid plain = QUuid::createUuid(), lowFan = QUuid::createUuid(), loud = QUuid::createUuid();
    AtmosphereRun r = startedRun(HazeMode::interval, 0);
    r.settings.hazers[lowFan] = {0.6, 0.05};
    r.settings.hazers[loud] = {1.5, -1};
    struct Case {
        QUuid id;
        double t;
        HazerLevel level;
    } cases[] = {
        {plain, 10, {0.4, 0.5}}, {plain, 100, {0, 0.5}},  {lowFan, 10, {0.6, 0.1}},
        {lowFan, 100, {0, 0.05}}, {loud, 10, {1, 0.1}},   {loud, 100, {0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(r.levels(c.id, c.t), c.level) << c.t;
    r.setMode(HazeMode::off, 20);
    // Time 10 would lie inside the first burst, so the zeros come from the mode alone, and the fan
    // stops too.
    for (const QUuid& id : {plain, lowFan, loud}) EXPECT_EQ(r.levels(id, 10), (HazerLevel{0, 0}));
}

TEST(HazePreset, LevelsAndLabels) {
    // Off yields no level at all, which differs from a level of zeros.
    EXPECT_FALSE(level(HazePreset::off));
    EXPECT_EQ(level(HazePreset::light), (HazerLevel{0.25, 0.3}));
    EXPECT_EQ(level(HazePreset::medium), (HazerLevel{0.5, 0.5}));
    EXPECT_EQ(level(HazePreset::heavy), (HazerLevel{0.8, 0.7}));
    EXPECT_EQ(label(HazePreset::heavy), "Heavy");
    EXPECT_EQ(label(HazeMode::interval), "Interval");
    EXPECT_EQ(json::enumToJson(HazeMode::continuous, hazeModeNames), "continuous");
    EXPECT_EQ(json::enumToJson(HazePreset::medium, hazePresetNames), "medium");
}

// The kind alone does not decide. A par with only intensity and fan is dark, while a dimmer with
// intensity alone gives light. Adding red to a hazer makes it a light, but intensity, shutter or
// effect channels do not.
TEST(GivesLight, OnlyHazersWithoutLightChannelsAreDark) {
    using enum ChannelFunction;
    struct Case {
        const char* what;
        FixtureKind kind;
        std::vector<ChannelFunction> functions;
        bool light;
    } cases[] = {
        {"haze and fan", FixtureKind::haze, {haze, fan}, false},
        {"hazer with red", FixtureKind::haze, {haze, fan, red}, true},
        {"hazer with housekeeping", FixtureKind::haze, {haze, intensity, shutter, control, speed, unused, generic, effect,
                                                        panTiltSpeed}, false},
        {"par kind with a fan channel", FixtureKind::par, {intensity, fan}, false},
        {"par", FixtureKind::par, {intensity, red, green, blue}, true},
        {"haze kind with no channels", FixtureKind::haze, {}, false},
        {"dimmer", FixtureKind::dimmer, {intensity}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(givesLight(profileWith(c.kind, c.functions), "main"), c.light) << c.what;
}
