/*
 * Pins down how a fixture's look survives being read, written, assigned, faded and edited cell by
 * cell. States come from JSON text or are filled in field by field, pass through one operation and
 * are mostly compared whole, so a field that got lost would show as inequality. Reading sorts bad
 * input into two kinds: cells and gradient are dropped and reported, while a wrong type elsewhere
 * throws. Fades treat fields differently: some blend, some switch half way, some switch as soon as
 * the fade has begun.
 */
#include "model/look/FixtureState.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

#include "model/json/Json.h"

#include "support/Expect.h"

using namespace lumora;

namespace {

// Holds both an id and a fill, because a link with only an id is dropped when a state is read.
const char* linkJson = R"({"id": "0F8FAD5B-D9CB-469F-A165-70867728950E",
    "fill": {"stops": [{"r": 1, "g": 0, "b": 0}], "direction": "around", "style": "bands"}})";

// Leaves every other field at its default, so two lit states differ in nothing but intensity and
// colour.
FixtureState lit(double intensity, RGB color) {
    FixtureState s;
    s.intensity = intensity;
    s.color = color;
    return s;
}
}  // namespace

TEST(FixtureStateJson, MissingKeysGiveTheDarkDefault) {
    EXPECT_EQ(fixtureStateFromJson(QJsonObject{}), FixtureState{});
    FixtureState full;
    full.intensity = 1;
    // A null counts as a missing key, for an optional such as white as well as for a plain number:
    // zoom still comes out at its default of 0.5.
    EXPECT_EQ(fixtureStateFromJson(test::jsonObject(R"({"intensity": 1, "white": null, "zoom": null})")), full);
    EXPECT_EQ(FixtureState{}.color, (RGB{1, 1, 1}));
}

TEST(FixtureStateJson, WritesEveryKeyButAbsentOptionals) {
    const QJsonObject written = toJson(FixtureState{}).toObject();
    // The three maps are written even when empty; white, amber, uv, cct and gradient are the keys
    // that go missing when unset.
    EXPECT_EQ(written, test::jsonObject(R"({"intensity": 0, "color": {"r": 1, "g": 1, "b": 1}, "pan": 0, "tilt": 0,
        "zoom": 0.5, "focus": 0.5, "iris": 1, "frost": 0, "strobe": 0, "goboSpin": 0, "prismSpin": 0,
        "picks": {}, "raw": {}, "cells": {}})"));
}

TEST(FixtureStateJson, RoundTripsEveryField) {
    FixtureState s;
    s.intensity = 0.7;
    s.color = {0.1, 0.2, 0.3};
    s.white = 0.4;
    // Zero in an optional is a value, not absence, and has to come back as zero.
    s.amber = 0;
    s.uv = 1;
    s.pan = -135.5;
    s.tilt = 40;
    s.zoom = 0.2;
    s.focus = 0.9;
    s.iris = 0.3;
    s.frost = 0.6;
    s.strobe = 0.5;
    s.goboSpin = -0.25;
    s.prismSpin = 0.75;
    s.picks = {{"Color wheel", 24}, {"Gobo", 0}};
    s.raw = {{"Macro", 255}};
    // Covers a cell with only an intensity, one with only a colour and one with neither. The last
    // must keep its entry, or the states would differ after reading.
    s.cells = {{1, {0.5, std::nullopt}}, {2, {std::nullopt, RGB{0, 1, 0}}}, {12, {}}};
    s.cct = 3200;
    s.gradient = gradientLinkFromJson(test::jsonObject(linkJson));
    const QJsonObject written = toJson(s).toObject();
    // QJsonObject sorts its keys as text, so "12" comes before "2" although the cells are
    // numbered.
    EXPECT_EQ(written.value("cells").toObject().keys(), (QStringList{"1", "12", "2"}));
    EXPECT_EQ(written.value("cells").toObject().value("12"), QJsonObject{});  // an empty cell writes an empty object
    EXPECT_EQ(fixtureStateFromJson(written), s);
}

