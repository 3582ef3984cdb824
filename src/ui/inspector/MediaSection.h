#pragma once

class QWidget;

namespace lumora {

class InspectorContext;

// The inspector's Media card, below the Screens card; null while the layout has no canvas that
// takes a backdrop and the show holds no media.
QWidget* mediaSection(InspectorContext& context, QWidget* parent);

}  // namespace lumora
