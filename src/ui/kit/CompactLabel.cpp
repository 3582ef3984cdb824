/*
 * Draws a button made of a symbol and the longest title that fits, and reports sizes to match. One
 * width formula, widthFor, feeds the size hints, the choice of title and the centring in
 * paintEvent, so the three agree on when a title fits. The title is chosen anew at each paint from
 * the current width, so a resize needs no stored state.
 */
#include "ui/kit/CompactLabel.h"

#include <QPainter>

#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"

namespace lumora {

namespace {
constexpr int kPad = 8;
constexpr int kSymbol = 16;
constexpr int kGap = 6;
}  // namespace

CompactLabel::CompactLabel(QStringList titles, QString symbol, QWidget* parent)
    : QAbstractButton(parent), titles_(std::move(titles)), symbol_(std::move(symbol)), color_(Color::textPrimary()) {
    if (!titles_.isEmpty()) setText(titles_.first());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
}

void CompactLabel::setColor(const QColor& color) {
    color_ = color;
    update();
}

// An empty title costs no gap: the bare symbol takes 8 + 16 + 8 = 32 pixels, and a title 40 pixels
// wide takes 32 + 6 + 40 = 78.
int CompactLabel::widthFor(const QString& title) const {
    const int text = title.isEmpty() ? 0 : kGap + fontMetrics().horizontalAdvance(title);
    return kPad * 2 + kSymbol + text;
}

void CompactLabel::setTitles(QStringList titles, QString symbol) {
    titles_ = std::move(titles);
    symbol_ = std::move(symbol);
    setText(titles_.isEmpty() ? QString() : titles_.first());
    // The size hint comes from the first title, so the layout has to ask for it again.
    updateGeometry();
    update();
}

void CompactLabel::setProminent(bool prominent) {
    prominent_ = prominent;
    update();
}

QString CompactLabel::shownTitle() const {
    std::vector<int> widths;
    for (const QString& t : titles_) widths.push_back(widthFor(t));
    const std::optional<int> pick = compactChoice(widths, width());
    return pick ? titles_[*pick] : QString();
}

QSize CompactLabel::sizeHint() const {
    return {titles_.isEmpty() ? widthFor({}) : widthFor(titles_.first()), std::max(kSymbol, fontMetrics().height()) + 10};
}

QSize CompactLabel::minimumSizeHint() const { return {widthFor({}), sizeHint().height()}; }

void CompactLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(!isEnabled() ? 0.5 : isDown() ? 0.7 : 1.0);
    // Half a pixel in on each side, so the one-pixel border falls inside the widget and is not
    // clipped.
    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (prominent_) {
        p.setPen(Qt::NoPen);
        p.setBrush(Color::accent());
        p.drawRoundedRect(face, 6, 6);
    } else if (isChecked()) {
        p.setPen(Qt::NoPen);
        p.setBrush(Color::withOpacity(Color::accent(), 0.25));
        p.drawRoundedRect(face, 6, 6);
    } else if (bordered_) {
        p.setPen(QPen(Color::hairline(), 1));
        p.setBrush(Color::raised());
        p.drawRoundedRect(face, 6, 6);
    }
    const QColor c = prominent_ ? Color::appBackground() : isChecked() ? Color::accent() : color_;
    const QString title = shownTitle();
    const int content = widthFor(title) - 2 * kPad;
    // At width 100 a 40-pixel title makes content 62, so the symbol starts at 19 and the text at
    // 41.
    int x = title.isEmpty() ? (width() - kSymbol) / 2 : std::max(kPad, (width() - content) / 2);
    p.drawPixmap(QRect(x, (height() - kSymbol) / 2, kSymbol, kSymbol), Icons::pixmap(symbol_, c, kSymbol * 2));
    if (title.isEmpty()) return;
    p.setPen(c);
    p.drawText(QRect(x + kSymbol + kGap, 0, width() - x - kSymbol - kGap, height()), Qt::AlignVCenter | Qt::AlignLeft,
               title);
}

std::optional<int> CompactLabel::compactChoice(const std::vector<int>& idealWidths, int offered) {
    for (size_t i = 0; i < idealWidths.size(); ++i)
        if (idealWidths[i] <= offered) return int(i);
    return std::nullopt;
}

}  // namespace lumora
