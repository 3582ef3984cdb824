#pragma once

#include <cstdint>

namespace lumora {

// Each channel of a 32-bit pixel times alpha/255, rounded as Qt's BYTE_MUL rounds it.
inline uint32_t byteMul(uint32_t x, uint32_t alpha) {
    uint32_t t = (x & 0xFF00FFu) * alpha;
    t = ((t + ((t >> 8) & 0xFF00FFu) + 0x800080u) >> 8) & 0xFF00FFu;
    x = ((x >> 8) & 0xFF00FFu) * alpha;
    x = (x + ((x >> 8) & 0xFF00FFu) + 0x800080u) & 0xFF00FF00u;
    return x | t;
}

}  // namespace lumora
