/*
 * Builds the wording for a selection of fixtures: header, menu titles, disabled notices, pixel
 * hints and control titles. The functions keep no state and work only from the counts, names and
 * fixtures passed in. Attribute names all come from menuTitle(), so a change there also reaches
 * the running text and the own-defaults line. foldedRoll() is the exception, returning a number
 * rather than text.
 */
#include "ui/inspector/rules/SelectionTexts.h"

#include <cmath>
#include <set>

#include <QStringList>

namespace lumora::inspector {

QString headerTitle(const std::vector<PatchedFixture>& selected, const std::optional<QString>& screenTitle) {
    // A single fixture's name wins over a screen; the screen title is used only when no fixture is
    // selected.
    if (selected.size() == 1) return selected.front().name;
    if (selected.size() > 1) return QStringLiteral("%1 fixtures").arg(selected.size());
    return screenTitle.value_or(QStringLiteral("Nothing selected"));
}

QString numbersLine(const std::vector<PatchedFixture>& selected) {
    QStringList numbers;
    for (size_t i = 0; i < selected.size() && i < 8; ++i) numbers << QString::number(selected[i].number);
    QString line = numbers.join(QStringLiteral(", "));
    if (selected.size() > 8) line += QStringLiteral("…");
    return line;
}

QString menuTitle(FixtureAttribute a) {
    switch (a) {
    case FixtureAttribute::intensity: return QStringLiteral("Intensity");
    case FixtureAttribute::color: return QStringLiteral("Color");
    case FixtureAttribute::position: return QStringLiteral("Position");
    case FixtureAttribute::beam: return QStringLiteral("Beam");
    case FixtureAttribute::strobe: return QStringLiteral("Strobe");
    case FixtureAttribute::spins: return QStringLiteral("Spin");
    case FixtureAttribute::picks: return QStringLiteral("Gobos & wheels");
    }
    // Reached only by a value outside the enumeration; with no default case, compilers can warn
    // about an attribute left out above.
    return {};
}

QString runningName(FixtureAttribute a) { return menuTitle(a).toLower(); }

std::optional<QString> ownDefaultsLine(const std::vector<PatchedFixture>& selected) {
    // The set drops attributes shared by several fixtures and lists them in enumeration order,
    // whatever the selection order.
    std::set<FixtureAttribute> groups;
    for (const PatchedFixture& f : selected)
        if (f.home) groups.insert(f.home->attributes.begin(), f.home->attributes.end());
    if (groups.empty()) return std::nullopt;
    QStringList names;
    for (FixtureAttribute a : groups) names << runningName(a);
    return QStringLiteral("Own defaults: ") + names.join(QStringLiteral(", "));
}

QString plural(const QString& noun) {
    // "Bar / batten" names one thing two ways: each way takes its plural.
    if (noun.contains(QStringLiteral(" / "))) {
        // Each part holds no separator after the split, so the recursion goes one level deep: "Bar
        // / batten" becomes "Bars / battens".
        QStringList ways = noun.split(QStringLiteral(" / "));
        for (QString& way : ways) way = plural(way);
        return ways.join(QStringLiteral(" / "));
    }
    // The endings are matched in lower case only; "wash" gives "washes", while "batten" falls
    // through to a plain s.
    for (const char* ending : {"s", "x", "z", "ch", "sh"})
        if (noun.endsWith(QLatin1String(ending))) return noun + QStringLiteral("es");
    return noun + u's';
}

QString kindItemTitle(FixtureKind kind) { return QStringLiteral("All ") + plural(label(kind)); }

QString disabledNotice(int selected, int disabled) {
    QString text;
    // A single selection is tested first, so its wording does not depend on the disabled count;
    // otherwise 2 of 5 gives "2 of these disabled".
    if (selected == 1)
        text = QStringLiteral("Disabled");
    else if (disabled == selected)
        text = QStringLiteral("All disabled");
    else
        text = QStringLiteral("%1 of these disabled").arg(disabled);
    text += QStringLiteral(": dark, with ");
    // The pronoun follows the disabled count, not the selected one: 1 of 5 still reads "its".
    text += disabled == 1 ? QStringLiteral("its") : QStringLiteral("their");
    return text + QStringLiteral(" DMX held. Changes here wait in the look.");
}

QString disabledPillHelp(const std::vector<PatchedFixture>& disabled) {
    QStringList lines;
    // Takes the first 20 in the order given; nothing is sorted here. The name is filled in last,
    // so a percent sign in it is not taken for a placeholder.
    for (size_t i = 0; i < disabled.size() && i < 20; ++i)
        lines << QStringLiteral("%1 · %2").arg(disabled[i].number).arg(disabled[i].name);
    QString help = QStringLiteral("Disabled: dark, their DMX held, until enabled again.\n") + lines.join(u'\n');
    if (disabled.size() > 20) help += QStringLiteral("\n…");
    return help;
}

QString disabledPillLabel(int count) { return QStringLiteral("%1 disabled").arg(count); }

QString pixelShapeHelp(const QString& name, int cells, const std::optional<QString>& wholeName) {
    // The count is filled in before the name is joined on, so a name containing "%1" stays as it
    // is.
    QString help = name + QStringLiteral(": %1 pixels").arg(cells);
    if (wholeName) help += QStringLiteral(". Double-click for a whole ") + *wholeName + u'.';
    return help;
}

QString rollNote(bool rollsDiffer, bool anyShape) {
    // Differing rolls take precedence over the bar hint, even when no fixture has a shape.
    if (rollsDiffer) return QStringLiteral("Not all the same.");
    return anyShape ? QString() : QStringLiteral("90 stands a bar upright, cell 1 at the top.");
}

QString pixelsHint(bool anyShape) {
    return QStringLiteral("Color and intensity go to the whole fixture. Click a pixel to grab it, drag for ") +
           (anyShape ? QStringLiteral("several") : QStringLiteral("a run")) + QStringLiteral(", Shift to add.");
}

QString pixelsGrabbed(int n) {
    return QStringLiteral("%1 pixel%2 grabbed: color and intensity go to %3.")
        .arg(n)
        .arg(n == 1 ? QString() : QStringLiteral("s"))
        .arg(n == 1 ? QStringLiteral("it") : QStringLiteral("them"));
}

std::optional<double> foldedRoll(double v) {
    if (!std::isfinite(v)) return std::nullopt;
    // The remainder keeps the sign of v and lies strictly between −360 and 360, so one turn either
    // way is enough: 270 becomes −90, and −180 becomes 180 because the lower end is excluded.
    double r = std::fmod(v, 360);
    if (r <= -180) r += 360;
    if (r > 180) r -= 360;
    return r;
}

QString intensityTitle(const QString& pickedCellsLabel) { return QStringLiteral("Intensity") + pickedCellsLabel; }

QString hazeTitle(int hazers) {
    return hazers <= 1 ? QStringLiteral("Haze") : QStringLiteral("Haze (%1 hazers)").arg(hazers);
}

}  // namespace lumora::inspector
