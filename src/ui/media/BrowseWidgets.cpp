/*
 * Provides the controls around a list of media: a search field, a grid for tiles, a label that
 * shortens its middle and a bar for changing a height. The field translates keys and focus changes
 * into BrowseKey values and passes them to tell(), whose answer decides whether the line edit
 * still gets the key. The grid measures and moves its tiles with one routine, so its height always
 * matches its placement. The bar stores no current height, but reads and sets it through the
 * owner's callbacks.
 */
#include "ui/media/BrowseWidgets.h"

#include <algorithm>
#include <cmath>

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/WidgetKit.h"

namespace lumora {

BrowseSearchField::BrowseSearchField(QWidget* parent) : QLineEdit(parent) {}

std::optional<BrowseKey> BrowseSearchField::browseKey(const QKeyEvent* e) {
    // The keypad flag is dropped so that keys from the keypad match too, and so that it can't
    // spoil the exact comparison for Ctrl+E.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Only Return and Enter report their modifiers; the arrows and Escape match whatever else
        // is held.
        return BrowseKey{BrowseKey::Kind::enter, bool(mods & Qt::ControlModifier), bool(mods & Qt::AltModifier)};
    case Qt::Key_Up: return BrowseKey{BrowseKey::Kind::up};
    case Qt::Key_Down: return BrowseKey{BrowseKey::Kind::down};
    case Qt::Key_Escape: return BrowseKey{BrowseKey::Kind::escape};
    case Qt::Key_E:
        // Exactly Ctrl: Ctrl+Shift+E stays the menus'.
        if (mods == Qt::ControlModifier) return BrowseKey{BrowseKey::Kind::edit};
        return std::nullopt;
    default: return std::nullopt;
    }
}

bool BrowseSearchField::event(QEvent* e) {
    // The field's keys come before the window's shortcuts (Ctrl+Return, Escape).
    if (e->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(e);
        // Ctrl+E is not claimed here, so a shortcut of the window on the same keys can go first.
        if (const auto k = browseKey(key); k && k->kind != BrowseKey::Kind::edit) {
            // Accepting the override makes Qt deliver the key as an ordinary press, which then
            // arrives in keyPressEvent().
            e->accept();
            return true;
        }
    }
    return QLineEdit::event(e);
}

void BrowseSearchField::keyPressEvent(QKeyEvent* e) {
    // When tell() answers false, the key goes on to the line edit as usual.
    if (const auto k = browseKey(e); k && tell(*k)) {
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void BrowseSearchField::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    tell({BrowseKey::Kind::entered});
}

void BrowseSearchField::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    // One event-loop turn later, and only when the field did not take the keyboard back.
    QTimer::singleShot(0, this, [self = QPointer<BrowseSearchField>(this)] {
        // A field hidden in the meantime reports nothing either.
        if (self && self->window() && self->isVisible() && !self->hasFocus()) self->tell({BrowseKey::Kind::left});
    });
}

void BrowseSearchField::requestFocus(int request) {
    // The number marks one request: repeating it does nothing, so a caller can pass its current
    // number on every update without pulling the focus back. Passing 3, 3 and 4 after some other
    // number asks for the focus twice.
    if (request == seenRequest) return;
    seenRequest = request;
    QTimer::singleShot(0, this, [self = QPointer<BrowseSearchField>(this)] {
        if (self && self->window()) self->setFocus(Qt::OtherFocusReason);
    });
}

