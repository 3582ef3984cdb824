#pragma once

#include <array>
#include <cstdint>

namespace lumora {

// The 128 velocity colours the APC mini mk2 and the Launchpads share, as 0xRRGGBB.
extern const std::array<uint32_t, 128> kPadPalette;

// The palette entry nearest to a colour (components 0 to 1, clamped): hue at full brightness and
// brightness both count; black only for colours darker than 0.04; ties go to the lower index.
int padPaletteIndex(double red, double green, double blue);

}  // namespace lumora
