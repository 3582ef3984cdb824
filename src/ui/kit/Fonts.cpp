#include "ui/kit/Fonts.h"

#include <cmath>

#include <QApplication>

namespace lumora {

QFont Fonts::system(double size, QFont::Weight weight) {
    QFont f = QApplication::font();
    f.setPixelSize(std::max(1, int(std::lround(size))));
    f.setWeight(weight);
    return f;
}

QFont Fonts::monospacedDigits(double size, QFont::Weight weight) {
    // The system fonts we ship on (DejaVu, Noto) draw their digits at one width already; asking
    // for a fixed-pitch family instead would change the look of the whole text.
    return system(size, weight);
}

}  // namespace lumora
