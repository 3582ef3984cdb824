#pragma once

#include <utility>
#include <vector>

#include <QString>

#include "model/look/GradientFill.h"

namespace lumora::inspector {

// The gradient editor's stop edits; each reads the fill once and writes it back once.
namespace GradientStops {
// The stop the pad edits: the active one, or the last when the list got shorter.
int picked(int active, const GradientFill& fill);
// Reverse keeps the same colour picked; Remove needs three stops; Add at most six.
void reverse(GradientFill& fill, int& active);
void removePicked(GradientFill& fill, int& active);
void addAfterPicked(GradientFill& fill, int& active);
bool canRemove(const GradientFill& fill);
bool canAdd(const GradientFill& fill);
// The centre of stop i of n on a bar W wide.
double markerX(int i, int n, double width);
// The place on the bar nearest x, where a dragged stop lands.
int slotAt(double x, int n, double width);
// Takes stop `from` out and puts it back at `to`; the moved colour is picked.
void moveStop(GradientFill& fill, int& active, int from, int to);
// Colour positions 0…1 of the swatch: a ramp for blend, hard bands otherwise.
std::vector<std::pair<double, RGB>> swatch(const GradientFill& fill);
QString directionText(ColorGradient::Direction d);
QString styleText(ColorGradient::Style s);
}  // namespace GradientStops

}  // namespace lumora::inspector