BrowseGrid::BrowseGrid(QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Makes layouts ask heightForWidth(), since a narrower grid needs more rows.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Takes the tiles as children in the order given. Tiles missing from the new list are neither
// hidden nor deleted here, so that is the caller's task.
void BrowseGrid::setTiles(const std::vector<QWidget*>& tiles) {
    children_ = tiles;
    for (QWidget* t : children_) {
        t->setParent(this);
        t->show();
    }
    updateGeometry();
    // Placed at once, because a grid that keeps its size gets no resize event.
    place(width(), true);
}

void BrowseGrid::setColumns(std::optional<int> columns) {
    // At least one column, since place() divides by this number; none returns to as many columns
    // as fit.
    fixedColumns = columns ? std::optional<int>(std::max(1, *columns)) : std::nullopt;
    updateGeometry();
    place(width(), true);
}

// Walks the rows and returns their total height; the tiles are moved only when asked, so the size
// hints can use it just to measure.
int BrowseGrid::place(int w, bool move) const {
    constexpr int gap = 8;
    // One gap is added to the width because the last column needs none after it: three columns
    // take 3 * 176 + 2 * 8 = 544, and 543 gives two.
    const int columns = fixedColumns ? *fixedColumns : std::max(1, (w + gap) / (176 + gap));
    // Three fixed columns in a width of 400 share what the two gaps leave, 128 each.
    const int columnWidth = fixedColumns ? std::max(1, (w - gap * (columns - 1)) / columns) : 176;
    int y = 0;
    for (size_t row = 0; row * size_t(columns) < children_.size(); ++row) {
        int rowHeight = 0;
        for (int c = 0; c < columns; ++c) {
            const size_t i = row * size_t(columns) + size_t(c);
            if (i >= children_.size()) break;
            QWidget* t = children_[i];
            const QSize hint = t->sizeHint();
            if (move) t->setGeometry(c * (columnWidth + gap), y, fixedColumns ? columnWidth : hint.width(), hint.height());
            // The tallest tile sets the height of its row; the others keep their own height and
            // sit at the top.
            rowHeight = std::max(rowHeight, hint.height());
        }
        y += rowHeight + gap;
    }
    // Removes the gap after the last row; without tiles that would give -8, hence the separate 0.
    return children_.empty() ? 0 : y - gap;
}

int BrowseGrid::heightForWidth(int w) const { return place(w, false); }

// Never measured narrower than one tile, which covers a grid that has no width yet.
QSize BrowseGrid::sizeHint() const { return {176, place(std::max(width(), 176), false)}; }


void BrowseGrid::resizeEvent(QResizeEvent*) { place(width(), true); }

MiddleElidedLabel::MiddleElidedLabel(QWidget* parent) : QLabel(parent) {
    // Keeps a text with angle brackets from being read as markup.
    setTextFormat(Qt::PlainText);
    // Lets a layout make the label narrower than its text, which is what leaves something to
    // shorten.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void MiddleElidedLabel::setFullText(const QString& text) {
    full = text;
    setToolTip(text);
    refit();
    updateGeometry();
}

// Measured from the full text: the shown one is already cut to the width, and a hint taken from it
// would hold the label at its shortened size.
QSize MiddleElidedLabel::sizeHint() const { return {fontMetrics().horizontalAdvance(full), QLabel::sizeHint().height()}; }

void MiddleElidedLabel::resizeEvent(QResizeEvent* e) {
    QLabel::resizeEvent(e);
    refit();
}

void MiddleElidedLabel::refit() { setText(fontMetrics().elidedText(full, Qt::ElideMiddle, std::max(0, width()))); }

DrawerResizeBar::DrawerResizeBar(std::function<double()> height, std::function<void(double)> setHeight, double minHeight,
                                 double maxHeight, QWidget* parent)
    : QWidget(parent), height(std::move(height)), setHeight(std::move(setHeight)), minHeight(minHeight), maxHeight(maxHeight) {
    setFixedHeight(9);
    setCursor(Qt::SizeVerCursor);
    setToolTip(QStringLiteral("Drag to make the library taller or shorter"));
}

double DrawerResizeBar::draggedHeight(double start, double dy, double minHeight, double maxHeight) {
    // A height that is no number starts the drag from the drawer's usual height.
    const double from = std::isfinite(start) ? start : 250.0;
    // Dragging up makes dy negative and the drawer taller: from 250, a dy of -40 gives 290, or 280
    // if that is the maximum.
    return std::min(std::max(from - dy, minHeight), maxHeight);
}

void DrawerResizeBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRect(0, 4, width(), 1), Color::hairline());
    p.setPen(Qt::NoPen);
    p.setBrush(Color::withOpacity(Color::textSecondary(), 0.5));
    // The grip is centred at 4.5, the middle of the one-pixel line drawn in row 4.
    p.drawRoundedRect(QRectF(width() / 2.0 - 18, 2.5, 36, 4), 2, 2);
}

void DrawerResizeBar::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    // Measured on the screen, because the bar itself can move as the height changes and a position
    // within it would shift under the pointer.
    pressY = e->globalPosition().y();
}

void DrawerResizeBar::mouseMoveEvent(QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton)) return;
    const double dy = e->globalPosition().y() - pressY;
    if (!dragStart) {
        if (std::abs(dy) < 1) return;
        // The height is read once per drag and the whole distance is applied to it each time, so
        // moves past a limit don't add up and the bar meets the pointer again on the way back.
        dragStart = height();
    }
    setHeight(draggedHeight(*dragStart, dy, minHeight, maxHeight));
}

void DrawerResizeBar::mouseReleaseEvent(QMouseEvent*) { dragStart.reset(); }

BrowseSearchBox makeBrowseSearchBox(QWidget* parent, double fontSize, int symbolSize, int verticalMargin) {
    BrowseSearchBox b;
    b.box = new QFrame(parent);
    b.box->setObjectName(QStringLiteral("searchBox"));
    // The rule names the box by its object name, so the border does not spread to the widgets
    // inside it.
    b.box->setStyleSheet(QStringLiteral("#searchBox { background: %1; border: 1px solid %2; border-radius: 8px; }")
                             .arg(Color::appBackground().name(), Color::hairline().name()));
    b.row = new QHBoxLayout(b.box);
    b.row->setContentsMargins(10, verticalMargin, 10, verticalMargin);
    b.row->setSpacing(8);
    b.row->addWidget(Kit::symbol(QStringLiteral("magnifyingglass"), Color::textSecondary(), symbolSize, b.box));
    b.field = new BrowseSearchField(b.box);
    b.field->setFrame(false);
    b.field->setStyleSheet(QStringLiteral("background: transparent;"));
    b.field->setFont(Fonts::system(fontSize));
    b.row->addWidget(b.field, 1);
    return b;
}

}  // namespace lumora
