/*
 * Draws the keyboard shortcuts pane from the key store's catalog and turns clicks into calls on
 * the KeyEditing object. Control runs in a circle: a chip or button calls the editing state, that
 * state or the store signals a change, and scheduleRedraw() rebuilds the content on the next turn
 * of the event loop. Rows are thrown away and made again on each redraw, so nothing may keep a
 * pointer into them across one. Recording is tied to visibility, starting to listen on show and
 * stopping on hide. KeyboardSettingsView wraps the pane as a tab and can make its own editing
 * state.
 */
#include "ui/settings/KeyShortcutsSettings.h"

#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "keys/KeyRecorderMonitor.h"
#include "keys/KeyShortcutStore.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/settings/KeyboardTexts.h"
#include "ui/settings/SettingsForm.h"

namespace lumora {

using namespace settings_form;

namespace {

// Used for the note above the groups and for the one under an action's row; the problem flag picks
// both the symbol and its colour.
QWidget* keyNoteLine(const KeyEditing::Note& note) {
    QWidget* line = symbolLabel(note.problem ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("info.circle"),
                                note.text, note.problem ? Color::warning() : dim(), 12.5);
    line->setObjectName(QStringLiteral("keyNote"));
    return line;
}

// Each arg() fills the lowest marker left, so the calls must stay in the order fill, width,
// border. HexArgb keeps the alpha, without which a 0.09 fill would come out solid. The selector
// names the chip so that its border does not spread to child widgets.
QString chipStyle(const QColor& fill, const QColor& border, double width) {
    return QStringLiteral("QFrame#keyChip { background: %1; border: %2px solid %3; border-radius: 5px; }")
        .arg(fill.name(QColor::HexArgb))
        .arg(width)
        .arg(border.name(QColor::HexArgb));
}

// The caller supplies what the two buttons do, so the chip knows nothing of the editing state. A
// key that is also the menu's gets a stronger border, 0.35 opacity against 0.15, and its own
// tooltip.
QFrame* keyChip(const KeyCombo& combo, bool inMenu, std::function<void()> change, std::function<void()> remove) {
    auto* chip = new QFrame;
    chip->setObjectName(QStringLiteral("keyChip"));
    chip->setStyleSheet(chipStyle(Color::withOpacity(Color::textPrimary(), 0.09),
                                  Color::withOpacity(Color::textPrimary(), inMenu ? 0.35 : 0.15), 1));
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(7, 3, 7, 3);
    row->setSpacing(3);
    auto* key = new QToolButton(chip);
    key->setObjectName(QStringLiteral("keyChipKey"));
    key->setAutoRaise(true);
    key->setText(combo.wordedText());
    key->setFont(Fonts::system(12.5, QFont::Medium));
    key->setToolTip(keyboard_texts::chipHelp(combo, inMenu));
    key->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
    QObject::connect(key, &QToolButton::clicked, chip, [change] { change(); });
    auto* off = new QToolButton(chip);
    off->setObjectName(QStringLiteral("keyChipRemove"));
    off->setAutoRaise(true);
    off->setIcon(QIcon(Icons::pixmap(QStringLiteral("xmark"), dim(), 16)));
    off->setIconSize(QSize(8, 8));
    off->setToolTip(keyboard_texts::removeHelp(combo));
    off->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
    QObject::connect(off, &QToolButton::clicked, chip, [remove] { remove(); });
    row->addWidget(key);
    row->addWidget(off);
    return chip;
}

// Stands in the row where the recorded key will go. It carries the same object name as a key chip
// because the selector in chipStyle() matches on it.
QFrame* recordingChip() {
    auto* chip = new QFrame;
    chip->setObjectName(QStringLiteral("keyChip"));
    chip->setStyleSheet(chipStyle(Color::withOpacity(Color::accent(), 0.15), Color::accent(), 1.5));
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(7, 3, 7, 3);
    auto* text = new QLabel(QStringLiteral("Press a key…"), chip);
    text->setObjectName(QStringLiteral("recordingChip"));
    text->setFont(Fonts::system(12.5, QFont::Medium));
    row->addWidget(text);
    return chip;
}

}  // namespace

// Builds the fixed frame once: a scroll area whose `content` layout redraw() empties and refills,
// and below it the bar of buttons, which stays. An empty intro falls back to the pane's standard
// text.
KeyShortcutsSettings::KeyShortcutsSettings(KeyEditing* editing, QString intro_, QWidget* parent)
    : QWidget(parent), editing_(editing), intro(intro_.isEmpty() ? keyboard_texts::paneIntro : std::move(intro_)) {
    recorder = new KeyRecorderMonitor(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    content = new QVBoxLayout(body);
    content->setContentsMargins(12, 8, 12, 12);
    content->setSpacing(6);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(Color::hairline().name()));
    outer->addWidget(divider);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 12, 12, 12);
    exportButton_ = new QPushButton(QStringLiteral("Export…"), this);
    exportButton_->setToolTip(QStringLiteral("Save these keys as a file, to import on another computer"));
    importButton_ = new QPushButton(QStringLiteral("Import…"), this);
    importButton_->setToolTip(QStringLiteral("Take the keys from a file exported on this computer or another, in place of these"));
    summary_ = helpText(QString(), this);
    summary_->setWordWrap(false);
    resetAll_ = new QPushButton(QStringLiteral("Reset All"), this);
    bar->addWidget(exportButton_);
    bar->addWidget(importButton_);
    bar->addStretch(1);
    bar->addWidget(summary_);
    bar->addSpacing(8);
    bar->addWidget(resetAll_);
    outer->addLayout(bar);

