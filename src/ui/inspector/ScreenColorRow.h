#pragma once

class QWidget;

namespace lumora {

class InspectorContext;

// The colour card's last row, for lights set into a screen: "Take colour from the screen" for
// the selected fixtures, and where their colour comes from now. Null while no canvas is placed
// in the room or nothing is selected.
QWidget* screenColorRow(InspectorContext& context, QWidget* parent);

}  // namespace lumora
