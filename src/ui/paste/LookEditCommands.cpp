/*
 * Fills the Edit menu and decides for each command whether it acts on the stage or on the text
 * field being edited. The commands ask stageHasKeyboard at the moment they are triggered; on the
 * stage they call the store or the history, otherwise they look for a slot of the right name on
 * the focus widget and its parents. Titles, shortcuts and enabled states are worked out separately
 * by refresh(), which runs on store and history changes and before the menu opens. Cut and Select
 * All also follow each change of focus.
 */
#include "ui/paste/LookEditCommands.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "keys/KeyShortcutStore.h"
#include "keys/LumoraShortcut.h"
#include "keys/StoreShortcuts.h"
#include "store/ShowStore.h"
#include "store/UndoRegistrar.h"
#include "ui/kit/WidgetKit.h"
#include "ui/paste/LookMenus.h"
#include "ui/paste/PasteTexts.h"

namespace lumora {

namespace LookEdit {

bool stageHasKeyboard(const QWidget* mainWindow) {
    // Another active window, a dialog or a separate panel for instance, means the stage does not
    // have the keyboard, even if nothing is being typed there.
    if (!mainWindow || QApplication::activeWindow() != mainWindow->window()) return false;
    if (QApplication::activeModalWidget()) return false;
    const QWidget* focus = QApplication::focusWidget();
    // With no focus widget in the active main window there is no editor to compete, so the keys
    // belong to the stage.
    if (!focus) return true;
    // An editable combo box counts as an editor, but one that only offers a list does not, so look
    // commands still work while it has the focus.
    const bool editor = qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QAbstractSpinBox*>(focus) ||
                        qobject_cast<const QTextEdit*>(focus) || qobject_cast<const QPlainTextEdit*>(focus) ||
                        (qobject_cast<const QComboBox*>(focus) && static_cast<const QComboBox*>(focus)->isEditable());
    return !editor;
}

namespace {

// The line edit that edits for a spin box or an editable combo box.
QWidget* lookEditFieldOf(QWidget* focus) {
    // The focus sits on the spin box while the cut, copy and paste slots are on the line edit
    // inside it, so the search has to start from that child.
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(focus))
        if (QLineEdit* line = spin->findChild<QLineEdit*>()) return line;
    if (auto* combo = qobject_cast<QComboBox*>(focus); combo && combo->lineEdit()) return combo->lineEdit();
    return focus;
}

}  // namespace

QWidget* editTaker(const char* slot) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return nullptr;
    // The first of the focus widget and the widgets around it that has the slot takes it, as the
    // responder chain would: a view without one (the stage) passes it on, and nobody may have it.
    const QByteArray signature = QByteArray(slot) + "()";
    // Walks outwards and stops after the first window, which is still asked itself, so a dialog
    // does not pass the command to the window behind it. indexOfMethod() needs the full signature,
    // such as "cut()", and gives -1 when there is none.
    for (QWidget* w = lookEditFieldOf(focus); w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (w->metaObject()->indexOfMethod(signature.constData()) >= 0) return w;
    return nullptr;
}

bool sendEditAction(const char* slot) {
    QWidget* taker = editTaker(slot);
    // invokeMethod() wants the bare name "cut", without the brackets that the lookup adds. The
    // result is false when no widget has the slot.
    return taker && QMetaObject::invokeMethod(taker, slot);
}

bool deleteInFocus() {
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return false;
    QWidget* editor = lookEditFieldOf(focus);
    // Delete takes the selection only: with none, the text stays as it is.
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        if (!line->isReadOnly() && line->hasSelectedText()) line->del();
        // True means that a text editor had the focus, not that something was deleted; a read-only
        // field or an empty selection ends here too.
        return true;
    }
    if (auto* text = qobject_cast<QTextEdit*>(editor)) {
        if (!text->isReadOnly()) text->textCursor().removeSelectedText();
        return true;
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(editor)) {
        if (!plain->isReadOnly()) plain->textCursor().removeSelectedText();
        return true;
    }
    // Other widgets get a Delete key press and release, so they react as they do to the real key.
    // These go to the focus widget itself, and sendEvent() delivers them before it returns, so
    // they can live on the stack.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(focus, &press);
    QCoreApplication::sendEvent(focus, &release);
    return true;
}

