#include "ui/kit/Style.h"

#include <cmath>

#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"

namespace lumora {

namespace {

// The box of a check or radio indicator: square, centred in its rect, its edges on the middle of
// device pixels (whatever the painter's offset) so a one-pixel edge stays sharp.
QRectF indicatorBox(const QRect& rect, const QPainter& p) {
    const int side = std::min(rect.width(), rect.height()) - 1;
    QRectF box(0, 0, side, side);
    box.moveCenter(QRectF(rect).center());
    const QPointF origin = p.deviceTransform().map(QPointF(0, 0));
    const auto onPixelMiddle = [](double at, double offset) { return std::floor(at + offset) + 0.5 - offset; };
    box.moveTopLeft({onPixelMiddle(box.left(), origin.x()), onPixelMiddle(box.top(), origin.y())});
    return box;
}

struct IndicatorColors {
    QColor edge;
    QColor fill;
    QColor mark;
};

// Off: a light edge on the darkest colour, so the box shows on panels, rows and alternate rows
// alike. On: filled in the accent with a dark mark. Disabled: the same in dim greys.
IndicatorColors indicatorColors(const QStyleOption& option, bool on) {
    const bool enabled = option.state & QStyle::State_Enabled;
    const bool hovered = enabled && (option.state & QStyle::State_MouseOver);
    const QColor lit = enabled ? Color::accent() : Color::idle();
    // On a selected row, which is filled with the accent itself, a dark edge keeps the box apart.
    if (on) return {option.state & QStyle::State_Selected ? Color::appBackground() : lit, lit, Color::appBackground()};
    const QColor edge = hovered ? Color::accent() : enabled ? Color::textSecondary() : Color::withOpacity(Color::idle(), 0.7);
    return {edge, Color::appBackground(), lit};
}

void drawCheckIndicator(const QStyleOption& option, QPainter& p) {
    const bool partial = option.state & QStyle::State_NoChange;
    const bool on = partial || (option.state & QStyle::State_On);
    const IndicatorColors colors = indicatorColors(option, on);
    const QRectF box = indicatorBox(option.rect, p);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colors.edge, 1));
    p.setBrush(colors.fill);
    p.drawRoundedRect(box, 3, 3);
    QPen mark(colors.mark, std::max(1.5, box.width() / 7.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(mark);
    p.setBrush(Qt::NoBrush);
    const auto at = [&](double x, double y) { return QPointF(box.left() + x * box.width(), box.top() + y * box.height()); };
    if (partial) {
        p.drawLine(at(0.27, 0.5), at(0.73, 0.5));
    } else if (on) {
        QPainterPath tick(at(0.24, 0.52));
        tick.lineTo(at(0.42, 0.70));
        tick.lineTo(at(0.76, 0.32));
        p.drawPath(tick);
    }
    p.restore();
}

void drawRadioIndicator(const QStyleOption& option, QPainter& p) {
    const bool on = option.state & QStyle::State_On;
    const IndicatorColors colors = indicatorColors(option, false);
    const QRectF box = indicatorBox(option.rect, p);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const bool enabled = option.state & QStyle::State_Enabled;
    const QColor lit = enabled ? Color::accent() : Color::idle();
    p.setPen(QPen(on ? lit : colors.edge, 1));
    p.setBrush(colors.fill);
    p.drawEllipse(box);
    if (on) {
        p.setPen(Qt::NoPen);
        p.setBrush(lit);
        const double dot = box.width() * 0.5;
        p.drawEllipse(QRectF(box.center().x() - dot / 2, box.center().y() - dot / 2, dot, dot));
    }
    p.restore();
}

}  // namespace

LumoraStyle::LumoraStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void LumoraStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const {
    if (option && painter) {
        switch (element) {
        case PE_IndicatorCheckBox:
        case PE_IndicatorItemViewItemCheck: drawCheckIndicator(*option, *painter); return;
        case PE_IndicatorRadioButton: drawRadioIndicator(*option, *painter); return;
        default: break;
        }
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void LumoraStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
    QProxyStyle::drawControl(element, option, painter, widget);
    // Fusion's divider is a shade of the menu's own dark colour; a faint light line groups the items.
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element != CE_MenuItem || !item || item->menuItemType != QStyleOptionMenuItem::Separator || !item->text.isEmpty())
        return;
    const QRect r = item->rect;
    painter->save();
    painter->setPen(Color::withOpacity(Color::textSecondary(), 0.3));
    painter->drawLine(r.left() + 6, r.center().y(), r.right() - 6, r.center().y());
    painter->restore();
}

int LumoraStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    // Fusion pads a tab's icon and text by 12 a side; 7 keeps them apart and saves a tab's width in seven.
    if (metric == PM_TabBarTabHSpace) return 14;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int LumoraStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                           QStyleHintReturn* returnData) const {
    // The desktop theme's stock pictures (a green tick on OK) are none of the console's.
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

std::optional<LumoraStyle::MessageSymbol> LumoraStyle::messageSymbol(StandardPixmap pixmap) {
    switch (pixmap) {
    case SP_MessageBoxInformation: return MessageSymbol{QStringLiteral("info.circle"), Color::accent()};
    case SP_MessageBoxWarning: return MessageSymbol{QStringLiteral("exclamationmark.triangle.fill"), Color::warning()};
    case SP_MessageBoxCritical: return MessageSymbol{QStringLiteral("xmark.octagon.fill"), Color::alert()};
    case SP_MessageBoxQuestion: return MessageSymbol{QStringLiteral("questionmark.circle"), Color::accent()};
    default: return std::nullopt;
    }
}

QIcon LumoraStyle::standardIcon(StandardPixmap pixmap, const QStyleOption* option, const QWidget* widget) const {
    if (const auto symbol = messageSymbol(pixmap)) {
        QIcon icon;
        // Sharp at the message box's size on any screen scale.
        for (int size : {32, 48, 64, 96}) icon.addPixmap(Icons::pixmap(symbol->symbol, symbol->color, size));
        if (!icon.isNull()) return icon;
    }
    return QProxyStyle::standardIcon(pixmap, option, widget);
}

}  // namespace lumora
