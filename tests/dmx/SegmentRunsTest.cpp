/*
 * Checks how a batch of datagrams is split into runs that can be joined and later cut back into
 * the same datagrams. segmentRunLength answers only for the front of what it is given, so a helper
 * calls it until the batch is used up, and the cases compare the resulting lengths. A run keeps to
 * one destination and one size, except that its last member may be shorter.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dmx/SegmentRuns.h"

using namespace lumora;

namespace {

constexpr uint32_t kBroadcast = 0x0AFFFFFF;
constexpr uint32_t kNode = 0x0A000005;

// `count` datagrams of `size` bytes to one destination.
std::vector<SegmentCandidate> many(size_t count, size_t size, uint32_t address = kBroadcast, uint16_t port = 6454) {
    return std::vector<SegmentCandidate>(count, {address, port, size});
}

std::vector<SegmentCandidate> join(std::initializer_list<std::vector<SegmentCandidate>> parts) {
    std::vector<SegmentCandidate> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The lengths of the runs a whole batch is cut into.
std::vector<size_t> runsOf(const std::vector<SegmentCandidate>& batch) {
    std::vector<size_t> runs;
    std::span<const SegmentCandidate> rest(batch);
    while (!rest.empty()) {
        const size_t n = segmentRunLength(rest);
        // A run of 0 would loop for ever, and one longer than the rest would take subspan out of
        // its range.
        if (n == 0 || n > rest.size()) {
            ADD_FAILURE() << "run of " << n << " with " << rest.size() << " left";
            break;
        }
        runs.push_back(n);
        rest = rest.subspan(n);
    }
    return runs;
}

}  // namespace

TEST(SegmentRuns, JoinOnlyWhatTheSystemCutsBackIntoTheSameDatagrams) {
    struct Case {
        const char* what;
        std::vector<SegmentCandidate> batch;
        // Cutting by a fixed size can leave a short piece only at the end, so 530, 530, 100, 100
        // becomes 3 and 1. Count and bytes are limited separately: 70 datagrams of 638 bytes stop
        // at 64, while 1400-byte ones stop at 46, or 64,400 bytes, since a 47th would make 65,800
        // and an IPv4 datagram holds at most 65,535.
        std::vector<size_t> runs;
    } cases[] = {
        {"nothing", {}, {}},
        {"one datagram", many(1, 530), {1}},
        {"a frame of 64 ArtDmx to one broadcast address", many(64, 530), {64}},
        {"at most 64 in a run", many(70, 638), {64, 6}},
        {"a shorter last datagram joins and ends the run", join({many(3, 530), many(1, 100), many(2, 530)}), {4, 2}},
        {"a longer datagram starts a run", join({many(1, 100), many(3, 530)}), {1, 3}},
        {"two shorter ones: only the first joins", join({many(2, 530), many(2, 100)}), {3, 1}},
        {"another port", join({many(2, 530), many(2, 530, kBroadcast, 6455)}), {2, 2}},
        {"another address", join({many(2, 530), many(2, 530, kNode)}), {2, 2}},
        {"destinations taking turns",
         join({many(1, 530, kNode), many(1, 530), many(1, 530, kNode), many(1, 530)}), {1, 1, 1, 1}},
        {"empty datagrams stay alone", join({many(2, 0), many(1, 530), many(1, 0)}), {1, 1, 1, 1}},
        {"the largest unfragmented datagram", many(3, kMaxSegmentSize), {3}},
        {"larger ones are sent alone", many(2, kMaxSegmentSize + 1), {1, 1}},
        {"the whole run fits one IPv4 datagram", many(50, 1400), {46, 4}},
        {"a shorter last one that just fits", join({many(46, 1400), many(1, kMaxRunBytes - 46 * 1400)}), {47}},
        {"a shorter last one a byte too long", join({many(46, 1400), many(1, kMaxRunBytes - 46 * 1400 + 1)}), {46, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(runsOf(c.batch), c.runs);
    }
}
