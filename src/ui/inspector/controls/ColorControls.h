#pragma once

#include <functional>
#include <optional>

#include <QWidget>

#include "model/look/GradientFill.h"
#include "model/look/RGB.h"

class QLabel;
class QSlider;

namespace lumora {

// The hue wheel: a click or drag picks the colour under the pointer; the arrow keys nudge it.
class ColorWheel : public QWidget {
public:
    ColorWheel(RGB color, std::function<void(const RGB&)> pick, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {96, 96}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void pickAt(QPointF p);
    RGB color;
    std::function<void(const RGB&)> pick;
};

// The wheel beside the sixteen named swatches, with room below them for the gradient editor.
QWidget* makeColorPad(RGB color, std::function<void(const RGB&)> pick, QWidget* below, QWidget* parent);

// A colour temperature: readout and name, a slider linear in mireds, five presets.
QWidget* makeWhiteControls(std::optional<double> kelvin, std::function<void(double)> set,
                           std::function<void()> pressed, std::function<void()> released, QWidget* parent);

// The gradient editor: the stop bar, direction, style, reverse, remove and add. `changed` gets
// the edited fill and the picked stop once per button press. With `movableStops` a stop can be
// dragged along the bar to another place, one change when it is let go.
QWidget* makeGradientControls(const GradientFill& fill, int active,
                              std::function<void(const GradientFill&, int active)> changed, QWidget* parent,
                              bool movableStops = false);

// A picture of a fill: a ramp for blend, hard bands otherwise.
class GradientSwatch : public QWidget {
public:
    GradientSwatch(GradientFill fill, double radius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    GradientFill fill;
    double radius;
};

}  // namespace lumora
