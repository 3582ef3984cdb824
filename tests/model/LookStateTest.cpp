/*
 * Checks reading, writing and comparing a LookState, and the fitting of its position effects when
 * the look starts. States and effects are strict, so one bad item throws for the whole look, while
 * backdrops are lenient and lose only the bad items. The helpers join JSON fragments into a look,
 * which lets a test vary one part and keep the rest valid.
 */
#include "model/look/LookState.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace lumora;

namespace {
QJsonObject lookObject(const QByteArray& text) { return QJsonDocument::fromJson(text).object(); }

const QByteArray fixtureA = "7C9E6679-7425-40DE-944B-E07FC1F90AE7";
const QByteArray effect = R"({"id": "0F8FAD5B-D9CB-469F-A165-70867728950E", "kind": "rainbow", "fixtureIDs": [],
    "beats": 4, "spread": 1, "depth": 0, "waveform": "sine", "colors": [], "enabled": true})";
const QByteArray backdrop = R"({"canvas": "main", "media": {"kind": "color", "color": {"r": 1}}})";

QJsonObject look(const QByteArray& states, const QByteArray& effects, const QByteArray& rest = "") {
    // The last part is appended inside the object after the effects, so it must begin with a comma
    // or be empty.
    return lookObject("{\"states\": " + states + ", \"effects\": " + effects + rest + "}");
}
}  // namespace

TEST(LookStateJson, StatesAndEffectsAreRequired) {
    // States are a flat array of an id followed by its state, so these two elements make one
    // entry.
    const LookState read = lookStateFromJson(look("[\"" + fixtureA + "\", {\"intensity\": 1}]", "[" + effect + "]"));
    ASSERT_EQ(read.states.size(), 1u);
    EXPECT_EQ(read.states.begin()->second.intensity, 1);
    EXPECT_EQ(read.effects.size(), 1u);
    EXPECT_TRUE(read.backdrops.empty());  // no "backdrops" key

    // The first two lack one of the required keys. The others have both but are wrong in shape,
    // such as an id with no state after it, or null effects, which do not count as an empty list.
    const QJsonObject failing[] = {
        lookObject(R"({"states": []})"),
        lookObject(R"({"effects": []})"),
        look("{}", "[]"),                                   // states must alternate ids and states
        look("[\"" + fixtureA + "\"]", "[]"),
        look("[\"" + fixtureA + "\", {\"zoom\": \"x\"}]", "[]"),
        look("[]", "[{\"id\": 1}]"),                        // one bad effect fails the look
        look("[]", "null"),
    };
    for (const QJsonObject& o : failing) {
        SCOPED_TRACE(QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString());
        EXPECT_THROW(lookStateFromJson(o), JsonError);
    }
}

TEST(LookStateJson, BackdropsAreReadLeniently) {
    // Shared by the three cases, so the check after the loop shows only that something was
    // reported, not which case did it.
    json::ReadReport report;
    // In the last row {"canvas": 5} is dropped and its two neighbours stay, giving 2; the equal
    // backdrops are not merged.
    struct Case { QByteArray rest; size_t count; } cases[] = {
        {", \"backdrops\": null", 0},
        {", \"backdrops\": 3", 0},
        {", \"backdrops\": [" + backdrop + ", {\"canvas\": 5}, " + backdrop + "]", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rest.toStdString());
        EXPECT_EQ(lookStateFromJson(look("[]", "[]", c.rest)).backdrops.size(), c.count);
    }
    EXPECT_FALSE(report.dropped().empty());
}

TEST(LookStateJson, WritesAllThreeKeysAndRoundTrips) {
    EXPECT_EQ(toJson(LookState{}).toObject(), lookObject(R"({"states": [], "effects": [], "backdrops": []})"));

    LookState l;
    FixtureState s;
    s.intensity = 0.5;
    // Gives cell 2 a colour of its own, so the round trip covers values nested below the fixture.
    s.cells[2].color = RGB{0, 1, 0};
    l.states[QUuid::fromString(QString::fromLatin1(fixtureA))] = s;
    l.effects.push_back(lightEffectFromJson(lookObject(effect)));
    l.backdrops.push_back(backdropFromJson(lookObject(backdrop)));
    const QJsonObject written = toJson(l).toObject();
    EXPECT_EQ(written.value("states").toArray().at(0).toString(), QString::fromLatin1(fixtureA));
    EXPECT_EQ(lookStateFromJson(written), l);
}

TEST(LookStateEquality, EffectOrderMatters) {
    LookState a;
    // The copy gets a new id below and is otherwise identical, so swapping the two changes nothing
    // but the order.
    LightEffect one = lightEffectFromJson(lookObject(effect)), two = one;
    two.id = QUuid::createUuid();
    a.effects = {one, two};
    LookState b = a;
    EXPECT_EQ(a, b);
    b.effects = {two, one};
    EXPECT_NE(a, b);
    b = a;
    // An entry on one side only leaves the looks equal, as effect equality ignores it.
    b.effects[0].entry = PositionEntry{2, {}};
    EXPECT_EQ(a, b);
}

TEST(LookStatePositionEffects, StartingTheLookFitsEveryEnabledPositionEffect) {
    const QUuid fixture = QUuid::createUuid();
    LookState l;
    l.states[fixture] = FixtureState{};
    LightEffect move;
    move.id = QUuid::createUuid();
    move.kind = LightEffect::Kind::position;
    move.fixtureIDs = {fixture};
    move.beats = 4;
    move.enabled = true;
    // The box spans 0 to 100 both ways, so its centre is (50, 50) and a fixture at (100, 50)
    // stands on the right edge.
    move.boxes = std::map<QUuid, PanTiltBox>{{fixture, {0, 100, 0, 100}}};
    LightEffect idle = move;
    idle.enabled = false;
    l.effects = {move, idle, move};
    // A leftover entry with a beat that cannot come from this start, so keeping it would be
    // noticed.
    l.effects[2].entry = PositionEntry{99, {}};

    // Standing at the right of the circle, a quarter turn ahead of the regular phase 0.
    l.startPositionEffects({{fixture, {100, 50}}}, 0);
    ASSERT_TRUE(l.effects[0].entry);
    EXPECT_NEAR(l.effects[0].entry->offsets.at(fixture), 0.25, 1e-6);
    // A disabled effect is left without an entry, although it covers the same fixture.
    EXPECT_FALSE(l.effects[1].entry);
    ASSERT_TRUE(l.effects[2].entry);
    // The beat is the 0 passed to the start call, so the old 99 is gone.
    EXPECT_EQ(l.effects[2].entry->beats, 0);  // replaced
}