// Assignment keeps the target's map entries where it can; whatever it keeps, the result is the source.
TEST(FixtureStateAssignment, GivesTheSourceWhateverTheTargetHeld) {
    FixtureState full = fixtureStateFromJson(test::jsonObject(R"({"intensity": 0.7, "white": 0.4, "amber": 0,
        "uv": 1, "pan": -135.5, "tilt": 40, "zoom": 0.2, "focus": 0.9, "iris": 0.3, "frost": 0.6, "strobe": 0.5,
        "goboSpin": -0.25, "prismSpin": 0.75, "picks": {"Gobo": 8}, "raw": {"Macro": 255},
        "cells": {"1": {"intensity": 0.5}, "2": {"color": {"r": 0, "g": 1, "b": 0}}}, "cct": 3200})"));
    full.gradient = gradientLinkFromJson(test::jsonObject(linkJson));
    // Shares the pick, raw and cell keys of the full state but with other values, so kept entries
    // have to be overwritten, including optionals that must become empty again.
    FixtureState sameKeys = lit(0.1, {0, 0, 1});
    sameKeys.picks = {{"Gobo", 0}};
    sameKeys.raw = {{"Macro", 1}};
    sameKeys.cells = {{1, {}}, {2, {0.3, std::nullopt}}};
    FixtureState otherKeys = sameKeys;
    // Overlaps the other states in cell 1 only, so assigning has to remove one cell and add
    // another in the same step.
    otherKeys.cells = {{1, {}}, {3, {}}};
    otherKeys.picks = {{"Prism", 0}};
    // The braced lists copy their states, so target and source are separate objects even where
    // they are equal. Assigning an object to itself is therefore tested on its own below.
    for (const FixtureState& target : {FixtureState{}, sameKeys, otherKeys, full}) {
        for (const FixtureState& source : {FixtureState{}, sameKeys, otherKeys, full}) {
            FixtureState s = target;
            s = source;
            EXPECT_EQ(s, source);
        }
    }
    FixtureState self = full;
    // An assignment that emptied the target before reading the source would lose the maps here.
    self = *&self;
    EXPECT_EQ(self, full);
}

TEST(FixtureStateJson, CellsAndGradientAreForgivingTheRestIsStrict) {
    // Nothing passes this to the reader, yet it collects what the reads below drop, so it has to
    // exist before the first of them.
    json::ReadReport report;
    struct Case { const char* text; bool hasCells; bool hasGradient; } forgiving[] = {
        {R"({"cells": 5})", false, false},
        {R"({"cells": {"1": {"intensity": 0.5}, "2": {"color": "red"}}})", false, false},
        {R"({"cells": {"one": {}}})", false, false},
        {R"({"cells": {"3": {"intensity": 0.5}}})", true, false},
        {R"({"gradient": 5})", false, false},
        {R"({"gradient": {"id": "0F8FAD5B-D9CB-469F-A165-70867728950E"}})", false, false},
    };
    // One bad entry discards all the cells: a colour of "red" in cell 2 also takes the valid cell
    // 1 with it. The intensity check shows that the rest of the state is still read.
    for (const auto& c : forgiving) {
        SCOPED_TRACE(c.text);
        const FixtureState s = fixtureStateFromJson(test::jsonObject(c.text));
        EXPECT_EQ(!s.cells.empty(), c.hasCells);
        EXPECT_EQ(bool(s.gradient), c.hasGradient);
        EXPECT_EQ(s.intensity, 0);
    }
    // Every discarded value is reported, by key.
    ASSERT_EQ(report.dropped().size(), 5u);
    EXPECT_EQ(report.dropped()[0].path, "cells");
    EXPECT_EQ(report.dropped()[4].path, "gradient");

    // A wrong type fails the whole state here, as do a colour without all its channels and a pick
    // that isn't a whole number.
    for (const char* text : {R"({"zoom": "wide"})", R"({"color": {"r": 1}})", R"({"white": true})",
                             R"({"picks": {"Gobo": 1.5}})", R"({"raw": []})", R"({"cct": "warm"})"})
        EXPECT_THROW(fixtureStateFromJson(test::jsonObject(text)), JsonError) << text;
    EXPECT_THROW(fixtureStateFromJson(QJsonValue(3)), JsonError);
}

