/*
 * Pins down what the built-in screen templates produce: the empty one gives a default layout, and
 * the video wall gives a fixed set of canvases, areas, outputs and one input. Each test builds its
 * layout afresh from a template and a stage, because positions in the room depend on the stage's
 * depth. The last test takes the wall's placement from such a layout and checks which moves still
 * count as the guessed spot. Expected values are written out by hand, so a change to the template
 * has to be repeated here.
 */
#include "model/screens/ScreenTemplate.h"

#include <gtest/gtest.h>

#include "model/geometry/Stage.h"
#include "model/screens/ScreenProblems.h"
#include "support/Expect.h"

using namespace lumora;
using test::expectNear;

namespace {

// Sets the depth alone and leaves the rest of the stage at its defaults, so the expected positions
// below hold for those defaults too.
Stage stageOfDepth(double depth) {
    Stage s;
    s.depth = depth;
    return s;
}

}  // namespace

TEST(ScreenTemplate, EmptyHasNothing) {
    EXPECT_EQ(screenTemplateLayout(ScreenTemplate::empty, stageOfDepth(6)), ScreenLayout{});
}

TEST(ScreenTemplate, VideoWallCanvasesAndAreas) {
    const ScreenLayout l = screenTemplateLayout(ScreenTemplate::videoWall, stageOfDepth(6));
    EXPECT_EQ(l.version, 1);
    EXPECT_EQ(l.revision, 0);
    // An assertion rather than an expectation, since the lines below index into the list and would
    // read past its end if a canvas were missing.
    ASSERT_EQ(l.canvases.size(), 3u);
    const ScreenCanvas& wall = l.canvases[0];
    EXPECT_EQ(wall.id, "wall");
    EXPECT_EQ(wall.name, "Video wall");
    EXPECT_EQ(wall.size, (ScreenSize{2304, 768}));
    EXPECT_TRUE(wall.backdrop);
    EXPECT_EQ(wall.background, (ScreenColor{0, 0, 0, 1}));
    ASSERT_TRUE(wall.placement);
    // The wall is 9 wide for 2304 pixels, or 256 pixels to a unit, so its 768 pixels stand 3 high.
    // A centre at 2.1 therefore puts the bottom edge at 0.6. The -2.85 goes with the depth of 6:
    // it is 0.15 short of half that depth.
    expectNear(wall.placement->center, {0, 2.1, -2.85}, 1e-12);
    EXPECT_EQ(wall.placement->width, 9);
    EXPECT_EQ(wall.placement->yaw, 0);

    // Rows run from left to right in pixels, which is also the order the areas must have. The
    // rectangles cover the canvas without gaps: three columns of 128, the main screen's 1536, then
    // three more of 128 make 2304.
    struct Row {
        const char* id;
        const char* name;
        ScreenRect rect;
        double x, yaw;  // the column's room centre across and its turn
    } rows[] = {
        {"left-column-3", "Left column 3", {0, 0, 128, 768}, -7.91, 30},
        {"left-column-2", "Left column 2", {128, 0, 128, 768}, -6.19, 30},
        {"left-column", "Left column 1", {256, 0, 128, 768}, -4.47, 30},
        {"main", "Main screen", {384, 0, 1536, 768}, 0, 0},
        {"right-column", "Right column 1", {1920, 0, 128, 768}, 4.47, -30},
        {"right-column-2", "Right column 2", {2048, 0, 128, 768}, 6.19, -30},
        {"right-column-3", "Right column 3", {2176, 0, 128, 768}, 7.91, -30},
    };
    ASSERT_EQ(wall.areas.size(), 7u);
    for (size_t i = 0; i < 7; ++i) {
        const Row& r = rows[i];
        const ScreenArea& a = wall.areas[i];
        SCOPED_TRACE(r.id);
        EXPECT_EQ(a.id, r.id);
        EXPECT_EQ(a.name, r.name);
        EXPECT_EQ(a.rect, r.rect);
        // The main screen has no placement of its own and takes its plane from the canvas. The
        // loop moves on here because the checks below dereference the area's placement.
        if (a.id == "main") {
            EXPECT_FALSE(a.placement);
            EXPECT_EQ(a.uses, (QStringList{"lyrics", "scripture", "photos", "announcements"}));
            EXPECT_EQ(a.content, ScreenArea::Content::allowed);
            continue;
        }
        ASSERT_TRUE(a.placement);
        // These centres are not the flat ones. Lying in the wall's plane, the innermost left
        // column would be centred at (320 - 1152) / 256 = -3.25, but turned by 30 degrees it
        // belongs at -4.47, which only a placement of its own can give.
        expectNear(a.placement->center, {r.x, 2.1, -2.85}, 1e-9);
        // The columns keep the wall's scale: 128 / 256 = 0.5 wide and 768 / 256 = 3 high.
        EXPECT_NEAR(a.placement->width, 0.5, 1e-12);
        EXPECT_NEAR(a.placement->height, 3, 1e-12);
        EXPECT_EQ(a.placement->yaw, r.yaw);
        EXPECT_EQ(a.placement->pitch, 0);
        EXPECT_EQ(a.placement->roll, 0);
        EXPECT_EQ(a.content, ScreenArea::Content::excluded);
        EXPECT_TRUE(a.uses.isEmpty());
    }
    // With no placement on the area, the plane has to come out of the canvas's: 1536 of 2304
    // pixels across a width of 9 gives 6.
    const ScreenPlane main = *wall.plane(*wall.area("main"));
    EXPECT_NEAR(main.width, 6, 1e-12);
    EXPECT_NEAR(main.height, 3, 1e-12);

    const ScreenCanvas& confidence = l.canvases[1];
    EXPECT_EQ(confidence.id, "confidence");
    EXPECT_FALSE(confidence.backdrop);
    EXPECT_FALSE(confidence.placement);
    ASSERT_EQ(confidence.areas.size(), 1u);
    EXPECT_EQ(confidence.areas[0].rect, (ScreenRect{0, 0, 1920, 1080}));
    EXPECT_EQ(confidence.areas[0].uses, QStringList{"confidence"});

    const ScreenCanvas& lower = l.canvases[2];
    EXPECT_EQ(lower.id, "lower-thirds");
    EXPECT_EQ(lower.name, "Lower thirds");
    EXPECT_EQ(lower.background, (ScreenColor{0, 0, 1, 1}));
    ASSERT_EQ(lower.areas.size(), 1u);
    EXPECT_EQ(lower.areas[0].id, "lower-third");
    EXPECT_EQ(lower.areas[0].name, "Lower third");
    // On a picture of 1920 by 1080 this leaves 96 pixels free on either side and 60 below.
    EXPECT_EQ(lower.areas[0].rect, (ScreenRect{96, 720, 1728, 300}));
    EXPECT_EQ(lower.areas[0].uses, QStringList{"lowerThird"});

    // No problem for three columns a side, and the arrangement read back from the wall agrees with
    // the 128-pixel columns listed above.
    EXPECT_EQ(wall.edgeColumnProblem(3), std::nullopt);
    EXPECT_EQ(wall.edgeColumnLayout(), (EdgeColumnLayout{3, 128, 0, edgeColumnOrder(3)}));
}

