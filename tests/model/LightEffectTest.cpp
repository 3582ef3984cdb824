/*
 * Pins the stored names, labels and groupings of effect kinds, and the JSON form and equality of
 * LightEffect. The JSON tests start from one minimal valid effect and change a single key at a
 * time, so a failure points to that key. Round trips rely on equality, which ignores the entry;
 * the entry therefore needs checks of its own.
 */
#include "model/look/LightEffect.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace lumora;
using EffectKind = LightEffect::Kind;

namespace {
// QJsonDocument::fromJson yields a null document on malformed text, so a typo in a literal shows
// up as an empty object with missing keys, not as a parse error.
QJsonObject effectObject(const QString& text) { return QJsonDocument::fromJson(text.toUtf8()).object(); }

// Holds the required keys and no optional ones. The ids are in upper case because the writer's
// output is compared with this object as it stands.
const char* minimal = R"({"id": "0F8FAD5B-D9CB-469F-A165-70867728950E", "kind": "dimmer",
    "fixtureIDs": ["7C9E6679-7425-40DE-944B-E07FC1F90AE7"], "beats": 2, "spread": 0.5, "depth": 1,
    "waveform": "sine", "colors": [], "enabled": true})";

// Returns a changed copy of the minimal effect. An Undefined value means the key is missing, while
// Null stays in the object as an explicit null, so the two can be tested apart.
QJsonObject minimalWith(const char* key, const QJsonValue& value) {
    QJsonObject o = effectObject(minimal);
    if (value.isUndefined()) o.remove(key);
    else o.insert(key, value);
    return o;
}
}  // namespace

TEST(LightEffectKind, LabelsAndPredicates) {
    // The three flags are not a partition: strobeHit is in neither group, and rainbow counts as a
    // colour effect without using the colour list. A new kind needs a row here, at its place in
    // kindNames.
    struct Case { EffectKind k; const char* name; const char* label; bool dimmerOrColor, movement, colorList; } cases[] = {
        {EffectKind::dimmer, "dimmer", "Dimmer pulse", true, false, false},
        {EffectKind::colorStep, "colorStep", "Color step", true, false, true},
        {EffectKind::colorFade, "colorFade", "Color fade", true, false, true},
        {EffectKind::rainbow, "rainbow", "Rainbow", true, false, false},
        {EffectKind::strobeHit, "strobeHit", "Flash on beat", false, false, false},
        {EffectKind::circle, "circle", "Circle", false, true, false},
        {EffectKind::panSweep, "panSweep", "Pan sweep", false, true, false},
        {EffectKind::tiltSweep, "tiltSweep", "Tilt sweep", false, true, false},
        {EffectKind::position, "position", "Position animation", false, true, false},
    };
    // Fatal because the loop indexes kindNames by the row number.
    ASSERT_EQ(std::size(cases), LightEffect::kindNames.size());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LightEffect::kindNames[i].value, c.k);  // menu order
        EXPECT_EQ(toJson(c.k).toString(), c.name);
        EXPECT_EQ(effectKindFromName(c.name), c.k);
        EXPECT_EQ(label(c.k), c.label);
        EXPECT_EQ(isDimmerOrColor(c.k), c.dimmerOrColor);
        EXPECT_EQ(isMovement(c.k), c.movement);
        EXPECT_EQ(usesColorList(c.k), c.colorList);
    }
    // Names match by exact case, so a capitalised one gives an empty result.
    EXPECT_FALSE(effectKindFromName("Dimmer"));
    EXPECT_FALSE(effectWaveformFromName("Sine"));
    EXPECT_EQ(effectWaveformFromName("chase"), LightEffect::Waveform::chase);
}

