#include "ui/kit/Palette.h"

#include <algorithm>

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace lumora {

QColor Color::fromHex(quint32 hex, double opacity) {
    QColor c(int((hex >> 16) & 0xFF), int((hex >> 8) & 0xFF), int(hex & 0xFF));
    c.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return c;
}

QColor Color::withOpacity(QColor c, double opacity) {
    c.setAlphaF(float(std::clamp(opacity, 0.0, 1.0) * c.alphaF()));
    return c;
}

QColor Color::appBackground() { return fromHex(0x08121A); }
QColor Color::panel() { return fromHex(0x15202A); }
QColor Color::raised() { return fromHex(0x1F2B36); }
QColor Color::hairline() { return fromHex(0x2A3846); }
QColor Color::textPrimary() { return fromHex(0xE8EEF3); }
QColor Color::textSecondary() { return fromHex(0x98A6B3); }
QColor Color::accent() { return fromHex(0x22D3EE); }
QColor Color::ok() { return fromHex(0x34D399); }
QColor Color::warning() { return fromHex(0xFBBF24); }
QColor Color::alert() { return fromHex(0xF87171); }
QColor Color::idle() { return fromHex(0x6B7280); }
QColor Color::live() { return fromHex(0xDC2626); }

QPalette darkPalette() {
    QPalette p;
    p.setColor(QPalette::Window, Color::panel());
    p.setColor(QPalette::WindowText, Color::textPrimary());
    p.setColor(QPalette::Base, Color::appBackground());
    p.setColor(QPalette::AlternateBase, Color::raised());
    p.setColor(QPalette::Text, Color::textPrimary());
    p.setColor(QPalette::PlaceholderText, Color::textSecondary());
    p.setColor(QPalette::Button, Color::raised());
    p.setColor(QPalette::ButtonText, Color::textPrimary());
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, Color::accent());
    p.setColor(QPalette::HighlightedText, Color::appBackground());
    p.setColor(QPalette::ToolTipBase, Color::raised());
    p.setColor(QPalette::ToolTipText, Color::textPrimary());
    p.setColor(QPalette::Link, Color::accent());
    p.setColor(QPalette::Mid, Color::hairline());
    p.setColor(QPalette::Dark, Color::appBackground());
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, Color::textSecondary());
    return p;
}

void applyDarkAppearance(QApplication& app) {
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setPalette(darkPalette());
}

}  // namespace lumora
