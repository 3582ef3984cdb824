#pragma once

#include <cstddef>

namespace lumora {

// A text's bytes in memory of our own: large ones mapped apart (backed by huge pages where the
// system can), so that a stretch nothing reads again goes back to the system while the rest is
// still being read. Room not yet written reads as zeros.
class LargeText {
public:
    // Stretches are given back in steps of this many bytes (a huge page).
    static constexpr size_t releaseStep = size_t(2) << 20;

    LargeText() = default;
    // `size` bytes of zeros, with room for `capacity` in all.
    explicit LargeText(size_t size, size_t capacity = 0);
    ~LargeText();
    LargeText(LargeText&& other) noexcept;
    LargeText& operator=(LargeText&& other) noexcept;
    LargeText(const LargeText&) = delete;
    LargeText& operator=(const LargeText&) = delete;

    char* data() { return bytes; }
    const char* data() const { return bytes; }
    size_t size() const { return used; }
    size_t capacity() const { return room; }
    // Grows the room when needed (the bytes may move); bytes past the old size are unspecified
    // unless they were never written.
    void resize(size_t size);

    // Gives back every whole step before `offset`: those bytes are never read again (they read as
    // zeros if they are). Only a mapped text gives anything back.
    void releaseBefore(size_t offset);
    // Bytes given back so far.
    size_t released() const { return releasedUpTo; }

private:
    void allocate(size_t capacity);
    void free();

    char* bytes = nullptr;
    size_t used = 0, room = 0;
    bool mapped = false;
    size_t releasedUpTo = 0;
};

}  // namespace lumora
