#pragma once

#include <QColor>

class QApplication;
class QPalette;

namespace lumora {

// The windows' one dark palette.
namespace Color {

// 0xRRGGBB in sRGB; bits above the lowest 24 are ignored.
QColor fromHex(quint32 hex, double opacity = 1.0);
// The colour with its opacity scaled by `opacity` (a palette colour is opaque, so: at that opacity).
QColor withOpacity(QColor c, double opacity);

QColor appBackground();
QColor panel();
QColor raised();
QColor hairline();
QColor textPrimary();
QColor textSecondary();
QColor accent();
QColor ok();
QColor warning();
QColor alert();
QColor idle();
QColor live();

}  // namespace Color

// The console's dark colours as a widget palette.
QPalette darkPalette();
// Fusion in the console's dark colours, for every widget of the application.
void applyDarkAppearance(QApplication& app);

}  // namespace lumora
