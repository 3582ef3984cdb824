// The snapshot run's stores: the demo show sends from the start, and the pictures must not light a
// church's fixtures on the way.
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "app/DemoSceneSet.h"
#include "app/DemoShow.h"
#include "app/SnapshotStore.h"
#include "engine/LightingEngine.h"
#include "store/ShowStore.h"

using namespace lumora;

namespace {

// The inodes of the UDP sockets this process holds: its descriptors' sockets that the system
// lists as UDP.
std::set<std::string> udpSocketsHeld() {
    std::set<std::string> udp;
    std::ifstream table("/proc/self/net/udp");
    std::string line;
    std::getline(table, line);  // the heading
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string field;
        for (int i = 0; i < 10 && fields >> field; ++i) {}
        if (fields) udp.insert(field);
    }
    std::set<std::string> held;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ignored;
        const std::string target = std::filesystem::read_symlink(entry.path(), ignored).string();
        if (target.rfind("socket:[", 0) != 0) continue;
        const std::string inode = target.substr(8, target.size() - 9);
        if (udp.count(inode)) held.insert(inode);
    }
    return held;
}

}  // namespace

TEST(SnapshotStore, TheDemoShowSendsNothingAndOpensNoSocket) {
    const auto before = udpSocketsHeld();
    {
        SnapshotStore run;
        makeDemoShow(*run.store);
        ASSERT_TRUE(run.store->show().output.enabled) << "the demo show sends from the start";
        run.startFrames();
        LightingEngine& engine = run.store->engine();
        // Output on for a frame and a search, then off: the sockets are made, and the frames sent.
        OutputSettings on = run.store->show().output;
        engine.queue().sync([&] {
            engine.takeOutputSettings(on);
            engine.tick(100);
            engine.output().poll(100);
        });
        EXPECT_EQ(udpSocketsHeld(), before);
        // The pictures show a console with nothing wrong: its port open, no error.
        const DMXOutput::Status status = engine.output().status();
        EXPECT_EQ(status.artNetPort, 6454);
        EXPECT_FALSE(status.lastError);
        EXPECT_FALSE(status.searchError);
        EXPECT_FALSE(status.listenError);
        EXPECT_GT(status.packetsSent, 0);
    }
    {
        DemoStore demo;
        makeDemoShow(*demo.store);
        demo.store->engine().queue().sync([] {});
        EXPECT_EQ(udpSocketsHeld(), before);
    }
    EXPECT_EQ(udpSocketsHeld(), before);
}
