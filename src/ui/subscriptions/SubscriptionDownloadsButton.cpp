/*
 * Paints a tool button from one stored download summary: a plain arrow when idle, or a ring with a
 * smaller arrow and a count badge while downloads run. setStatus stores the summary and asks for a
 * repaint; paintEvent reads only that copy and gets the arc and badge from the two static helpers,
 * which need no widget.
 */
#include "ui/subscriptions/SubscriptionDownloadsButton.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionToolButton>
#include <QStylePainter>

#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/PlainText.h"

namespace lumora {

SubscriptionDownloadsButton::SubscriptionDownloadsButton(QWidget* parent) : QToolButton(parent) {
    setAutoRaise(true);
    setAccessibleName(QStringLiteral("Downloads"));
    setStatus({});
}

std::optional<double> SubscriptionDownloadsButton::ringArc(const SubscriptionViewTexts::Downloads& status) {
    if (status.running == 0 || !status.fraction) return std::nullopt;
    // A fraction of 0 becomes 0.02, an arc of 7.2 degrees, and a value above 1 just closes the
    // ring.
    return std::clamp(*status.fraction, 0.02, 1.0);
}

QString SubscriptionDownloadsButton::badgeText(const SubscriptionViewTexts::Downloads& status) {
    return status.running >= 2 ? QString::number(status.running) : QString();
}

void SubscriptionDownloadsButton::setStatus(const SubscriptionViewTexts::Downloads& status) {
    const QString text = SubscriptionViewTexts::statusText(status);
    setToolTip(plainToolTip(text));
    setAccessibleDescription(text);
    // The texts are set before this check because the constructor passes a summary equal to the
    // initial one and still needs them filled in.
    if (status == shown) return;
    shown = status;
    update();
}

QSize SubscriptionDownloadsButton::sizeHint() const { return {38, 30}; }

void SubscriptionDownloadsButton::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The style paints only the button's own background and hover look; a leftover icon or text
    // would show beneath the drawing below.
    option.icon = QIcon();
    option.text.clear();
    p.drawComplexControl(QStyle::CC_ToolButton, option);

    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(QPointF(width() / 2.0 - 9, height() / 2.0 - 9), QSizeF(18, 18));
    if (shown.running == 0) {
        p.drawPixmap(frame.toRect(), Icons::pixmap(QStringLiteral("arrow.down.circle"), Color::textPrimary(), 36));
        return;
    }
    // A pen 2 wide reaches 1 to each side of its path, so the inset keeps the stroke inside the
    // frame.
    const QRectF ring = frame.adjusted(1, 1, -1, -1);
    QPen track(Color::withOpacity(Color::textSecondary(), 0.35), 2);
    track.setCapStyle(Qt::FlatCap);
    p.setPen(track);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(ring);
    // Without a known fraction only the faint track shows. A fraction of 0.25 gives a span of
    // -1440, a quarter turn clockwise.
    if (const auto arc = ringArc(shown)) {
        QPen filled(Color::accent(), 2);
        filled.setCapStyle(Qt::RoundCap);
        p.setPen(filled);
        // From the top, clockwise: Qt counts sixteenths of a degree, anticlockwise from three o'clock.
        p.drawArc(ring, 90 * 16, -int(*arc * 360 * 16));
    }
    p.drawPixmap(frame.adjusted(4.5, 4.5, -4.5, -4.5).toRect(), Icons::pixmap(QStringLiteral("arrow.down"), Color::accent(), 18));

    const QString badge = badgeText(shown);
    if (badge.isEmpty()) return;
    QFont f = Fonts::system(8, QFont::Bold);
    p.setFont(f);
    const QFontMetricsF m(f);
    const QSizeF size(std::max(m.horizontalAdvance(badge) + 6, m.height()), m.height());
    QRectF pill(QPointF(frame.right() - size.width() / 2 + 6, frame.top() - size.height() / 2 - 5), size);
    // At the hinted height of 30 the frame starts at 6, so the pill's top comes to 1 minus half
    // its height; it is moved down to 0 rather than cut off.
    pill.moveTop(std::max(0.0, pill.top()));
    pill.moveRight(std::min(double(width()), pill.right()));
    p.setPen(Qt::NoPen);
    p.setBrush(Color::accent());
    p.drawRoundedRect(pill, size.height() / 2, size.height() / 2);
    p.setPen(Qt::white);
    p.drawText(pill, Qt::AlignCenter, badge);
}

}  // namespace lumora
