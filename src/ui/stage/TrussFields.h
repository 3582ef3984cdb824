#pragma once

#include <QString>

#include "model/geometry/LengthUnit.h"
#include "model/rig/Truss.h"

class QHBoxLayout;
class QLabel;
class QToolButton;
class QWidget;

namespace lumora {

class ShowStore;

// The fields of a rigging member that its card and the Trusses & Beams sheet share; each writes
// to the store as soon as it is changed.
QLabel* trussCaption(const QString& text, double size = 13.75);
QToolButton* trussSymbolButton(const QString& symbol, const QString& tip);
// A chevron that opens a menu of stock sizes or lengths.
QToolButton* trussPullDown(const QString& tip);

// "Length", its field and, for strut, the stock lengths.
QHBoxLayout* trussLengthRow(ShowStore* store, const Truss& truss, LengthUnit unit);
// "Size": the section across (and its height where the kind has one), with the kind's stock sizes.
QHBoxLayout* trussSectionRow(ShowStore* store, const Truss& truss, LengthUnit unit);
// "From" or "To": one end's x, y and z.
QWidget* trussEndRow(ShowStore* store, const Truss& truss, bool start, LengthUnit unit);

}  // namespace lumora