    // Default question, held in a replaceable function. Only a click on Replace gives true; Cancel
    // and Escape both give false.
    askReplace = [this](const QString& title, const QString& message) {
        QMessageBox box(QMessageBox::Warning, title, title, QMessageBox::NoButton, this);
        box.setInformativeText(message);
        QPushButton* replace = box.addButton(QStringLiteral("Replace"), QMessageBox::DestructiveRole);
        box.addButton(QMessageBox::Cancel);
        box.exec();
        return box.clickedButton() == replace;
    };
    askResetAll = [this](const QString& title, const QString& message) {
        QMessageBox box(QMessageBox::Warning, title, title, QMessageBox::NoButton, this);
        box.setInformativeText(message);
        QPushButton* reset = box.addButton(QStringLiteral("Reset All"), QMessageBox::DestructiveRole);
        box.addButton(QMessageBox::Cancel);
        box.exec();
        return box.clickedButton() == reset;
    };
    chooseImportFile = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Import Keyboard Shortcuts"), QString(),
                                            QStringLiteral("JSON (*.json)"));
    };
    chooseExportFile = [this](const QString& name) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Export Keyboard Shortcuts"), name + QStringLiteral(".json"),
                                            QStringLiteral("JSON (*.json)"));
    };
    // The suggested name is built in two steps: an app called "Desk" gives "Desk Keyboard
    // Shortcuts" here, and the default panel adds ".json". The work itself is in exportFile(),
    // which takes a path and opens no panel.
    connect(exportButton_, &QPushButton::clicked, this, [this] {
        if (!editing_ || !editing_->store()) return;
        const QString path = chooseExportFile(editing_->store()->catalog().app() + QStringLiteral(" Keyboard Shortcuts"));
        if (!path.isEmpty()) exportFile(path);
    });
    connect(importButton_, &QPushButton::clicked, this, [this] {
        const QString path = chooseImportFile();
        if (!path.isEmpty()) importFile(path);
    });
    // The question is asked here and not in resetAll(), so calling resetAll() directly resets
    // without asking.
    connect(resetAll_, &QPushButton::clicked, this, [this] {
        if (!editing_ || !editing_->store()) return;
        if (askResetAll(keyboard_texts::resetAllTitle, keyboard_texts::resetAllMessage(editing_->store()->unknownCount())))
            resetAll();
    });

    // The recorder hears of a new target at once, while the drawing waits for the event loop.
    // Changes to the pending question, the note, the store's keys and its file all lead to the
    // same redraw.
    if (editing_) {
        connect(editing_, &KeyEditing::targetChanged, this, [this] {
            recorder->update();
            scheduleRedraw();
        });
        connect(editing_, &KeyEditing::pendingChanged, this, &KeyShortcutsSettings::scheduleRedraw);
        connect(editing_, &KeyEditing::noteChanged, this, &KeyShortcutsSettings::scheduleRedraw);
        if (KeyShortcutStore* store = editing_->store()) {
            connect(store, &KeyShortcutStore::effectiveChanged, this, &KeyShortcutsSettings::scheduleRedraw);
            connect(store, &KeyShortcutStore::fileChanged, this, &KeyShortcutsSettings::scheduleRedraw);
            connect(store, &KeyShortcutStore::unknownCountChanged, this, &KeyShortcutsSettings::scheduleRedraw);
        }
    }
    // Drawn directly, as no click is being handled yet and the getters need rows to read.
    redraw();
}

// Stopped while the pane is still whole; the recorder itself is a child and is deleted later by
// the base destructor.
KeyShortcutsSettings::~KeyShortcutsSettings() { recorder->stop(); }

