/*
 * Pins how typed lengths become meters, how meters become display text, and how the unit setting
 * is chosen. Parsing runs through tables of text and expected meters, where an empty optional
 * means the text must be refused. The settings tests use an in-memory store and show that a valid
 * stored name wins over the region, while other stored values fall back to it.
 */
#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include "model/geometry/LengthUnit.h"
#include "model/show/SettingsStore.h"

using namespace lumora;

namespace {

struct ParseCase {
    const char* typed;
    std::optional<double> meters;
};

void expectParses(LengthUnit unit, const std::vector<ParseCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto got = parseLength(QString::fromUtf8(c.typed), unit);
        // The fatal check comes before the dereference of got. It returns from this helper only,
        // so the rest of this table is skipped while the calling test goes on.
        ASSERT_EQ(got.has_value(), c.meters.has_value()) << (got ? *got : 0);
        if (c.meters) {
            EXPECT_NEAR(*got, *c.meters, 1e-9);
        }
    }
}

const std::optional<double> none;

}  // namespace

TEST(LengthParse, Metric) {
    // A bare number is in meters, and named units may be mixed: 1 m 3 in is 1 + 3 × 0.0254 =
    // 1.0762. Order does not matter, but a bare number after a unit is refused, as in "1 m 20".
    // The typographic minus and the en dash both count as a sign.
    expectParses(LengthUnit::metric, {
        {"12.5", 12.5},
        {"12,5", 12.5},
        {"150 cm", 1.5},
        {"1500mm", 1.5},
        {"1 m 20 cm", 1.2},
        {"20 cm 1 m", 1.2},
        {"1 m 3 in", 1.0762},
        {"1 m 20", none},
        {"12 ft", 3.6576},
        {"−2 m", -2},
        {"–2 m", -2},
        {"+2 Metres", 2},
        {"M", none},
        {"", none},
        {"   ", none},
        {"-", none},
        {".5", 0.5},
        {"5.", 5},
        {".", none},
        {"2 centimetres", 0.02},
        {"3/4", 0.75},
    });
}

TEST(LengthParse, Imperial) {
    // A bare number is in feet: 12.5 × 0.3048 = 3.81. Unlike in metric, a bare number after feet
    // is read as inches, so "12' 6" is also 3.81. A leading minus negates the whole length, while
    // a dash between feet and inches is just a separator. Two single quotes mean inches, so 6'' is
    // 6 × 0.0254 = 0.1524.
    expectParses(LengthUnit::imperial, {
        {"12.5", 3.81},
        {"12' 6″", 3.81},
        {"12' 6\"", 3.81},
        {"12’ 6”", 3.81},
        {"12‘ 6“", 3.81},
        {"12′6″", 3.81},
        {"12'-6″", 3.81},
        {"12 ft 6 in", 3.81},
        {"12 FT 6 IN", 3.81},
        {"12' 6", 3.81},
        {"12 1/2'", 3.81},
        {"150″", 3.81},
        {"150 inches", 3.81},
        {"6''", 0.1524},
        {"3/4″", 0.01905},
        {"1/0″", none},
        {"12 1/0'", none},
        {"12 1/'", none},
        {"-12' 6″", -3.81},
        {"12' -6″", 3.81},
        {"12' − 6″", 3.81},
        {"1 foot", 0.3048},
        {"1,5 feet", 0.4572},
    });
}

TEST(LengthParse, RejectedInEitherUnit) {
    for (LengthUnit unit : {LengthUnit::metric, LengthUnit::imperial}) {
        SCOPED_TRACE(rawValue(unit).toStdString());
        // These results may not depend on the default unit. Where a unit is written, it decides,
        // so "12 ft." gives 12 × 0.3048 = 3.6576 in both. The long run of nines is one number
        // split over adjacent literals; it overflows a double and must give nothing, not infinity.
        expectParses(unit, {
            {"1 ft 2 ft", none},
            {"12 6", none},
            {"12-6", none},
            {"1.5.2 m", none},
            {"1 / 2", none},
            {"3x", none},
            {"12½", none},
            {"1e3", none},
            {"1 000", none},
            {"12' 6 2\"", none},
            {"12 ft.", 3.6576},
            {"999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
             "999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
             "999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
             "999999999 m", none},
        });
    }
}

