#pragma once

#include <optional>

#include <QString>

namespace lumora {

// A two-page permit set to trace in the pictures: a cover sheet, then a church's floor plan on a
// 17 × 11 inch sheet (walls, the platform's edge, seating rows, two doors, a title block), no text.
// The PDF's path in the folder, or none when it cannot be written.
std::optional<QString> makeDemoFloorPlan(const QString& folder);

}  // namespace lumora
