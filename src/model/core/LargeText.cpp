#include "model/core/LargeText.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include <sys/mman.h>

#include "model/core/LargeBuffer.h"

namespace lumora {

namespace {
// Below this a text is an ordinary block: a mapping of its own would cost more than it gives.
constexpr size_t largeTextMapped = size_t(1) << 20;
constexpr size_t largeTextPage = 4096;
}  // namespace

LargeText::LargeText(size_t size, size_t capacity) {
    allocate(capacity > size ? capacity : size);
    used = size;
}

LargeText::~LargeText() { free(); }

LargeText::LargeText(LargeText&& other) noexcept
    : bytes(std::exchange(other.bytes, nullptr)), used(std::exchange(other.used, 0)), room(std::exchange(other.room, 0)),
      mapped(std::exchange(other.mapped, false)), releasedUpTo(std::exchange(other.releasedUpTo, 0)) {}

LargeText& LargeText::operator=(LargeText&& other) noexcept {
    if (this != &other) {
        free();
        bytes = std::exchange(other.bytes, nullptr);
        used = std::exchange(other.used, 0);
        room = std::exchange(other.room, 0);
        mapped = std::exchange(other.mapped, false);
        releasedUpTo = std::exchange(other.releasedUpTo, 0);
    }
    return *this;
}

void LargeText::allocate(size_t capacity) {
    if (capacity == 0) return;
    if (capacity < largeTextMapped) {
        bytes = static_cast<char*>(std::calloc(capacity, 1));
        if (!bytes) throw std::bad_alloc();
        room = capacity;
        return;
    }
    // On a huge page's boundary: each step given back is then whole huge pages, and the pages
    // still to be read are never split into small ones.
    const size_t length = (capacity + largeTextPage - 1) & ~(largeTextPage - 1);
    void* const at = ::mmap(nullptr, length + releaseStep, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) throw std::bad_alloc();
    const auto mappedAt = reinterpret_cast<uintptr_t>(at);
    const uintptr_t aligned = (mappedAt + releaseStep - 1) & ~uintptr_t(releaseStep - 1);
    if (aligned > mappedAt) ::munmap(at, aligned - mappedAt);
    if (const uintptr_t tail = mappedAt + length + releaseStep - (aligned + length))
        ::munmap(reinterpret_cast<void*>(aligned + length), tail);
    bytes = reinterpret_cast<char*>(aligned);
    room = length;
    mapped = true;
    adviseLargeBuffer(bytes, room);
}

void LargeText::free() {
    if (!bytes) return;
    if (mapped) ::munmap(bytes, room);
    else std::free(bytes);
    bytes = nullptr;
    used = room = releasedUpTo = 0;
    mapped = false;
}

void LargeText::resize(size_t size) {
    if (size > room) {
        // Half as much again: a text read to its end in steps grows a few times at most.
        LargeText larger(0, std::max(size, room + room / 2));
        if (used) std::memcpy(larger.bytes, bytes, used);
        *this = std::move(larger);
    }
    used = size;
}

void LargeText::releaseBefore(size_t offset) {
    if (!mapped) return;
    offset = std::min(offset, room) / releaseStep * releaseStep;
    if (offset <= releasedUpTo) return;
    // Already our pages: giving them back cannot fail in a way that matters to the reader.
    ::madvise(bytes + releasedUpTo, offset - releasedUpTo, MADV_DONTNEED);
    releasedUpTo = offset;
}

}  // namespace lumora
