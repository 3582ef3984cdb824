#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QColor>
#include <QFont>
#include <QKeySequence>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace lumora {

class KeyShortcutStore;

// Small builders the window's views share: symbols, texts and buttons in the console's look.
namespace Kit {

QLabel* symbol(const QString& name, const QColor& color, double size, QWidget* parent);
void setSymbol(QLabel* label, const QString& name, const QColor& color, double size);
// Plain text, never markup.
QLabel* text(const QString& text, const QFont& font, const QColor& color, QWidget* parent);
void setTextColor(QWidget* w, const QColor& color);
// A button with an optional symbol before its title; `tint` fills its face.
QPushButton* button(const QString& title, const QString& symbol, QWidget* parent);
void setButtonSymbol(QPushButton* b, const QString& symbol, const QColor& color);
void setTint(QPushButton* b, const std::optional<QColor>& tint, const QColor& text = QColor());
// Gives the button (or pill) each look in turn and keeps the widest as its least width, so a row of
// them stays where it is when one changes its text, weight or tint. The caller then gives it the
// look it has now.
void holdWidestLook(QWidget* b, const std::vector<std::function<void()>>& looks);

// Escape that nothing inside the window takes (an open cell editor, a popup take it first) and
// Ctrl+W close the window, as they close Settings. Closing loses nothing: edits are in the show.
void closeOnEscapeAndCtrlW(QWidget* window);

// The menu key of an action as a shortcut for a button or menu item; empty without one.
QKeySequence menuShortcut(const KeyShortcutStore* keys, const QString& action);
// The title, then the action's keys in parentheses when it has any.
QString titleWithKeys(const KeyShortcutStore* keys, const QString& title, const QString& action);
std::optional<QString> keyLabel(const KeyShortcutStore* keys, const QString& action);

}  // namespace Kit
}  // namespace lumora