// The window is asked for at show time because the pane may have been placed in another one since
// it was constructed.
void KeyShortcutsSettings::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    recorder->attach(editing_, window());
}

void KeyShortcutsSettings::hideEvent(QHideEvent* event) {
    // Leaving the screen ends recording and any question; the note stays.
    if (editing_) editing_->cancel();
    recorder->stop();
    QWidget::hideEvent(event);
}

void KeyShortcutsSettings::scheduleRedraw() {
    // Later, never inside the click that caused it: the clicked chip goes with the redraw.
    if (redrawPending) return;
    // One flag gathers a burst of signals: an import that changes keys, file and note in one go is
    // drawn once.
    redrawPending = true;
    // The flag is checked again because redrawNow() may have drawn in the meantime, and then there
    // is nothing left to do.
    QTimer::singleShot(0, this, [this] {
        if (redrawPending) redraw();
    });
}

// Does nothing unless a redraw is waiting. It must not be called from a click on a chip, whose
// button would go while its own signal is still running.
void KeyShortcutsSettings::redrawNow() {
    if (redrawPending) redraw();
}

// Rebuilds all the content from the store and the editing state. The flag is cleared first, so a
// change signalled during the drawing can schedule another one.
void KeyShortcutsSettings::redraw() {
    redrawPending = false;
    // Painting is held back so the half-built content does not flicker; each way out of this
    // method has to turn it on again.
    setUpdatesEnabled(false);
    removeAll(content);
    // These point into the content just removed, and topNote() would otherwise follow a stale
    // pointer.
    introLabel = nullptr;
    topNoteLine = nullptr;
    KeyShortcutStore* store = editing_ ? editing_->store() : nullptr;
    if (!store) {
        setUpdatesEnabled(true);
        return;
    }
    const ShortcutCatalog& catalog = store->catalog();
    const Form form{nullptr, content};

    QVBoxLayout* top = addSection(form);
    introLabel = helpText(intro);
    top->addWidget(introLabel);
    // A note without an action belongs to the whole pane and goes on top; makeRow() places the
    // others under their action.
    if (editing_->note() && !editing_->note()->action) {
        topNoteLine = keyNoteLine(*editing_->note());
        top->addWidget(topNoteLine);
    }

    const auto footers = keyboard_texts::scopeFooters(catalog);
    for (const QString& group : catalog.groups()) {
        const auto footer = footers.find(group);
        QLabel* footerLabel = nullptr;
        // The label is asked for only when the group has a footer. It then gets an object name, by
        // which footers() finds it.
        QVBoxLayout* rows = addSection(form, group, footer == footers.end() ? nullptr : &footerLabel,
                                       footer == footers.end() ? QString() : footer->second);
        if (footerLabel) footerLabel->setObjectName(QStringLiteral("scopeFooter"));
        for (const ShortcutAction& action : catalog.actionsInGroup(group)) rows->addWidget(makeRow(action));
    }
    if (!catalog.fixed().isEmpty()) {
        QVBoxLayout* fixed = addSection(form, QStringLiteral("Fixed"));
        for (const QString& line : catalog.fixed()) fixed->addWidget(helpText(line));
    }
    content->addStretch(1);

    // Counts actions, not keys: one action with three keys of its own adds 1. Reset All is also
    // enabled at 0 own and 2 unknown, since the unknown entries count as something to reset.
    int own = 0;
    for (const ShortcutAction& a : catalog.actions())
        if (store->hasOwnKeys(a.id)) ++own;
    summary_->setText(keyboard_texts::changesSummary(own, store->unknownCount()));
    resetAll_->setEnabled(own > 0 || store->unknownCount() > 0);
    setUpdatesEnabled(true);
}

