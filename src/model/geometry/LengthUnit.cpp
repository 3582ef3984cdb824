/*
 * Turns typed text into metres and metres into display text, and keeps the chosen unit in the
 * settings. Parsing takes two passes: the scanner walks a cursor over the text and yields number
 * and unit pairs, then parseLength settles the units left out and sums the pairs in metres. The
 * sign is read once, ahead of the pairs, and applied to the sum. The two formatters share one size
 * limit and show the same dash beyond it.
 */
#include "model/geometry/LengthUnit.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "model/json/Json.h"
#include "model/show/SettingsStore.h"

namespace lumora {
namespace {

// These names are what the settings store holds. Renaming one makes a stored choice unreadable,
// and currentLengthUnit then falls back to the measurement system.
constexpr std::array<json::EnumName<LengthUnit>, 2> lengthUnitNames{{
    {LengthUnit::metric, "metric"},
    {LengthUnit::imperial, "imperial"},
}};

const QString dash = QStringLiteral("—");

// Reads typed lengths one component ("12", "ft") at a time over lower-cased text.
class LengthScanner {
public:
    enum class Unit { meter, centimeter, millimeter, foot, inch };

    // A unit as scanned: none, one of the units, or text that names no unit.
    struct UnitRead {
        // True with no unit means that none was written, which parseLength may still fill in;
        // false makes it reject the whole text.
        bool valid = true;
        std::optional<Unit> unit;
    };

    // Expects lower-cased text, because unitNamed compares exactly and "FT" would match nothing.
    explicit LengthScanner(QString text) : chars(std::move(text)) {}

    static double meters(Unit u) {
        switch (u) {
        case Unit::meter: return 1;
        case Unit::centimeter: return 0.01;
        case Unit::millimeter: return 0.001;
        case Unit::foot: return 0.3048;
        case Unit::inch: return 0.0254;
        }
        return 1;
    }

    // Hyphen, minus sign and en dash. The em dash that the formatters show is not among them, so
    // that text does not parse as a length.
    static bool isDash(QChar c) { return c == u'-' || c == u'\u2212' || c == u'\u2013'; }
    static bool isFootMark(QChar c) { return c == u'\'' || c == u'\u2019' || c == u'\u2018' || c == u'\u2032'; }
    static bool isInchMark(QChar c) { return c == u'"' || c == u'\u201D' || c == u'\u201C' || c == u'\u2033'; }

    bool atEnd() const { return i >= chars.size(); }
    // No bounds check here: test atEnd first.
    QChar current() const { return chars[i]; }
    void advance() { ++i; }

    void skipSpace() {
        while (!atEnd() && current().isSpace()) ++i;
    }

    // A whole number and an optional fraction: "3", "3/4" or "12 1/2".
    std::optional<double> number() {
        const auto first = decimal();
        if (!first) return std::nullopt;
        if (!atEnd() && current() == u'/') {
            ++i;
            const auto divisor = decimal();
            if (!divisor || *divisor == 0) return std::nullopt;
            return *first / *divisor;
        }
        if (!atEnd() && current().isSpace()) {
            // The second number belongs to this one only when a slash follows it: "12 1/2" gives
            // 12 + 1/2 = 12.5. Otherwise the cursor returns to the space, so that the number is
            // read again as a component of its own.
            const qsizetype afterFirst = i;
            skipSpace();
            const auto numerator = decimal();
            if (numerator && !atEnd() && current() == u'/') {
                ++i;
                const auto divisor = decimal();
                if (!divisor || *divisor == 0) return std::nullopt;
                return *first + *numerator / *divisor;
            }
            i = afterFirst;
        }
        return first;
    }

