/*
 * Turns a slot plan, the typed entries and the chosen mount or layout into the sentences, labels
 * and picker values that the placing pane shows. The functions are free and keep no state apart
 * from one constant list of layout kinds. A start address is judged in stages: entryRefusal
 * rejects numbers out of range, startTextNote explains text that is no number, addRefusal tests
 * whether the fixtures fit, and slotsInUseWarning reports slots that are already taken. An empty
 * optional means there is nothing to say. Layouts go both ways: layoutKindOf reads the picker's
 * value from a layout, and layoutForKind builds a layout from a picked value.
 */
#include "ui/patch/logic/PlacePlan.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include <QStringList>

namespace lumora::patch {

// The checks run from the hardest failure down: a footprint that fits in no universe, then a plan
// with fewer spots than asked for, then the slots themselves. The tone turns amber when the first
// fixture lands outside the chosen universe, even if later ones are inside it.
ToneText roomText(const std::vector<DMXSpot>& plan, int footprint, int universe, int count) {
    if (footprint > 512) return {QStringLiteral("%1 channels: more than a universe\u2019s 512").arg(footprint), Tone::amber};
    if (int(plan.size()) < count)
        return {QStringLiteral("There\u2019s no room for ") + (count == 1 ? QStringLiteral("it") : QStringLiteral("them all")),
                Tone::amber};
    struct Run {
        qint64 universe, start, end;
    };
    std::vector<Run> runs;
    // Joins neighbours into one run when a spot starts right after the last run's end in the same
    // universe. With 16 channels, spots at 1 and 17 give 1–16, then 17 = 16 + 1 extends it to
    // 1–32. Just the last run is compared, so the plan's order decides what is joined.
    for (const DMXSpot& spot : plan) {
        if (!runs.empty() && runs.back().universe == spot.universe && spot.address == runs.back().end + 1)
            runs.back().end += footprint;
        else runs.push_back({spot.universe, spot.address, spot.address + footprint - 1});
    }
    // The map lists universes in ascending number, whatever order the plan visits them in. Runs
    // within one universe keep the plan's order.
    std::map<qint64, QStringList> byUniverse;
    for (const Run& r : runs) byUniverse[r.universe] << QStringLiteral("%1\u2013%2").arg(r.start).arg(r.end);
    QStringList parts;
    bool inChosen = false;
    for (const auto& [u, list] : byUniverse) {
        const QString joined = list.join(QStringLiteral(", "));
        // The chosen universe goes unnamed because the pane already has it selected; the others
        // need their number to be understood.
        if (u == universe) {
            inChosen = true;
            parts << joined;
        } else {
            parts << QStringLiteral("universe %1, %2").arg(u).arg(joined);
        }
    }
    const QString uses = parts.join(QStringLiteral("; "));
    const bool firstHere = !plan.empty() && plan.front().universe == universe;
    const Tone tone = firstHere ? Tone::muted : Tone::amber;
    if (inChosen) return {QStringLiteral("Uses ") + uses, tone};
    return {QStringLiteral("Universe %1 has no room: uses %2").arg(universe).arg(uses), tone};
}

// Compares just the first suggested spot. A suggestion that starts in another universe reads as
// "full", since its address would be misleading beside the chosen universe.
QString addressPlaceholder(const std::vector<DMXSpot>& suggested, int universe) {
    if (!suggested.empty() && suggested.front().universe == universe) return QString::number(suggested.front().address);
    return QStringLiteral("full");
}

QString modeOption(const FixtureProfile::ModeDef& mode) {
    return QStringLiteral("%1 \u2014 %2 channels").arg(mode.name).arg(mode.channels.size());
}

// A typed start is tested before the plan's length, so the user reads which number to change
// rather than a general lack of room. A start of 505 with 16 channels ends at 505 + 16 − 1 = 520
// and is refused; 497 ends exactly at 512 and passes.
std::optional<QString> addRefusal(const std::vector<DMXSpot>& plan, int footprint, int count,
                                  std::optional<int> typedStart) {
    if (footprint > 512) return QStringLiteral("%1 channels: more than a universe\u2019s 512").arg(footprint);
    if (typedStart && *typedStart + footprint - 1 > 512)
        return QStringLiteral("Starting at %1, %2 channels run past slot 512: pick a lower start address.")
            .arg(*typedStart)
            .arg(footprint);
    if (int(plan.size()) < count) return QStringLiteral("There\u2019s no room for all of them.");
    // The typed check covers one fixture; this loop tests the last slot of each planned one, and
    // the message names the first spot that runs over.
    for (const DMXSpot& spot : plan)
        if (spot.address + footprint - 1 > 512)
            return QStringLiteral("Starting at %1, %2 channels run past slot 512: pick a lower start address.")
                .arg(spot.address)
                .arg(footprint);
    return std::nullopt;
}

// Reports the first problem found, in the order count, universe, start address. Text that doesn't
// read as a whole number passes here without a refusal, because startTextNote deals with it.
std::optional<QString> entryRefusal(int count, int universe, const QString& startText) {
    if (count < 1) return QStringLiteral("How many: at least 1.");
    if (count > 64) return QStringLiteral("%1 is more than 64 at a time: add 64 now and the rest after.").arg(count);
    if (universe < 1 || universe > 64)
        return QStringLiteral("Universes run from 1 to 64, so %1 can\u2019t be one.").arg(universe);
    if (const std::optional<qint64> start = readWholeNumber(startText); start && (*start < 1 || *start > 512))
        return QStringLiteral("Addresses run from 1 to 512, so %1 can\u2019t be the start address.").arg(*start);
    return std::nullopt;
}

// readWholeNumber accepts no blanks, so " 12" fails as typed but reads once trimmed. That case
// gets its own sentence, as the user would otherwise see a valid number being ignored.
std::optional<QString> startTextNote(const QString& startText) {
    if (startText.isEmpty() || readWholeNumber(startText)) return std::nullopt;
    if (readWholeNumber(startText.trimmed()))
        return quotedEntry(startText) + QStringLiteral(" has blanks around the number, so it counts as no address: "
                                                      "they take the first free slots.");
    return quotedEntry(startText) + QStringLiteral(" is not an address, so they take the first free slots.");
}

// Collects the shared slots per universe in sets, so a slot covered by two planned fixtures counts
// once and the first element is the lowest. With 4 channels at 10 and slots 12 and 13 in use, the
// text says "universe 1 from slot 12 (2 in use)".
std::optional<QString> slotsInUseWarning(const std::vector<DMXSpot>& plan, int footprint, const ChannelMap& used) {
    std::map<qint64, std::set<int>> taken;
    for (const DMXSpot& spot : plan) {
        const auto it = used.find(int(spot.universe));
        if (it == used.end()) continue;
        // The slot number is itself the index into the used slots, with no shift by one. The
        // bounds keep the loop inside the universe and inside the stored list; a slot beyond the
        // list counts as free.
        for (qint64 slot = spot.address; slot < spot.address + footprint && slot <= 512; ++slot)
            if (slot >= 1 && size_t(slot) < it->second.size() && it->second[size_t(slot)])
                taken[spot.universe].insert(int(slot));
    }
    if (taken.empty()) return std::nullopt;
    QStringList parts;
    for (const auto& [u, sharedSlots] : taken)
        parts << QStringLiteral("universe %1 from slot %2 (%3 in use)").arg(u).arg(*sharedSlots.begin()).arg(sharedSlots.size());
    return QStringLiteral("Other fixtures already use %1: both will answer those channels.")
        .arg(parts.join(QStringLiteral("; ")));
}

QString houseStyleSymbol(HouseStyle style) {
    switch (style) {
    case HouseStyle::can: return QStringLiteral("light.recessed");
    case HouseStyle::pendant: return QStringLiteral("lamp.ceiling");
    case HouseStyle::sconce: return QStringLiteral("light.panel");
    case HouseStyle::cove: return QStringLiteral("light.strip.2");
    }
    // Reached just for a value outside the enumerators. Leaving out a default case lets compilers
    // warn when a new style has no symbol.
    return {};
}

QString wherehelp() {
    return QStringLiteral("House lights are placed around the room and run from the House controls; scenes leave "
                          "them alone unless their zone follows scenes");
}

// Sorts the member by its dominant axis. Above 0.866 in y it offers the four sides around it and
// the top, but no bottom. Otherwise the sides along the member's own run are left out: a member
// mainly along x offers downstage and upstage, one mainly along z offers stage left and right. A
// tie between x and z counts as x.
std::vector<MountSide> allowedSides(const Truss& member) {
    const Vec3 d = member.direction();
    if (std::abs(d.y) > 0.866)
        return {MountSide::downstage, MountSide::upstage, MountSide::stageLeft, MountSide::stageRight, MountSide::top};
    if (std::abs(d.x) >= std::abs(d.z)) return {MountSide::bottom, MountSide::downstage, MountSide::upstage, MountSide::top};
    return {MountSide::bottom, MountSide::stageLeft, MountSide::stageRight, MountSide::top};
}

// Works from the direction itself rather than from allowedSides, so a change to the 0.866 limit
// has to be made in both. A member whose ends give no direction gets downstage.
MountSide firstAllowedSide(const Truss& member) {
    const Vec3 d = member.direction();
    const bool tooShort = d.x == 0 && d.y == 0 && d.z == 0;
    return (std::abs(d.y) > 0.866 || tooShort) ? MountSide::downstage : MountSide::bottom;
}

// A side is worth keeping just when the fixture already hangs on a truss; from another mount the
// pick starts at the default. A side the new member lacks is handed to the member's validSide to
// replace.
MountSide sideForPick(const Truss& member, const FixtureMount& current) {
    if (current.on != FixtureMount::On::truss) return firstAllowedSide(member);
    const std::vector<MountSide> sides = allowedSides(member);
    if (std::find(sides.begin(), sides.end(), current.side) != sides.end()) return current.side;
    return member.validSide(current.side);
}

// A house style takes precedence over the mount. A truss mount with a null member falls through to
// the overhead sentence, so callers may pass null while no member is picked.
QString placementNote(const std::optional<HouseStyle>& house, const FixtureMount& mount, const Truss* member,
                      const QString& editLayoutKey) {
    if (house)
        return QStringLiteral("They're spread around the room as %1s and join the \u201C%2\u201D zone.")
            .arg(houseStyleName(*house).toLower(), houseZoneName(*house));
    const QString editLayout =
        QStringLiteral("**Edit Layout**") + (editLayoutKey.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(editLayoutKey));
    if (mount.on == FixtureMount::On::truss && member) {
        QString place;
        if (mount.side == MountSide::bottom) place = QStringLiteral("under it");
        else if (mount.side == MountSide::top) place = QStringLiteral("on top of it");
        else place = QStringLiteral("on its ") + phrase(mount.side);
        // The three texts go into one arg call, which fills the places in a single pass, so a
        // percent sign in a member's name isn't taken for a place marker.
        return QStringLiteral("They\u2019re spread along the %1, %2. Move them with %3.").arg(member->displayName(), place, editLayout);
    }
    if (mount.on == FixtureMount::On::ground)
        return QStringLiteral("They stand in a row upstage. Drag them into place with %1; a circle or donut can lie flat "
                              "(Pixels card).")
            .arg(editLayout);
    return QStringLiteral("They\u2019re placed in a row overhead. Drag them into place with %1.").arg(editLayout);
}

// Built on the first call and kept until the program ends, so callers may hold the reference. The
// order here is the picker's order.
const std::vector<LayoutKind>& layoutKinds() {
    static const std::vector<LayoutKind> kinds{
        LayoutKind::of(LayoutKind::Case::one),         LayoutKind::of(LayoutKind::Case::bar),
        LayoutKind::of(LayoutKind::Case::matrix),      LayoutKind::ofShape(CellShape::Kind::circle),
        LayoutKind::ofShape(CellShape::Kind::donut), LayoutKind::ofShape(CellShape::Kind::cone)};
    return kinds;
}

QString layoutKindLabel(const LayoutKind& kind) {
    switch (kind.value) {
    case LayoutKind::Case::one: return QStringLiteral("One");
    case LayoutKind::Case::bar: return QStringLiteral("Bar");
    case LayoutKind::Case::matrix: return QStringLiteral("Matrix");
    // The shape's kind has a meaning just for this case, so the second switch is reached through
    // this break.
    case LayoutKind::Case::shape: break;
    }
    switch (kind.shape) {
    case CellShape::Kind::circle: return QStringLiteral("Circle");
    case CellShape::Kind::donut: return QStringLiteral("Donut");
    case CellShape::Kind::cone: return QStringLiteral("Cone");
    }
    return {};
}

LayoutKind layoutKindOf(const GenericFixtures::Layout& layout) {
    using L = GenericFixtures::Layout;
    if (std::holds_alternative<L::Bar>(layout.value)) return LayoutKind::of(LayoutKind::Case::bar);
    if (std::holds_alternative<L::Matrix>(layout.value)) return LayoutKind::of(LayoutKind::Case::matrix);
    if (const auto* shape = std::get_if<CellShape>(&layout.value)) return LayoutKind::ofShape(shape->kind);
    // A layout that is neither bar, matrix nor shape is a single light.
    return LayoutKind::of(LayoutKind::Case::one);
}

int layoutCellCount(const GenericFixtures::Layout& layout) {
    using L = GenericFixtures::Layout;
    if (const auto* bar = std::get_if<L::Bar>(&layout.value)) return bar->cells;
    if (const auto* m = std::get_if<L::Matrix>(&layout.value)) return m->columns * m->rows;
    // A shape stores its cells as runs, so runs of 1, 6 and 12 give 19 cells.
    if (const auto* shape = std::get_if<CellShape>(&layout.value)) {
        int sum = 0;
        for (int run : shape->runs) sum += run;
        return sum;
    }
    return 1;
}

// Just the bar looks at the current layout. Coming from a 5 × 5 matrix it keeps 25 cells; from a
// single light (1) or a 100-cell cone it falls back to 12. Picking a matrix or shape discards the
// current size.
GenericFixtures::Layout layoutForKind(const LayoutKind& kind, const GenericFixtures::Layout& current) {
    using L = GenericFixtures::Layout;
    switch (kind.value) {
    case LayoutKind::Case::one: return L::single();
    case LayoutKind::Case::matrix: return L::matrix(5, 5);
    case LayoutKind::Case::bar: {
        const int cells = layoutCellCount(current);
        return L::bar(cells >= 2 && cells <= 64 ? cells : 12);
    }
    case LayoutKind::Case::shape: break;
    }
    const int cells = kind.shape == CellShape::Kind::circle ? 19 : kind.shape == CellShape::Kind::donut ? 24 : 100;
    return L::shape(CellShape::standard(kind.shape, cells));
}

QString cellsStepperText(int cells, int parts) {
    return QStringLiteral("Cells: %1 (%2 channels)").arg(cells).arg(cells * parts);
}

QString columnsStepperText(int columns) { return QStringLiteral("Columns: %1").arg(columns); }

// The channel count covers the whole matrix, not one row, so it also changes with the columns: 5
// columns, 4 rows and 3 parts give 60.
QString rowsStepperText(int columns, int rows, int parts) {
    return QStringLiteral("Rows: %1 (%2 channels)").arg(rows).arg(columns * rows * parts);
}

}  // namespace lumora::patch