TEST(LightEffectJson, RequiredKeysAndExactNames) {
    const LightEffect e = lightEffectFromJson(effectObject(minimal));
    EXPECT_EQ(e.kind, EffectKind::dimmer);
    EXPECT_EQ(e.fixtureIDs.size(), 1u);
    EXPECT_TRUE(e.colors.empty());
    // These optionals are tested for presence, not for their values: a reversed that was read as
    // false would also fail here.
    EXPECT_FALSE(e.pattern || e.boxes || e.reversed || e.pixels || e.entry);

    // Required keys fail when missing and also when null. Nested values are just as strict: one
    // bad id, a colour with only "r" or a box with only "panMin" fails the whole effect.
    struct Case { const char* key; QJsonValue value; } failing[] = {
        {"enabled", QJsonValue::Undefined}, {"enabled", QJsonValue::Null}, {"id", QJsonValue::Undefined},
        {"colors", QJsonValue::Undefined}, {"kind", "sparkle"}, {"waveform", "Sine"}, {"beats", "2"},
        {"fixtureIDs", QJsonArray{"not-a-uuid"}}, {"colors", QJsonArray{QJsonObject{{"r", 1}}}},
        {"boxes", QJsonArray{"7C9E6679-7425-40DE-944B-E07FC1F90AE7", QJsonObject{{"panMin", 0}}}},
        {"pattern", 4}, {"reversed", "yes"},
    };
    for (const auto& c : failing) {
        SCOPED_TRACE(c.key);
        EXPECT_THROW(lightEffectFromJson(minimalWith(c.key, c.value)), JsonError);
    }
    // An unknown pattern name is a circle, not a failure; nulls are absent; unknown keys are ignored.
    EXPECT_EQ(lightEffectFromJson(minimalWith("pattern", "zigzag")).pattern, PositionPattern::circle);
    EXPECT_FALSE(lightEffectFromJson(minimalWith("pixels", QJsonValue::Null)).pixels);
    const LightEffect extra = lightEffectFromJson(minimalWith("colour", "red"));
    EXPECT_EQ(extra, e);
    EXPECT_FALSE(toJson(extra).toObject().contains("colour"));
    // Kept though a flash does not use it.
    QJsonObject flash = minimalWith("kind", "strobeHit");
    // Pixels is set on a kind that ignores it, to show that reading does not strip settings by
    // kind.
    flash.insert("pixels", true);
    EXPECT_EQ(lightEffectFromJson(flash).pixels, true);
}

TEST(LightEffectJson, RoundTripLeavesOutAbsentOptionalsAndTheEntry) {
    LightEffect e = lightEffectFromJson(effectObject(minimal));
    QJsonObject written = toJson(e).toObject();
    // Comparing whole objects proves that absent optionals add no key, which a lookup of single
    // keys could miss.
    EXPECT_EQ(written, effectObject(minimal));
    EXPECT_EQ(written.value("colors"), QJsonArray{});

    const QUuid fixture = e.fixtureIDs[0];
    e.kind = EffectKind::position;
    e.colors = {{1, 0, 0}, {0, 0, 1}};
    e.pattern = PositionPattern::figureEight;
    e.boxes = std::map<QUuid, PanTiltBox>{{fixture, {-30, 30, 10, 40}}};
    // Set to false, not left empty, so the final comparison also shows that an explicit false
    // survives writing.
    e.reversed = false;
    e.pixels = true;
    e.entry = PositionEntry{8, {{fixture, 0.25}}};
    written = toJson(e).toObject();
    EXPECT_FALSE(written.contains("entry"));
    EXPECT_EQ(written.value("pattern"), "figureEight");
    // The map is written as an array of ids and boxes in turn, so element 0 is the id.
    EXPECT_EQ(written.value("boxes").toArray().at(0), "7C9E6679-7425-40DE-944B-E07FC1F90AE7");
    const LightEffect back = lightEffectFromJson(written);
    // Needed besides the comparison below, which would pass with a leftover entry.
    EXPECT_FALSE(back.entry);
    EXPECT_EQ(back, e);
}

TEST(LightEffectEquality, EntryIsIgnoredButAbsentIsNotFalse) {
    const LightEffect e = lightEffectFromJson(effectObject(minimal));
    LightEffect fitted = e;
    fitted.entry = PositionEntry{1, {}};
    EXPECT_EQ(fitted, e);

    LightEffect notReversed = e;
    notReversed.reversed = false;
    EXPECT_NE(notReversed, e);

    LightEffect other = e;
    other.depth = std::nan("");
    // Both sides are the same object, so equality may not take a shortcut on identity.
    EXPECT_NE(other, other);  // a NaN equals nothing
    other = e;
    // An empty map is present and so differs from no map.
    other.boxes = std::map<QUuid, PanTiltBox>{};
    EXPECT_NE(other, e);
    other = e;
    other.fixtureIDs.push_back(QUuid::createUuid());
    EXPECT_NE(other, e);
}
