#pragma once

#include <cstddef>

namespace lumora {

// Asks the system to back a large buffer (a show file's text or its parsed document) with huge
// pages where it can: faulting in half a gigabyte 4 KiB at a time costs more than parsing it.
// Only a hint; small buffers and other systems are left alone.
void adviseLargeBuffer(void* data, size_t size);

}  // namespace lumora
