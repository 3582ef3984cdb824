/*
 * Lets the user compose a MIDI message from a kind, a number and a channel, and hands it on
 * through two callbacks. Typed entries pass through buskview's parsers, which give either a value
 * or the reason for refusing it. An accepted value goes into message_ and out through
 * messageChanged; a reason is kept in refused. refresh() then rewrites the widgets from that
 * state, so the fields show the stored message and not the raw text. The button calls set once the
 * message passes its checks.
 */
#include "ui/busking/MessageEditor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/busking/BuskTexts.h"
#include "store/ShowStore.h"
#include "ui/busking/BuskWidgets.h"
#include "ui/busking/BuskingTexts.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"

namespace lumora {

MessageEditor::MessageEditor(ShowStore* store, MidiMessage message, BuskAction action, std::optional<QUuid> mapping,
                             const QString& button, QWidget* parent)
    : QWidget(parent), store(store), message_(message), action(std::move(action)), mapping(mapping),
      kind(new QComboBox(this)), number(new QLineEdit(this)), channel(new QLineEdit(this)),
      button_(new QPushButton(button, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    kind->setFixedWidth(110);
    kind->setAccessibleName(QStringLiteral("Kind"));
    for (MidiMessage::Kind k : {MidiMessage::Kind::controlChange, MidiMessage::Kind::note, MidiMessage::Kind::programChange})
        kind->addItem(buskview::kindMenuText(k), int(k));
    number->setFixedWidth(52);
    number->setAccessibleName(QStringLiteral("Number"));
    number->setAlignment(Qt::AlignRight);
    noteName = buskview::label({}, 13.75, Color::textSecondary(), this);
    channel->setFixedWidth(44);
    channel->setAccessibleName(QStringLiteral("Channel"));
    channel->setAlignment(Qt::AlignRight);
    row->addWidget(kind);
    row->addWidget(number);
    row->addWidget(noteName);
    row->addWidget(buskview::label(QStringLiteral("channel"), 13.75, Color::textSecondary(), this));
    row->addWidget(channel);
    row->addWidget(button_);
    row->addStretch(1);
    column->addLayout(row);
    warningLine = buskview::label({}, 12.5, Color::warning(), this, true);
    column->addWidget(warningLine);

    // activated fires for a choice the user makes, not for the setCurrentIndex call in refresh(),
    // so rewriting the combo does not lead back here.
    connect(kind, &QComboBox::activated, this, [this] { setKind(MidiMessage::Kind(kind->currentData().toInt())); });
    connect(number, &QLineEdit::editingFinished, this, [this] { typeNumber(number->text()); });
    connect(channel, &QLineEdit::editingFinished, this, [this] { typeChannel(channel->text()); });
    // this->action is needed because the constructor parameter of the same name hides the member
    // and has already been moved from.
    connect(button_, &QPushButton::clicked, this, [this] {
        // Only a message MIDI can carry goes on: the fields refuse the rest, this is the last guard.
        if (buskview::inMidiRange(message_) && busk::accepts(this->action, message_.kind) && set) set();
    });
    // What a message already does depends on the show, so the warning is worked out again when the
    // show changes.
    connect(store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
        if (f == ShowStore::Field::show) refresh();
    });
    refresh();
}

void MessageEditor::setAction(BuskAction a) {
    action = std::move(a);
    refresh();
}

// Drops an earlier refusal, since it was judged for the previous kind. The number stays as it is.
void MessageEditor::setKind(MidiMessage::Kind k) {
    message_.kind = k;
    refused.clear();
    refresh();
    if (messageChanged) messageChanged(message_);
}

void MessageEditor::typeNumber(const QString& text) {
    const auto typed = buskview::typedNumber(message_.kind, text);
    if (const QString* why = std::get_if<QString>(&typed)) {
        refused = *why;
    } else {
        refused.clear();
        message_.number = std::get<int>(typed);
        if (messageChanged) messageChanged(message_);
    }
    refresh();
}

void MessageEditor::typeChannel(const QString& text) {
    const auto typed = buskview::typedChannel(text);
    if (const QString* why = std::get_if<QString>(&typed)) {
        refused = *why;
    } else {
        refused.clear();
        message_.channel = std::get<int>(typed);
        if (messageChanged) messageChanged(message_);
    }
    refresh();
}

// isHidden() reads the line's own flag, so this works before the editor is on screen, when
// isVisible() would still be false.
QString MessageEditor::warning() const { return warningLine->isHidden() ? QString() : warningLine->text(); }

void MessageEditor::refresh() {
    kind->setCurrentIndex(kind->findData(int(message_.kind)));
    // A refused entry is put back to the number the message keeps.
    number->setText(QString::number(buskview::shownNumber(message_)));
    // Channels are stored from 0 and shown from 1: a stored 0 reads as 1, a stored 15 as 16.
    channel->setText(QString::number(message_.channel + 1));
    noteName->setVisible(message_.kind == MidiMessage::Kind::note);
    noteName->setText(MidiMessage::noteName(message_.number));
    button_->setEnabled(busk::accepts(action, message_.kind));
    // A refusal comes before the message's own warning and stays until an entry is accepted or the
    // kind changes.
    std::optional<QString> line;
    if (!refused.isEmpty())
        line = refused;
    else
        line = buskview::messageWarning(*store, message_, action, mapping);
    warningLine->setText(line.value_or(QString()));
    warningLine->setVisible(line.has_value());
}

}  // namespace lumora
