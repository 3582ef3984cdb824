#pragma once

#include <functional>

#include <QComboBox>
#include <QWidget>

#include "model/busking/BuskDraft.h"

class QVBoxLayout;

namespace lumora {

class PaintPicker;
class PickPicker;
class ShowStore;

// The "Does" pop-up: every kind of mapping in menu order.
class KindPicker : public QComboBox {
    Q_OBJECT
public:
    explicit KindPicker(DraftKind kind, QWidget* parent = nullptr);
    DraftKind kind() const { return DraftKind(currentData().toInt()); }
    void setKind(DraftKind kind);
    std::function<void(DraftKind)> chosen;
};

// The options of the draft's kind and its help text. Every option writes straight into the draft
// and tells the owner; `rebuild` follows a change of kind. What the options settle on as they are
// first built goes into the draft untold.
class DraftOptions : public QWidget {
    Q_OBJECT
public:
    DraftOptions(ShowStore* store, BuskDraft* draft, std::function<void()> edited, QWidget* parent = nullptr);
    void rebuild();
    PaintPicker* paintPicker() const { return paint; }
    PickPicker* pickPicker() const { return pick; }

private:
    ShowStore* store;
    BuskDraft* draft;
    std::function<void()> edited;
    QVBoxLayout* column;
    PaintPicker* paint = nullptr;
    PickPicker* pick = nullptr;
    bool onScreen = false;
};

}  // namespace lumora