namespace lumora::patch {

// Each word must occur somewhere in the lower-cased text, in any order and also as part of a
// longer word. An empty search has no words, so all_of holds and both lists come back whole,
// built-ins first. Profiles found in both lists appear twice.
std::vector<FixtureProfile> localMatches(const QString& search, const std::vector<FixtureProfile>& builtIns,
                                         const std::vector<FixtureProfile>& imported) {
    const QStringList words = search.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    std::vector<FixtureProfile> out;
    for (const auto* list : {&builtIns, &imported})
        for (const FixtureProfile& p : *list) {
            const QString text = (p.manufacturer + QLatin1Char(' ') + p.model + QLatin1Char(' ') + label(p.kind)).toLower();
            if (std::all_of(words.begin(), words.end(), [&](const QString& w) { return text.contains(w); })) out.push_back(p);
        }
    return out;
}

QString sourceLabel(FixtureProfile::Source source) {
    switch (source) {
    case FixtureProfile::Source::builtIn: return QStringLiteral("Built in");
    case FixtureProfile::Source::openFixtureLibrary: return QStringLiteral("Open Fixture Library");
    case FixtureProfile::Source::qlcPlus: return QStringLiteral("QLC+");
    case FixtureProfile::Source::custom: return QStringLiteral("Custom");
    case FixtureProfile::Source::chart: return QStringLiteral("From a DMX chart");
    }
    return {};
}

QString profileSubtitle(const FixtureProfile& profile) {
    const int n = int(profile.modes.size());
    return QStringLiteral("%1 \u00B7 %2 \u00B7 %3 mode%4")
        .arg(profile.manufacturer, sourceLabel(profile.source))
        .arg(n)
        .arg(n == 1 ? QString() : QStringLiteral("s"));
}

}  // namespace lumora::patch
