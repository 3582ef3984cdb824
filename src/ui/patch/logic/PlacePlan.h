#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "fixtures/GenericFixtures.h"
#include "model/rig/FixtureKind.h"
#include "model/rig/FixtureMount.h"
#include "model/rig/HouseStyle.h"
#include "model/rig/MountSide.h"
#include "model/rig/Truss.h"
#include "store/RigRecords.h"
#include "ui/patch/logic/PatchTexts.h"

namespace lumora::patch {

// The placing pane's line on which slots the new fixtures take: "Uses 1–32", or why not.
ToneText roomText(const std::vector<DMXSpot>& plan, int footprint, int universe, int count);
// The start-address field's placeholder: the suggested first address, or "full".
QString addressPlaceholder(const std::vector<DMXSpot>& suggested, int universe);
// "{name} — {n} channels".
QString modeOption(const FixtureProfile::ModeDef& mode);

// Why Add stays off for this plan, or none. A typed address that runs a fixture past slot 512 is
// refused here: the store would patch it with its last channels cut off.
std::optional<QString> addRefusal(const std::vector<DMXSpot>& plan, int footprint, int count,
                                  std::optional<int> typedStart = std::nullopt);
// Why the pane's entries make no plan: how many or the universe typed past its stepper, or a typed
// start address outside 1 … 512 (said, never clamped); none when they read.
std::optional<QString> entryRefusal(int count, int universe, const QString& startText);
// A start address text that is no number counts as none; this says so. None for an empty text or a
// number.
std::optional<QString> startTextNote(const QString& startText);
// The slots of a typed plan that fixtures already use, as a warning; none when all are free.
std::optional<QString> slotsInUseWarning(const std::vector<DMXSpot>& plan, int footprint, const ChannelMap& used);

QString houseStyleSymbol(HouseStyle style);
QString wherehelp();

// The sides a member offers, in the picker's order, and the first of them.
std::vector<MountSide> allowedSides(const Truss& member);
MountSide firstAllowedSide(const Truss& member);
// The side a member pick gives: the current side where the new member allows it.
MountSide sideForPick(const Truss& member, const FixtureMount& current);
// The footer's note on where new fixtures end up (Markdown, with **bold**), naming Edit Layout's key
// as the operator set it ("Ctrl+E"; none when empty).
QString placementNote(const std::optional<HouseStyle>& house, const FixtureMount& mount, const Truss* member,
                      const QString& editLayoutKey);

// The "Built as" picker's value: one light, a bar, a matrix, or a shape of a kind.
struct LayoutKind {
    enum class Case { one, bar, matrix, shape };
    Case value = Case::one;
    CellShape::Kind shape = CellShape::Kind::circle;  // read only for `shape`

    static LayoutKind of(Case c) { return {c, CellShape::Kind::circle}; }
    static LayoutKind ofShape(CellShape::Kind kind) { return {Case::shape, kind}; }
    bool operator==(const LayoutKind& o) const { return value == o.value && (value != Case::shape || shape == o.shape); }
};
// The picker's options in order: One, Bar, Matrix, Circle, Donut, Cone.
const std::vector<LayoutKind>& layoutKinds();
QString layoutKindLabel(const LayoutKind& kind);
LayoutKind layoutKindOf(const GenericFixtures::Layout& layout);
// The cells of a layout: a bar's, columns × rows, a shape's runs added up, 1 for one light.
int layoutCellCount(const GenericFixtures::Layout& layout);
// The layout a pick in "Built as" gives from the current one: a bar keeps the count when it is 2 to
// 64 (else 12), a matrix is 5 × 5, the shapes are their standard 19, 24 or 100 cells.
GenericFixtures::Layout layoutForKind(const LayoutKind& kind, const GenericFixtures::Layout& current);
// The steppers under the picker, with `parts` channels per cell.
QString cellsStepperText(int cells, int parts);
QString columnsStepperText(int columns);
QString rowsStepperText(int columns, int rows, int parts);

}  // namespace lumora::patch

namespace lumora::patch {
// "On this computer": the profiles whose maker, model and kind label hold every word of the search.
std::vector<FixtureProfile> localMatches(const QString& search, const std::vector<FixtureProfile>& builtIns,
                                         const std::vector<FixtureProfile>& imported);
// A profile row's subtitle: "Acme · Built in · 2 modes".
QString profileSubtitle(const FixtureProfile& profile);
QString sourceLabel(FixtureProfile::Source source);
}  // namespace lumora::patch
