#include "screens/ScreenLookBuilder.h"

#include <gtest/gtest.h>

using namespace lumora;

namespace {

ScreenOutput filledOutput(const char* id, bool filled) {
    ScreenOutput o;
    o.id = QString::fromUtf8(id);
    if (filled) o.feed = ScreenFeed{{}, true, ScreenFit::fit};
    return o;
}

Backdrop idleOn(const char* canvas, std::optional<QString> area = std::nullopt) {
    Backdrop b;
    b.canvas = QString::fromUtf8(canvas);
    b.area = std::move(area);
    return b;
}

}  // namespace

TEST(ScreenLookBuilder, IdleMapsTheOutputsThatGoBlackBetweenVideos) {
    const std::vector<ScreenOutput> outputs{filledOutput("clean", true), filledOutput("wall", false), filledOutput("stream", true)};
    using Idle = std::map<QString, ScreenIdle>;
    struct Case {
        const char* name;
        std::vector<Backdrop> backdrops;
        std::optional<Idle> idle;
    } cases[] = {
        {"no output-keyed backdrops", {idleOn("wall"), idleOn("clean")}, std::nullopt},
        {"a filled output", {idleOn("output:clean"), idleOn("output:stream")}, Idle{{"clean", ScreenIdle::black}, {"stream", ScreenIdle::black}}},
        {"an output no video fills", {idleOn("output:wall")}, std::nullopt},
        {"a deleted output", {idleOn("output:gone")}, std::nullopt},
        {"with an area it is an ordinary backdrop", {idleOn("output:clean", "a")}, std::nullopt},
        {"twice for one output", {idleOn("output:clean"), idleOn("output:clean")}, Idle{{"clean", ScreenIdle::black}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScreenLookBuilder::idle(outputs, c.backdrops), c.idle);
    }
}
