/*
 * Checks the wording and the number reading of the patch views as plain functions, with no window
 * or store involved. Values go in, and a text, a number or an empty optional comes out. An empty
 * optional means "nothing to say" from the warnings, notes and refusals, but "does not read" from
 * the number readers. Many tests walk a table of cases. Most sentences are compared whole, so a
 * change of wording has to be made here as well.
 */
#include <gtest/gtest.h>

#include "ui/patch/logic/PatchTexts.h"
#include "ui/patch/logic/PlacePlan.h"

using namespace lumora;
using namespace lumora::patch;

// The map and the sets keep universes and slots in rising order whatever order they were given in.
// Six slots are listed in full; with eight, the first six are followed by "…". A universe with an
// empty set counts as no overlap at all.
TEST(PatchOverlapWarning, ListsSixSlotsPerUniverseLowestUniverseFirst) {
    struct Case {
        std::map<int, std::set<int>> overlaps;
        std::optional<QString> warning;
    } cases[] = {
        {{}, std::nullopt},
        {{{1, {}}}, std::nullopt},
        {{{1, {1, 2, 3, 4, 5, 6}}}, "Two fixtures share universe 1 slots 1, 2, 3, 4, 5, 6 — one of them won't do what it's told."},
        {{{3, {10}}, {1, {8, 7, 6, 5, 4, 3, 2, 1}}},
         "Two fixtures share universe 1 slots 1, 2, 3, 4, 5, 6…; universe 3 slots 10 — one of them won't do what it's "
         "told."},
    };
    for (const Case& c : cases) EXPECT_EQ(overlapWarning(c.overlaps), c.warning);
}

TEST(PatchFooter, OverlapBeatsTheNoteWhichShowsOnlyForItsOwnSelection) {
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid();
    // The note carries the selection it was made for, here only a. Dereferencing is fine because a
    // count of 2 gives a text; a count of 0 gives none, as checked below.
    const DuplicateNote note{*duplicateNote(2), {a}};
    EXPECT_EQ(note.text, "No universe has room for 2 more copies: every one is full.");
    EXPECT_EQ(duplicateNote(1), "No universe has room for one more copy: every one is full.");
    EXPECT_FALSE(duplicateNote(0));
    EXPECT_EQ(footerMessage(QString("overlap"), note, {a}), (ToneText{"overlap", Tone::amber}));
    EXPECT_EQ(footerMessage(std::nullopt, note, {a}), (ToneText{note.text, Tone::amber}));
    // With b chosen as well, the selection is no longer the note's own, so the standing hint comes
    // back in the muted tone.
    EXPECT_EQ(footerMessage(std::nullopt, note, {a, b}), (ToneText{footerHint(), Tone::muted}));
}

TEST(PatchSortTexts, EachOrderExplainsItselfAndOnlyNumberOrderDrags) {
    EXPECT_EQ(sortSentence(PatchSort::name), "By name, with 2 before 10.");
    EXPECT_TRUE(sortTooltip(PatchSort::position).startsWith("Across the stage, from stage left (the audience’s right)"));
    EXPECT_EQ(dragHint(PatchSort::number).text, "Drag a row to renumber");
    for (PatchSort s : {PatchSort::name, PatchSort::address, PatchSort::type, PatchSort::position})
        EXPECT_EQ(dragHint(s).text, "Sort by number to drag rows into a new order");
}

