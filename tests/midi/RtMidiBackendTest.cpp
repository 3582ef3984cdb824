#include <cstdlib>
#include <optional>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "midi/RtMidiBackend.h"

namespace lumora {
namespace {

// A machine without the ALSA sequencer and without a running JACK server (a console started
// before its JACK session): MIDI stays off and says so, the rest of the program runs on.
TEST(RtMidiBackendWithoutServer, RefusesToOpenInsteadOfCrashing) {
    if (::access("/dev/snd/seq", R_OK | W_OK) == 0) GTEST_SKIP() << "this machine has the ALSA sequencer";
    // A server name nobody runs, for this test only.
    struct Variable {
        const char* name;
        std::optional<std::string> was;
        Variable(const char* name, const std::string& value) : name(name) {
            if (const char* old = std::getenv(name)) was = old;
            ::setenv(name, value.c_str(), 1);
        }
        ~Variable() {
            if (was) ::setenv(name, was->c_str(), 1);
            else ::unsetenv(name);
        }
    };
    const Variable server("JACK_DEFAULT_SERVER", "lumora-none-" + std::to_string(::getpid()));
    const Variable noStart("JACK_NO_START_SERVER", "1");

    RtMidiBackend backend;
    EXPECT_NE(backend.openClient(QStringLiteral("Lumora")), 0);
    EXPECT_NE(backend.openVirtualInput(QStringLiteral("Lumora"), [](std::span<const uint8_t>) {}), 0);
    EXPECT_TRUE(backend.connectSources([](std::span<const uint8_t>) {}).empty());
    EXPECT_TRUE(backend.destinations().empty());
    backend.send(QStringLiteral("LPX MIDI"), {{0x90, 1, 2}});

    RtMidiBackend never;  // no client asked for at all
    EXPECT_NE(never.openVirtualInput(QStringLiteral("Lumora"), [](std::span<const uint8_t>) {}), 0);
}

}  // namespace
}  // namespace lumora
