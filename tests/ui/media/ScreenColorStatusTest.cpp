/*
 * Checks the sentence that tells an operator where the selected lights get their colour, run from
 * one table of cases against two placed canvases. Each case gives fixtures at chosen points, the
 * readings for them and whether the screens app is connected; the loop keys the readings by
 * fixture id and compares the whole sentence. Cases without readings depend on placement alone,
 * the others on what was read at the spot.
 */
#include <gtest/gtest.h>

#include "ui/media/ScreenColorStatus.h"

namespace lumora::screencolour {
namespace {

std::vector<ScreenCanvas> statusCanvases() {
    ScreenCanvas wall;
    wall.id = QStringLiteral("wall");
    wall.name = QStringLiteral("Wall");
    wall.size = {1920, 1080};
    // The two canvases stand 14 apart along z, at -4 and 10. The test's points rest on that: -3.8
    // and 9.8 are each 0.2 from a canvas, while 3 is 7 from both.
    wall.placement = ScreenPlacement{{0, 3, -4}, 6, 0};
    ScreenCanvas side = wall;
    side.id = QStringLiteral("side");
    side.name = QStringLiteral("Side");
    side.placement = ScreenPlacement{{0, 3, 10}, 6, 0};
    return {wall, side};
}

PatchedFixture statusFixture(Vec3 at, bool fromScreen = true) {
    PatchedFixture f;
    f.id = QUuid::createUuid();
    f.position = at;
    if (fromScreen) f.colorFromScreen = true;
    return f;
}

TEST(ScreenColorStatus, SaysWhereTheColourComesFrom) {
    const auto canvases = statusCanvases();
    const Vec3 onWall{0, 3, -3.8}, onSide{0, 3, 9.8}, nowhere{0, 3, 3};
    using R = ScreenColorReading;
    struct Case {
        const char* what;
        std::vector<PatchedFixture> selected;
        std::vector<R> readings;  // by position in `selected`
        bool connected;
        const char* text;
    };
    // Canvas names come out sorted, Side before Wall, and equal colours are shown once: 0.6 × 255
    // is 153, or 99 in hex. Of five different colours the three lowest hex values are named, so
    // #ff0000 and #ffffff are left out.
    const std::vector<Case> cases{
        {"none placed", {statusFixture(nowhere), statusFixture(nowhere)}, {}, false,
         "Not on a placed screen, so it keeps the look's colour. Place the screen in the room (Edit Layout \u25B8 Screens) "
         "and stand the light on it."},
        {"two of five not placed",
         {statusFixture(nowhere), statusFixture(onWall), statusFixture(nowhere), statusFixture(onWall), statusFixture(onWall)},
         {}, false,
         "2 aren't on a placed screen and keep the look's colour. Place the screen in the room (Edit Layout \u25B8 Screens) "
         "and stand the lights on it."},
        {"a video, screens app away", {statusFixture(onWall)}, {R::needsVistrel()}, false,
         "A picture, video or camera is there: Vistrel reads its colours once it’s connected. Until then, the look’s colour."},
        {"a video, screens app connected", {statusFixture(onWall)}, {R::needsVistrel()}, true,
         "A picture, video or camera is there: waiting for Vistrel’s colours. Until they come, the look’s colour."},
        {"no backdrop there", {statusFixture(onWall)}, {R::nothing()}, false, "On Wall. No backdrop there, so the look's colour."},
        {"two canvases, one worked-out colour", {statusFixture(onWall), statusFixture(onSide)},
         {R::color({1, 0.6, 0.2, 1}), R::color({1, 0.6, 0.2, 1})}, false, "On Side, Wall: #ff9933."},
        {"five sampled colours, the three lowest",
         {statusFixture(onWall), statusFixture(onWall), statusFixture(onWall), statusFixture(onWall), statusFixture(onWall)},
         {R::fromVistrel({1, 1, 1, 1}), R::fromVistrel({0, 0, 1, 1}), R::fromVistrel({1, 0, 0, 1}),
          R::fromVistrel({0, 1, 0, 1}), R::fromVistrel({0.5, 0.5, 0.5, 1})},
         false, "On Wall: #0000ff, #00ff00, #808080, from the picture (Vistrel)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::map<QUuid, ScreenColorReading> readings;
        // Readings are matched by position, so a case may list fewer than it selects but never
        // more: an extra one would index past the end of `selected`.
        for (size_t i = 0; i < c.readings.size(); ++i) readings[c.selected[i].id] = c.readings[i];
        EXPECT_EQ(screenColorStatus(c.selected, canvases, readings, c.connected), QString::fromUtf8(c.text));
    }
}

}  // namespace
}  // namespace lumora::screencolour
