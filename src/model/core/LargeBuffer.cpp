/*
 * Advises Linux to use huge pages for buffers of 4 MiB and more.
 */
#include "model/core/LargeBuffer.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace lumora {

void adviseLargeBuffer(void* data, size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr size_t page = 4096, worthIt = size_t(4) << 20;
    if (size < worthIt) return;
    // Rounds the start up and the end down, so the advice never touches pages shared with
    // neighbouring memory.
    const auto first = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~uintptr_t(page - 1);
    const auto last = (reinterpret_cast<uintptr_t>(data) + size) & ~uintptr_t(page - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

}  // namespace lumora
