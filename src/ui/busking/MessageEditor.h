#pragma once

#include <functional>
#include <optional>

#include <QUuid>
#include <QWidget>

#include "model/busking/BuskAction.h"
#include "model/busking/MidiMessage.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lumora {

class ShowStore;

// A MIDI message typed by its kind, number and channel, for programs that send MIDI. It says when
// the action cannot take the message and what the message does now; a number outside MIDI is
// refused in place and the message keeps its last good value. `set` runs on the button.
class MessageEditor : public QWidget {
    Q_OBJECT
public:
    MessageEditor(ShowStore* store, MidiMessage message, BuskAction action, std::optional<QUuid> mapping,
                  const QString& button, QWidget* parent = nullptr);
    const MidiMessage& message() const { return message_; }
    void setAction(BuskAction action);
    // What was typed: the number or the channel as text, as the operator would enter it.
    void typeNumber(const QString& text);
    void typeChannel(const QString& text);
    void setKind(MidiMessage::Kind kind);

    QComboBox* kindCombo() const { return kind; }
    QLineEdit* numberField() const { return number; }
    QLineEdit* channelField() const { return channel; }
    QPushButton* button() const { return button_; }
    // The amber line: a refused entry, the action's refusal or the message's use; empty when none.
    QString warning() const;

    std::function<void(const MidiMessage&)> messageChanged;
    std::function<void()> set;

private:
    void refresh();

    ShowStore* store;
    MidiMessage message_;
    BuskAction action;
    std::optional<QUuid> mapping;
    QString refused;
    QComboBox* kind;
    QLineEdit* number;
    QLabel* noteName;
    QLineEdit* channel;
    QPushButton* button_;
    QLabel* warningLine;
};

}  // namespace lumora
