// The inspector's value texts and the numbers its controls let through, with the worked values.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "ui/inspector/rules/ColorPickerMath.h"
#include "ui/inspector/rules/InspectorTexts.h"
#include "ui/inspector/rules/SelectionTexts.h"

using namespace lumora;
using namespace lumora::inspector;

namespace {

// NaN compares unequal to everything, itself included, so the tests check the text or the empty
// optional it leads to.
const double nan = std::numeric_limits<double>::quiet_NaN();

TEST(InspectorTexts, PercentsRoundOrCutAsEachSliderSays) {
    struct Case {
        double v;
        const char* rounded;
        const char* cut;
    };
    // The two texts differ on 0.125, where 12.5 rounds up to 13 and cuts to 12. In floating point
    // 0.29 times 100 falls just under 29, so a bare truncation would show 28; the cut has to allow
    // for that. NaN reads as 0% in both.
    for (const Case c : {Case{0.125, "13%", "12%"}, Case{0.004, "0%", "0%"}, Case{1, "100%", "100%"},
                         Case{0.999, "100%", "99%"}, Case{0.29, "29%", "29%"}, Case{0.949, "95%", "94%"},
                         Case{nan, "0%", "0%"}}) {
        SCOPED_TRACE(c.v);
        // A QString compares with a char pointer by its text, so the tables can hold plain
        // literals.
        EXPECT_EQ(roundedPercent(c.v), c.rounded);
        EXPECT_EQ(cutPercent(c.v), c.cut);
    }
}

TEST(InspectorTexts, SliderWordsAtTheirEdges) {
    struct Case {
        // A function pointer lets one table drive every slider's text, so the functions in it
        // share the signature that takes a double and returns a QString.
        QString (*text)(double);
        double v;
        const char* shown;
    };
    // The pairs straddle the points where a word gives way to a number: zoom is Narrow at 0.04 and
    // 5% at 0.05. Numbers are cut, so 0.999 of strobe or spread stays at 99% and does not claim to
    // be full. For spin the sign picks CW or CCW and the size gives the number. An angle of -0.7
    // must show as 0°, without a minus.
    for (const Case c : {Case{zoomText, 0.04, "Narrow"}, Case{zoomText, 0.05, "5%"}, Case{zoomText, 0.949, "94%"},
                         Case{zoomText, 0.951, "Wide"}, Case{irisText, 0.98, "Open"}, Case{irisText, 0.97, "97%"},
                         Case{irisText, 0.5, "50%"}, Case{spinText, 0.04, "Stop"}, Case{spinText, -0.04, "Stop"},
                         Case{spinText, 0.05, "CW 5"}, Case{spinText, 0.5, "CW 50"}, Case{spinText, -0.25, "CCW 25"},
                         Case{spinText, -0.999, "CCW 99"}, Case{strobeText, 0, "Off"}, Case{strobeText, 0.999, "99%"},
                         Case{spreadText, 0.019, "Together"}, Case{spreadText, 0.02, "2%"},
                         Case{spreadText, 0.999, "99%"}, Case{degreesLabel, 45.7, "45°"}, Case{degreesLabel, -0.7, "0°"},
                         Case{whiteText, -0.01, "Auto"}, Case{whiteText, 0.5, "50%"}, Case{quickLevelTitle, 0, "Off"},
                         Case{quickLevelTitle, 0.25, "25"}, Case{quickLevelTitle, 0.75, "75"},
                         Case{quickLevelTitle, 1, "Full"}}) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(c.text(c.v), c.shown);
    }
}

