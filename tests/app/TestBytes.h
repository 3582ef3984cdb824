#pragma once

#include <cstring>

#include "dmx/Bytes.h"

namespace lumora::test {

// The bytes of a C string, without its terminator.
inline Bytes text(const char* s) { return Bytes(s, s + std::strlen(s)); }

}  // namespace lumora::test
