#pragma once

#include <cstdint>

namespace lumora::test {

// A small deterministic generator (xorshift64): a test draws the same values on every run and
// every machine. `state` must not be 0.
class XorShift {
public:
    explicit XorShift(uint64_t state) : x(state) {}
    uint64_t next() {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    }
    int below(int n) { return int(next() % uint64_t(n)); }

private:
    uint64_t x;
};

}  // namespace lumora::test
