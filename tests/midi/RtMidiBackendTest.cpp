#include <cstdlib>
#include <optional>
#include <string>

#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "MidiLogLines.h"
#include "midi/RtMidiBackend.h"

namespace lumora {
namespace {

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

// What the process writes on standard error while it lives (libjack's own messages go there).
class StandardError {
public:
    StandardError() : file(std::tmpfile()), saved(::dup(2)) {
        std::fflush(stderr);
        ::dup2(::fileno(file), 2);
    }
    ~StandardError() {
        restore();
        std::fclose(file);
    }
    std::string text() {
        restore();
        std::string all;
        std::rewind(file);
        for (int c; (c = std::fgetc(file)) != EOF;) all.push_back(char(c));
        return all;
    }

private:
    void restore() {
        if (saved < 0) return;
        std::fflush(stderr);
        ::dup2(saved, 2);
        ::close(saved);
        saved = -1;
    }
    std::FILE* file;
    int saved;
};

int occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// A machine without the ALSA sequencer and without a running JACK server (a console started
// before its JACK session): MIDI stays off and says so, the rest of the program runs on.
TEST(RtMidiBackendWithoutServer, RefusesToOpenInsteadOfCrashing) {
    if (::access("/dev/snd/seq", R_OK | W_OK) == 0) GTEST_SKIP() << "this machine has the ALSA sequencer";
    // A server name nobody runs, for this test only.
    const Variable server("JACK_DEFAULT_SERVER", "lumora-none-" + std::to_string(::getpid()));
    const Variable noStart("JACK_NO_START_SERVER", "1");

    RtMidiBackend backend;
    EXPECT_NE(backend.openClient(QStringLiteral("Lumora")), 0);
    EXPECT_NE(backend.openVirtualInput(QStringLiteral("Lumora"), [](std::span<const uint8_t>) {}), 0);
    EXPECT_TRUE(backend.connectSources([](std::span<const uint8_t>) {}, {}).empty());
    EXPECT_TRUE(backend.sourcesSendingToVirtualInput().empty());
    EXPECT_TRUE(backend.destinations().empty());
    backend.send(QStringLiteral("LPX MIDI"), {{0x90, 1, 2}});

    RtMidiBackend never;  // no client asked for at all
    EXPECT_NE(never.openVirtualInput(QStringLiteral("Lumora"), [](std::span<const uint8_t>) {}), 0);
}

// The console asks again each second while no server runs: the operator hears of it once, from
// the console and from libjack, and a server that later stops cannot end the console by SIGPIPE.
TEST(RtMidiBackendWithoutServer, AskingAgainSaysNothingNew) {
    if (::access("/dev/snd/seq", R_OK | W_OK) == 0) GTEST_SKIP() << "this machine has the ALSA sequencer";
    const Variable server("JACK_DEFAULT_SERVER", "lumora-none-again-" + std::to_string(::getpid()));
    const Variable noStart("JACK_NO_START_SERVER", "1");

    test::MidiLogLines log;
    StandardError err;
    RtMidiBackend backend;
    for (int look = 0; look < 4; ++look) {
        EXPECT_NE(backend.openClient(QStringLiteral("Lumora")), 0);
        EXPECT_FALSE(backend.isOpen());
        EXPECT_FALSE(backend.setupChanged());
    }
    const std::string said = err.text();
    EXPECT_EQ(log.lines, std::vector<QString>{QStringLiteral("couldn't open MIDI: no JACK server is running")});
    EXPECT_EQ(occurrences(said, "attempt to connect to server failed"), 1) << said;

    struct sigaction pipe {};
    ASSERT_EQ(::sigaction(SIGPIPE, nullptr, &pipe), 0);
    EXPECT_EQ(pipe.sa_handler, SIG_IGN);
}

}  // namespace
}  // namespace lumora
