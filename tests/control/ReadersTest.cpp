/*
 * Checks how loose JSON values and words become typed values: numbers, colour temperatures,
 * colours, stage positions, effect words and fixture selections. Most tests walk a table of named
 * inputs, and SCOPED_TRACE puts the row's name or text into a failure message. Refusal takes three
 * forms, and each test expects the one its reader uses: an empty optional, a thrown Failure from
 * color, or a sentence in the variant that targets returns. The large selection test runs on a
 * small show whose fixtures are stored out of numerical order, so the order of a result can be
 * told from its contents.
 */
#include <cmath>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include "control/LumoraAPI.h"
#include "model/show/ShowFile.h"
#include "model/geometry/Stage.h"

using namespace lumora;
namespace api = lumora::LumoraAPI;

namespace {

// Looking up a key the object lacks gives an Undefined value, which Qt keeps apart from Null, so
// the table can hold a row for each.
QJsonValue absent() { return QJsonObject().value("missing"); }

}  // namespace

// The text must be a number from end to end: "0.5 " and "72bpm" are refused, not trimmed or cut
// short, and booleans don't count as 1 and 0. The words "nan" and "inf" need a refusal of their
// own because Qt's text conversion accepts them, and "1e999" lies beyond the largest double.
TEST(ApiNumber, ReadsNumbersAndWholeNumericTextsOnly) {
    struct Case {
        const char* name;
        QJsonValue value;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"number", 0.5, 0.5},
        {"text", "0.5", 0.5},
        {"exponent text", "5e-1", 0.5},
        {"plus sign", "+72", 72},
        {"negative", "-3", -3},
        {"true", true, std::nullopt},
        {"false", false, std::nullopt},
        {"text true", "true", std::nullopt},
        {"percent", "50%", std::nullopt},
        {"leading blank", " 0.5", std::nullopt},
        {"trailing blank", "0.5 ", std::nullopt},
        {"unit", "72bpm", std::nullopt},
        {"empty", "", std::nullopt},
        {"null", QJsonValue::Null, std::nullopt},
        {"absent", absent(), std::nullopt},
        {"array", QJsonArray{1}, std::nullopt},
        {"nan text", "nan", std::nullopt},
        {"infinity text", "inf", std::nullopt},
        {"overflowing text", "1e999", std::nullopt},
        {"huge but finite", "1e30", 1e30},
        {"double sign", "+-1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(api::number(c.value), c.expected);
    }
}

