#pragma once

#include <QString>

#include "model/rig/CellLayout.h"
#include "model/rig/FixtureProfile.h"

namespace lumora::inspector {

// The layout a profile's cells have now: its shape, else its grid, else one row.
CellLayout currentCellLayout(const FixtureProfile::Physical& physical);
// "Row…", "5 across…", "Circle…", "Donut…", "Cone…".
QString cellLayoutTitle(const CellLayout& layout);
// The model, with ": 8 cells" unless the model already ends with that.
QString cellLayoutPopoverTitle(const QString& model, int count);
// A fresh grid's columns: the square root of the count, halves away from zero, at least 2.
int freshGridColumns(int count);
// "5 across, 5 down".
QString gridStepperLabel(int columns, int count);
// The length shown when the profile keeps none: 8 cm a cell (of a grid's row), at most 1.2 m.
double shownCellLength(const FixtureProfile::Physical& physical, int count);

}  // namespace lumora::inspector