TEST(InspectorTexts, DeadBandsAndClearingLevels) {
    // A value under the threshold becomes 0 and one exactly on it is kept, so the range starts at
    // 0.02 and not just above it.
    EXPECT_EQ(strobeFloor(0.015), 0);
    EXPECT_EQ(strobeFloor(0.02), 0.02);
    // The limit of 0.05 is the same one at which spinText stops saying Stop, so a slider that
    // reads Stop also stores 0.
    EXPECT_EQ(spinDeadBand(-0.049), 0);
    EXPECT_EQ(spinDeadBand(0.05), 0.05);
    // An empty optional clears the setting, which is not the same as a level of 0. White clears
    // below zero and keeps 0 as a real level; an emitter clears under 0.01.
    EXPECT_EQ(whiteLevel(-0.01), std::nullopt);
    EXPECT_EQ(whiteLevel(0), 0.0);
    EXPECT_EQ(emitterLevel(0.009), std::nullopt);
    EXPECT_EQ(emitterLevel(0.01), 0.01);
}

TEST(InspectorTexts, NumbersThatAreNotNumbersNeverReachTheStore) {
    const double inf = std::numeric_limits<double>::infinity();
    // Values that are not finite are refused, not clamped: infinity does not turn into the upper
    // limit. Finite ones are held to the range, so 1.5 becomes 1.
    EXPECT_EQ(acceptedNumber(nan, 0, 1), std::nullopt);
    EXPECT_EQ(acceptedNumber(inf, 0, 1), std::nullopt);
    EXPECT_EQ(acceptedNumber(-inf, 0, 1), std::nullopt);
    EXPECT_EQ(acceptedNumber(1.5, 0, 1), 1.0);
    EXPECT_EQ(acceptedNumber(-3, -1, 1), -1.0);
    // These two take a number without passing through acceptedNumber first, so they have to refuse
    // NaN themselves.
    EXPECT_EQ(WhiteScale::kelvin(nan), std::nullopt);
    EXPECT_EQ(foldedRoll(nan), std::nullopt);
}

TEST(WhiteScale, LinearInMiredsAndRoundedToTenKelvin) {
    struct Case {
        double position;
        double kelvin;
    };
    // A mired is a million divided by the kelvin, so 2000 to 10000 K is 500 to 100 mireds. Halfway
    // is 300, or 3333 K, rounded to 3330; halfway in kelvin would have been 6000. Positions
    // outside 0 to 1 are held at the ends.
    for (const Case c : {Case{0.5, 3330}, Case{0, 2000}, Case{1, 10000}, Case{-0.2, 2000}, Case{1.4, 10000}}) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(WhiteScale::kelvin(c.position), c.kelvin);
    }
    EXPECT_EQ(WhiteScale::sliderPosition(2000), 0);
    EXPECT_EQ(WhiteScale::sliderPosition(1500), 0);
    EXPECT_EQ(WhiteScale::sliderPosition(12000), 1);
    // The exact kelvin for 300 mireds is used because the rounded 3330 would not give 0.5 back:
    // (500 - 300) / 400.
    EXPECT_DOUBLE_EQ(WhiteScale::sliderPosition(1'000'000.0 / 300), 0.5);
}

TEST(WhiteScale, NamesReadoutAndMarkedPreset) {
    struct Case {
        double kelvin;
        const char* name;
        int readout;
    };
    // The readout goes in steps of 50, coarser than the slider's ten: 3333 / 50 is 66.7, so it
    // shows 67 * 50 = 3350. The cases 2399 and 2999 sit one kelvin below the round figure their
    // readout shows.
    for (const Case c : {Case{3333, "Tungsten", 3350}, Case{7500, "Blue sky", 7500}, Case{2399, "Candle", 2400},
                         Case{5600, "Daylight", 5600}, Case{2999, "Warm", 3000}}) {
        SCOPED_TRACE(c.kelvin);
        EXPECT_EQ(WhiteScale::temperatureName(c.kelvin), c.name);
        EXPECT_EQ(WhiteScale::readout(c.kelvin), c.readout);
    }
    // Collecting the names of all marked presets also catches two being marked at once, which a
    // test of a single preset would miss.
    const auto marked = [](double k) {
        QStringList names;
        for (const auto& p : WhiteScale::presets())
            if (WhiteScale::marks(k, p)) names << p.name;
        return names;
    };
    EXPECT_EQ(marked(2690), QStringList{"Warm"});
    // A temperature 35 K further on is near no preset, so nothing is marked.
    EXPECT_TRUE(marked(2725).isEmpty());
    // With no temperature set, shown supplies a stand-by value that marks Daylight.
    EXPECT_EQ(marked(WhiteScale::shown(std::nullopt)), QStringList{"Daylight"});
    EXPECT_EQ(WhiteScale::track().size(), 17u);
}

