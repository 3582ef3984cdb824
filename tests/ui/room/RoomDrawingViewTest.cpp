// The "Draw the Room" window's view, driven by mouse and keys on the offscreen platform.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QMenu>
#include <QTest>
#include <QTextLayout>
#include <QVBoxLayout>

#include "model/geometry/PlanMap.h"
#include "model/show/ShowFile.h"
#include "store/UndoRegistrar.h"
#include "support/QuietStore.h"
#include "ui/kit/CommitFields.h"
#include "ui/kit/Snapshot.h"
#include "ui/main/AppWindows.h"
#include "ui/room/RoomDrawingView.h"

using namespace lumora;

namespace {

// A view on an empty show, with its own undo list instead of the store's history. The view is
// declared last so that it is destroyed first, while the store it holds a plain pointer to is
// still alive.
struct RoomViewRig {
    test::QuietStore h;
    std::shared_ptr<UndoRegistrar> undo = std::make_shared<UndoRegistrar>();
    std::unique_ptr<RoomDrawingView> view;

    explicit RoomViewRig(RoomDrawing::Step first = RoomDrawing::Step::room) {
        h.store->setShow(ShowFile::empty());
        view = std::make_unique<RoomDrawingView>(h.store.get(), undo, LengthUnit::metric, first);
        view->resize(980, 720);
        view->show();
    }
    // Finds a button by object name and gives null when there is none. The tests use the result
    // without a check, so a renamed button shows up as a crash rather than a failed expectation.
    QPushButton* button(const char* name) const { return view->findChild<QPushButton*>(QLatin1String(name)); }
    PlanCanvas* canvas() const { return view->canvas(); }
    // Built anew on each call from the drawing's current extent and the canvas's current size, so
    // a point asked for after a resize or a change of step still matches what is on screen.
    PlanMap map() const { return PlanMap{view->drawing().extent(), QSizeF(canvas()->size())}; }
    // Rounds to a whole pixel, so a click can land up to half a pixel from the asked position on
    // each axis. Tests that compare clicked positions therefore allow map().metres(1), the length
    // of one pixel.
    QPoint at(double x, double y) const { return map().point(PlanPoint{x, y}).toPoint(); }
};

// One step of a gesture on the canvas, in plan metres.
struct RoomGesture {
    // The kind decides which fields count: both clicks read only from, a drag reads from and to,
    // and a key reads only qtKey.
    enum Kind { click, altClick, drag, key } kind;
    PlanPoint from;
    PlanPoint to;
    Qt::Key qtKey = Qt::Key_unknown;
};

RoomGesture roomClick(double x, double y) { return {RoomGesture::click, {x, y}, {}}; }
RoomGesture roomAltClick(double x, double y) { return {RoomGesture::altClick, {x, y}, {}}; }
RoomGesture roomDrag(double x, double y, double toX, double toY) { return {RoomGesture::drag, {x, y}, {toX, toY}}; }
RoomGesture roomKey(Qt::Key k) { return {RoomGesture::key, {}, {}, k}; }

// Turns one gesture into real mouse or key events on the canvas. Positions are mapped when the
// gesture is played, not when it is listed, so the same list works for a view of another size.
void playRoomGesture(RoomViewRig& rig, const RoomGesture& g) {
    PlanCanvas* c = rig.canvas();
    switch (g.kind) {
    case RoomGesture::click: QTest::mouseClick(c, Qt::LeftButton, {}, rig.at(g.from.x, g.from.y)); break;
    case RoomGesture::altClick: QTest::mouseClick(c, Qt::LeftButton, Qt::AltModifier, rig.at(g.from.x, g.from.y)); break;
    case RoomGesture::drag: {
        QTest::mousePress(c, Qt::LeftButton, {}, rig.at(g.from.x, g.from.y));
        // Both ends are fixed before the first move, so the path stays the same even if the map
        // changes while the corner travels.
        const QPoint a = rig.at(g.from.x, g.from.y), b = rig.at(g.to.x, g.to.y);
        // The pointer goes in quarters of the way, and the fourth move is already at b, where the
        // release follows. When from and to are equal, each move stays on the pressed pixel, which
        // is how a press without a drag is played.
        for (int i = 1; i <= 4; ++i) QTest::mouseMove(c, a + (b - a) * i / 4);
        QTest::mouseRelease(c, Qt::LeftButton, {}, b);
        break;
    }
    case RoomGesture::key: QTest::keyClick(c, g.qtKey); break;
    }
}

}  // namespace

