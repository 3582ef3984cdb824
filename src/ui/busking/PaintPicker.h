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
// applies. It writes the draft it is given and tells the owner after every change.
class PaintPicker : public QWidget {
    Q_OBJECT
public:
    PaintPicker(BuskDraft* draft, std::function<void()> edited, QWidget* parent = nullptr);
    buskview::BuskSegments* modePicker() const { return modes; }
    buskview::BuskSegments* valuePicker() const { return values; }
    int activeStop() const { return activeStop_; }
    // Picks a colour as the pad would: the draft's colour, or the gradient's active stop.
    void pick(const RGB& color);

private:
    void rebuild();
    void changed();

    BuskDraft* draft;
    std::function<void()> edited;
    int activeStop_ = 0;
    QVBoxLayout* column;
    buskview::BuskSegments* modes = nullptr;
    buskview::BuskSegments* values = nullptr;
};

}  // namespace lumora