TEST(HueWheel, PointsArrowsAndCloseSwatches) {
    // Converting between RGB and hue leaves tiny rounding errors, so components are compared
    // within 1e-9.
    const auto near = [](const RGB& a, const RGB& b) {
        return std::abs(a.r - b.r) < 1e-9 && std::abs(a.g - b.g) < 1e-9 && std::abs(a.b - b.b) < 1e-9;
    };
    // The wheel's centre is at 48, 48 with a radius of 48. Red lies to the right, and the top is
    // hue 0.25, so hue grows anticlockwise although y grows downwards.
    EXPECT_TRUE(near(HueWheel::colorAt({96, 48}, 48), RGB{1, 0, 0}));
    EXPECT_NEAR(HueWheel::colorAt({48, 0}, 48).hsv().hue, 0.25, 1e-9);
    EXPECT_TRUE(near(HueWheel::colorAt({48, 48}, 48), RGB{1, 1, 1}));
    // A point past the rim keeps its direction and is held at full saturation, so a drag may leave
    // the wheel.
    EXPECT_NEAR(HueWheel::colorAt({400, 48}, 48).hsv().saturation, 1, 1e-9);

    using A = HueWheel::Arrow;
    // An arrow turns the hue by 2 degrees, 2 / 360 = 1 / 180, and by 10 with the flag set. Going
    // left from 0 wraps round to 358.
    EXPECT_NEAR(HueWheel::nudged({1, 0, 0}, A::right, false).hsv().hue, 1.0 / 180, 1e-9);
    EXPECT_NEAR(HueWheel::nudged({1, 0, 0}, A::right, true).hsv().hue, 1.0 / 36, 1e-9);
    EXPECT_NEAR(HueWheel::nudged({1, 0, 0}, A::left, false).hsv().hue, 358.0 / 360, 1e-9);
    EXPECT_NEAR(HueWheel::nudged({1, 0, 0}, A::up, false).hsv().saturation, 1, 1e-9);
    EXPECT_NEAR(HueWheel::nudged({1, 1, 1}, A::down, false).hsv().saturation, 0, 1e-9);
    // The result has full value even when the start was dark, as the wheel sets hue and saturation
    // but not brightness.
    EXPECT_NEAR(HueWheel::nudged({0.3, 0, 0}, A::right, false).hsv().value, 1, 1e-9);

    // The allowed difference lies between 0.05 and 0.1.
    EXPECT_TRUE(HueWheel::isClose({1, 0, 0}, {0.95, 0, 0}));
    EXPECT_FALSE(HueWheel::isClose({1, 0, 0}, {0.9, 0, 0}));
}

