#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "model/rig/FixtureKind.h"
#include "model/rig/PatchedFixture.h"

namespace lumora::inspector {

// The selection header's title: the one fixture's name, "3 fixtures", a picked screen, or
// "Nothing selected".
QString headerTitle(const std::vector<PatchedFixture>& selected, const std::optional<QString>& screenTitle);
// The first eight numbers, then "…" when there are more.
QString numbersLine(const std::vector<PatchedFixture>& selected);
// "Own defaults: color, beam", or none when no selected fixture has a default.
std::optional<QString> ownDefaultsLine(const std::vector<PatchedFixture>& selected);
// The menu title and running-text name of an attribute group.
QString menuTitle(FixtureAttribute a);
QString runningName(FixtureAttribute a);
// "All Moving washes": the kind's label in its real plural.
QString kindItemTitle(FixtureKind kind);
QString plural(const QString& noun);

// The disabled-fixture notice for s selected fixtures of which d are disabled.
QString disabledNotice(int selected, int disabled);
// The disabled pill's help: the first 20 by number, then "…".
QString disabledPillHelp(const std::vector<PatchedFixture>& disabled);
QString disabledPillLabel(int count);

// The Pixels card's hint, and the grabbed line while cells are picked.
QString pixelsHint(bool anyShape);
QString pixelsGrabbed(int picked);
// The help of a round or cone fixture's drawing; the whole group's word when a double click takes one.
QString pixelShapeHelp(const QString& name, int cells, const std::optional<QString>& wholeName);
// The note beside Roll: differing rolls, the bar hint when no fixture has a shape, else nothing.
QString rollNote(bool rollsDiffer, bool anyShape);
// A roll entered by the operator, folded into (−180, 180]; none when it is not a number.
std::optional<double> foldedRoll(double degrees);

QString intensityTitle(const QString& pickedCellsLabel);
QString hazeTitle(int hazers);

}  // namespace lumora::inspector
