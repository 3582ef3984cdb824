/*
 * Drives RoomDrawing through its steps: the room outline, the stage outline, then the real sizes.
 * A drawing is built, loaded once from a Stage, changed through the current outline or the typed
 * lengths, and turned into a new stage by finish. The outlines share one undo history, and the
 * step decides which of them current and clear act on. The tests share two helpers, one that loads
 * a drawing and one that shifts the current outline as a recorded change.
 */
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "model/geometry/RoomDrawing.h"

using namespace lumora;

namespace {

using Step = RoomDrawing::Step;

// Load comes after construction and leaves the chosen first step as it is, so a test can start on
// the stage or size step directly.
RoomDrawing loadedDrawing(const Stage& stage, Step first = Step::room) {
    RoomDrawing d(first);
    d.load(stage);
    return d;
}

// Moves the current outline's corners by dx, as a drag of all of them would.
void shiftCurrent(RoomDrawing& d, double dx) {
    // Record must come before the points move, as it stores the state that undo returns to.
    d.record();
    for (PlanPoint& p : d.current().points) p.x += dx;
}

}  // namespace

TEST(RoomDrawing, LoadsABoxRoomReadyToGoOn) {
    const Stage stage;  // 12 × 8 on an 18-wide, 12-deep house
    RoomDrawing d = loadedDrawing(stage);
    EXPECT_TRUE(d.room().closed);
    EXPECT_EQ(d.room().points.size(), 4u);
    EXPECT_TRUE(d.deck().isReady());
    EXPECT_TRUE(d.canGoNext());
    EXPECT_EQ(d.height(), 7);
    EXPECT_FALSE(d.canUndo());

    Stage other = stage;
    // A height unlike the first stage's 7 would show if the second load took effect.
    other.roomHeight = 3;
    d.load(other);
    EXPECT_EQ(d.height(), 7) << "a second load changes nothing";
}

TEST(RoomDrawing, StartsOnTheStepAndDeckGiven) {
    // A deck handed to the constructor wins over the one load would otherwise take from the stage.
    const PlanShape deck{{{0, 0}, {2, 0}, {2, 1}}, true};
    RoomDrawing d(Step::stage, deck);
    d.load(Stage{});
    EXPECT_EQ(d.step(), Step::stage);
    EXPECT_EQ(d.deck(), deck);
}

TEST(RoomDrawing, ExtentHoldsTheFirstRoom) {
    RoomDrawing empty;
    EXPECT_EQ(empty.extent(), (PlanBounds{-9, 9, -4, 16}));

    RoomDrawing d = loadedDrawing(Stage{});
    // The extent is read once before the clear because it stays tied to the first room: 18 wide
    // gives -9 to 9, and an empty outline must not make the canvas jump.
    const PlanBounds before = d.extent();
    d.clear();
    EXPECT_EQ(d.extent(), before) << "clearing the room does not rescale the canvas";
    EXPECT_EQ(before.minX, -9);
    EXPECT_EQ(before.maxX, 9);
}

TEST(RoomDrawing, UndoKeepsAHundredSteps) {
    RoomDrawing d = loadedDrawing(Stage{});
    const PlanShape original = d.room();
    // Each pass records the state before its shift, so 101 passes record 101 states and the
    // oldest, the original room, is pushed out. Undoing all the rest ends 1 to the right of the
    // start.
    for (int i = 0; i < 101; ++i) shiftCurrent(d, 1);
    int undone = 0;
    while (d.canUndo()) {
        d.undo();
        ++undone;
    }
    EXPECT_EQ(undone, 100);
    EXPECT_NE(d.room(), original) << "the state before the first change is gone";
    EXPECT_EQ(d.room().points[0].x, original.points[0].x + 1);
    d.undo();  // nothing left: changes nothing
    EXPECT_EQ(d.room().points[0].x, original.points[0].x + 1);
}

TEST(RoomDrawing, ClearAndUndoAcrossSteps) {
    RoomDrawing d = loadedDrawing(Stage{});
    const PlanShape room = d.room();
    const PlanShape deck = d.deck();
    // This change is made on the room step and undone later from the stage step.
    shiftCurrent(d, 2);  // on the room step
    d.next();
    ASSERT_EQ(d.step(), Step::stage);
    d.clear();
    EXPECT_TRUE(d.deck().points.empty());
    EXPECT_FALSE(d.room().points.empty()) << "clear on the stage step leaves the room";
    EXPECT_FALSE(d.canGoNext());
    // Clear records its own undo state, so the first undo brings back the deck and the second
    // reaches the earlier shift of the room. Neither undo changes the step.
    d.undo();
    EXPECT_EQ(d.deck(), deck);
    d.undo();
    EXPECT_EQ(d.room(), room) << "undo on the stage step restores the room too";
    EXPECT_EQ(d.step(), Step::stage);
}

