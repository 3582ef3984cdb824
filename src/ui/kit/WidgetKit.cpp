/*
 * Builds and restyles labels and push buttons, gives a window its closing keys, and turns an
 * action's stored keys into a shortcut or a label. The builders make a widget and pass it to the
 * matching setter, so a view can call the same setter later to change the look in place. The
 * symbol setters also record the symbol's name as a property on the widget. The key lookups accept
 * a null store and then give an empty shortcut, the bare title or no label.
 */
#include "ui/kit/WidgetKit.h"

#include <algorithm>
#include <cmath>

#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

#include "keys/KeyShortcutStore.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"

namespace lumora {

namespace {

// Sees the key presses that reach the window itself: those no child took.
class EscapeCloses : public QObject {
public:
    // The window is also the parent, so the filter is deleted with it and needs no other owner.
    explicit EscapeCloses(QWidget* window) : QObject(window), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Escape with a modifier, such as Shift+Escape, passes on to the window's own
            // handling.
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
                window_->close();
                return true;
            }
        }
        return false;
    }

private:
    QWidget* window_;
};

}  // namespace

namespace {
// Never below one pixel, so a tiny size still gives a picture: 0.3 becomes 1, 13.5 becomes 14.
int pixels(double size) { return std::max(1, int(std::lround(size))); }
}  // namespace

QLabel* Kit::symbol(const QString& name, const QColor& color, double size, QWidget* parent) {
    auto* label = new QLabel(parent);
    setSymbol(label, name, color, size);
    return label;
}

void Kit::setSymbol(QLabel* label, const QString& name, const QColor& color, double size) {
    label->setPixmap(Icons::pixmap(name, color, pixels(size)));
    label->setFixedSize(pixels(size), pixels(size));
    label->setProperty("symbol", name);
    label->setProperty("symbolColor", color);
}

QLabel* Kit::text(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    setTextColor(label, color);
    return label;
}

void Kit::setTextColor(QWidget* w, const QColor& color) {
    QPalette pal = w->palette();
    // Labels draw their text with WindowText, entry fields with Text and buttons with ButtonText,
    // so setting all three serves each of these kinds.
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::Text, color);
    pal.setColor(QPalette::ButtonText, color);
    w->setPalette(pal);
}

QPushButton* Kit::button(const QString& title, const QString& symbol, QWidget* parent) {
    auto* b = new QPushButton(title, parent);
    // Tab reaches the button, but a click leaves the focus where it was.
    b->setFocusPolicy(Qt::TabFocus);
    if (!symbol.isEmpty()) setButtonSymbol(b, symbol, Color::textPrimary());
    return b;
}

void Kit::setButtonSymbol(QPushButton* b, const QString& symbol, const QColor& color) {
    b->setIcon(QIcon(Icons::pixmap(symbol, color, 32)));
    b->setIconSize(QSize(16, 16));
    b->setProperty("symbol", symbol);
}

void Kit::setTint(QPushButton* b, const std::optional<QColor>& tint, const QColor& text) {
    if (!tint) {
        b->setStyleSheet({});
        return;
    }
    const QString fill = QStringLiteral("rgba(%1, %2, %3, %4)").arg(tint->red()).arg(tint->green()).arg(tint->blue()).arg(tint->alpha());
    // Without a valid text colour the app background is used. name() gives #rrggbb, so any
    // transparency in the text colour is dropped, while the fill keeps its own.
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %1; border-radius: 5px; "
                                    "padding: 3px 10px; }")
                         .arg(fill, (text.isValid() ? text : Color::appBackground()).name()));
}

void Kit::holdWidestLook(QWidget* b, const std::vector<std::function<void()>>& looks) {
    int widest = 0;
    for (const auto& look : looks) {
        look();
        widest = std::max(widest, b->sizeHint().width());
    }
    // Looks 80, 96 and 88 wide give a minimum of 96; an empty list gives 0.
    b->setMinimumWidth(widest);
}

void Kit::closeOnEscapeAndCtrlW(QWidget* window) {
    // A filter rather than a shortcut for Escape: a shortcut could be matched before the focused
    // child gets the key press.
    window->installEventFilter(new EscapeCloses(window));
    auto* close = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), window);
    close->setContext(Qt::WindowShortcut);
    QObject::connect(close, &QShortcut::activated, window, &QWidget::close);
}

QKeySequence Kit::menuShortcut(const KeyShortcutStore* keys, const QString& action) {
    if (!keys) return {};
    const std::optional<KeyCombo> combo = keys->menuKey(action);
    if (!combo) return {};
    // A menu key may still have no shortcut form, so this second step can also end in an empty
    // sequence.
    const std::optional<QKeyCombination> shortcut = combo->keyboardShortcut(keys->catalog().functionKeysInMenus);
    return shortcut ? QKeySequence(*shortcut) : QKeySequence();
}

QString Kit::titleWithKeys(const KeyShortcutStore* keys, const QString& title, const QString& action) {
    return keys ? keys->titleWithKeys(title, action) : title;
}

std::optional<QString> Kit::keyLabel(const KeyShortcutStore* keys, const QString& action) {
    return keys ? keys->keyLabel(action) : std::nullopt;
}

}  // namespace lumora