// Nothing is trimmed: a blank on either side makes the text unreadable. Twenty nines overflow and
// read as nothing instead of wrapping round to some address in range.
TEST(PatchAddressField, ReadsASignedWholeNumberFrom1To512) {
    struct Case {
        const char* text;
        std::optional<int> address;
    } cases[] = {{"+12", 12},  {"12", 12},    {"512", 512}, {"0", std::nullopt},   {"513", std::nullopt},
                 {"-1", std::nullopt}, {"12a", std::nullopt}, {" 12", std::nullopt}, {"12 ", std::nullopt},
                 {"", std::nullopt},   {"+", std::nullopt},   {"99999999999999999999", std::nullopt},
                 {"1,5", std::nullopt}, {"1e2", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(readAddress(c.text), c.address) << c.text;
    // The reader covers the whole signed 64-bit range. The lowest value still reads, while one
    // more than the highest, 9223372036854775807, does not.
    EXPECT_EQ(readWholeNumber("-9223372036854775808"), std::numeric_limits<qint64>::min());
    EXPECT_FALSE(readWholeNumber("9223372036854775808"));
}

// commitTyped gives back two things: the value to store, if there is one, and the text the field
// should show afterwards. A refused entry shows the old value again, so "abc" over 2 shows "2.0".
// Storing keeps full precision while showing rounds: "-3.25" stores -3.25 and shows "-3.2".
// "2.0000000001" counts as unchanged. A comma reads as the decimal point.
TEST(PatchNumberField, CommitsOnlyReadableFiniteChangedNumbers) {
    const auto format = [](double v) { return formatFixed(v, 1); };
    struct Case {
        const char* text;
        double value;
        std::optional<double> stored;
        const char* shown;
    } cases[] = {
        {"1,5", 0, 1.5, "1.5"},       {"1e1", 0, 10, "10.0"},      {"inf", 2, std::nullopt, "2.0"},
        {"nan", 2, std::nullopt, "2.0"}, {"abc", 2, std::nullopt, "2.0"}, {"2.0", 2, std::nullopt, "2.0"},
        {"2.0000000001", 2, std::nullopt, "2.0"}, {" 3", 2, std::nullopt, "2.0"}, {"-3.25", 2, -3.25, "-3.2"},
    };
    for (const Case& c : cases) {
        const Commit commit = commitTyped(c.text, c.value, format, readDecimal);
        EXPECT_EQ(commit.store, c.stored) << c.text;
        EXPECT_EQ(commit.shown, c.shown) << c.text;
    }
}

// One typed angle, two ranges. 270 stays 270 as a rotation but becomes 270 − 360 = -90 as a roll.
// At the edges, 360 becomes 0 in both, and -180 becomes 180 in both, because a roll leaves out
// -180 itself.
TEST(PatchAngles, RotationWrapsTo0Upto360AndRollToAboveMinus180Upto180) {
    struct Case {
        double typed, rotation, roll;
    } cases[] = {{450, 90, 90}, {-90, 270, -90}, {360, 0, 0}, {270, 270, -90}, {-270, 90, 90},
                 {180, 180, 180}, {-180, 180, 180}, {190, 190, -170}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(wrapRotation(c.typed), c.rotation) << c.typed;
        EXPECT_DOUBLE_EQ(wrapRoll(c.typed), c.roll) << c.typed;
    }
}

TEST(PatchModeLabel, NamesTheSlotCountUnlessTheNameHoldsIt) {
    // A mode's slot count is the length of its channel list, so the helper fills a list with as
    // many dummy names as the case needs.
    const auto mode = [](const char* name, int count) {
        return FixtureProfile::ModeDef{name, std::vector<std::optional<QString>>(size_t(count), QString("x"))};
    };
    EXPECT_EQ(modeLabel(mode("8ch", 8)), "8ch");
    EXPECT_EQ(modeLabel(mode("Standard", 12)), "Standard · 12ch");
    // The count is looked for as text: the 6 in "Mode 16" is enough to leave out "· 6ch".
    EXPECT_EQ(modeLabel(mode("Mode 16", 6)), "Mode 16");
    EXPECT_EQ(modeOption(mode("Basic", 1)), "Basic — 1 channels");
}

TEST(PatchSharedAddress, MenuTitlesAndTheOneAddressOffer) {
    PatchedFixture leader, lamp, other, lamp2;
    // The loop goes over pointers so that the ids land in the fixtures themselves. Every field has
    // to be set before the vector below is built, because it takes copies.
    for (PatchedFixture* f : {&leader, &lamp, &other, &lamp2}) f->id = QUuid::createUuid();
    leader.number = 12;
    leader.name = "Sconce L";
    leader.universe = 1;
    leader.address = 101;
    lamp.follows = leader.id;
    lamp2.follows = leader.id;
    const std::vector<PatchedFixture> all{leader, lamp, other, lamp2};
    EXPECT_EQ(sharedAddressTooltip(leader),
              "On #12 Sconce L’s address (1/101): another lamp on the same DMX, it does whatever #12 does and sends "
              "nothing of its own. Right-click ▸ Give Own Address to split it off.");
    EXPECT_EQ(addLampTitle(1), "Add a Lamp on the Same Address");
    EXPECT_EQ(addLampTitle(2), "Add a Lamp on Each One’s Address");
    // Both lamps follow the same leader and so share its address already. Joining is offered only
    // once the ids span two groups, as lamp and other do.
    EXPECT_FALSE(offersOneAddress({lamp.id, lamp2.id}, all));  // one group
    EXPECT_FALSE(offersOneAddress({lamp.id, leader.id}, all));
    EXPECT_TRUE(offersOneAddress({lamp.id, other.id}, all));
    EXPECT_FALSE(offersOneAddress({other.id, QUuid::createUuid()}, all));  // unknown ids do not count
    // other follows nobody, so it is left out of the result although it was among the ids asked
    // about.
    EXPECT_EQ(chosenFollowers({lamp.id, other.id, lamp2.id}, all), (std::set<QUuid>{lamp.id, lamp2.id}));
    EXPECT_EQ(giveOwnTitle(2), "Give Each Its Own Address");
}

TEST(PatchFixtureMenu, TitlesFollowTheCount) {
    EXPECT_EQ(duplicateTitle(1), "Duplicate Fixture");
    EXPECT_EQ(duplicateTitle(3), "Duplicate 3 Fixtures");
    EXPECT_EQ(removeTitle(1), "Remove Fixture");
    EXPECT_EQ(removeTitle(3), "Remove 3 Fixtures");
    EXPECT_TRUE(duplicateTooltip(3).startsWith("Copies them beside the original"));
    EXPECT_TRUE(duplicateTooltip(1).startsWith("Copies it beside the original"));
}

// Three kinds of refusal: an empty text asks for an address, a readable number outside 1 to 512 is
// quoted as a number, and anything else is quoted as typed. "-3" reads as a number, so it gets the
// range sentence. A long text is cut: 36 characters come back as the first 23 and "…".
TEST(PatchCellRefusals, SayWhyAnEntryStoresNothing) {
    struct Case {
        const char* text;
        std::optional<QString> why;
    } addresses[] = {
        {"12", std::nullopt},
        {"+512", std::nullopt},
        {"0", "Addresses run from 1 to 512, so 0 can’t be one; nothing was changed."},
        {"-3", "Addresses run from 1 to 512, so -3 can’t be one; nothing was changed."},
        {"600", "Addresses run from 1 to 512, so 600 can’t be one; nothing was changed."},
        {"abc", "“abc” is not an address from 1 to 512; nothing was changed."},
        {" 12", "“ 12” is not an address from 1 to 512; nothing was changed."},
        {"99999999999999999999", "“99999999999999999999” is not an address from 1 to 512; nothing was changed."},
        {"", "Type an address from 1 to 512; nothing was changed."},
        {"a very long text that someone pasted", "“a very long text that s…” is not an address from 1 to 512; nothing "
                                                 "was changed."},
    };
    for (const Case& c : addresses) EXPECT_EQ(addressRefusal(c.text), c.why) << c.text;

    EXPECT_EQ(universeRefusal(1), std::nullopt);
    EXPECT_EQ(universeRefusal(64), std::nullopt);
    EXPECT_EQ(universeRefusal(0), "Universes run from 1 to 64, so 0 can’t be one; nothing was changed.");
    EXPECT_EQ(universeRefusal(65), "Universes run from 1 to 64, so 65 can’t be one; nothing was changed.");

    const QString angle = "an angle such as 90";
    // The caller passes the typed text, what it read as, and the words for what was expected.
    // Infinity and NaN do read as numbers, yet they get the same sentence as text that does not
    // read.
    EXPECT_EQ(typedRefusal("90", 90.0, angle), std::nullopt);
    EXPECT_EQ(typedRefusal("xyz", std::nullopt, angle), "“xyz” is not an angle such as 90; nothing was changed.");
    EXPECT_EQ(typedRefusal("inf", INFINITY, angle), "“inf” is not an angle such as 90; nothing was changed.");
    EXPECT_EQ(typedRefusal("nan", NAN, angle), "“nan” is not an angle such as 90; nothing was changed.");
}

// A start that reads but lies outside 1 to 512, such as "513" or "-1", refuses the entry. A start
// that does not read as a whole number, such as "abc" or twenty nines, does not refuse it. Count
// and universe both run from 1 to 64, with 0 and 65 just outside.
TEST(PlacingEntries, RefusedAtTheEdgesOfTheirRanges) {
    struct Case {
        int count, universe;
        const char* start;
        bool refused;
    } cases[] = {
        {1, 1, "", false},   {64, 64, "512", false}, {65, 1, "", true},     {0, 1, "", true},
        {1, 0, "", true},    {1, 65, "", true},      {1, 1, "513", true},   {1, 1, "-1", true},
        {1, 1, "+1", false}, {1, 1, "abc", false},   {1, 1, "99999999999999999999", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(entryRefusal(c.count, c.universe, c.start).has_value(), c.refused)
            << c.count << " " << c.universe << " " << c.start;
    // Neither an empty start nor a readable one gives a note; in both cases there is nothing to
    // explain.
    EXPECT_EQ(startTextNote(""), std::nullopt);
    EXPECT_EQ(startTextNote("7"), std::nullopt);
}
