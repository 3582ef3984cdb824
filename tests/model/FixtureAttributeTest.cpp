/*
 * Checks how the fields of a FixtureState are split into attribute groups, and how matches, copy
 * and blend each act on one group at a time. The group tests start from one richly filled state,
 * change a single group and check that the other groups neither notice nor carry the change. The
 * blend tests fix the direction of the fraction, which is the share kept from the target, and what
 * stands in for a value that one side lacks. The JSON tests pin the stored group names and the two
 * keys of a FixtureHome.
 */
#include "model/rig/FixtureAttribute.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

#include "model/rig/FixtureHome.h"
#include "model/look/FixtureState.h"

using namespace lumora;
using Attr = FixtureAttribute;

namespace {
// The values here must differ from those changeGroup writes, or a change would go unnoticed. Cell
// 1 has both an intensity and a colour while cell 2 has only a colour, so the intensity and colour
// groups can be changed in different cells. The gradient gets a new id on each call, so two calls
// never give equal states; tests that need equal ones copy the first.
FixtureState richState() {
    FixtureState s;
    s.intensity = 0.8;
    s.color = {1, 0, 0};
    s.white = 0.5;
    s.amber = 0.25;
    s.pan = 30;
    s.tilt = -10;
    s.zoom = 0.1;
    s.focus = 0.2;
    s.iris = 0.3;
    s.frost = 0.4;
    s.strobe = 0.6;
    s.goboSpin = 0.7;
    s.prismSpin = -0.7;
    s.picks = {{"Gobo", 16}};
    s.raw = {{"Macro", 200}};
    s.cells = {{1, {0.5, RGB{0, 1, 0}}}, {2, {std::nullopt, RGB{0, 0, 1}}}};
    s.cct = 5600;
    s.gradient = GradientLink{QUuid::createUuid(), GradientFill{}};
    return s;
}

// Each group owns exactly these changes.
void changeGroup(Attr group, FixtureState& s) {
    // A group without a case here would leave the state unchanged, and the group test would then
    // fail because matches still reports that group as equal.
    switch (group) {
    case Attr::intensity: s.intensity = 0.1; s.cells[1].intensity = 0.9; break;
    // The colour group reaches beyond the main colour: the extra emitters such as uv, the colours
    // of single cells and the gradient link all belong to it.
    case Attr::color: s.color = {0, 1, 1}; s.uv = 1; s.cells[2].color = RGB{1, 1, 0}; s.gradient.reset(); break;
    case Attr::position: s.pan = -90; s.tilt = 45; break;
    case Attr::beam: s.zoom = 0.9; s.iris = 1; break;
    case Attr::strobe: s.strobe = 0.1; break;
    case Attr::spins: s.goboSpin = 0; s.prismSpin = 0.2; break;
    // The raw map travels with picks, so both maps change under this one group.
    case Attr::picks: s.picks.clear(); s.raw["Shutter"] = 255; break;
    }
}
}  // namespace

TEST(FixtureAttributeGroups, MatchAndCopyCoverEachGroupAlone) {
    const FixtureState base = richState();
    for (const auto& entry : fixtureAttributeNames) {
        SCOPED_TRACE(entry.name);
        FixtureState changed = base;
        changeGroup(entry.value, changed);
        // For strobe, say, matches has to be false for strobe and true for each other group in the
        // table, which shows both that the change is seen and that no field is counted twice.
        for (const auto& other : fixtureAttributeNames)
            EXPECT_EQ(matches(other.value, base, changed), other.value != entry.value) << other.name;

        FixtureState restored = changed;
        // Full equality after copying one group back proves that copy moves each field changeGroup
        // touched; a forgotten field would keep its changed value.
        copy(entry.value, base, restored);
        EXPECT_EQ(restored, base);

        // The reverse check: taking all the other groups from the changed state must not bring
        // this group's change along.
        FixtureState untouched = base;
        for (const auto& other : fixtureAttributeNames)
            if (other.value != entry.value) copy(other.value, changed, untouched);
        EXPECT_TRUE(matches(entry.value, untouched, base));
    }
}

