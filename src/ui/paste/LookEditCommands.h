#pragma once

#include <functional>

#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QWidget;

namespace lumora {

class KeyShortcutStore;
class ShowStore;

// The Edit menu's undo and pasteboard items, which act on looks while the stage has the keyboard
// and on the focused text field or editor otherwise.
namespace LookEdit {

// The main window is the active window, no dialog is up over it, and the focus is on no editor
// (text field, spin box, combo box or other input).
bool stageHasKeyboard(const QWidget* mainWindow);
// The focus widget, or the nearest widget around it in its window, that has the standard edit
// slot ("cut", "copy", "selectAll", ...); none when no view there can take it.
QWidget* editTaker(const char* slot);
// Hands the standard edit action to its taker, when there is one; whether one took it.
bool sendEditAction(const char* slot);
// Delete for the focus widget: a text field loses its selection, any other widget gets the Delete
// key. Whether there was a focus widget.
bool deleteInFocus();
// Paste and Match Style: the clipboard's plain text into the focused field (a rich text field
// takes no formatting from it); a plain field pastes as ever. Whether a field took it.
bool pastePlainText();
// The key actions "edit.pasteAttribute" and "edit.pasteAgain"; whether the key was used.
bool pasteFromKeyboard(ShowStore& store, const QString& action, bool stageHasKeyboard, bool isPlainTextPasteKey);

}  // namespace LookEdit

// Fills the Edit menu and keeps its titles, keys and enabled states in step with the store.
class LookEditCommands : public QObject {
    Q_OBJECT
public:
    LookEditCommands(QMenu* edit, ShowStore* store, KeyShortcutStore* keys, QWidget* mainWindow);
    void refresh();
    // The window's own history, stepped while the stage has the keyboard and no paste is to undo.
    std::function<void(bool redo)> historyStep;

    QAction* undoAction() const { return undo_; }
    QAction* redoAction() const { return redo_; }
    QAction* copyAction() const { return copy_; }
    QAction* pasteAction() const { return paste_; }
    QAction* pasteAttributeAction() const { return pasteAttribute_; }
    QAction* pasteAgainAction() const { return pasteAgain_; }
    QAction* plainPasteAction() const { return plainPaste_; }
    QMenu* pasteOnlyMenu() const { return pasteOnly_; }
    QAction* deleteAction() const { return delete_; }
    QAction* cutAction() const { return cut_; }
    QAction* selectAllAction() const { return selectAll_; }
    // Cut and Select All are on only while the view with the keyboard can take them.
    void refreshTakers();

    // Which window counts as the stage's; tests may point it at another check.
    std::function<bool()> stageHasKeyboard;

private:
    ShowStore* store;
    KeyShortcutStore* keys;
    QAction* undo_;
    QAction* redo_;
    QAction* cut_;
    QAction* copy_;
    QAction* paste_;
    QAction* pasteAttribute_;
    QAction* pasteAgain_;
    QAction* plainPaste_;
    QMenu* pasteOnly_;
    QAction* delete_;
    QAction* selectAll_;
};

}  // namespace lumora
