#include "ui/paste/LookEditCommands.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "keys/KeyShortcutStore.h"
#include "keys/LumoraShortcut.h"
#include "keys/StoreShortcuts.h"
#include "store/ShowStore.h"
#include "ui/kit/WidgetKit.h"
#include "ui/paste/LookMenus.h"
#include "ui/paste/PasteTexts.h"

namespace lumora {

namespace LookEdit {

bool stageHasKeyboard(const QWidget* mainWindow) {
    if (!mainWindow || QApplication::activeWindow() != mainWindow->window()) return false;
    if (QApplication::activeModalWidget()) return false;
    const QWidget* focus = QApplication::focusWidget();
    if (!focus) return true;
    const bool editor = qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QAbstractSpinBox*>(focus) ||
                        qobject_cast<const QTextEdit*>(focus) || qobject_cast<const QPlainTextEdit*>(focus) ||
                        (qobject_cast<const QComboBox*>(focus) && static_cast<const QComboBox*>(focus)->isEditable());
    return !editor;
}

bool sendEditAction(const char* slot) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return false;
    // A spin box edits through its line edit.
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(focus)) {
        if (QLineEdit* line = spin->findChild<QLineEdit*>()) focus = line;
    }
    return QMetaObject::invokeMethod(focus, slot);
}

bool pasteFromKeyboard(ShowStore& store, const QString& action, bool stageHasKeyboard, bool isPlainTextPasteKey) {
    if (action == QLatin1String("edit.pasteAgain")) {
        if (stageHasKeyboard) {
            if (!store.pickedPaste())
                store.askWhatToPaste();
            else
                store.paste(*store.pickedPaste());
            return true;
        }
        if (isPlainTextPasteKey) {
            // Paste and Match Style for a field: plain text is all Qt's fields paste anyway.
            sendEditAction("paste");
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
    stageHasKeyboard = [mainWindow] { return LookEdit::stageHasKeyboard(mainWindow); };
    const auto onStage = [this] { return store && stageHasKeyboard(); };

    undo_ = edit->addAction(QStringLiteral("Undo"), this, [this, onStage] {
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
    QAction* cut = edit->addAction(QStringLiteral("Cut"), this, [] { LookEdit::sendEditAction("cut"); });
    cut->setShortcut(QKeySequence::Cut);
    copy_ = edit->addAction(QStringLiteral("Copy"), this, [this, onStage] {
        if (!onStage()) {
            LookEdit::sendEditAction("copy");
            return;
        }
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
        if (store) LookEdit::pasteFromKeyboard(*store, QStringLiteral("edit.pasteAgain"), onStage(), false);
    });
    plainPaste_ = edit->addAction(QStringLiteral("Paste and Match Style"), this, [] { LookEdit::sendEditAction("paste"); });
    plainPaste_->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_V));
    pasteOnly_ = new QMenu(QStringLiteral("Paste Only"), edit);
    edit->addMenu(pasteOnly_);
    connect(pasteOnly_, &QMenu::aboutToShow, this, [this] {
        if (store) LookMenus::fillPasteOnly(pasteOnly_, *store, store->selection());
    });
    QAction* del = edit->addAction(QStringLiteral("Delete"), this, [] { LookEdit::sendEditAction("del"); });
    (void)del;
    QAction* all = edit->addAction(QStringLiteral("Select All"), this, [] { LookEdit::sendEditAction("selectAll"); });
    all->setShortcut(QKeySequence::SelectAll);
    // Everything below the pasteboard group (Find Media…) follows.
    edit->addSeparator();

    if (store)
        connect(store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
            using F = ShowStore::Field;
            if (f == F::lastPaste || f == F::pickedPaste || f == F::locked || f == F::keys || f == F::show ||
                f == F::copied || f == F::selection)
                refresh();
        });
    connect(edit, &QMenu::aboutToShow, this, &LookEditCommands::refresh);
    refresh();
}

void LookEditCommands::refresh() {
    const bool locked = store && store->locked();
    undo_->setText(store && store->undoablePaste() ? QStringLiteral("Undo Paste") : QStringLiteral("Undo"));
    pasteAttribute_->setEnabled(!locked);
    pasteAttribute_->setShortcut(Kit::menuShortcut(keys, QStringLiteral("edit.pasteAttribute")));
    pasteAgain_->setText(PasteTexts::pasteAgainTitle(store ? store->pickedPaste() : std::nullopt));
    pasteAgain_->setShortcut(Kit::menuShortcut(keys, QStringLiteral("edit.pasteAgain")));
    // The plain-text paste key stays the field's unless an action owns it; then that action's
    // handling passes it on to a field itself.
    const bool owned = keys && keys->action(lumora_shortcuts::pasteAndMatchStyleKey(), {QStringLiteral("window")});
    plainPaste_->setVisible(!owned);
    plainPaste_->setEnabled(!owned);
    if (store) LookMenus::fillPasteOnly(pasteOnly_, *store, store->selection());
}

}  // namespace lumora