TEST(FixtureAttributeGroups, CellMapsCompareOnlyTheirOwnField) {
    FixtureState a, b;
    // Cell 2 of a holds only a colour and b has no cell 2, so for intensity the two count as
    // equal. For colour they differ in both cells.
    a.cells = {{1, {0.5, std::nullopt}}, {2, {std::nullopt, RGB{1, 0, 0}}}};
    b.cells = {{1, {0.5, RGB{0, 1, 0}}}};
    EXPECT_TRUE(matches(Attr::intensity, a, b));
    EXPECT_FALSE(matches(Attr::color, a, b));
    // Now a has 0.5 in cell 1 and b has no value there. An absent intensity does not match a
    // present one.
    b.cells[1].intensity.reset();
    EXPECT_FALSE(matches(Attr::intensity, a, b));
}

TEST(FixtureAttributeGroups, GradientFillsCountInColour) {
    // b is a copy, so the gradient id is the same on both sides and only the edits below can make
    // the states differ. Each later check starts again from a, to test one edit alone.
    FixtureState a = richState(), b = a;
    b.gradient->fill.stops.push_back({1, 1, 1});
    EXPECT_FALSE(matches(Attr::color, a, b));
    b = a;
    b.gradient->fill.direction = ColorGradient::Direction::around;
    EXPECT_FALSE(matches(Attr::color, a, b));
    b = a;
    b.cct.reset();
    EXPECT_FALSE(matches(Attr::color, a, b));
}

TEST(FixtureAttributeBlend, EndsOfTheFraction) {
    const FixtureState source = richState();
    FixtureState target;
    // A strobe that differs from both the source's 0.6 and the default lets the ends of the
    // fraction be told apart.
    target.strobe = 0.2;
    for (const auto& entry : fixtureAttributeNames) {
        SCOPED_TRACE(entry.name);
        FixtureState atOne = target;
        // A fraction of 1 keeps the target whole, and 0 below must give the same result as copy,
        // including which optional values are set.
        blend(entry.value, source, atOne, 1);
        EXPECT_EQ(atOne, target);
        FixtureState atZero = target, copied = target;
        blend(entry.value, source, atZero, 0);
        copy(entry.value, source, copied);
        EXPECT_EQ(atZero, copied);
    }
    FixtureState strobe = target;
    // Strobe does not interpolate. Even at 0.99 the source's 0.6 is taken whole, where a lerp
    // toward 0.2 would give about 0.204. Picks and raw values behave the same way at 0.5.
    blend(Attr::strobe, source, strobe, 0.99);
    EXPECT_EQ(strobe.strobe, source.strobe);
    FixtureState picks = target;
    blend(Attr::picks, source, picks, 0.5);
    EXPECT_EQ(picks.picks, source.picks);
    EXPECT_EQ(picks.raw, source.raw);
}

TEST(FixtureAttributeBlend, IntensityOfCellsCountsAbsentAsFull) {
    const double x = 0.25;
    FixtureState source, target;
    // The target's main intensity stays at its default of 0, so the blend gives 1 + (0 - 1) * 0.25
    // = 0.75.
    source.intensity = 1;
    source.cells = {{5, {std::nullopt, RGB{1, 0, 0}}}, {6, {0.2, std::nullopt}}};
    target.cells = {{3, {0.5, std::nullopt}}, {5, {std::nullopt, RGB{0, 0, 1}}}};
    blend(Attr::intensity, source, target, x);
    EXPECT_DOUBLE_EQ(target.intensity, 1 - x);
    // Cell 3 has no entry in the source and counts as 1 there, giving 1 + (0.5 - 1) * 0.25 =
    // 0.875. Cell 6 is missing in the target instead and gives 0.2 + 0.8 * 0.25 = 0.4.
    EXPECT_DOUBLE_EQ(*target.cells.at(3).intensity, 1 + (0.5 - 1) * x);
    EXPECT_DOUBLE_EQ(*target.cells.at(6).intensity, 0.2 + (1 - 0.2) * x);  // created in the target
    EXPECT_EQ(target.cells.at(5), (CellState{std::nullopt, RGB{0, 0, 1}}));  // only colours: untouched
}

