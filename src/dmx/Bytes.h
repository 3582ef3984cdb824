#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace lumora {

// Packets as the wire carries them: builders return Bytes, parsers read a ByteView.
using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;

}  // namespace lumora