bool pastePlainText() {
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return false;
    // Only an editor that accepts rich text needs its own path. For the others the ordinary paste
    // slot already gives plain text, so they go to the last line.
    if (auto* text = qobject_cast<QTextEdit*>(lookEditFieldOf(focus)); text && text->acceptRichText()) {
        if (text->isReadOnly()) return true;
        const QString plain = QGuiApplication::clipboard()->text();
        // insertPlainText() removes the selected text first, so without this check a clipboard
        // holding no text would just delete the selection.
        if (!plain.isEmpty()) text->insertPlainText(plain);
        return true;
    }
    return sendEditAction("paste");
}

// Returns whether the key was used; false leaves it for others to handle. The stageHasKeyboard
// parameter is the caller's answer and hides the function of the same name.
bool pasteFromKeyboard(ShowStore& store, const QString& action, bool stageHasKeyboard, bool isPlainTextPasteKey) {
    if (action == QLatin1String("edit.pasteAgain")) {
        if (stageHasKeyboard) {
            // Pasting again needs an earlier choice of what to paste. Until there is one, the same
            // key asks for it.
            if (!store.pickedPaste())
                store.askWhatToPaste();
            else
                store.paste(*store.pickedPaste());
            return true;
        }
        // In a text field only the plain-text paste key has a meaning here. It counts as used even
        // when nothing could be pasted.
        if (isPlainTextPasteKey) {
            pastePlainText();
            return true;
        }
        return false;
    }
    if (action == QLatin1String("edit.pasteAttribute")) {
        if (!stageHasKeyboard || store.locked()) return false;
        store.askWhatToPaste();
        return true;
    }
    return false;
}

}  // namespace LookEdit

LookEditCommands::LookEditCommands(QMenu* edit, ShowStore* s, KeyShortcutStore* k, QWidget* mainWindow)
    : QObject(edit), store(s), keys(k) {
    // Kept as a replaceable function and called at each trigger, because the focus can move at any
    // time after the menu is built.
    stageHasKeyboard = [mainWindow] { return LookEdit::stageHasKeyboard(mainWindow); };
    const auto onStage = [this] { return store && stageHasKeyboard(); };

    undo_ = edit->addAction(QStringLiteral("Undo"), this, [this, onStage] {
        // Tries three places in order: a paste that can still be undone, then the show's history,
        // then the field with the keyboard. The first two need the stage, and the history needs
        // historyStep to be set; its argument is false for undo and true for redo.
        if (onStage())
            if (const auto paste = store->undoablePaste()) {
                store->undoLookChange(*paste);
                return;
            }
        if (onStage() && historyStep) {
            historyStep(false);
            return;
        }
        LookEdit::sendEditAction("undo");
    });
    undo_->setShortcut(QKeySequence::Undo);
    redo_ = edit->addAction(QStringLiteral("Redo"), this, [this, onStage] {
        if (onStage() && historyStep) {
            historyStep(true);
            return;
        }
        LookEdit::sendEditAction("redo");
    });
    redo_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    edit->addSeparator();
    cut_ = edit->addAction(QStringLiteral("Cut"), this, [] { LookEdit::sendEditAction("cut"); });
    cut_->setShortcut(QKeySequence::Cut);
    copy_ = edit->addAction(QStringLiteral("Copy"), this, [this, onStage] {
        if (!onStage()) {
            LookEdit::sendEditAction("copy");
            return;
        }
        // A locked console copies nothing, and the command is not passed on to a field instead.
        if (!store->locked()) store->copyLook();
    });
    copy_->setShortcut(QKeySequence::Copy);
    paste_ = edit->addAction(QStringLiteral("Paste"), this, [this, onStage] {
        if (onStage())
            store->paste(PastePart::everything);
        else
            LookEdit::sendEditAction("paste");
    });
    paste_->setShortcut(QKeySequence::Paste);
    pasteAttribute_ = edit->addAction(QStringLiteral("Paste Attribute…"), this, [this, onStage] {
        if (onStage() && !store->locked()) store->askWhatToPaste();
    });
    pasteAgain_ = edit->addAction(QStringLiteral("Paste Attribute Again"), this, [this, onStage] {
        // Passes false because this is a menu choice, not the plain-text key, so with a text field
        // in use nothing happens.
        if (store) LookEdit::pasteFromKeyboard(*store, QStringLiteral("edit.pasteAgain"), onStage(), false);
    });
    plainPaste_ = edit->addAction(QStringLiteral("Paste and Match Style"), this, [] { LookEdit::pastePlainText(); });
    plainPaste_->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_V));
    pasteOnly_ = new QMenu(QStringLiteral("Paste Only"), edit);
    edit->addMenu(pasteOnly_);
    connect(pasteOnly_, &QMenu::aboutToShow, this, [this] {
        if (store) LookMenus::fillPasteOnly(pasteOnly_, *store, store->selection());
    });
    delete_ = edit->addAction(QStringLiteral("Delete"), this, [] { LookEdit::deleteInFocus(); });
    selectAll_ = edit->addAction(QStringLiteral("Select All"), this, [] { LookEdit::sendEditAction("selectAll"); });
    selectAll_->setShortcut(QKeySequence::SelectAll);
    // Everything below the pasteboard group (Find Media…) follows.
    edit->addSeparator();

    if (store) connect(store->history().get(), &UndoRegistrar::changed, this, &LookEditCommands::refresh);
    if (store)
        connect(store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
            using F = ShowStore::Field;
            if (f == F::lastPaste || f == F::pickedPaste || f == F::locked || f == F::keys || f == F::show ||
                f == F::copied || f == F::selection)
                refresh();
        });
    // Needed besides the store's signals: the Undo and Redo names depend on who has the keyboard,
    // and a change of focus alone updates only Cut and Select All.
    connect(edit, &QMenu::aboutToShow, this, &LookEditCommands::refresh);
    // Whether Cut and Select All have a taker goes with the keyboard, which their keys follow too.
    connect(qApp, &QApplication::focusChanged, this, &LookEditCommands::refreshTakers);
    refresh();
}

