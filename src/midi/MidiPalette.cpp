/*
 * Finds the pad colour nearest to a wanted one by comparing hue and brightness separately. Both
 * the wanted colour and the palette are split into a hue scaled to full brightness and the
 * brightness itself, and the smallest squared distance over those four numbers wins. The split
 * palette is built once, on the first lookup, and shared by later ones.
 */
#include "midi/MidiPalette.h"

#include <algorithm>
#include <cmath>

namespace lumora {

// An entry's position is the number sent to the controller, so the order must not change.
const std::array<uint32_t, 128> kPadPalette{
    0x000000, 0x1E1E1E, 0x7F7F7F, 0xFFFFFF, 0xFF4C4C, 0xFF0000, 0x590000, 0x190000,
    0xFFBD6C, 0xFF5400, 0x591D00, 0x271B00, 0xFFFF4C, 0xFFFF00, 0x595900, 0x191900,
    0x88FF4C, 0x54FF00, 0x1D5900, 0x142B00, 0x4CFF4C, 0x00FF00, 0x005900, 0x001900,
    0x4CFF5E, 0x00FF19, 0x00590D, 0x001902, 0x4CFF88, 0x00FF55, 0x00591D, 0x001F12,
    0x4CFFB7, 0x00FF99, 0x005935, 0x001912, 0x4CC3FF, 0x00A9FF, 0x004152, 0x001019,
    0x4C88FF, 0x0055FF, 0x001D59, 0x000819, 0x4C4CFF, 0x0000FF, 0x000059, 0x000019,
    0x874CFF, 0x5400FF, 0x190064, 0x0F0030, 0xFF4CFF, 0xFF00FF, 0x590059, 0x190019,
    0xFF4C87, 0xFF0054, 0x59001D, 0x220013, 0xFF1500, 0x993500, 0x795100, 0x436400,
    0x033900, 0x005735, 0x00547F, 0x0000FF, 0x00454F, 0x2500CC, 0x7F7F7F, 0x202020,
    0xFF0000, 0xBDFF2D, 0xAFED06, 0x64FF09, 0x108B00, 0x00FF87, 0x00A9FF, 0x002AFF,
    0x3F00FF, 0x7A00FF, 0xB21A7D, 0x402100, 0xFF4A00, 0x88E106, 0x72FF15, 0x00FF00,
    0x3BFF26, 0x59FF71, 0x38FFCC, 0x5B8AFF, 0x3151C6, 0x877FE9, 0xD31DFF, 0xFF005D,
    0xFF7F00, 0xB9B000, 0x90FF00, 0x835D07, 0x392B00, 0x144C10, 0x0D5038, 0x15152A,
    0x16205A, 0x693C1C, 0xA8000A, 0xDE513D, 0xD86A1C, 0xFFE126, 0x9EE12F, 0x67B50F,
    0x1E1E30, 0xDCFF6B, 0x80FFBD, 0x9A99FF, 0x8E66FF, 0x404040, 0x757575, 0xE0FFFF,
    0xA00000, 0x350000, 0x1AD000, 0x074200, 0xB9B000, 0x3F3100, 0xB35F00, 0x4B1502,
};

namespace {

struct HueAndValue {
    double r, g, b, v;
};

// NaN counts as 0, like any other number from outside that is not one.
double clampUnit(double x) { return x >= 0 ? std::min(x, 1.0) : 0.0; }

// 0x590000 becomes hue (1, 0, 0) with brightness 0.349. Black has no hue and stays all zeros,
// which avoids dividing by zero.
HueAndValue normalised(double r, double g, double b) {
    const double v = std::max({r, g, b});
    if (v > 0) return {r / v, g / v, b / v, v};
    return {r, g, b, v};
}

const std::array<HueAndValue, 128>& normalisedPalette() {
    static const std::array<HueAndValue, 128> table = [] {
        std::array<HueAndValue, 128> t{};
        for (size_t i = 0; i < t.size(); ++i) {
            const uint32_t c = kPadPalette[i];
            t[i] = normalised(((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
        }
        return t;
    }();
    return table;
}

}  // namespace

int padPaletteIndex(double red, double green, double blue) {
    const HueAndValue want = normalised(clampUnit(red), clampUnit(green), clampUnit(blue));
    const auto& palette = normalisedPalette();
    int best = -1;
    double bestDistance = 0;
    // Entry 0 is tried only for very dark colours. Black itself needs it: starting at 1, it would
    // get the dark red at 7.
    for (int i = want.v < 0.04 ? 0 : 1; i < 128; ++i) {
        const HueAndValue& p = palette[size_t(i)];
        const double d = (p.r - want.r) * (p.r - want.r) + (p.g - want.g) * (p.g - want.g) +
                         (p.b - want.b) * (p.b - want.b) + (p.v - want.v) * (p.v - want.v);
        // The strict comparison keeps the earlier of two equal entries: full red stands at 5 and
        // 72 and gives 5. Half red (0.5, 0, 0) gives 120, whose brightness of 0.627 is closer than
        // the 0.349 of entry 6.
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

}  // namespace lumora
