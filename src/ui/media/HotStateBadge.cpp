/*
 * Turns a file's local-copy state into a small dark pill with a symbol and, while copying, a short
 * text. One function chooses the look, one measures it and one draws it; the widget only holds a
 * look and calls them, so views that paint their own tiles get the same badge. Measuring and
 * drawing share the constants and fonts below, so both follow a change there.
 */
#include "ui/media/HotStateBadge.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"

namespace lumora {

namespace {

constexpr double outer = 3;      // around the whole badge
constexpr double padX = 3, padY = 1;
constexpr double spacing = 2;
constexpr double symbolPoints = 8;
constexpr double textPoints = 10;

QFont badgeText() { return Fonts::monospacedDigits(textPoints, QFont::DemiBold); }

// The symbol is drawn as tall as an 8-point semibold glyph's capitals and a little more.
double symbolSide() { return std::ceil(QFontMetricsF(Fonts::system(symbolPoints, QFont::DemiBold)).height()); }

}  // namespace

std::optional<HotStateBadgeLook> hotStateBadgeLook(const MediaHotState& state, bool showsHere) {
    using Kind = MediaHotState::Kind;
    if (state.kind == Kind::onThisComputer && !showsHere) return std::nullopt;
    HotStateBadgeLook look;
    look.symbol = state.symbolName();
    // There is no default case: a kind without its own line here would keep an invalid QColor.
    switch (state.kind) {
    case Kind::copying:
    case Kind::waiting: look.color = Color::accent(); break;
    case Kind::onThisComputer: look.color = Color::ok(); break;
    case Kind::remoteOnly: look.color = Color::textSecondary(); break;
    case Kind::unavailable: look.color = Color::warning(); break;
    }
    look.help = state.label() + QStringLiteral(". ") + state.help();
    if (state.kind == Kind::copying) {
        QString text = state.label();
        // The prefix is 8 characters with its space, so "Copying 43%" becomes "43%", while
        // "Copying…" doesn't match and stays whole.
        if (text.startsWith(QStringLiteral("Copying "))) text.remove(0, 8);
        look.text = text;
    }
    return look;
}

HotStateBadge::HotStateBadge(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
}

void HotStateBadge::setState(const MediaHotState& state, bool showsHere) {
    auto next = hotStateBadgeLook(state, showsHere);
    // The same look again costs no layout or repaint. A new badge has no look, so a first empty
    // one also ends here; it shows nothing because its size hint is 0 by 0 and paintEvent returns
    // early.
    if (next == look_) return;
    look_ = std::move(next);
    setToolTip(look_ ? look_->help : QString());
    setVisible(look_.has_value());
    updateGeometry();
    update();
}

// The size includes the outer margin and the padding on both sides. A symbol side of 11 without
// text gives 11 + 2 × (3 + 3) = 23 wide and 11 + 2 × (1 + 3) = 19 high.
QSize hotStateBadgeSize(const HotStateBadgeLook& look) {
    const double side = symbolSide();
    double width = side, height = side;
    if (look.text) {
        const QFontMetricsF metrics(badgeText());
        width += spacing + metrics.horizontalAdvance(*look.text);
        height = std::max(height, metrics.height());
    }
    return {int(std::ceil(width + 2 * (padX + outer))), int(std::ceil(height + 2 * (padY + outer)))};
}

void paintHotStateBadge(QPainter& p, const QRectF& box, const HotStateBadgeLook& look, qreal ratio) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = box.adjusted(outer, outer, -outer, -outer);
    QPainterPath back;
    back.addRoundedRect(pill, 2, 2);
    p.fillPath(back, QColor(0, 0, 0, 153));
    const double side = symbolSide();
    const QRectF inner = pill.adjusted(padX, padY, -padX, -padY);
    const QRectF symbolBox(inner.left(), inner.center().y() - side / 2, side, side);
    // The icon is asked for in device pixels, then marked with the ratio: a side of 11 at ratio 2
    // makes 22 pixels that draw as 11 points.
    QPixmap icon = Icons::pixmap(look.symbol, look.color, int(std::round(side * ratio)));
    icon.setDevicePixelRatio(ratio);
    p.drawPixmap(symbolBox.topLeft(), icon);
    if (look.text) {
        p.setFont(badgeText());
        p.setPen(look.color);
        // In a box of the measured size this leaves at least the text's own width, as the size was
        // rounded up.
        const QRectF textBox(symbolBox.right() + spacing, inner.top(), inner.right() - symbolBox.right() - spacing,
                             inner.height());
        p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, *look.text);
    }
    p.restore();
}

QSize HotStateBadge::sizeHint() const { return look_ ? hotStateBadgeSize(*look_) : QSize(0, 0); }

void HotStateBadge::paintEvent(QPaintEvent*) {
    if (!look_) return;
    QPainter p(this);
    paintHotStateBadge(p, QRectF(rect()), *look_, devicePixelRatioF());
}

}  // namespace lumora