TEST(RoomDrawing, StepsMoveOnlyWhenReady) {
    RoomDrawing d = loadedDrawing(Stage{});
    EXPECT_FALSE(d.canGoBack());
    // Switched on in the room step so that reaching the size step has something to turn off.
    d.setMovingTrace(true);
    d.next();
    d.next();
    EXPECT_EQ(d.step(), Step::size);
    EXPECT_FALSE(d.movingTrace()) << "entering the size step turns Move & Size off";
    // The size step is the last one; from here the way on is finish.
    EXPECT_FALSE(d.canGoNext());
    d.back();
    d.back();
    EXPECT_EQ(d.step(), Step::room);
    d.clear();
    d.next();
    EXPECT_EQ(d.step(), Step::room) << "an empty room cannot go on";
}

TEST(RoomDrawing, TypedLengthsMustBeRealAndAboveATenth) {
    RoomDrawing d = loadedDrawing(Stage{});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // 0.1 itself is refused, so the limit is strictly above a tenth. NaN and infinity are in the
    // list because a plain lower bound would let infinity through.
    for (double bad : {0.05, 0.1, -3.0, 0.0, nan, inf}) {
        SCOPED_TRACE(bad);
        d.setRoomWidth(bad);
        d.setRoomLength(bad);
        d.setStageWidth(bad);
        d.setStageDepth(bad);
        d.setHeight(bad);
        // A refused length leaves the field unset instead of clamping it, so the sizes still equal
        // an empty PlanSizes.
        EXPECT_EQ(d.sizes(), PlanSizes{});
        EXPECT_EQ(d.height(), 7);
    }
    d.setRoomWidth(36);
    EXPECT_EQ(d.sizes().roomWidth, 36);
    // Lengths not typed follow the scale of the typed one in the same direction: 36 over a drawn
    // 18 is 2, so the 12-wide stage becomes 24 while its depth stays 8.
    const PlanSizes::Resolved r = d.sizes().resolved(d.room(), d.deck());
    EXPECT_EQ(r.stageWidth, 24) << "twice the room's drawn width doubles the stage across";
    EXPECT_EQ(r.stageDepth, 8);
}

TEST(RoomDrawing, HelpTexts) {
    using C = RoomDrawing::HelpContext;
    const C plain{};
    // The two texts are the key names quoted in the help; an empty one drops its phrase, as the
    // last cases show.
    const C keys{false, MirrorLine::Axis::centerLine, QStringLiteral("Return"), QStringLiteral("Delete")};
    const C mirror{true, MirrorLine::Axis::centerLine, {}, {}};
    const C mirrorAcross{true, MirrorLine::Axis::acrossStage, {}, {}};

    RoomDrawing openRoom = loadedDrawing(Stage{});
    openRoom.clear();
    RoomDrawing closedRoom = loadedDrawing(Stage{});
    RoomDrawing moving = loadedDrawing(Stage{});
    moving.setMovingTrace(true);
    RoomDrawing closedDeck = loadedDrawing(Stage{}, Step::stage);
    RoomDrawing openDeck = loadedDrawing(Stage{}, Step::stage);
    openDeck.clear();
    RoomDrawing outside = loadedDrawing(Stage{}, Step::stage);
    // The room ends at 9, so a deck corner that started inside it, at -9 or more, lands at 11 or
    // beyond.
    shiftCurrent(outside, 20);
    RoomDrawing size = loadedDrawing(Stage{}, Step::size);

    struct Case {
        const char* name;
        const RoomDrawing* drawing;
        C context;
        QString text;
    };
    // Some rows pin which text wins when several apply: Move & Size and the size step both hide
    // the mirror text, though their context has the mirror on.
    const std::vector<Case> cases{
        {"Move & Size", &moving, mirror,
         "Move & Size is on: drag the picture to move it under the drawing, pinch to size it (or − and +). Turn it "
         "off to draw again. Its size doesn’t need to be right — the Size step sets the real sizes."},
        {"mirror, open", &openRoom, mirrorAcross,
         "Mirror is on: draw half. Click from the line across center stage, round one side, and back to it — the "
         "other half follows. Return closes the half to its mirror image."},
        {"mirror, closed", &closedRoom, mirror,
         "Mirror is on: a corner and its mirror image move together, one on the center line slides along it, and an "
         "edge clicked gets a corner on both sides. Turn Mirror off to move one side alone."},
        {"size step", &size, mirror,
         "The drawing gives the shape; these give the size. Measure the room across at its widest and from its front "
         "wall to its back wall, and the stage the same way. The stage stays where you drew it, against the same "
         "wall."},
        {"stage past the walls", &outside, plain,
         "The stage reaches past the room’s walls — drag its corners in, or Next to keep it."},
        {"stage closed", &closedDeck, plain,
         "The stage, inside the room. Drag a corner to move it, click an edge to add a corner, right-click a corner to "
         "take it out."},
        {"stage open", &openDeck, plain,
         "Now the stage: click its corners in turn, then the first one again to close it."},
        {"room closed", &closedRoom, plain,
         "From above, stage end at the top. Drag a corner to move it, click a wall to add a corner, right-click a "
         "corner to take it out. Shift keeps walls straight."},
        {"room open, with keys", &openRoom, keys,
         "Click each corner of the room in turn, then the first one again to close it (or press Return). Delete takes "
         "back the last corner; Shift keeps walls straight."},
        {"room open, a Ctrl key", &openRoom, C{false, MirrorLine::Axis::centerLine, QStringLiteral("Ctrl+K"), {}},
         "Click each corner of the room in turn, then the first one again to close it (or press Ctrl+K). Shift keeps "
         "walls straight."},
        {"room open, no keys", &openRoom, plain,
         "Click each corner of the room in turn, then the first one again to close it. Shift keeps walls straight."},
    };
    for (const Case& c : cases) EXPECT_EQ(c.drawing->helpText(c.context), c.text) << c.name;
}

