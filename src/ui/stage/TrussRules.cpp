/*
 * Holds the wording and number rules for a rigging member's card, as plain functions without state
 * or widgets. Sections are kept in metres: sectionText() turns them into inches or centimetres for
 * show, sectionParse() turns typed text back, and sectionChoices() builds the stock sizes menu
 * with the same formatting. A typed number and a picked size therefore end up in the same unit.
 */
#include "ui/stage/TrussRules.h"

#include <cmath>

#include "model/rig/CellShape.h"

namespace lumora::trusscard {

namespace {
constexpr double kMetersPerInch = 0.0254;

// "%g" of a value rounded to `places` decimals, halves away from zero.
QString shortNumber(double v, int places) {
    // With two places the scale is 100, so 1.875 becomes 187.5, rounds to 188 and comes back as
    // 1.88.
    const double scale = std::pow(10.0, places);
    const double r = roundHalfAway(v * scale) / scale;
    // A small negative value can round to negative zero, which %g would print as "-0"; the test
    // replaces it with plain zero. %g also drops trailing zeros, so 4.0 shows as "4".
    return QString::asprintf("%g", r == 0 ? 0.0 : r);
}
}  // namespace

QString cardTitle(Truss::Kind kind) {
    return kind == Truss::Kind::beam ? QStringLiteral("Wooden beam") : label(kind);
}

QString ridersText(int riders) {
    // Zero gets a hint instead of a count. Any count other than 1 takes the plural "s".
    if (riders == 0) return QStringLiteral("Nothing on it yet. Drag fixtures onto it, or select some and pick it under Mounting.");
    return QStringLiteral("%1 fixture%2 on it").arg(riders).arg(riders == 1 ? QString() : QStringLiteral("s"));
}

QString stockLengthTitle(const Truss::StockLength& stock, LengthUnit unit) {
    QString title = QStringLiteral("%1 ft").arg(qRound(stock.feet));
    // The metres are added in brackets because stock is named in feet in both units.
    if (unit == LengthUnit::metric) title += QString::asprintf(" (%.2f m)", stock.meters);
    if (stock.feet == 10) title += QStringLiteral(", a full stick");
    if (stock.feet == 20) title += QStringLiteral(", a long stick");
    return title;
}

QString degreesText(double degrees) {
    const double whole = roundHalfAway(degrees);
    // The value must equal its rounding exactly to lose the decimal: 90 gives "90°" and 7.5 gives
    // "7.5°", but 89.96 gives "90.0°".
    return (whole == degrees ? QString::number(qint64(whole)) : QString::asprintf("%.1f", degrees)) + QStringLiteral("°");
}

QString turnTip(double step, bool clockwise, bool mirror) {
    return QStringLiteral("Turn it ") + degreesText(step) +
           (clockwise ? QStringLiteral(" clockwise, seen from above") : QStringLiteral(" counterclockwise, seen from above")) +
           (mirror ? QStringLiteral("; its mirror twin turns the other way") : QString());
}

// A zero or negative step would leave the turn buttons doing nothing or turning backwards, so it
// falls back to 15 degrees.
double turnStep(double drawingStep) { return drawingStep > 0 ? drawingStep : 15; }

QString sectionText(double meters, LengthUnit unit) {
    // 0.04826 m reads "4.8" in metric (tenths of a centimetre) and "1.9" in imperial (hundredths
    // of an inch).
    return unit == LengthUnit::metric ? shortNumber(meters / 0.01, 1) : shortNumber(meters / kMetersPerInch, 2);
}

// Tries a bare number in the section's small unit first and leaves the rest to parseLength(). In
// metric "4,8" gives 0.048 m; in imperial "1.9" gives 0.04826 m. Zero and negative numbers are
// returned as they are, so a limit on the range is the caller's to apply.
std::optional<double> sectionParse(const QString& text, LengthUnit unit) {
    QString t = text;
    while (!t.isEmpty() && (t.front() == u' ' || t.front() == u'\t')) t.remove(0, 1);
    while (!t.isEmpty() && (t.back() == u' ' || t.back() == u'\t')) t.chop(1);
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (ok && std::isfinite(v)) return v * (unit == LengthUnit::imperial ? kMetersPerInch : 0.01);
    // Passes the text as typed, not the trimmed copy with its commas replaced, so parseLength()
    // applies its own rules to it.
    const std::optional<double> length = parseLength(text, unit);
    if (length && std::isfinite(*length)) return length;
    return std::nullopt;
}

QString sectionUnit(LengthUnit unit) { return unit == LengthUnit::imperial ? QStringLiteral("\"") : QStringLiteral("cm"); }

QString sizeTip(Truss::Kind kind) {
    switch (kind) {
    case Truss::Kind::truss: return QStringLiteral("Across the box section. What’s mounted on it stays as far off its face.");
    case Truss::Kind::beam: return QStringLiteral("How thick it is. What’s mounted on it stays as far off its face.");
    case Truss::Kind::pipe:
        return QStringLiteral("How far across it is outside (its OD): a 1½\" pipe is 1.9\". Any size can be typed. What’s "
                              "mounted on it stays as far off it.");
    // Unistrut leaves the switch and shares the return below, which also serves as the function's
    // final return.
    case Truss::Kind::unistrut: break;
    }
    return QStringLiteral("How wide the channel is. What’s mounted on it stays as far off its face.");
}

QString sizesMenuTip(Truss::Kind kind) {
    switch (kind) {
    case Truss::Kind::truss: return QStringLiteral("Common box truss sizes");
    case Truss::Kind::beam: return QStringLiteral("Common lumber, by the size it’s sold as");
    case Truss::Kind::pipe: return QStringLiteral("Schedule-40 pipe, by the size it’s sold as");
    case Truss::Kind::unistrut: break;
    }
    return QStringLiteral("Strut channel: full depth, or the shallow one");
}

QString heightTip(bool vertical) {
    return vertical ? QStringLiteral("How deep it is, up and down stage") : QStringLiteral("How tall it stands");
}

// The titles carry rounded figures, but size and height come from the table rows at full
// precision. Trusses and pipes leave the height empty; lumber and strut set both.
std::vector<SectionChoice> sectionChoices(Truss::Kind kind, LengthUnit unit) {
    std::vector<SectionChoice> out;
    const bool metric = unit == LengthUnit::metric;
    // Table rows are in inches, so they pass through metres to reach the display unit: 3.5 inches
    // reads "8.9" in metric and "3.5" in imperial.
    const auto asText = [&](double inches) { return sectionText(inches * kMetersPerInch, unit); };
    switch (kind) {
    case Truss::Kind::truss:
        for (const Truss::TrussSize& row : Truss::trussSizes()) {
            // Whole inches lose the decimal point: 12.0 reads "12", while 20.5 keeps "20.5".
            const QString inches = row.inches == std::floor(row.inches) ? QString::number(int(row.inches))
                                                                        : QString::asprintf("%.1f", row.inches);
            out.push_back({metric ? QStringLiteral("%1 cm box (%2\")").arg(qRound(row.meters * 100)).arg(inches)
                                  : inches + QStringLiteral("\" box"),
                           row.meters, std::nullopt});
        }
        break;
    case Truss::Kind::beam:
        for (const Truss::Lumber& row : Truss::lumberSizes())
            out.push_back({row.name + QStringLiteral(" (") + asText(row.inches[0]) + QStringLiteral(" × ") + asText(row.inches[1]) +
                               (metric ? QStringLiteral("cm)") : QStringLiteral("\")")),
                           row.inches[0] * kMetersPerInch, row.inches[1] * kMetersPerInch});
        break;
    case Truss::Kind::pipe:
        for (const Truss::PipeSize& row : Truss::pipeSizes()) {
            QString title = row.name + QStringLiteral(" pipe (") + asText(row.outside) +
                            (metric ? QStringLiteral(" cm") : QStringLiteral("\"")) + QStringLiteral(" across)");
            // Matches on both the name and the exact diameter, so changing either in the pipe
            // table silently drops this note.
            if (row.name == QStringLiteral("1½\"") && row.outside == 1.9) title += QStringLiteral(", the usual batten");
            out.push_back({title, row.outside * kMetersPerInch, std::nullopt});
        }
        break;
    case Truss::Kind::unistrut:
        for (const Truss::StrutChannel& row : Truss::strutChannels())
            out.push_back({metric ? row.name + QStringLiteral(" (") + asText(row.inches[0]) + QStringLiteral(" × ") +
                                        asText(row.inches[1]) + QStringLiteral(" cm)")
                                  : row.name,
                           row.inches[0] * kMetersPerInch, row.inches[1] * kMetersPerInch});
        break;
    }
    return out;
}

}  // namespace lumora::trusscard