TEST(LengthFormat, NumberRoundsHalvesAwayFromZero) {
    // 0.125 is exact in binary, so it is a true tie and shows the rounding direction. A value that
    // rounds to zero loses its minus sign, and a negative number of places acts like 0: 1.5 with
    // -3 gives "2". The dash also covers finite values that are too large, such as 1e308.
    struct Case { double meters; int places; const char* text; } cases[] = {
        {1.234567, 2, "1.23"},
        {0.125, 2, "0.13"},
        {-0.125, 2, "-0.13"},
        {-0.001, 2, "0.00"},
        {1.5, -3, "2"},
        {2.5, 0, "3"},
        {std::numeric_limits<double>::infinity(), 2, "—"},
        {std::numeric_limits<double>::quiet_NaN(), 1, "—"},
        {1e308, 1, "—"},
        {-1e308, 2, "—"},
        {9'999'999.5, 0, "10000000"},
        {3, 1, "3.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(lengthNumber(c.meters, c.places), QString::fromUtf8(c.text));
    }
}

TEST(LengthFormat, FeetAndWholeInches) {
    // Inches are rounded before they are split into feet: -0.3 m is about -11.8 inches, which
    // rounds to -12 and reads -1' 0", never -0' 12".
    struct Case { double meters; const char* text; } cases[] = {
        {3.81, "12' 6\""},
        {0.3048, "1' 0\""},
        {-0.3, "-1' 0\""},
        {-0.01, "0' 0\""},
        {0.0127, "0' 1\""},  // half an inch rounds up
        {2e7, "—"},
        {-1e7, "—"},
        {std::numeric_limits<double>::quiet_NaN(), "—"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(feetAndInches(c.meters), QString::fromUtf8(c.text));
    }
}

TEST(LengthUnitSetting, DefaultFollowsTheRegionUntilSet) {
    InMemorySettingsStore settings;
    EXPECT_EQ(currentLengthUnit(settings, QLocale::ImperialUSSystem), LengthUnit::imperial);
    EXPECT_EQ(currentLengthUnit(settings, QLocale::ImperialUKSystem), LengthUnit::metric);
    EXPECT_EQ(currentLengthUnit(settings, QLocale::MetricSystem), LengthUnit::metric);

    // Wrong type, wrong case, empty text and unknown names all count as unset, so the US region
    // still decides.
    for (const QVariant& odd : {QVariant("feet"), QVariant(""), QVariant(1), QVariant("Metric")}) {
        settings.setValue("lengthUnit", odd);
        EXPECT_EQ(currentLengthUnit(settings, QLocale::ImperialUSSystem), LengthUnit::imperial);
    }
    setLengthUnit(settings, LengthUnit::metric);
    EXPECT_EQ(settings.value("lengthUnit"), QVariant("metric"));
    EXPECT_EQ(currentLengthUnit(settings, QLocale::ImperialUSSystem), LengthUnit::metric);
    // Writes the raw text directly, to show that a stored name also wins over a metric region.
    settings.setValue("lengthUnit", "imperial");
    EXPECT_EQ(currentLengthUnit(settings, QLocale::MetricSystem), LengthUnit::imperial);
}

TEST(LengthUnitSetting, RawValuesAreTheCaseNames) {
    EXPECT_EQ(rawValue(LengthUnit::metric), "metric");
    EXPECT_EQ(rawValue(LengthUnit::imperial), "imperial");
    EXPECT_EQ(lengthUnitFromRawValue("imperial"), LengthUnit::imperial);
    EXPECT_EQ(lengthUnitFromRawValue("IMPERIAL"), std::nullopt);
}
