#pragma once

#include <functional>

#include <QWidget>

#include "model/busking/BuskDraft.h"

class QVBoxLayout;

namespace lumora {

namespace buskview {
class BuskSegments;
}

// The colour part of a draft: colour, white or gradient, which one, and how the message's value
// applies. It paints with the inspector's colour pad, white and gradient controls, writes the
// draft it is given and tells the owner after every change.
class PaintPicker : public QWidget {
    Q_OBJECT
public:
    PaintPicker(BuskDraft* draft, std::function<void()> edited, QWidget* parent = nullptr);
    buskview::BuskSegments* modePicker() const { return modes; }
    buskview::BuskSegments* valuePicker() const { return values; }
    int activeStop() const { return activeStop_; }
    bool wheelFocused() const { return wheelFocused_; }
    // Picks a colour as the pad would: the draft's colour, or the gradient's active stop.
    void pick(const RGB& color);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void changed();
    // A drag on the wheel or the temperature slider keeps the control under the hand: the rest
    // catches up when it lets go.
    void redrawUnlessHeld();
    void setKelvin(double kelvin);
    void setGradient(const GradientFill& fill, int active);

    BuskDraft* draft;
    std::function<void()> edited;
    int activeStop_ = 0;
    bool wheelFocused_ = false;
    bool held = false;
    bool dueOnRelease = false;
    QVBoxLayout* column;
    buskview::BuskSegments* modes = nullptr;
    buskview::BuskSegments* values = nullptr;
};

}  // namespace lumora
