#pragma once

#include <QFont>

namespace lumora::Fonts {

// The system font at a size in points of the windows (device-independent pixels).
QFont system(double size, QFont::Weight weight = QFont::Normal);
// The same with digits of equal width, for numbers that change while shown.
QFont monospacedDigits(double size, QFont::Weight weight = QFont::Normal);

}  // namespace lumora::Fonts
