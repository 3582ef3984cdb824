#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

namespace lumora::Icons {

// The console's own drawings of the symbols its views name ("pause.circle", "network", ...).
// Each SVG draws in currentColor, which takes the colour asked for.
bool has(const QString& symbol);
// A square picture `size` pixels wide; empty for a symbol we have no drawing of.
QPixmap pixmap(const QString& symbol, const QColor& color, int size);

}  // namespace lumora::Icons