void LookEditCommands::refreshTakers() {
    // Neither means anything to a look: off unless the view with the keyboard can take it.
    cut_->setEnabled(LookEdit::editTaker("cut") != nullptr);
    selectAll_->setEnabled(LookEdit::editTaker("selectAll") != nullptr);
}

void LookEditCommands::refresh() {
    const bool locked = store && store->locked();
    // Each names the step it takes, as long as it takes one of the show's (a text field being
    // edited has its own).
    const UndoRegistrar* history = store && stageHasKeyboard() ? store->history().get() : nullptr;
    const auto named = [](const QString& verb, const QString& step) {
        return step.isEmpty() ? verb : verb + QLatin1Char(' ') + step;
    };
    if (store && store->undoablePaste())
        undo_->setText(QStringLiteral("Undo Paste"));
    else
        undo_->setText(named(QStringLiteral("Undo"), history ? history->undoName() : QString()));
    redo_->setText(named(QStringLiteral("Redo"), history ? history->redoName() : QString()));
    pasteAttribute_->setEnabled(!locked);
    // Read again at each refresh, since the keys field is among the changes that lead here and may
    // have brought new shortcuts.
    pasteAttribute_->setShortcut(Kit::menuShortcut(keys, QStringLiteral("edit.pasteAttribute")));
    pasteAgain_->setText(PasteTexts::pasteAgainTitle(store ? store->pickedPaste() : std::nullopt));
    pasteAgain_->setShortcut(Kit::menuShortcut(keys, QStringLiteral("edit.pasteAgain")));
    // The plain-text paste key stays the field's unless an action owns it; then that action's
    // handling passes it on to a field itself.
    const bool owned = keys && keys->action(lumora_shortcuts::pasteAndMatchStyleKey(), {QStringLiteral("window")});
    // Qt treats a key held by two enabled actions as ambiguous and runs neither, so this one steps
    // aside while another action owns the key.
    plainPaste_->setVisible(!owned);
    plainPaste_->setEnabled(!owned);
    if (store) LookMenus::fillPasteOnly(pasteOnly_, *store, store->selection());
    refreshTakers();
}

}  // namespace lumora