    // ASCII digits with at most one "." or ","; no sign, exponent or grouping.
    std::optional<double> decimal() {
        const qsizetype start = i;
        std::string run;
        bool separator = false;
        for (; !atEnd(); ++i) {
            const QChar c = current();
            if (c >= u'0' && c <= u'9') {
                run += char(c.unicode());
            } else if ((c == u'.' || c == u',') && !separator) {
                // A comma is a decimal mark like the point, so "1,000" reads as 1. A second mark
                // ends the run and stays unread.
                separator = true;
                run += '.';
            } else {
                break;
            }
        }
        if (run.empty()) return std::nullopt;
        double value = 0;
        // from_chars ignores the locale and knows only "." as the decimal mark, which is why the
        // loop above writes a point for either mark.
        const auto [end, error] = std::from_chars(run.data(), run.data() + run.size(), value);
        if (error == std::errc::result_out_of_range) {
            // Too many digits: huge when the whole part is not zero, else as good as zero.
            const std::string whole = run.substr(0, run.find('.'));
            // An infinite component makes the total non-finite, and parseLength rejects it there.
            return whole.find_first_not_of('0') == std::string::npos ? 0.0 : HUGE_VAL;
        }
        // A lone "." ends up here. The cursor goes back so that a failed read consumes nothing.
        if (error != std::errc() || end != run.data() + run.size()) {
            i = start;
            return std::nullopt;
        }
        return value;
    }

    // Call after skipSpace: a space at the cursor would count as text that names no unit.
    UnitRead unit() {
        if (atEnd()) return {};
        const QChar c = current();
        if (isFootMark(c)) {
            ++i;
            // Two foot marks in a row stand for an inch mark, so 6'' is six inches.
            if (!atEnd() && isFootMark(current())) {
                ++i;
                return {true, Unit::inch};
            }
            return {true, Unit::foot};
        }
        if (isInchMark(c)) {
            ++i;
            return {true, Unit::inch};
        }
        const qsizetype start = i;
        while (!atEnd() && current().isLetter()) ++i;
        if (i == start) {
            // A digit, a point or a dash can begin the next component, so the number before it
            // just has no unit. Other characters, such as "#", make the text invalid.
            const bool leavesNoUnit = (c >= u'0' && c <= u'9') || c == u'.' || isDash(c);
            return {leavesNoUnit, std::nullopt};
        }
        const QStringView word = QStringView(chars).mid(start, i - start);
        // Takes the point of an abbreviation such as "ft."; the word was cut out before it, so the
        // lookup does not see it.
        if (!atEnd() && current() == u'.') ++i;
        return unitNamed(word);
    }

private:
    static UnitRead unitNamed(QStringView word) {
        struct Name {
            const char* text;
            Unit unit;
        };
        static constexpr Name names[] = {
            {"m", Unit::meter},           {"meter", Unit::meter},
            {"meters", Unit::meter},      {"metre", Unit::meter},
            {"metres", Unit::meter},      {"cm", Unit::centimeter},
            {"centimeter", Unit::centimeter}, {"centimeters", Unit::centimeter},
            {"centimetre", Unit::centimeter}, {"centimetres", Unit::centimeter},
            {"mm", Unit::millimeter},     {"millimeter", Unit::millimeter},
            {"millimeters", Unit::millimeter}, {"millimetre", Unit::millimeter},
            {"millimetres", Unit::millimeter}, {"ft", Unit::foot},
            {"foot", Unit::foot},         {"feet", Unit::foot},
            {"in", Unit::inch},           {"inch", Unit::inch},
            {"inches", Unit::inch},
        };
        for (const Name& n : names)
            if (word == QLatin1String(n.text)) return {true, n.unit};
        return {false, std::nullopt};
    }