TEST(ScreenTemplate, VideoWallOutputsAndInput) {
    using Kind = ScreenDevice::Kind;
    const ScreenLayout l = screenTemplateLayout(ScreenTemplate::videoWall, stageOfDepth(6));
    // One expected output per row, in the order of the layout. The display is told by a text and
    // the other devices by a number; the unused one of the two stays unset.
    struct Row {
        const char* id;
        const char* name;
        ScreenDevice device;
        ScreenSize size;
        double rate;
        const char* canvas;
        ScreenFit fit;
        std::optional<ScreenFeed> feed;
    } rows[] = {
        {"wall", "Wall", {Kind::display, "NovaStar", std::nullopt}, {2304, 768}, 60, "wall", ScreenFit::none, std::nullopt},
        {"clean-feed", "Clean feed", {Kind::deckLink, std::nullopt, 1}, {1920, 1080}, 30, "wall", ScreenFit::fit,
         ScreenFeed{{}, true, ScreenFit::fit}},
        {"confidence", "Confidence", {Kind::deckLink, std::nullopt, 2}, {1920, 1080}, 30, "confidence", ScreenFit::fit, std::nullopt},
        {"lower-thirds", "Lower thirds", {Kind::deckLink, std::nullopt, 3}, {1920, 1080}, 30, "lower-thirds", ScreenFit::fit, std::nullopt},
    };
    ASSERT_EQ(l.outputs.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(rows[i].id);
        // Whole outputs are compared, each with a single slice that names its canvas by id. Two
        // outputs show the same wall canvas, one unscaled and one fitted.
        const ScreenOutput want{rows[i].id, rows[i].name, rows[i].device, rows[i].size, rows[i].rate,
                                {ScreenSlice{rows[i].canvas, std::nullopt, std::nullopt, rows[i].fit}}, true, rows[i].feed};
        EXPECT_EQ(l.outputs[i], want);
        // Index 1 is the only row with a feed, and so the only output that may report being filled
        // with video.
        EXPECT_EQ(l.outputs[i].isFilledWithVideo(), i == 1);
    }
    // The input states its kind only, with neither text nor number, and the layout must still be
    // free of problems.
    EXPECT_EQ(l.inputs, (std::vector<ScreenInput>{{"cameras", "Cameras", {Kind::deckLink, std::nullopt, std::nullopt}}}));
    // The worked example is sound as it stands.
    const Stage stage = stageOfDepth(6);
    EXPECT_TRUE(l.problems(&stage).empty());
}

TEST(ScreenPlacement, TheGuessedSpotHoldsUntilTheWallMovesUpOrBack) {
    const Stage stage = stageOfDepth(6);
    // Copied by value on purpose: the layout is a temporary, so a reference to its first canvas
    // would dangle after this statement.
    const ScreenCanvas wall = screenTemplateLayout(ScreenTemplate::videoWall, stage).canvases[0];
    const ScreenPlacement p = *wall.placement;
    // Each move is added to the placed centre. Sideways does not count at all, while up and back
    // have a small tolerance: 0.004 is still the same spot and 0.01 is not.
    struct Case {
        const char* name;
        Vec3 move;
        bool guessed;
    } cases[] = {
        {"as placed", {0, 0, 0}, true}, {"sideways", {2, 0, 0}, true}, {"0.01 up", {0, 0.01, 0}, false},
        {"0.01 back", {0, 0, -0.01}, false}, {"a hair up", {0, 0.004, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenPlacement moved = p;
        moved.center = moved.center + c.move;
        EXPECT_EQ(moved.isGuessedSpot(wall.size, stage), c.guessed);
    }
    // Without a pixel width the bottom edge is the centre.
    EXPECT_TRUE((ScreenPlacement{{0, 0.6, -2.85}, 9, 0}.isGuessedSpot({0, 768}, stage)));
    // The same placement on a deeper stage is no longer the guessed spot, as the guess follows the
    // depth.
    EXPECT_FALSE(p.isGuessedSpot(wall.size, stageOfDepth(8)));
}
