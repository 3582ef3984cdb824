/*
 * Carries an edited room drawing through finishRoomDrawing and checks what the store holds
 * afterwards. Each test fills a quiet store with a small rig, loads its stage into a RoomDrawing,
 * edits that drawing and hands store, undo list and drawing over together. The first expects
 * stage, fixture, pipe and tracing picture to change as one and a single undo to take it all back.
 * The second expects a cleared drawing to be refused, with the stage and the undo list left as
 * they were.
 */
#include <gtest/gtest.h>

#include "model/geometry/RoomDrawing.h"
#include "model/show/ShowFile.h"
#include "support/QuietStore.h"
#include "store/UndoRegistrar.h"
#include "ui/room/RoomDrawingFinish.h"

using namespace lumora;

namespace {

// A 12 × 8 stage with a pipe over it and one fixture hanging from the pipe.
ShowFile drawnRoomRig() {
    ShowFile show = ShowFile::empty();
    Truss pipe;
    pipe.id = QUuid(500u, 0x7e57, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    pipe.name = QStringLiteral("Pipe");
    pipe.start = {-3, 5, 0};
    pipe.end = {3, 5, 0};
    show.trusses = {pipe};
    PatchedFixture f;
    f.id = QUuid(1u, 0x7e57, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    f.number = 1;
    f.position = {1, 4.75, 0};
    f.mounting = PatchedFixture::Mounting::hanging;
    show.fixtures.push_back(f);
    return show;
}

}  // namespace

TEST(RoomDrawingFinish, DoneMovesTheRigAndOneUndoPutsItAllBack) {
    test::QuietStore h;
    h.store->setShow(drawnRoomRig());
    // A copy, not a reference, so it keeps the starting values while the store's show changes
    // below.
    const ShowFile before = h.store->show();
    TracingImage trace;
    trace.center = {1, 3};
    trace.width = 4;
    h.store->setDrawingTrace(trace);
    auto undo = std::make_shared<UndoRegistrar>();

    RoomDrawing d(RoomDrawing::Step::stage);
    d.load(before.stage);
    d.record();
    for (PlanPoint& p : d.current().points) p.x -= 1;  // the stage redrawn 1 m to the left
    d.setRoomWidth(36);                                 // and the room typed twice as wide

    ASSERT_TRUE(finishRoomDrawing(*h.store, undo, d));
    const ShowFile& after = h.store->show();
    EXPECT_EQ(after.stage.room, Stage::Room::drawn);
    EXPECT_EQ(after.stage.roomWidth, 36);
    // The shift is scaled with the room: 1 m times 36 over the former 18 gives 2, so the fixture
    // goes from x = 1 to x = 3. The trace's width grows by the same factor, from 4 to 8.
    EXPECT_NEAR(after.fixtures[0].position.x - before.fixtures[0].position.x, 2, 1e-9)
        << "1 m of drawing at twice the scale";
    EXPECT_NEAR(after.trusses[0].start.x - before.trusses[0].start.x, 2, 1e-9);
    ASSERT_TRUE(h.store->drawingTrace());
    EXPECT_NEAR(h.store->drawingTrace()->width, 8, 1e-9);
    EXPECT_EQ(undo->undoName(), QStringLiteral("Draw the Room"));

    undo->undo();
    EXPECT_EQ(h.store->show().stage, before.stage);
    EXPECT_NEAR(h.store->show().fixtures[0].position.x, before.fixtures[0].position.x, 1e-9);
    EXPECT_NEAR(h.store->show().fixtures[0].position.y, before.fixtures[0].position.y, 1e-9);
    EXPECT_NEAR(h.store->show().trusses[0].start.x, before.trusses[0].start.x, 1e-9);
    EXPECT_EQ(h.store->drawingTrace(), trace);
    EXPECT_TRUE(undo->canRedo());

    undo->redo();
    EXPECT_EQ(h.store->show().stage, after.stage);
}

TEST(RoomDrawingFinish, AnUnreadyDrawingChangesNothing) {
    test::QuietStore h;
    h.store->setShow(drawnRoomRig());
    const ShowFile before = h.store->show();
    auto undo = std::make_shared<UndoRegistrar>();
    RoomDrawing d;
    d.load(before.stage);
    // An outline without corners cannot be finished, so the call returns false before it records
    // an undo step.
    d.clear();
    EXPECT_FALSE(finishRoomDrawing(*h.store, undo, d));
    EXPECT_EQ(h.store->show().stage, before.stage);
    EXPECT_FALSE(undo->canUndo());
}