TEST(SelectionTexts, TitlesLinesAndRealPlurals) {
    std::vector<PatchedFixture> nine;
    for (int n = 1; n <= 9; ++n) {
        PatchedFixture f;
        f.number = n;
        f.name = QStringLiteral("Front Wash");
        nine.push_back(f);
    }
    EXPECT_EQ(headerTitle({}, std::nullopt), "Nothing selected");
    EXPECT_EQ(headerTitle({nine[0]}, std::nullopt), "Front Wash");
    EXPECT_EQ(headerTitle({nine[0], nine[1], nine[2]}, std::nullopt), "3 fixtures");
    EXPECT_EQ(headerTitle({}, QStringLiteral("Centre · Left")), "Centre · Left");
    // Eight numbers are listed and the ellipsis stands for the rest, so exactly eight are shown
    // without one.
    EXPECT_EQ(numbersLine(nine), "1, 2, 3, 4, 5, 6, 7, 8…");
    EXPECT_EQ(numbersLine({nine.begin(), nine.begin() + 8}), "1, 2, 3, 4, 5, 6, 7, 8");

    EXPECT_EQ(ownDefaultsLine(nine), std::nullopt);
    // The line joins the attributes of all the fixtures and prints them in a fixed order: picks
    // are given first here, by the fourth fixture, and still come last as gobos & wheels.
    nine[3].home = FixtureHome{{}, {FixtureAttribute::picks, FixtureAttribute::color}};
    nine[5].home = FixtureHome{{}, {FixtureAttribute::spins}};
    EXPECT_EQ(ownDefaultsLine(nine), "Own defaults: color, spin, gobos & wheels");

    struct Case {
        FixtureKind kind;
        const char* title;
    };
    // The plurals are written out, not made by adding a letter: washes and Bars / battens would
    // come out wrong.
    for (const Case c : {Case{FixtureKind::par, "All Pars"}, Case{FixtureKind::wash, "All Moving washes"},
                         Case{FixtureKind::spot, "All Moving spots"}, Case{FixtureKind::bar, "All Bars / battens"},
                         Case{FixtureKind::haze, "All Hazers"}, Case{FixtureKind::other, "All Others"}}) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(kindItemTitle(c.kind), c.title);
    }
}

TEST(SelectionTexts, DisabledNoticePillPixelsAndRoll) {
    // The first number is the selection and the second how many of it are disabled. The wording
    // its or their follows the second, so one of three still has its DMX held.
    EXPECT_EQ(disabledNotice(1, 1), "Disabled: dark, with its DMX held. Changes here wait in the look.");
    EXPECT_EQ(disabledNotice(3, 3), "All disabled: dark, with their DMX held. Changes here wait in the look.");
    EXPECT_EQ(disabledNotice(3, 1), "1 of these disabled: dark, with its DMX held. Changes here wait in the look.");
    EXPECT_EQ(disabledNotice(3, 2), "2 of these disabled: dark, with their DMX held. Changes here wait in the look.");

    // One more than the 20 the help lists, so the ellipsis appears; without the last fixture it
    // must go.
    std::vector<PatchedFixture> off(21);
    for (int i = 0; i < 21; ++i) {
        off[size_t(i)].number = i + 1;
        off[size_t(i)].name = QStringLiteral("Par");
    }
    EXPECT_TRUE(disabledPillHelp(off).endsWith("20 · Par\n…"));
    off.pop_back();
    EXPECT_TRUE(disabledPillHelp(off).endsWith("20 · Par"));
    EXPECT_EQ(disabledPillLabel(21), "21 disabled");

    EXPECT_EQ(pixelsGrabbed(1), "1 pixel grabbed: color and intensity go to it.");
    EXPECT_EQ(pixelsGrabbed(3), "3 pixels grabbed: color and intensity go to them.");
    EXPECT_TRUE(pixelsHint(false).contains("drag for a run, Shift to add."));
    // A roll is folded by full turns into the range above -180 up to and including 180: 270 - 360
    // = -90, 540 - 360 = 180, and -180 becomes 180, so one angle has one stored value.
    for (const auto& [given, stored] : std::vector<std::pair<double, double>>{{270, -90}, {-180, 180}, {540, 180}, {90, 90}})
        EXPECT_EQ(foldedRoll(given), stored) << given;

    // The suffix is appended as given, so it has to bring its own separator.
    EXPECT_EQ(intensityTitle(QStringLiteral(" · 3 pixels")), "Intensity · 3 pixels");
    EXPECT_EQ(hazeTitle(1), "Haze");
    EXPECT_EQ(hazeTitle(3), "Haze (3 hazers)");
}

}  // namespace
