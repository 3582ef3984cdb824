/*
 * Declares a card that keeps the operator's choices (palette, wheel, targets, spread and level) as
 * public fields beside the widgets for them, with a fixed array of three learn rows, one per
 * section. The refresh methods are split by part, so that a change can redraw its own row,
 * swatches, wheel or plan. The type-in popover comes and goes, so it is held differently from the
 * card's lasting widgets.
 */
#pragma once

#include <QPointer>

#include "model/busking/BuskLearning.h"
#include "model/busking/MidiMessage.h"
#include "ui/busking/BuskCard.h"
#include "ui/busking/BuskPopover.h"
#include "ui/busking/MessageEditor.h"
#include "ui/busking/BuskingTexts.h"

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace lumora {

class BuskPopover;
class MessageEditor;
class ShowStore;
class TargetPicker;
class WheelPicker;

// "Quick maps": twelve keys to a palette, red, green and blue faders, and a run of keys to a wheel,
// each learned from its first key or fader.
class QuickMapCard : public BuskCard {
    Q_OBJECT
public:
    explicit QuickMapCard(ShowStore* store, QWidget* parent = nullptr);

    struct LearnRow {
        QPushButton* learn = nullptr;
        QPushButton* type = nullptr;
        QPushButton* cancel = nullptr;
        QLabel* text = nullptr;  // the waiting text or the hint
    };
    // The section's enum value is the array index, so it must convert to 0, 1 or 2.
    const LearnRow& learnRow(buskview::QuickSection section) const { return rows[int(section)].parts; }
    QComboBox* paletteCombo() const { return palettes; }
    QComboBox* spreadCombo() const { return spreads; }
    QCheckBox* levelBox() const { return level; }
    WheelPicker* wheelPicker() const { return wheel; }
    QLabel* slotList() const { return slotLabel; }
    QLabel* noWheelText() const { return noWheel; }
    // The type-in popover's editor and plan text, while open.
    MessageEditor* typedEditor() const { return editor; }
    QLabel* planLabel() const { return plan; }
    QPushButton* addButton() const;
    void openTyping();

    BuskPalette palette;
    // Colours start out on the selection, while the wheel and the faders start out on everything.
    BuskTarget colorTarget{BuskTarget::Selection{}};
    QString wheelProfile;
    QString wheelChannel;
    BuskTarget wheelTarget{BuskTarget::All{}};
    BuskTarget rgbTarget{BuskTarget::All{}};
    BuskSpread rgbSpread = BuskSpread::controllers;
    bool rgbLevel = true;
    MidiMessage typedRGB{MidiMessage::Kind::controlChange, 0, 20};

private:
    struct Row {
        QHBoxLayout* layout = nullptr;
        LearnRow parts;
    };
    void refreshRow(buskview::QuickSection section);
    void refreshRows();
    void refreshSwatches();
    void refreshWheel();
    void refreshPlan();
    std::optional<std::vector<BuskMapping>> typedPlan() const;
    BuskLearning learningOf(buskview::QuickSection section) const;

    ShowStore* store;
    Row rows[3];
    QComboBox* palettes;
    QHBoxLayout* swatches;
    QComboBox* spreads;
    QCheckBox* level;
    QVBoxLayout* wheelSection;
    // The wheel widgets start as null, so callers of their accessors must allow for null.
    WheelPicker* wheel = nullptr;
    QLabel* slotLabel = nullptr;
    QLabel* noWheel = nullptr;
    bool hadWheels = false;
    // QPointer turns null by itself when the popover's widgets are deleted, so the accessors then
    // return null, not a stale pointer.
    QPointer<BuskPopover> popover;
    QPointer<MessageEditor> editor;
    QPointer<QLabel> plan;
};

}  // namespace lumora
