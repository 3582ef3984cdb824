#pragma once

#include <QPointer>

#include "model/busking/BuskDraft.h"
#include "model/busking/BuskTarget.h"
#include "model/busking/MidiMessage.h"
#include "ui/busking/BuskCard.h"
#include "ui/busking/BuskPopover.h"
#include "ui/busking/MessageEditor.h"

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace lumora {

class BuskPopover;
class DraftOptions;
class KindPicker;
class MessageEditor;
class ShowStore;
class TargetPicker;

// "Map a key or fader": composes one new mapping, then learns its message from the next key or
// fader, or takes it typed in.
class NewMappingCard : public BuskCard {
    Q_OBJECT
public:
    explicit NewMappingCard(ShowStore* store, QWidget* parent = nullptr);

    const BuskDraft& draft() const { return draft_; }
    const BuskTarget& target() const { return target_; }
    const MidiMessage& typed() const { return typed_; }
    KindPicker* kindPicker() const { return kinds; }
    TargetPicker* targetPicker() const { return targets; }
    DraftOptions* options() const { return options_; }
    // The learn row's parts; null while the other form shows.
    QPushButton* learnButton() const { return learn; }
    QPushButton* typeButton() const { return type; }
    QPushButton* cancelButton() const { return cancel; }
    QString hintText() const;
    bool waiting() const { return cancel != nullptr; }
    // The type-in popover and its editor, while open.
    MessageEditor* typedEditor() const { return editor; }
    void chooseKind(DraftKind kind);
    void chooseTarget(const BuskTarget& target);
    void draftEdited();

private:
    void refreshLearnRow();
    void openTyping();

    ShowStore* store;
    BuskDraft draft_;
    BuskTarget target_{BuskTarget::Selection{}};
    MidiMessage typed_{MidiMessage::Kind::controlChange, 0, 20};
    KindPicker* kinds;
    TargetPicker* targets;
    DraftOptions* options_;
    QHBoxLayout* learnRow;
    QPushButton* learn = nullptr;
    QPushButton* type = nullptr;
    QPushButton* cancel = nullptr;
    QLabel* hint = nullptr;
    QPointer<BuskPopover> popover;
    QPointer<MessageEditor> editor;
};

}  // namespace lumora
