/*
 * Keeps two ranges apart: the spin box itself takes 0 to 9999, while the arrows are clamped to the
 * narrower pair given to setSteps.
 */
#include "ui/patch/PatchStepper.h"

#include <algorithm>

#include <QApplication>

#include "ui/kit/Palette.h"

namespace lumora {

// Four digits are as many as any of its fields reads.
PatchStepper::PatchStepper(QWidget* parent) : QSpinBox(parent) { setRange(0, 9999); }

void PatchStepper::setSteps(int lo, int hi) {
    lowest = lo;
    highest = hi;
}

void PatchStepper::setRefused(bool refused) {
    QPalette colours = palette();
    colours.setColor(QPalette::Text, refused ? Color::alert() : QApplication::palette(this).color(QPalette::Text));
    setPalette(colours);
}

// Pulls a number typed past the steps back in: with 0 to 99 and 200 typed, one step down gives
// clamp(199, 0, 99) = 99.
void PatchStepper::stepBy(int steps) { setValue(std::clamp(value() + steps, lowest, highest)); }

QAbstractSpinBox::StepEnabled PatchStepper::stepEnabled() const {
    StepEnabled on = StepNone;
    if (value() < highest) on |= StepUpEnabled;
    if (value() > lowest) on |= StepDownEnabled;
    return on;
}

}  // namespace lumora
