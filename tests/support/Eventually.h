#pragma once

#include <chrono>
#include <thread>

namespace lumora::test {

// Waits, a few seconds at most, until `done` holds; false if it never did. For what another
// thread does, where there is no clock to inject.
template <class Done>
bool eventually(Done done) {
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(1ms);
    }
    return done();
}

}  // namespace lumora::test