// Stacks up to four parts for one action: the line of chips and buttons, the recording hint, the
// pending question and the note. It reads the state at this moment and is made anew for the next
// one, and it relies on redraw() having checked that there is a store.
QWidget* KeyShortcutsSettings::makeRow(const ShortcutAction& action) {
    KeyShortcutStore* store = editing_->store();
    auto* rowWidget = new QWidget;
    rowWidget->setObjectName(QStringLiteral("keyRow:") + action.id);
    auto* column = new QVBoxLayout(rowWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    auto* label = new QLabel(action.label);
    label->setObjectName(QStringLiteral("actionLabel"));
    line->addWidget(label);
    line->addStretch(1);
    line->addSpacing(8);
    const auto& target = editing_->target();
    const bool targeted = target && target->action == action.id;
    const auto menuKey = store->menuKey(action.id);
    const QString id = action.id;
    // The buttons capture a guarded pointer and a copy of the id, so a click after the editing
    // state is gone does nothing, and none of them depends on the `action` reference.
    QPointer<KeyEditing> editing = editing_;
    // The recording chip takes the place of the key being replaced. With keys A and B and B being
    // replaced, the line reads A, recording; when a key is being added, it reads A, B, recording.
    for (const KeyCombo& combo : store->keys(action.id)) {
        if (targeted && target->replacing == combo) {
            line->addWidget(recordingChip());
            continue;
        }
        line->addWidget(keyChip(
            combo, menuKey == combo,
            [editing, id, combo] {
                if (editing) editing->begin(id, combo);
            },
            [editing, id, combo] {
                if (editing) editing->remove(combo, id);
            }));
    }
    if (targeted && !target->replacing) line->addWidget(recordingChip());
    auto* plus = new QToolButton;
    plus->setObjectName(QStringLiteral("addKey"));
    plus->setAutoRaise(true);
    plus->setIcon(QIcon(Icons::pixmap(QStringLiteral("plus"), Color::textPrimary(), 28)));
    plus->setIconSize(QSize(14, 14));
    plus->setToolTip(QStringLiteral("Add a key"));
    // No combo means the recorded key is added and does not replace one.
    connect(plus, &QToolButton::clicked, this, [editing, id] {
        if (editing) editing->begin(id, std::nullopt);
    });
    line->addWidget(plus);
    if (store->hasOwnKeys(action.id)) {
        auto* reset = new QToolButton;
        reset->setObjectName(QStringLiteral("resetKeys"));
        reset->setAutoRaise(true);
        reset->setText(QStringLiteral("Reset"));
        reset->setToolTip(keyboard_texts::resetHelp(action.defaults));
        connect(reset, &QToolButton::clicked, this, [editing, id] {
            if (editing) editing->reset(id);
        });
        line->addWidget(reset);
    }
    column->addLayout(line);
    if (targeted) column->addWidget(helpText(keyboard_texts::recordingHint));
    // The question is drawn under the action that was being recorded. The confirm button is worded
    // differently when the key would be taken from other actions, that is when takesFrom is not
    // empty.
    if (const auto& pending = editing_->pending(); pending && pending->target.action == action.id) {
        auto* box = new QFrame;
        box->setObjectName(QStringLiteral("proposalBox"));
        box->setStyleSheet(QStringLiteral("QFrame#proposalBox { background: %1; border-radius: 6px; }")
                               .arg(Color::withOpacity(QColor(0xFB, 0x92, 0x3C), 0.12).name(QColor::HexArgb)));
        auto* inner = new QVBoxLayout(box);
        inner->setContentsMargins(8, 8, 8, 8);
        inner->setSpacing(6);
        QLabel* question = noteText(editing_->question(*pending), Color::textPrimary());
        question->setFont(Fonts::system(12.5));
        inner->addWidget(question);
        auto* buttons = new QHBoxLayout;
        auto* yes = new QPushButton(keyboard_texts::confirmTitle(pending->combo, !pending->proposal.takesFrom.isEmpty()));
        yes->setObjectName(QStringLiteral("confirmKey"));
        yes->setDefault(true);
        auto* no = new QPushButton(QStringLiteral("Cancel"));
        no->setObjectName(QStringLiteral("cancelKey"));
        connect(yes, &QPushButton::clicked, this, [editing] {
            if (editing) editing->confirm();
        });
        connect(no, &QPushButton::clicked, this, [editing] {
            if (editing) editing->cancel();
        });
        buttons->addWidget(yes);
        buttons->addWidget(no);
        buttons->addStretch(1);
        inner->addLayout(buttons);
        column->addWidget(box);
    }
    if (const auto& note = editing_->note(); note && note->action == action.id) column->addWidget(keyNoteLine(*note));
    return rowWidget;
}

// Reports a failure of the pane as a whole: no action puts the note on top, and the true flag
// gives it the warning look.
void KeyShortcutsSettings::problem(const QString& sentence) {
    if (editing_) editing_->setNote(KeyEditing::Note{std::nullopt, sentence, true});
}

// Works in stages: end any recording, read the file into a plan, ask if needed, then apply. A
// refusal at any stage before apply() returns without handing the plan to the store.
void KeyShortcutsSettings::importFile(const QString& path) {
    if (!editing_ || !editing_->store()) return;
    editing_->cancel();
    KeyShortcutStore* store = editing_->store();
    KeyImportPlan plan;
    try {
        // Refuses a file larger than any keys file before reading it.
        plan = store->importPlan(KeyShortcutStore::readKeysFile(path));
    } catch (const KeyImportError& refused) {
        // A KeyImportError brings its own sentence for the user; other runtime errors get the
        // general one. The specific handler has to stay first, or a shared base class could catch
        // it.
        problem(refused.message());
        return;
    } catch (const std::runtime_error&) {
        problem(keyboard_texts::unreadable);
        return;
    }
    // The store returns a question only when the changes call for one; otherwise the import goes
    // on without asking. Declining leaves no note.
    if (const auto question = store->confirmation(plan.changes)) {
        if (!askReplace(*question, keyboard_texts::importMessage(plan.unknown, plan.moves))) return;
    }
    apply(plan);
}

// The note is set last because its text comes from the report, which exists only once the store
// has taken the plan.
void KeyShortcutsSettings::apply(const KeyImportPlan& plan) {
    editing_->cancel();
    const KeyImportReport report = editing_->store()->apply(plan);
    editing_->setNote(KeyEditing::Note{std::nullopt, QStringLiteral("Imported. ") + report.text(), false});
}

void KeyShortcutsSettings::exportFile(const QString& path) {
    if (!editing_ || !editing_->store()) return;
    const auto data = editing_->store()->exportData();
    if (!data) {
        problem(QStringLiteral("These keys couldn’t be written as a file."));
        return;
    }
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed or short
    // write leaves an existing file as it was. The conditions stop at the first failure, and
    // errorString() then describes that step. Success leaves no note.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(*data) != data->size() || !file.commit())
        problem(QStringLiteral("The keys couldn’t be saved: ") + file.errorString() + QStringLiteral("."));
}

void KeyShortcutsSettings::resetAll() {
    if (editing_) editing_->resetAll();
}

QString KeyShortcutsSettings::summary() const { return summary_->text(); }

// Finds the row by the object name makeRow() gave it. The result is null for an unknown action and
// is good only until the next redraw.
QWidget* KeyShortcutsSettings::row(const QString& action) const {
    return findChild<QWidget*>(QStringLiteral("keyRow:") + action);
}

// Collects by kind, not by position: first the labels, then the key chips, then the question's
// buttons. The add and Reset tool buttons are left out, and labels without text, such as a bare
// symbol, are skipped.
QStringList KeyShortcutsSettings::rowTexts(const QString& action) const {
    QStringList out;
    if (QWidget* r = row(action))
        for (QLabel* l : r->findChildren<QLabel*>())
            if (!l->text().isEmpty()) out << l->text();
    for (QToolButton* b : row(action) ? row(action)->findChildren<QToolButton*>(QStringLiteral("keyChipKey"))
                                      : QList<QToolButton*>{})
        out << b->text();
    for (QPushButton* b : row(action) ? row(action)->findChildren<QPushButton*>() : QList<QPushButton*>{}) out << b->text();
    return out;
}

// Returns the first label that has text, passing over one that holds just the symbol. Empty when
// the last redraw drew no top note.
QString KeyShortcutsSettings::topNote() const {
    if (!topNoteLine) return {};
    for (QLabel* l : topNoteLine->findChildren<QLabel*>())
        if (!l->text().isEmpty()) return l->text();
    return {};
}

QStringList KeyShortcutsSettings::footers() const {
    QStringList out;
    for (QLabel* l : findChildren<QLabel*>(QStringLiteral("scopeFooter"))) out << l->text();
    return out;
}

// With an editing state given, the pane exists from the start and showEvent() makes no second one;
// without it, pane() is null until the tab is shown.
KeyboardSettingsView::KeyboardSettingsView(KeyShortcutStore* keys, KeyEditing* editing, QWidget* parent)
    : QWidget(parent), keys(keys) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (editing) makePane(editing);
}

void KeyboardSettingsView::showEvent(QShowEvent* event) {
    // Made on first appearance and kept for the life of the view.
    if (!pane_ && keys) {
        // Parented to the view, so it lives as long as the pane that uses it. Nothing is made if
        // the store is already gone.
        ownEditing = new KeyEditing(keys, this);
        makePane(ownEditing);
    }
    QWidget::showEvent(event);
}

void KeyboardSettingsView::makePane(KeyEditing* editing) {
    pane_ = new KeyShortcutsSettings(editing, keyboard_texts::settingsIntro, this);
    layout()->addWidget(pane_);
}

// Before the pane exists there is nothing to record into, hence notRecording. The redraw is forced
// so that the rows already show the outcome when this returns, without waiting for the event loop.
KeyEditing::Outcome KeyboardSettingsView::captureKey(const KeyCombo& combo) {
    if (!pane_ || !pane_->editing()) return KeyEditing::Outcome::notRecording;
    const auto outcome = pane_->editing()->capture(combo);
    pane_->redrawNow();
    return outcome;
}

}  // namespace lumora