// Blanks around the text and before the K are allowed, and the K may be in either case, but it
// must be there and be the last letter. Both ends of the range count as inside: 1500 and 12000 are
// read, 1499 and 12001 are not.
TEST(ApiKelvin, FourOrFiveDigitsAndAKWithinRange) {
    struct Case {
        const char* text;
        std::optional<double> expected;
    };
    const Case cases[] = {{"3200k", 3200}, {"  3200 K  ", 3200}, {"1500k", 1500}, {"12000k", 12000}, {"1499k", std::nullopt},
                          {"12001k", std::nullopt}, {"320k", std::nullopt}, {"3200", std::nullopt}, {"3200kk", std::nullopt},
                          {"3200 kelvin", std::nullopt}, {"k3200", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(api::kelvin(c.text), c.expected);
    }
}

// One text can fit several readings, so their order matters: "lavender" is known to both name
// lists and must give the built-in 0.7, 0.55, 1. Hex pairs are divided by 255, so 80 in "FF8000"
// is 128 / 255, about 0.502.
TEST(ApiColor, TemperatureHexNamesThenImporterNames) {
    struct Case {
        const char* name;
        QJsonValue value;
        std::optional<RGB> expected;  // none: refused with "color"
    };
    const Case cases[] = {
        {"hex with #", "#FF8000", RGB{1, 128.0 / 255, 0}},
        {"hex without #", "ff8000", RGB{1, 128.0 / 255, 0}},
        {"built-in name any case", "Warm White", RGB{1, 0.78, 0.5}},
        {"white from the built-in nine", "white", RGB{1, 1, 1}},
        {"importer name", "congo", RGB::fromHex("#300090")},
        {"built-in wins over importer", "lavender", RGB{0.7, 0.55, 1}},
        {"temperature", "3200K", RGB::fromKelvin(3200)},
        {"blanks around", "  sky ", RGB{0.2, 0.6, 1}},
        {"number", 42, std::nullopt},
        {"empty", "", std::nullopt},
        {"only blanks", "   ", std::nullopt},
        {"short hex", "#12345", std::nullopt},
        {"unknown", "blurple", std::nullopt},
        {"list", QJsonArray{"red"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A refused colour arrives as an exception, not as an empty result. ADD_FAILURE is reached
        // only when nothing was thrown, and it doesn't end the test, so the remaining rows still
        // run.
        if (!c.expected) {
            try {
                api::color(c.value);
                ADD_FAILURE() << "read as a colour";
            } catch (const api::Failure& f) {
                EXPECT_EQ(f.message, "color");
            }
            continue;
        }
        const RGB got = api::color(c.value);
        EXPECT_NEAR(got.r, c.expected->r, 1e-9);
        EXPECT_NEAR(got.g, c.expected->g, 1e-9);
        EXPECT_NEAR(got.b, c.expected->b, 1e-9);
    }
}

// The list reader is more lenient than the single one: 7 would make color throw, but here it is
// left out and the colours around it keep their order.
TEST(ApiColors, DropsElementsThatAreNotColours) {
    const auto got = api::colors(QJsonArray{"red", 7, "blue"});
    ASSERT_EQ(got.size(), 2u);
    // The extra parentheses keep the preprocessor from splitting the braces at their commas into
    // separate macro arguments.
    EXPECT_EQ(got[0], (RGB{1, 0, 0}));
    EXPECT_EQ(got[1], (RGB{0, 0, 1}));
}

// The three stage sizes differ so that a mixed-up axis shows. Zero is the middle of the stage,
// with positive z toward the audience: downstage is 8 / 3, upstage -8 / 3, and the back wall is at
// -8 / 2 with y at half of 6. Words combine: "audience downstage" keeps the audience's height of
// 1.5 but takes its z from downstage. An object needs both x and z, as numbers or numeric text,
// while a missing y becomes 0.
TEST(ApiPlace, ObjectsAndPlaceWords) {
    Stage stage;
    stage.width = 12;
    stage.depth = 8;
    stage.height = 6;
    struct Case {
        const char* name;
        QJsonValue value;
        std::optional<Vec3> expected;
    };
    const Case cases[] = {
        {"downstage center", "downstage center", Vec3{0, 0, 8.0 / 3}},
        {"the audience", "the audience", Vec3{0, 1.5, 8}},
        {"audience downstage", "audience downstage", Vec3{0, 1.5, 8.0 / 3}},
        {"stage left upstage", "Stage Left upstage", Vec3{4, 0, -8.0 / 3}},
        {"back wall", "back wall", Vec3{0, 3, -4}},
        {"centre alone", "centre", Vec3{0, 0, 0}},
        {"object with text z", QJsonObject{{"x", 1}, {"z", "2"}}, Vec3{1, 0, 2}},
        {"object with y", QJsonObject{{"x", 1}, {"z", 2}, {"y", 3}}, Vec3{1, 3, 2}},
        {"object with x alone", QJsonObject{{"x", 1}}, std::nullopt},
        {"object with boolean z", QJsonObject{{"x", 1}, {"z", true}}, std::nullopt},
        {"no place word", "somewhere", std::nullopt},
        {"number", 3, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = api::place(c.value, stage);
        // Comparing presence first means that, past the next line, both optionals hold a value and
        // can be dereferenced.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (!got) continue;
        EXPECT_NEAR(got->x, c.expected->x, 1e-9);
        EXPECT_NEAR(got->y, c.expected->y, 1e-9);
        EXPECT_NEAR(got->z, c.expected->z, 1e-9);
    }
}

TEST(ApiWords, PatternsEffectKindsAndDirections) {
    struct PatternCase {
        const char* word;
        std::optional<PositionPattern> expected;
    };
    // Case is ignored and a hyphen may stand for the blank, as in "SINE-WAVE". Several words may
    // share one pattern.
    const PatternCase patterns[] = {{"Figure 8", PositionPattern::figureEight}, {"figure-eight", PositionPattern::figureEight},
                                    {"infinity", PositionPattern::figureEight}, {"spiral in", PositionPattern::spiral},
                                    {"pentagram", PositionPattern::star},       {"SINE-WAVE", PositionPattern::sineWave},
                                    {"zigzag", std::nullopt}};
    for (const auto& c : patterns) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(api::pattern(c.word), c.expected);
    }

    using K = LightEffect::Kind;
    struct KindCase {
        const char* word;
        std::optional<K> expected;
    };
    // Words that name a movement pattern, such as "star", all give the position kind; which
    // pattern it is has to be read separately. An underscore is accepted in "COLOR_STEP" but a
    // hyphen isn't, unlike in the pattern words.
    const KindCase kinds[] = {{"color step", K::colorStep}, {"COLOR_STEP", K::colorStep}, {"step", K::colorStep},
                              {"strobe", K::strobeHit},     {"circle", K::circle},        {"figure 8", K::position},
                              {"star", K::position},        {"color-step", std::nullopt}, {"zigzag", std::nullopt}};
    for (const auto& c : kinds) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(api::effectKind(c.word), c.expected);
    }

    using D = ColorGradient::Direction;
    struct DirectionCase {
        const char* word;
        std::optional<D> expected;
    };
    // Hyphens aren't accepted here either, so "left-to-right" is refused while the same words with
    // blanks are read.
    const DirectionCase directions[] = {{"left to right", D::leftToRight}, {"Across", D::leftToRight},
                                        {"centre out", D::centerOut},      {"number", D::selectionOrder},
                                        {"round", D::around},              {"left-to-right", std::nullopt}};
    for (const auto& c : directions) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(api::direction(c.word), c.expected);
    }
}

namespace {

// Washes 1 and 2, a spot 3, a beam 5, a par 4, and fixture 9 whose profile the show lacks; in
// show order 3, 1, 2, 5, 4, 9.
ShowFile targetShow() {
    ShowFile show;
    const auto profile = [&](const char* id, FixtureKind kind) {
        FixtureProfile p;
        p.kind = kind;
        show.profiles[id] = p;
    };
    profile("wash", FixtureKind::wash);
    profile("spot", FixtureKind::spot);
    profile("beam", FixtureKind::beam);
    profile("par", FixtureKind::par);
    // Each fixture gets a fresh id, and the groups below refer to that id, not to the number.
    const auto fixture = [&](int number, const char* profileID) {
        PatchedFixture f;
        f.id = QUuid::createUuid();
        f.number = number;
        f.name = QString("F%1").arg(number);
        f.profileID = profileID;
        show.fixtures.push_back(f);
    };
    fixture(3, "spot");
    fixture(1, "wash");
    fixture(2, "wash");
    fixture(5, "beam");
    fixture(4, "par");
    // Without a profile this fixture has no kind, so it is found by "all" or by its number and is
    // absent from the list of kinds in the refusals.
    fixture(9, "gone");
    FixtureGroup front;
    front.id = QUuid::createUuid();
    front.name = "front wash";
    // These are positions in the list, not fixture numbers: 1 and 2 are the two washes and 0 is
    // the spot. Adding a fixture ahead of them would change the groups.
    front.fixtureIDs = {show.fixtures[1].id, show.fixtures[2].id};
    show.groups.push_back(front);
    FixtureGroup back;
    back.id = QUuid::createUuid();
    back.name = "Back";
    back.fixtureIDs = {show.fixtures[0].id};
    show.groups.push_back(back);
    return show;
}

}  // namespace

TEST(ApiTargets, SelectionsInShowOrderOrTheSentence) {
    const ShowFile show = targetShow();
    struct Case {
        const char* name;
        QJsonObject body;
        std::vector<int> numbers;  // in the order expected
        // Empty when a selection is expected, which lets a row ask for an empty selection without
        // it being mistaken for a refusal.
        QString failure;
    };
    // Fixture numbers are cut toward zero, so 3.9 gives 3 and -0.5 gives 0, which no fixture has.
    // 1e30 doesn't fit an int, and casting it would be undefined, so it is refused as it stands. A
    // bad element is skipped in a fixture list, but a number in a group list makes the whole list
    // count for nothing. Group names are trimmed and kinds are not. The sentences list fixture
    // numbers in ascending order, groups in show order and kinds alphabetically.
    const Case cases[] = {
        {"all wins over a missing number", {{"all", true}, {"fixtures", QJsonArray{77}}}, {3, 1, 2, 5, 4, 9}, {}},
        {"all as a number is not all", {{"all", 1}}, {}, {}},
        {"3, text 3 and 3.9 give one fixture", {{"fixtures", QJsonArray{3, "3", 3.9}}}, {3}, {}},
        {"booleans and words skipped", {{"fixtures", QJsonArray{true, "x"}}}, {}, {}},
        {"numbers backwards keep show order", {{"fixtures", QJsonArray{4, 5, 2, 1}}}, {1, 2, 5, 4}, {}},
        {"negative cut toward zero", {{"fixtures", QJsonArray{-0.5}}}, {},
         "There's no fixture 0. Fixtures are numbered 1, 2, 3, 4, 5, 9."},
        {"missing number", {{"fixtures", QJsonArray{7}}}, {}, "There's no fixture 7. Fixtures are numbered 1, 2, 3, 4, 5, 9."},
        {"huge number is refused, not cast", {{"fixtures", QJsonArray{"1e30"}}}, {},
         "There's no fixture 1e+30. Fixtures are numbered 1, 2, 3, 4, 5, 9."},
        {"nan is not a number", {{"fixtures", QJsonArray{"nan", "inf"}}}, {}, {}},
        {"group trimmed and caseless", {{"groups", QJsonArray{"  Front Wash \n"}}}, {1, 2}, {}},
        {"unknown group", {{"groups", QJsonArray{"Side"}}}, {}, "There's no group “Side”. Groups: front wash, Back."},
        {"group list with a number is no list", {{"groups", QJsonArray{"Side", 3}}}, {}, {}},
        {"kind plural any case", {{"kinds", QJsonArray{"Spots"}}}, {3}, {}},
        {"kind label", {{"kinds", QJsonArray{"moving wash"}}}, {1, 2}, {}},
        {"movers are washes spots and beams", {{"kinds", QJsonArray{"movers"}}}, {3, 1, 2, 5}, {}},
        {"washes is not a plural", {{"kinds", QJsonArray{"washes"}}}, {},
         "No fixtures of kind “washes”. Kinds here: beam, par, spot, wash."},
        {"kind with a leading blank", {{"kinds", QJsonArray{" spot"}}}, {},
         "No fixtures of kind “ spot”. Kinds here: beam, par, spot, wash."},
        {"fixtures read before groups", {{"fixtures", QJsonArray{8}}, {"groups", QJsonArray{"Side"}}}, {},
         "There's no fixture 8. Fixtures are numbered 1, 2, 3, 4, 5, 9."},
        {"union without repeats", {{"fixtures", QJsonArray{1}}, {"groups", QJsonArray{"front wash", "back"}}}, {3, 1, 2}, {}},
        {"nothing asked", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = api::targets(c.body, show);
        if (!c.failure.isEmpty()) {
            // The held type is asserted before std::get, which would throw on the wrong one.
            ASSERT_TRUE(std::holds_alternative<QString>(result));
            EXPECT_EQ(std::get<QString>(result), c.failure);
            continue;
        }
        // The streamed sentence is evaluated only when the assertion fails, which is when the
        // variant holds the text; otherwise this std::get would throw.
        ASSERT_TRUE(std::holds_alternative<std::vector<PatchedFixture>>(result)) << std::get<QString>(result).toStdString();
        std::vector<int> numbers;
        for (const PatchedFixture& f : std::get<std::vector<PatchedFixture>>(result)) numbers.push_back(f.number);
        EXPECT_EQ(numbers, c.numbers);
    }
}

// Asking for a number in a show without fixtures is still a refusal, not an empty selection.
TEST(ApiTargets, NoFixturesLeavesTheListEmpty) {
    const auto result = api::targets(QJsonObject{{"fixtures", QJsonArray{1}}}, ShowFile{});
    ASSERT_TRUE(std::holds_alternative<QString>(result));
    EXPECT_EQ(std::get<QString>(result), "There's no fixture 1. Fixtures are numbered .");
}