    QString chars;
    qsizetype i = 0;
};

}  // namespace

QString rawValue(LengthUnit unit) { return json::enumToJson(unit, lengthUnitNames).toString(); }

std::optional<LengthUnit> lengthUnitFromRawValue(const QString& raw) { return json::enumFromName(raw, lengthUnitNames); }

LengthUnit currentLengthUnit(const SettingsStore& settings, QLocale::MeasurementSystem system) {
    const QVariant stored = settings.value(QLatin1String(lengthUnitKey));
    // The type is tested first because toString would also convert numbers and other kinds of
    // value.
    if (stored.typeId() == QMetaType::QString)
        if (const auto unit = lengthUnitFromRawValue(stored.toString())) return *unit;
    return system == QLocale::ImperialUSSystem ? LengthUnit::imperial : LengthUnit::metric;
}

void setLengthUnit(SettingsStore& settings, LengthUnit unit) {
    settings.setValue(QLatin1String(lengthUnitKey), rawValue(unit));
}

// Example: -12' 6" gives the pairs 12 feet and 6 inches, 3.6576 + 0.1524 = 3.81, and the sign
// makes it -3.81.
std::optional<double> parseLength(const QString& text, LengthUnit unit) {
    using Unit = LengthScanner::Unit;
    LengthScanner scan(text.toLower());
    const Unit bareUnit = unit == LengthUnit::metric ? Unit::meter : Unit::foot;

    scan.skipSpace();
    double sign = 1;
    if (!scan.atEnd() && LengthScanner::isDash(scan.current())) {
        sign = -1;
        scan.advance();
    } else if (!scan.atEnd() && scan.current() == u'+') {
        scan.advance();
    }

    struct Component {
        double number;
        std::optional<Unit> unit;
    };
    std::vector<Component> components;
    // Each pass either consumes at least one character of a number or returns, so the loop ends.
    for (;;) {
        scan.skipSpace();
        if (scan.atEnd()) break;
        // The dash of 12'-6″ separates feet from inches; it is no sign.
        if (LengthScanner::isDash(scan.current()) && !components.empty() && components.back().unit == Unit::foot) {
            scan.advance();
            scan.skipSpace();
        }
        const auto number = scan.number();
        if (!number) return std::nullopt;
        scan.skipSpace();
        const auto read = scan.unit();
        if (!read.valid) return std::nullopt;
        components.push_back({*number, read.unit});
    }
    if (components.empty()) return std::nullopt;

    // A unit may occur once: "1 m 50 cm" is 1.5, while "3 m 4 m" is refused. The order of the
    // units is not checked.
    std::vector<Unit> seen;
    double total = 0;
    for (size_t k = 0; k < components.size(); ++k) {
        // A missing unit is settled by position. A single bare number takes the caller's unit, and
        // a number straight after feet is inches, as in 12' 6. Anything else, such as "1 m 50", is
        // ambiguous and refused.
        std::optional<Unit> u = components[k].unit;
        if (!u) {
            if (k == 0 && components.size() == 1) u = bareUnit;
            else if (k > 0 && components[k - 1].unit == Unit::foot) u = Unit::inch;
            else return std::nullopt;
        }
        if (std::find(seen.begin(), seen.end(), *u) != seen.end()) return std::nullopt;
        seen.push_back(*u);
        total += components[k].number * LengthScanner::meters(*u);
    }
    if (!std::isfinite(total)) return std::nullopt;
    return sign * total;
}

QString lengthNumber(double meters, int places) {
    // As feet and inches: past 10,000 km a length is a damaged file's, and its digits would say "inf".
    if (!std::isfinite(meters) || std::abs(meters) >= 10'000'000) return dash;
    const int n = std::max(places, 0);
    // For a very large `places` the power overflows to infinity; the value is then printed without
    // rounding it first, since scaling by infinity would spoil it.
    const double scale = std::pow(10.0, n);
    // std::round takes halves away from zero, so 2.5 with no decimals becomes 3, where printf
    // alone would usually print 2.
    double rounded = std::isfinite(scale) ? std::round(meters * scale) / scale : meters;
    if (rounded == 0) rounded = 0;  // no "-0.00"
    return QString::asprintf("%.*f", n, rounded);
}

QString feetAndInches(double meters) {
    if (!std::isfinite(meters) || std::abs(meters) >= 10'000'000) return dash;
    // Rounding to whole inches comes before the split, so the inches never show as 12: 1.82 m is
    // 71.65 inches, becomes 72 and reads 6' 0". The limit above keeps the result within qint64.
    const qint64 inches = std::llround(meters / 0.0254);
    const qint64 size = std::abs(inches);
    // The sign comes from the rounded count, so -0.01 m shows as 0' 0" without a minus, and the
    // split works on the absolute value.
    return QStringLiteral("%1%2' %3\"").arg(inches < 0 ? QStringLiteral("-") : QString()).arg(size / 12).arg(size % 12);
}

}  // namespace lumora
