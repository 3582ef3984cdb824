/*
 * Builds one mapping from a draft of what it does, a target and a MIDI message. The pickers and
 * option controls change draft_ and target_, and after such a change the learn row is rebuilt from
 * them. A draft that yields an action can go two ways: Learn hands action and target to the store,
 * which then waits for a message, while typing opens a MessageEditor in a popover and stores the
 * finished mapping at once. The store's learning state decides which form the row takes.
 */
#include "ui/busking/NewMappingCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "store/ShowStore.h"
#include "ui/busking/BuskPopover.h"
#include "ui/busking/BuskWidgets.h"
#include "ui/busking/BuskingTexts.h"
#include "ui/busking/DraftOptions.h"
#include "ui/busking/MessageEditor.h"
#include "ui/busking/TargetPicker.h"
#include "ui/kit/Palette.h"

namespace lumora {

NewMappingCard::NewMappingCard(ShowStore* store, QWidget* parent)
    : BuskCard(QStringLiteral("Map a key or fader"), QStringLiteral("plus.circle"), parent), store(store) {
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    auto* does = new QHBoxLayout;
    does->setSpacing(6);
    does->addWidget(buskview::label(QStringLiteral("Does"), 13.75, Color::textPrimary(), this));
    kinds = new KindPicker(draft_.kind, this);
    kinds->setFixedWidth(190);
    does->addWidget(kinds);
    top->addLayout(does);
    targets = new TargetPicker(store, target_, true, false, this);
    targets->setFixedWidth(260);
    top->addWidget(targets);
    top->addStretch(1);
    body()->addLayout(top);
    options_ = new DraftOptions(store, &draft_, [this] { draftEdited(); }, this);
    body()->addWidget(options_);
    learnRow = new QHBoxLayout;
    learnRow->setSpacing(10);
    body()->addLayout(learnRow);

    kinds->chosen = [this](DraftKind k) { chooseKind(k); };
    targets->chosen = [this](const BuskTarget& t) { chooseTarget(t); };
    connect(store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
        if (f == ShowStore::Field::buskLearning || f == ShowStore::Field::show) refreshLearnRow();
    });
    refreshLearnRow();
}

// setDraftKind is handed the target along with the draft, so the target picker is set again
// afterwards. The options and the learn row come last, as both work from the changed draft.
void NewMappingCard::chooseKind(DraftKind kind) {
    buskview::setDraftKind(draft_, target_, kind);
    kinds->setKind(kind);
    targets->setVisible(buskview::actsOnFixtures(kind));
    targets->setAllowSelection(kind != DraftKind::select);
    targets->setTarget(target_);
    options_->rebuild();
    refreshLearnRow();
}

void NewMappingCard::chooseTarget(const BuskTarget& target) {
    target_ = target;
    targets->setTarget(target_);
    refreshLearnRow();
}

void NewMappingCard::draftEdited() {
    // Keeps an open editor judging kinds by the edited draft; a draft without an action passes a
    // default-made one.
    if (editor) editor->setAction(draft_.action(store->show().profiles).value_or(BuskAction{}));
    refreshLearnRow();
}

QString NewMappingCard::hintText() const { return hint ? hint->text() : QString(); }

// Throws the row away and builds it for the present state. The pointers are cleared first so that
// those of the other form stay null; waiting() reads cancel for its answer.
void NewMappingCard::refreshLearnRow() {
    buskview::clearLayout(learnRow);
    learn = type = cancel = nullptr;
    hint = nullptr;
    if (buskview::isNewMappingLearning(store->buskLearning())) {
        learnRow->addWidget(buskview::label(QStringLiteral("Press a key or pad, or move a fader…"), 15, Color::accent(), this,
                                            false, QFont::DemiBold));
        cancel = new QPushButton(QStringLiteral("Cancel"), this);
        connect(cancel, &QPushButton::clicked, this, [this] {
            store->setBuskLearning(std::nullopt);
            store->announceMidiConfig();
        });
        learnRow->addWidget(cancel);
        learnRow->addStretch(1);
        return;
    }
    const std::optional<BuskAction> action = draft_.action(store->show().profiles);
    learn = new QPushButton(QStringLiteral("Learn"), this);
    learn->setEnabled(action.has_value());
    connect(learn, &QPushButton::clicked, this, [this] {
        if (const auto a = draft_.action(store->show().profiles))
            store->startBuskLearning(BuskLearning{BuskLearning::One{*a, target_, std::nullopt}});
    });
    type = new QPushButton(QStringLiteral("Type It In…"), this);
    type->setEnabled(action.has_value());
    type->setToolTip(QStringLiteral("For a program that sends MIDI: give the message by its number"));
    connect(type, &QPushButton::clicked, this, [this] { openTyping(); });
    learnRow->addWidget(learn);
    learnRow->addWidget(type);
    if (action) {
        hint = buskview::label(buskview::learnHint(*store, *action, target_, draft_.kind), 13.75, Color::textSecondary(), this, true);
        // With no minimum width and an ignored size hint, a long hint wraps within the space left
        // over and does not widen the card.
        hint->setMinimumWidth(0);
        hint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        learnRow->addWidget(hint, 1);
    } else {
        learnRow->addStretch(1);
    }
}

void NewMappingCard::openTyping() {
    const std::optional<BuskAction> action = draft_.action(store->show().profiles);
    // type is null while the row waits for a key, and the popover needs it as its anchor.
    if (!action || !type) return;
    popover = new BuskPopover(this);
    editor = new MessageEditor(store, typed_, *action, std::nullopt, QStringLiteral("Add"), popover);
    // typed_ outlives the popover, so the next opening starts from the last message accepted.
    editor->messageChanged = [this](const MidiMessage& m) { typed_ = m; };
    // Reads the draft, target and message at the moment Add is pressed, since they may have
    // changed after the popover opened. An incomplete draft or a message out of range leaves it
    // open.
    editor->set = [this] {
        const std::optional<BuskAction> a = draft_.action(store->show().profiles);
        if (!a || !buskview::inMidiRange(typed_)) return;
        store->storeLearned({BuskMapping{QUuid::createUuid(), typed_, *a, target_}}, std::nullopt);
        if (popover) popover->close();
    };
    popover->body()->addWidget(editor);
    popover->showBelow(type);
}

}  // namespace lumora