TEST(FixtureStateInterpolation, WorkedFades) {
    const FixtureState darkRed = lit(0, {1, 0, 0});
    const FixtureState blue = lit(1, {0, 0, 1});
    const FixtureState halfway = darkRed.interpolated(blue, 0.3);
    EXPECT_EQ(halfway.color, (RGB{0, 0, 1}));  // rising from dark takes the new colour at once
    EXPECT_DOUBLE_EQ(halfway.intensity, 0.3);

    const FixtureState out = blue.interpolated(darkRed, 0.3);
    EXPECT_EQ(out.color, (RGB{0, 0, 1}));  // fading out keeps its colour
    const FixtureState mixed = lit(1, {1, 0, 0}).interpolated(blue, 0.25);
    // With both ends lit the colours mix: a quarter of the way, red falls from 1 to 0.75 and blue
    // rises from 0 to 0.25.
    EXPECT_EQ(mixed.color, (RGB{0.75, 0, 0.25}));

    FixtureState white = blue;
    white.white = 0.8;
    for (double x : {0.25, 0.5}) {
        ASSERT_TRUE(white.interpolated(blue, x).white);
        // A side without white counts as 0 in the fade: 0.8 becomes 0.6 at 0.25 and 0.4 at 0.5.
        EXPECT_DOUBLE_EQ(*white.interpolated(blue, x).white, 0.8 * (1 - x));
    }
    // Absent on both sides stays absent rather than turning into 0.
    EXPECT_FALSE(blue.interpolated(blue, 0.5).white);
}

TEST(FixtureStateInterpolation, StepsAndEnds) {
    FixtureState a = lit(1, {1, 1, 1}), b = lit(1, {1, 1, 1});
    a.strobe = 0.2;
    b.strobe = 0.9;
    b.picks = {{"Gobo", 40}};
    b.cct = 2700;
    b.cells = {{1, {0.5, std::nullopt}}};
    b.pan = 90;
    // Strobe switches at exactly 0.5; picks, cct and cells take the new state at any x above 0;
    // pan blends, so 0.4999 of 90 gives 44.991. Values of x outside 0 to 1 behave like the nearer
    // end.
    struct Case { double x; double strobe; bool picked; double pan; } cases[] = {
        {0, 0.2, false, 0}, {-1, 0.2, false, 0}, {0.001, 0.2, true, 0.09}, {0.4999, 0.2, true, 44.991},
        {0.5, 0.9, true, 45}, {0.9, 0.9, true, 81}, {1, 0.9, true, 90}, {2, 0.9, true, 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        const FixtureState s = a.interpolated(b, c.x);
        EXPECT_EQ(s.strobe, c.strobe);
        EXPECT_EQ(!s.picks.empty(), c.picked);
        EXPECT_EQ(bool(s.cct), c.picked);
        EXPECT_EQ(!s.cells.empty(), c.picked);
        EXPECT_NEAR(s.pan, c.pan, 1e-9);
    }
    EXPECT_EQ(a.interpolated(b, 0), a);
    EXPECT_EQ(a.interpolated(b, 1), b);
}

TEST(FixtureStateCells, ColourOfACell) {
    FixtureState s = lit(1, {0.5, 0.5, 0.5});
    s.cells = {{1, {0.2, std::nullopt}}, {2, {std::nullopt, RGB{1, 0, 0}}}};
    EXPECT_EQ(s.colorOfCell(1), s.color);
    EXPECT_EQ(s.colorOfCell(2), (RGB{1, 0, 0}));
    // A cell that isn't listed falls back to the fixture's colour, just like a listed cell without
    // one of its own.
    EXPECT_EQ(s.colorOfCell(9), s.color);
}

TEST(FixtureStateCells, CopyingOneFieldOfTheCells) {
    FixtureState source, target;
    source.cells = {{1, {0.3, RGB{1, 0, 0}}}, {2, {std::nullopt, RGB{0, 1, 0}}}, {4, {0.9, std::nullopt}}};
    target.cells = {{1, {0.8, std::nullopt}}, {2, {0.5, RGB{0, 0, 1}}}, {3, {0.1, std::nullopt}}};

    FixtureState intensities = target;
    intensities.copyCellIntensity(source);
    // cell 1 takes 0.3; 2 loses its intensity but keeps its colour; 3 is left with nothing and goes;
    // 4 is created with the source's intensity.
    EXPECT_EQ(intensities.cells, (CellMap{
        {1, {0.3, std::nullopt}}, {2, {std::nullopt, RGB{0, 0, 1}}}, {4, {0.9, std::nullopt}}}));

    FixtureState colours = target;
    colours.copyCellColor(source);
    // Cells 1 and 2 take the source's colour and keep their own intensity. Cell 3 had no colour to
    // lose and stays for its intensity; cell 4 isn't created, because the source gives it no
    // colour.
    EXPECT_EQ(colours.cells, (CellMap{
        {1, {0.8, RGB{1, 0, 0}}}, {2, {0.5, RGB{0, 1, 0}}}, {3, {0.1, std::nullopt}}}));

    FixtureState empty;
    empty.copyCellColor(FixtureState{});
    EXPECT_TRUE(empty.cells.empty());
}