TEST(FixtureAttributeBlend, ColourBlendsCellsAgainstEachStatesOwnColour) {
    const double x = 0.5;
    FixtureState source, target;
    source.color = {1, 0, 0};
    source.white = 0.8;
    source.cct = 3000;
    // Cell 1 has a colour only in the source, cell 2 only in the target, and cell 3 has an
    // intensity but no colour, so each way of lacking a colour is covered.
    source.cells = {{1, {0.4, RGB{0, 1, 0}}}, {3, {0.4, std::nullopt}}};
    target.color = {0, 0, 1};
    target.uv = 1;
    target.cells = {{2, {std::nullopt, RGB{1, 1, 1}}}};
    const GradientLink link{QUuid::createUuid(), GradientFill{}};
    target.gradient = link;
    blend(Attr::color, source, target, x);

    EXPECT_EQ(target.color, (RGB{0.5, 0, 0.5}));
    EXPECT_EQ(target.cells.at(1).color, (RGB{0, 0.5, 0.5}));   // source green toward the target's blue
    EXPECT_EQ(target.cells.at(2).color, (RGB{1, 0.5, 0.5}));   // source's red toward white
    EXPECT_FALSE(target.cells.count(3));                       // no colour on either side
    // An emitter missing on one side counts as 0: white goes from 0.8 halfway to 0, and uv from 0
    // halfway to 1. Amber is missing on both sides and stays unset.
    EXPECT_EQ(target.white, 0.4);
    EXPECT_EQ(target.uv, 0.5);
    EXPECT_FALSE(target.amber);
    EXPECT_FALSE(target.cct);  // blends only when both have one
    // The source has no gradient, and at this fraction the target keeps its own link.
    EXPECT_EQ(target.gradient, link);

    FixtureState warm;
    warm.cct = 5000;
    blend(Attr::color, source, warm, 0.5);
    EXPECT_EQ(warm.cct, 4000);
}

TEST(FixtureAttributeBlend, MovingGroupsLerpFromTheSource) {
    const FixtureState source = richState();
    FixtureState target;
    // The target holds defaults, so the results also depend on them: zoom goes from 0.1 halfway to
    // 0.5, which is 0.3, and iris from 0.3 halfway to 1, which is 0.65. Pan, tilt and the spins
    // head for 0.
    blend(Attr::position, source, target, 0.5);
    blend(Attr::beam, source, target, 0.5);
    blend(Attr::spins, source, target, 0.5);
    EXPECT_EQ(target.pan, 15);
    EXPECT_EQ(target.tilt, -5);
    EXPECT_DOUBLE_EQ(target.zoom, 0.3);
    EXPECT_DOUBLE_EQ(target.iris, 0.65);
    EXPECT_DOUBLE_EQ(target.goboSpin, 0.35);
    EXPECT_DOUBLE_EQ(target.prismSpin, -0.35);
    EXPECT_EQ(target.intensity, 0);  // other groups untouched
}

TEST(FixtureAttributeJson, CaseNamesOnly) {
    // Written out by hand so that a renamed or reordered entry in the table fails here, since the
    // names are what JSON holds.
    const char* names[] = {"intensity", "color", "position", "beam", "strobe", "spins", "picks"};
    for (size_t i = 0; i < std::size(names); ++i) {
        EXPECT_EQ(fixtureAttributeNames[i].name, std::string(names[i]));
        EXPECT_EQ(fixtureAttributeFromJson(toJson(fixtureAttributeNames[i].value)), fixtureAttributeNames[i].value);
    }
    // Names are matched with their exact case and spelling, and a value that is not a string is
    // refused too.
    for (const QJsonValue& bad : {QJsonValue("Color"), QJsonValue("colour"), QJsonValue(1)})
        EXPECT_THROW(fixtureAttributeFromJson(bad), JsonError);
}

TEST(FixtureHomeJson, BothKeysRequired) {
    FixtureHome home;
    home.state.intensity = 1;
    // The order is deliberately not that of the names table, to show that writing keeps the list
    // as given. Two homes with the same attributes in another order are not equal.
    home.attributes = {Attr::position, Attr::intensity};
    const QJsonObject written = toJson(home).toObject();
    EXPECT_EQ(written.value("attributes"), (QJsonArray{"position", "intensity"}));
    EXPECT_EQ(fixtureHomeFromJson(written), home);
    FixtureHome reordered = home;
    reordered.attributes = {Attr::intensity, Attr::position};
    EXPECT_NE(reordered, home);

    // Beyond the two missing keys, "focus" fails because it is a field of the state and not a
    // group, and a zoom of the wrong type inside the state fails the whole home.
    for (const char* text : {R"({"state": {}})", R"({"attributes": []})", R"({"state": {}, "attributes": ["focus"]})",
                             R"({"state": {"zoom": "x"}, "attributes": []})"})
        EXPECT_THROW(fixtureHomeFromJson(QJsonDocument::fromJson(text).object()), JsonError) << text;
    // An empty state object is enough: its absent fields take their defaults.
    EXPECT_EQ(fixtureHomeFromJson(QJsonDocument::fromJson(R"({"state": {}, "attributes": []})").object()), FixtureHome{});
}
