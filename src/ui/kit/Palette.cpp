#include "ui/kit/Palette.h"

#include <algorithm>

#include <QApplication>
#include <QPalette>

#include "ui/kit/Style.h"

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

namespace {

// One colour per role for enabled widgets. Every role is given, so none falls back to the style's
// light palette (its white Light was the glow under disabled menu text).
QColor enabledRole(QPalette::ColorRole role) {
    switch (role) {
    case QPalette::Window: return Color::panel();
    case QPalette::WindowText: return Color::textPrimary();
    case QPalette::Base: return Color::appBackground();
    case QPalette::AlternateBase: return Color::raised();
    case QPalette::Text: return Color::textPrimary();
    case QPalette::PlaceholderText: return Color::textSecondary();
    case QPalette::Button: return Color::raised();
    case QPalette::ButtonText: return Color::textPrimary();
    case QPalette::BrightText: return Qt::white;
    case QPalette::Light: return Color::hairline();
    case QPalette::Midlight: return Color::fromHex(0x25313E);  // between raised and hairline
    case QPalette::Mid: return Color::hairline();
    case QPalette::Dark: return Color::appBackground();
    case QPalette::Shadow: return Qt::black;
    case QPalette::Highlight: return Color::accent();
    case QPalette::HighlightedText: return Color::appBackground();
    case QPalette::ToolTipBase: return Color::raised();
    case QPalette::ToolTipText: return Color::textPrimary();
    case QPalette::Link: return Color::accent();
    case QPalette::LinkVisited: return Color::accent();
    default: return Color::accent();  // roles of later Qt versions (Accent)
    }
}

// Disabled: dim text and no bright etch. The style draws disabled text a second time, a pixel down
// and right, in Light; in the background's own colour that copy disappears.
QColor disabledRole(QPalette::ColorRole role) {
    switch (role) {
    case QPalette::WindowText:
    case QPalette::Text:
    case QPalette::ButtonText:
    case QPalette::ToolTipText: return Color::textSecondary();
    case QPalette::PlaceholderText: return Color::idle();
    case QPalette::BrightText: return Color::textSecondary();
    case QPalette::Light:
    case QPalette::Midlight: return Color::panel();
    case QPalette::Highlight: return Color::idle();
    case QPalette::HighlightedText: return Color::textPrimary();
    case QPalette::Link:
    case QPalette::LinkVisited: return Color::textSecondary();
    default: return enabledRole(role);
    }
}

}  // namespace

QPalette darkPalette() {
    QPalette p;
    for (int r = 0; r < QPalette::NColorRoles; ++r) {
        const auto role = QPalette::ColorRole(r);
        if (role == QPalette::NoRole) continue;
        p.setColor(QPalette::Active, role, enabledRole(role));
        p.setColor(QPalette::Inactive, role, enabledRole(role));
        p.setColor(QPalette::Disabled, role, disabledRole(role));
    }
    return p;
}

void applyDarkAppearance(QApplication& app) {
    app.setStyle(new LumoraStyle);
    app.setPalette(darkPalette());
}

}  // namespace lumora
