#pragma once

#include <QSpinBox>

namespace lumora {

// A stepper whose arrows stay within its steps while typing goes further: a number typed past
// them stays in the field as typed, for the view to say why it is not taken, instead of losing
// the key that would pass them ("200" becoming "20").
class PatchStepper : public QSpinBox {
public:
    explicit PatchStepper(QWidget* parent = nullptr);

    void setSteps(int lowest, int highest);
    int lowestStep() const { return lowest; }
    int highestStep() const { return highest; }
    bool withinSteps() const { return value() >= lowest && value() <= highest; }
    // A refused number is drawn in the alert colour (a border from a style sheet would take the
    // arrows away).
    void setRefused(bool refused);

    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;

private:
    int lowest = 0;
    int highest = 99;
};

}  // namespace lumora