TEST(RoomDrawing, FinishMovesTheRigWithTheStage) {
    struct Case {
        const char* name;
        double deckShift;
        Vec3 shift;
    };
    // The rig's shift is the opposite of the deck's move: a deck moved by -1 gives +1. The outline
    // keeps its form, so the width and depth stay 12 and 8.
    const std::vector<Case> cases{
        {"untouched rectangle", 0, Vec3{0, 0, 0}},
        {"stage redrawn 1 m left", -1, Vec3{1, 0, 0}},
        {"stage redrawn 2 m right", 2, Vec3{-2, 0, 0}},
    };
    for (const Case& c : cases) {
        RoomDrawing d = loadedDrawing(Stage{}, Step::stage);
        shiftCurrent(d, c.deckShift);
        const auto done = d.finish(Stage{}, std::nullopt);
        ASSERT_TRUE(done) << c.name;
        EXPECT_NEAR(done->shift.x, c.shift.x, 1e-9) << c.name;
        EXPECT_NEAR(done->shift.y, c.shift.y, 1e-9) << c.name;
        EXPECT_NEAR(done->shift.z, c.shift.z, 1e-9) << c.name;
        EXPECT_EQ(done->stage.room, Stage::Room::drawn);
        EXPECT_EQ(done->stage.width, 12);
        EXPECT_EQ(done->stage.depth, 8);
    }
}

TEST(RoomDrawing, FinishFloorsTheHeightAndRefusesUnready) {
    RoomDrawing d = loadedDrawing(Stage{}, Step::size);
    d.setHeight(1.5);
    EXPECT_EQ(d.previewStage(Stage{}).roomHeight, 1.5) << "the preview shows the height as typed";
    // Finish raises a height below 2 to 2, whereas the preview passes 1.5 through.
    EXPECT_EQ(d.finish(Stage{}, std::nullopt)->stage.roomHeight, 2);

    RoomDrawing poking = loadedDrawing(Stage{}, Step::stage);
    shiftCurrent(poking, 30);
    EXPECT_TRUE(poking.finish(Stage{}, std::nullopt)) << "a stage past the walls is accepted";

    RoomDrawing unready = loadedDrawing(Stage{}, Step::stage);
    // Clearing empties the deck, and without a closed one finish returns nothing.
    unready.clear();
    EXPECT_FALSE(unready.finish(Stage{}, std::nullopt));
}

TEST(RoomDrawing, FinishKeepsTheTraceUnderTheDrawing) {
    // An 18-wide, 20-long room typed as 36 × 20: across doubles, along stays.
    struct Case {
        const char* name;
        int quarterTurns;
        double width;
    };
    // The scales are 2 across and 1 along. Upright, the picture's width of 4 runs across and
    // becomes 8; after an odd number of quarter turns it runs along the room and stays 4. The case
    // of -1 guards the odd test against negative remainders.
    const std::vector<Case> cases{
        {"upright takes the across scale", 0, 8},
        {"a quarter turn takes the along scale", 1, 4},
        {"three quarter turns likewise", 3, 4},
        {"a negative odd turn likewise", -1, 4},
        {"a half turn takes the across scale", 2, 8},
    };
    for (const Case& c : cases) {
        RoomDrawing d = loadedDrawing(Stage{}, Step::size);
        d.setRoomWidth(36);
        TracingImage trace;
        trace.center = {1, 3};
        trace.width = 4;
        trace.quarterTurns = c.quarterTurns;
        const auto done = d.finish(Stage{}, trace);
        ASSERT_TRUE(done && done->trace) << c.name;
        EXPECT_NEAR(done->trace->width, c.width, 1e-9) << c.name;
        // The centre scales with the room rather than with the picture's turn, so x goes from 1 to
        // 2 in each case.
        EXPECT_NEAR(done->trace->center.x, 2, 1e-9) << c.name;
        EXPECT_EQ(done->trace->quarterTurns, c.quarterTurns);
    }
    RoomDrawing shrink = loadedDrawing(Stage{}, Step::size);
    // 0.2 is just long enough to be accepted. The scale is 0.2 / 18, so a width of 0.01 would
    // shrink to about 0.0001 without the lower limit.
    shrink.setRoomWidth(0.2);
    TracingImage small;
    small.width = 0.01;
    EXPECT_EQ(shrink.finish(Stage{}, small)->trace->width, 0.05) << "never narrower than 0.05";
}