TEST(RoomDrawingView, GesturesOnTheRoomStep) {
    // Each case starts from a cleared room; the corners are plan metres inside the 18 × 20 frame.
    const std::vector<RoomGesture> triangle{roomClick(-6, 0), roomClick(6, 0), roomClick(0, 12)};
    // Copies the triangle and appends the extra gestures, so the cases share the first three
    // clicks without changing them for each other.
    const auto with = [&](std::vector<RoomGesture> more) {
        std::vector<RoomGesture> all = triangle;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    struct Case {
        const char* name;
        std::vector<RoomGesture> gestures;
        size_t corners;
        bool closed;
        int undoSteps;  // recorded after the clear
    };
    // The undo count is one for each gesture that changed something. In the Alt-click case that is
    // three corners, the closing, the corner added at (0, 0) and its removal: 3 + 1 + 1 + 1 = 6,
    // with three corners left. Backspace is recorded as a step of its own, so three clicks and a
    // Backspace give 4 steps and 2 corners. The point (0, 6) lies about 2.7 m from the nearest
    // wall, too far to count as a click on it.
    const std::vector<Case> cases{
        {"clicks add corners", triangle, 3, false, 3},
        {"the first corner again closes", with({roomClick(-6, 0)}), 3, true, 4},
        {"Return closes", with({roomKey(Qt::Key_Return)}), 3, true, 4},
        {"Return with two corners does nothing", {roomClick(-6, 0), roomClick(6, 0), roomKey(Qt::Key_Return)}, 2, false, 2},
        {"Backspace takes back the last corner", with({roomKey(Qt::Key_Backspace)}), 2, false, 4},
        {"Backspace on an empty room does nothing", {roomKey(Qt::Key_Backspace)}, 0, false, 0},
        {"a click on a wall of the closed room adds a corner", with({roomKey(Qt::Key_Return), roomClick(0, 0)}), 4, true, 5},
        {"a click away from the closed room does nothing", with({roomKey(Qt::Key_Return), roomClick(0, 6)}), 3, true, 4},
        {"Alt-click takes a corner out", with({roomKey(Qt::Key_Return), roomClick(0, 0), roomAltClick(0, 0)}), 3, true, 6},
        {"Alt-click off a corner does nothing", with({roomAltClick(3, 6)}), 3, false, 3},
        {"a corner dragged records once", with({roomKey(Qt::Key_Return), roomDrag(0, 12, 0, 14)}), 3, true, 5},
        {"a corner only pressed records nothing", with({roomKey(Qt::Key_Return), roomDrag(0, 12, 0, 12)}), 3, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RoomViewRig rig;
        // A box room is there when the view opens, so it has to go before the corners can be
        // counted from zero.
        rig.button("roomClear")->click();
        // A reference into the view, so the checks after the gestures and in the undo loop read
        // the current state.
        const RoomDrawing& d = rig.view->drawing();
        for (const RoomGesture& g : c.gestures) playRoomGesture(rig, g);
        EXPECT_EQ(d.room().points.size(), c.corners);
        EXPECT_EQ(d.room().closed, c.closed);
        // Undo back to the cleared room counts the steps the gestures recorded.
        int steps = 0;
        // The clear left an undo step too, so the button stays enabled at the cleared room.
        // Stopping when the points are empty keeps that step out of the count and the old box room
        // from coming back.
        while (rig.button("roomUndo")->isEnabled() && !d.room().points.empty()) {
            rig.button("roomUndo")->click();
            ++steps;
        }
        EXPECT_EQ(steps, c.undoSteps);
    }
}

// Window managers move windows on Alt+drag: a right-click's Remove Corner and Delete over a corner
// take it out, each one undo step; off a corner there is no menu and Delete is the drawing's own.
TEST(RoomDrawingView, ARightClickOrDeleteTakesACornerOut) {
    RoomViewRig rig;
    rig.button("roomClear")->click();
    // Closes the triangle and then clicks the middle of the wall from (-6, 0) to (6, 0), which
    // makes (0, 0) the fourth corner.
    for (const RoomGesture& g : {roomClick(-6, 0), roomClick(6, 0), roomClick(0, 12), roomKey(Qt::Key_Return), roomClick(0, 0)})
        playRoomGesture(rig, g);
    const RoomDrawing& d = rig.view->drawing();
    ASSERT_EQ(d.room().points.size(), 4u);
    // The point (3, 6) is halfway along the wall from (6, 0) to (0, 12), so being on a wall is not
    // enough to get a menu.
    EXPECT_FALSE(rig.canvas()->cornerMenu(rig.at(3, 6))) << "off a corner";
    // The caller owns the menu. It is inspected and its action triggered without being shown, so
    // no popup loop waits for a user.
    std::unique_ptr<QMenu> menu = rig.canvas()->cornerMenu(rig.at(0, 0));
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "Remove Corner");
    menu->actions()[0]->trigger();
    EXPECT_EQ(d.room().points.size(), 3u);
    EXPECT_TRUE(d.room().closed);

    // Puts the corner at (0, 0) back on the closed outline, so that Delete also starts from four
    // corners.
    playRoomGesture(rig, roomClick(0, 0));
    ASSERT_EQ(d.room().points.size(), 4u);
    const QPointF over(rig.at(0, 12));
    // A key press carries no position, so the canvas has to learn from an earlier move which
    // corner the pointer is over. The event holds no pressed button, which makes it hovering and
    // not a drag.
    QMouseEvent move(QEvent::MouseMove, over, rig.canvas()->mapToGlobal(over), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(rig.canvas(), &move);
    QTest::keyClick(rig.canvas(), Qt::Key_Delete);
    EXPECT_EQ(d.room().points.size(), 3u);
    EXPECT_EQ(std::count(d.room().points.begin(), d.room().points.end(), PlanPoint{0, 12}), 0) << "the corner under the pointer";
    // One click has to bring the corner back, so Delete may record only a single step.
    rig.button("roomUndo")->click();
    EXPECT_EQ(d.room().points.size(), 4u) << "one step";
}

TEST(RoomDrawingView, ShiftKeepsWallsStraight) {
    RoomViewRig rig;
    rig.button("roomClear")->click();
    PlanCanvas* c = rig.view->canvas();
    // Returns a fresh copy of the points on each call, so it must be called again after each click
    // to see the new corner.
    const auto corners = [&] { return rig.view->drawing().room().points; };
    QTest::mouseClick(c, Qt::LeftButton, {}, rig.at(-6, 0));
    // Nearly level and nearly diagonal walls drawn with Shift come out level and diagonal.
    QTest::mouseClick(c, Qt::LeftButton, Qt::ShiftModifier, rig.at(4, 0.6));
    ASSERT_EQ(corners().size(), 2u);
    EXPECT_NEAR(corners()[1].y, corners()[0].y, 1e-9);
    // About 4.5 m across and 4.6 m up from the corner before, close to 45°. The check compares the
    // two distances without their signs, since equal distances make a diagonal whichever way it
    // runs.
    QTest::mouseClick(c, Qt::LeftButton, Qt::ShiftModifier, rig.at(8.5, 4.6));
    ASSERT_EQ(corners().size(), 3u);
    EXPECT_NEAR(std::abs(corners()[2].x - corners()[1].x), std::abs(corners()[2].y - corners()[1].y), 1e-9);
    // Without Shift the corner stays where it was clicked.
    QTest::mouseClick(c, Qt::LeftButton, {}, rig.at(0, 12.4));
    // The click was rounded to a whole pixel, so the free corner can only be expected within one
    // pixel's length of the asked point.
    const double point = rig.map().metres(1);
    EXPECT_NEAR(corners()[3].x, 0, point);
    EXPECT_NEAR(corners()[3].y, 12.4, point);
    // A corner dragged with Shift lines up with its neighbours' walls.
    QTest::mousePress(c, Qt::LeftButton, {}, rig.at(corners()[3].x, corners()[3].y));
    // QTest::mouseMove takes no keyboard modifiers, so the move is built by hand to carry Shift
    // along with the held left button.
    QMouseEvent move(QEvent::MouseMove, rig.at(-6.3, 12.4), c->mapToGlobal(rig.at(-6.3, 12.4)), Qt::NoButton,
                     Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(c, &move);
    QTest::mouseRelease(c, Qt::LeftButton, Qt::ShiftModifier, rig.at(-6.3, 12.4));
    // The pointer ends roughly 14.8 m left of the third corner and 7.8 m above it, about 28° from
    // level and so nearer to 45° than to 0°. On that diagonal the corner goes as far left as it
    // goes up, hence x2 - (y3 - y2).
    EXPECT_NEAR(corners()[3].x, corners()[2].x - (corners()[3].y - corners()[2].y), 1e-6)
        << "on the 45° line from the corner before it";
}

TEST(RoomDrawingView, ADraggedCornerLandsUnderThePointerAndUndoPutsItBack) {
    RoomViewRig rig;
    // A copy taken before the drag. The comparison after the undo is exact, so the old shape has
    // to come back unchanged and not merely close.
    const PlanShape before = rig.view->drawing().room();
    ASSERT_TRUE(before.closed);
    const PlanPoint corner = before.points[0];
    const PlanPoint target{corner.x + 1, corner.y + 1};
    playRoomGesture(rig, roomDrag(corner.x, corner.y, target.x, target.y));
    const PlanPoint moved = rig.view->drawing().room().points[0];
    const double tolerance = rig.map().metres(1);  // one point of the view
    EXPECT_NEAR(moved.x, target.x, tolerance);
    EXPECT_NEAR(moved.y, target.y, tolerance);
    ASSERT_TRUE(rig.button("roomUndo")->isEnabled());
    rig.button("roomUndo")->click();
    EXPECT_EQ(rig.view->drawing().room(), before);
    // The drag sent four moves, yet one undo empties the list, so the moves were recorded together
    // as one step.
    EXPECT_FALSE(rig.button("roomUndo")->isEnabled());
}

TEST(RoomDrawingView, ButtonsFollowTheStepAndTheOutline) {
    RoomViewRig rig;
    QPushButton* next = rig.button("roomNext");
    // A box room opens closed, so Next is there at once.
    EXPECT_TRUE(next->isEnabled());
    EXPECT_EQ(next->text(), QStringLiteral("Next"));
    EXPECT_TRUE(rig.button("roomBack")->isHidden());
    EXPECT_EQ(rig.button("roomClear")->text(), QStringLiteral("Clear the room"));
    rig.button("roomClear")->click();
    // With no outline there is nothing to go on with and nothing left to clear, so both buttons go
    // off together. Undo then brings back the closed box and Next with it.
    EXPECT_FALSE(next->isEnabled());
    EXPECT_FALSE(rig.button("roomClear")->isEnabled());
    rig.button("roomUndo")->click();
    EXPECT_TRUE(next->isEnabled());

    next->click();
    EXPECT_EQ(rig.view->drawing().step(), RoomDrawing::Step::stage);
    EXPECT_EQ(rig.button("roomClear")->text(), QStringLiteral("Clear the stage"));
    EXPECT_FALSE(rig.button("roomBack")->isHidden());
    rig.button("roomClear")->click();
    EXPECT_TRUE(rig.view->drawing().deck().points.empty());
    // Each step clears only its own outline: the deck is empty here while the room keeps its
    // points.
    EXPECT_FALSE(rig.view->drawing().room().points.empty()) << "Clear on the stage step leaves the room";
    EXPECT_FALSE(next->isEnabled());
    // The stage has to be whole again, because Next stays disabled while its outline is missing
    // and the size step could not be reached.
    rig.button("roomUndo")->click();

    next->click();
    EXPECT_EQ(rig.view->drawing().step(), RoomDrawing::Step::size);
    // The size step is the last, so the same button now finishes the drawing. Undo and Clear work
    // on outlines and are hidden here, while Back still leads to the stage step.
    EXPECT_EQ(next->text(), QStringLiteral("Done"));
    EXPECT_TRUE(rig.button("roomUndo")->isHidden());
    EXPECT_TRUE(rig.button("roomClear")->isHidden());
    rig.button("roomBack")->click();
    EXPECT_EQ(rig.view->drawing().step(), RoomDrawing::Step::stage);
}

TEST(RoomDrawingView, SizeFieldsShowTheResolvedSizesAndTakeOnlyRealLengths) {
    RoomViewRig rig;
    // Two presses go from the room past the stage to the size step. Both outlines are closed from
    // the start, so neither press is blocked.
    rig.button("roomNext")->click();
    rig.button("roomNext")->click();
    const auto field = [&](const char* name) { return rig.view->findChild<QLineEdit*>(QLatin1String(name)); };
    // The sizes before anything is typed, kept as the base for the proportion checked at the end.
    const PlanSizes::Resolved drawn = rig.view->drawing().sizes().resolved(rig.view->drawing().room(), rig.view->drawing().deck());
    struct Typed {
        const char* field;
        const char* text;
        bool taken;
    };
    // The rows run on one rig and accepted values stay, so their order matters: after the loop the
    // height is 1 and the room is 36 wide, and the checks below rest on both.
    const std::vector<Typed> typed{
        {"roomWidth", "0.05", false}, {"roomWidth", "-3", false}, {"roomWidth", "abc", false},
        {"stageDepth", "0.1", false}, {"roomHeight", "1", true},  {"roomWidth", "36", true},
    };
    for (const Typed& t : typed) {
        SCOPED_TRACE(std::string(t.field) + " " + t.text);
        const PlanSizes sizesBefore = rig.view->drawing().sizes();
        const double heightBefore = rig.view->drawing().height();
        QLineEdit* f = field(t.field);
        // Selecting everything first makes the typed text replace the old value, and Return
        // commits the field.
        f->setFocus();
        f->selectAll();
        QTest::keyClicks(f, QString::fromLatin1(t.text));
        QTest::keyClick(f, Qt::Key_Return);
        // The height is kept apart from the plan sizes, so both have to be compared to notice a
        // change in whichever field was typed.
        const bool changed = rig.view->drawing().sizes() != sizesBefore || rig.view->drawing().height() != heightBefore;
        EXPECT_EQ(changed, t.taken);
    }
    EXPECT_EQ(rig.view->drawing().height(), 1);
    // The room typed twice as wide stretches the untyped stage width with it.
    const PlanSizes::Resolved now = rig.view->drawing().sizes().resolved(rig.view->drawing().room(), rig.view->drawing().deck());
    // An untyped width keeps its share of the room. If the room was drawn 18 wide with a stage of
    // 12, typing 36 gives 12 * 36 / 18 = 24. Depth has its own scale and does not move.
    EXPECT_NEAR(now.stageWidth, drawn.stageWidth * 36 / drawn.roomWidth, 1e-9);
    EXPECT_NEAR(now.stageDepth, drawn.stageDepth, 1e-9);
    // The untyped field must show the newly worked out width too, written as LengthField writes
    // it.
    EXPECT_EQ(field("stageWidth")->text(), LengthField::text(now.stageWidth, 1, LengthUnit::metric));
}

TEST(RoomDrawingView, TheWholeWizardToDoneThenOneUndo) {
    RoomViewRig rig;
    // A copy of the stage from before the wizard, since the store's own stage is replaced when
    // Done is pressed.
    const Stage before = rig.h.store->show().stage;
    QPushButton* next = rig.button("roomNext");
    next->click();
    // The stage redrawn as a triangle.
    rig.button("roomClear")->click();
    for (const RoomGesture& g : {roomClick(-4, -4), roomClick(4, -4), roomClick(0, 2), roomKey(Qt::Key_Return)})
        playRoomGesture(rig, g);
    // Return closed the triangle. Without a closed outline Next would stay disabled and its click
    // would do nothing.
    ASSERT_TRUE(next->isEnabled());
    next->click();
    QLineEdit* width = rig.view->findChild<QLineEdit*>(QStringLiteral("roomWidth"));
    width->setFocus();
    width->selectAll();
    QTest::keyClicks(width, QStringLiteral("24"));
    QTest::keyClick(width, Qt::Key_Return);
    ASSERT_TRUE(next->isEnabled());
    // On the size step this press is Done: it writes the stage to the store and closes the window.
    next->click();

    const Stage& after = rig.h.store->show().stage;
    EXPECT_EQ(after.room, Stage::Room::drawn);
    EXPECT_NEAR(after.roomWidth, 24, 1e-9);
    EXPECT_EQ(rig.undo->undoName(), QStringLiteral("Draw the Room"));
    EXPECT_FALSE(rig.view->isVisible()) << "Done closes the window";
    // Outline and width were changed on different steps, yet they reach the show as one entry, so
    // a single undo restores the whole stage.
    rig.undo->undo();
    EXPECT_EQ(rig.h.store->show().stage, before);
}

TEST(RoomDrawingViewSnapshot, TheThreeSteps) {
    QTemporaryDir temp;
    // Pictures stay on disk only when the environment variable names a folder. Otherwise they go
    // to the temporary folder, which is removed with them when the test ends.
    QString folder = qEnvironmentVariable("LUMORA_UI_SNAPSHOTS");
    if (folder.isEmpty()) folder = temp.path();
    QDir().mkpath(folder);
    // The shots share this store. None of them presses Done, so each view starts from the same
    // empty show.
    test::QuietStore h;
    h.store->setShow(ShowFile::empty());
    struct Shot {
        const char* name;
        std::function<void(RoomDrawingView&)> prepare;
    };
    const std::vector<Shot> shots{
        {"draw-room-room.png", [](RoomDrawingView&) {}},
        {"draw-room-drawing.png",
         [](RoomDrawingView& v) {
             v.findChild<QPushButton*>(QStringLiteral("roomClear"))->click();
             // The map is made after the clear and then serves all four clicks.
             const PlanMap m{v.drawing().extent(), QSizeF(v.canvas()->size())};
             // Four corners without a closing click, so the picture shows an outline that is still
             // being drawn.
             for (const PlanPoint& p : {PlanPoint{-9, -4}, PlanPoint{9, -4}, PlanPoint{9, 12}, PlanPoint{4, 16}})
                 QTest::mouseClick(v.canvas(), Qt::LeftButton, {}, m.point(p).toPoint());
         }},
        {"draw-room-stage.png", [](RoomDrawingView& v) { v.findChild<QPushButton*>(QStringLiteral("roomNext"))->click(); }},
        {"draw-room-size.png",
         [](RoomDrawingView& v) {
             v.findChild<QPushButton*>(QStringLiteral("roomNext"))->click();
             v.findChild<QPushButton*>(QStringLiteral("roomNext"))->click();
         }},
        {"draw-room-size-problem.png",
         [](RoomDrawingView& v) {
             v.findChild<QPushButton*>(QStringLiteral("roomNext"))->click();
             v.findChild<QPushButton*>(QStringLiteral("roomNext"))->click();
             auto* width = v.findChild<QLineEdit*>(QStringLiteral("roomWidth"));
             width->setFocus();
             width->selectAll();
             // Text that is no length, so the picture shows the size step with its problem
             // message.
             QTest::keyClicks(width, QStringLiteral("abc"));
             QTest::keyClick(width, Qt::Key_Return);
         }},
    };
    for (const Shot& s : shots) {
        // No undo list is given, since no shot finishes the drawing.
        auto view = std::make_unique<RoomDrawingView>(h.store.get(), nullptr, LengthUnit::metric);
        view->resize(980, 720);
        view->show();
        s.prepare(*view);
        // Hands the view over to writeSnapshot, so it must not be used after this line. Each shot
        // therefore makes its own view.
        writeSnapshot(std::move(view), QString::fromLatin1(s.name), folder, 980, 720);
        // Reading the file back shows that it was written and can be decoded as a picture.
        const QImage picture(QDir(folder).filePath(QString::fromLatin1(s.name)));
        EXPECT_FALSE(picture.isNull()) << s.name;
    }
}

TEST(RoomDrawingView, TheDrawTheRoomWindowHoldsItAndDoneUndoesThroughTheShowsHistory) {
    test::QuietStore h;
    h.store->setShow(ShowFile::empty());
    const Stage before = h.store->show().stage;
    AppWindows windows(h.store.get());
    // Opens the window by its key, the way the application does, so the view gets its store and
    // undo list from AppWindows and not from the test.
    QWidget* window = windows.open(QStringLiteral("draw-room"));
    ASSERT_TRUE(window);
    auto* view = window->findChild<RoomDrawingView*>();
    ASSERT_TRUE(view);
    auto* next = view->findChild<QPushButton*>(QStringLiteral("roomNext"));
    next->click();
    view->findChild<QPushButton*>(QStringLiteral("roomClear"))->click();
    const PlanMap m{view->drawing().extent(), QSizeF(view->canvas()->size())};
    // The fifth point repeats the first, which closes the rectangle without the Return key.
    for (const PlanPoint& p : {PlanPoint{-5, -4}, PlanPoint{5, -4}, PlanPoint{5, 3}, PlanPoint{-5, 3}, PlanPoint{-5, -4}})
        QTest::mouseClick(view->canvas(), Qt::LeftButton, {}, m.point(p).toPoint());
    // The first press leaves the stage step for the size step, and the second is Done.
    next->click();
    next->click();
    EXPECT_NE(h.store->show().stage, before);
    // The window may be gone or only hidden after Done. Either counts as closed.
    EXPECT_FALSE(windows.window(QStringLiteral("draw-room")) && windows.window(QStringLiteral("draw-room"))->isVisible());
    // The view here was given no separate undo list by the test, so the entry has to turn up in
    // the store's own history.
    ASSERT_EQ(h.store->history()->undoName(), QStringLiteral("Draw the Room"));
    h.store->history()->undo();
    EXPECT_EQ(h.store->show().stage, before);
}

TEST(RoomDrawingView, TheFooterHelpShowsAllItsLinesAtTheDefaultAndSmallestSize) {
    // Two mirror settings, three window sizes and three steps give 18 checks, with a fresh rig for
    // each setting and size.
    for (const bool mirrors : {false, true})
        for (const QSize size : {QSize(980, 720), QSize(870, 640), QSize(760, 560)}) {
            RoomViewRig rig;
            rig.h.store->settings().setValue(QStringLiteral("drawingMirror"), mirrors);
            rig.view->resize(size);
            for (int step = 0; step < 3; ++step) {
                SCOPED_TRACE(std::to_string(size.width()) + (mirrors ? " mirrored" : "") + " step " + std::to_string(step + 1));
                // Lets pending layout work run first. Measured earlier, the label could still have
                // the height of the step or size before.
                QApplication::processEvents();
                auto* help = rig.view->findChild<QLabel*>(QStringLiteral("roomHelp"));
                ASSERT_NE(help, nullptr);
                // heightForWidth gives the height the wrapped text needs at the label's present
                // width, so a smaller label would cut off its last line.
                EXPECT_GE(help->height(), help->heightForWidth(help->width()));
                EXPECT_LE(help->geometry().bottom(), rig.view->height());
                // Not pressed on the third step, where the button is Done and would close the
                // view.
                if (step < 2) rig.button("roomNext")->click();
            }
        }
    // The stage drawn anew: the help grows from one line to two as the outline closes.
    for (const QSize size : {QSize(980, 720), QSize(760, 560)}) {
        RoomViewRig rig;
        rig.view->resize(size);
        rig.button("roomNext")->click();
        rig.button("roomClear")->click();
        QApplication::processEvents();
        // The last click is on the first corner again and closes the outline, which is what
        // changes the help text.
        for (const RoomGesture& g : {roomClick(-4, -4), roomClick(4, -4), roomClick(0, 2), roomClick(-4, -4)}) playRoomGesture(rig, g);
        QApplication::processEvents();
        auto* help = rig.view->findChild<QLabel*>(QStringLiteral("roomHelp"));
        ASSERT_TRUE(rig.view->drawing().deck().closed);
        EXPECT_GE(help->height(), help->heightForWidth(help->width())) << size.width() << " " << help->text().toStdString();
    }
    // Opened straight on a later step, in the window the application makes.
    for (const RoomDrawing::Step first : {RoomDrawing::Step::stage, RoomDrawing::Step::size})
        for (const QSize size : {QSize(980, 720), QSize(760, 560)}) {
            test::QuietStore h;
            h.store->setShow(ShowFile::empty());
            QWidget window;
            auto* fill = new QVBoxLayout(&window);
            fill->setContentsMargins(0, 0, 0, 0);
            // The window owns the view as its child and deletes it when it goes out of scope. The
            // store is declared before the window and so outlives both.
            auto* view = new RoomDrawingView(h.store.get(), nullptr, LengthUnit::metric, first, std::nullopt, &window);
            fill->addWidget(view);
            window.setMinimumSize(760, 560);
            window.resize(size);
            window.show();
            QApplication::processEvents();
            auto* help = view->findChild<QLabel*>(QStringLiteral("roomHelp"));
            EXPECT_GE(help->height(), help->heightForWidth(help->width()));
        }
}

TEST(RoomDrawingView, ASizeThatIsNoLengthIsSaidAndTheOldSizeStays) {
    RoomViewRig rig;
    rig.button("roomNext")->click();
    rig.button("roomNext")->click();
    auto* width = rig.view->findChild<QLineEdit*>(QStringLiteral("roomWidth"));
    auto* problem = rig.view->findChild<QLabel*>(QStringLiteral("roomSizeProblem"));
    ASSERT_NE(problem, nullptr);
    EXPECT_TRUE(problem->isHidden());
    // The text shown before any typing, which a refused entry has to give back.
    const QString shown = width->text();
    // Replaces the whole field and commits with Return, as a user would.
    const auto type = [&](const QString& text) {
        width->setFocus();
        width->selectAll();
        QTest::keyClicks(width, text);
        QTest::keyClick(width, Qt::Key_Return);
    };
    // The refused text is not left in the field: the old size returns and the message quotes what
    // was typed.
    type(QStringLiteral("abc"));
    EXPECT_EQ(width->text(), shown);
    EXPECT_FALSE(problem->isHidden());
    EXPECT_TRUE(problem->text().contains(QStringLiteral("“abc”"))) << problem->text().toStdString();
    type(QStringLiteral("0.05"));
    EXPECT_FALSE(problem->isHidden()) << "too short a length is said too";
    // An accepted length clears the message left by the refusal before it, and the new width
    // reaches the drawing.
    type(QStringLiteral("20"));
    EXPECT_TRUE(problem->isHidden());
    EXPECT_NEAR(rig.view->drawing().sizes().resolved(rig.view->drawing().room(), rig.view->drawing().deck()).roomWidth, 20, 1e-9);
}

TEST(RoomDrawingView, TheFooterHelpIsAsTallAsItsWrappedLinesAtEveryWidth) {
    // Painting wraps at the font's true advances; a height worked out from rounded ones cuts the last line.
    RoomViewRig rig;
    auto* help = rig.view->findChild<QLabel*>(QStringLiteral("roomHelp"));
    ASSERT_NE(help, nullptr);
    const QStringList texts{
        QStringLiteral("The stage, inside the room. Drag a corner to move it, click an edge to add a corner, right-click a corner to take it out."),
        QStringLiteral("The drawing gives the shape; these give the size. Measure the room across at its widest and from its front wall "
                       "to its back wall, and the stage the same way. The stage stays where you drew it, against the same wall."),
        QStringLiteral("Mirror is on: a corner and its mirror image move together, one on the center line slides along it, and an edge "
                       "clicked gets a corner on both sides. Turn Mirror off to move one side alone."),
    };
    // Counts the widths at which the label would be too low. One check after the loops reports a
    // single number in place of a failure for each of the 3 × 321 combinations.
    int short_ = 0;
    for (const QString& text : texts) {
        help->setText(text);
        for (int width = 320; width <= 640; ++width) {
            QTextLayout layout(text, help->font());
            QTextOption option;
            // The same wrapping at words as the label uses, so both break the text into comparable
            // lines.
            option.setWrapMode(QTextOption::WordWrap);
            layout.setTextOption(option);
            layout.beginLayout();
            qreal height = 0;
            // createLine gives an invalid line once the text is used up, which ends the loop. The
            // width has to be set before the next line is created, because it decides how much
            // text this one takes.
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                height += line.height();
            }
            layout.endLayout();
            // The label's height is a whole number and the layout's may not be. Rounding down
            // forgives a fraction of a pixel, so 47.6 needs 47, while a missing line is still
            // caught.
            if (help->heightForWidth(width) < int(std::floor(height))) ++short_;
        }
    }
    EXPECT_EQ(short_, 0);
}
