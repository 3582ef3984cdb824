#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace lumora {

// A datagram of a batch as far as the system's segmented send cares: where it goes and how long it is.
struct SegmentCandidate {
    uint32_t address = 0;  // IPv4, first number in the top byte
    uint16_t port = 0;
    size_t size = 0;
    bool operator==(const SegmentCandidate&) const = default;
};

// The system cuts one segmented send into at most this many datagrams.
inline constexpr size_t kMaxSegments = 64;
// A plain send fragments a longer datagram on Ethernet where a segmented one is refused.
inline constexpr size_t kMaxSegmentSize = 1472;
// Before it is cut, the whole run is one IPv4 datagram.
inline constexpr size_t kMaxRunBytes = 65507;

// How many datagrams from the start of `batch` go out as one segmented send: the first, each
// following one to the same destination with the same size, and at most one shorter one that
// ends the run (the system cuts every segment but the last to the first one's size). An empty
// datagram never joins: it would add no bytes to cut.
constexpr size_t segmentRunLength(std::span<const SegmentCandidate> batch) {
    if (batch.empty()) return 0;
    const SegmentCandidate& first = batch.front();
    if (first.size == 0 || first.size > kMaxSegmentSize) return 1;
    size_t count = 1;
    size_t bytes = first.size;
    while (count < batch.size() && count < kMaxSegments) {
        const SegmentCandidate& next = batch[count];
        if (next.address != first.address || next.port != first.port || next.size == 0 || next.size > first.size ||
            bytes + next.size > kMaxRunBytes)
            break;
        bytes += next.size;
        ++count;
        if (next.size < first.size) break;
    }
    return count;
}

}  // namespace lumora
