/*
 * Sends made-up mouse, wheel, key, pinch and drop events to a live stage view and checks what they
 * leave behind in the show store, the undo stack, the cameras and the saved settings.
 * StageInteraction sits between the two, turning events into edits and camera moves. Delivery is
 * synchronous, so a test can read the result on the next line. Stage positions become pointer
 * positions through the view's current camera, so a test picks its view mode before working out a
 * point. Walking is timed by a clock that the tests move by hand, and double taps by the
 * timestamps on the key events.
 */
#include <cmath>
#include <functional>
#include <memory>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QDir>
#include <QDragEnterEvent>
#include <QTemporaryDir>
#include <QMenu>
#include <QMimeData>
#include <QToolButton>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "fixtures/BuiltInProfiles.h"
#include "model/show/SettingsStore.h"
#include "store/ShowStore.h"
#include "store/UndoRegistrar.h"
#include "ui/stage/StageHintBar.h"
#include "ui/stage/StageInteraction.h"
#include "ui/stage/view/FixturePass.h"
#include "ui/stage/view/MediaDrop.h"
#include "ui/stage/view/StageView.h"
#include "WindowTestSupport.h"

using namespace lumora;

namespace {

// A shown stage view with its pointer handling, in the top view unless a test says otherwise, over
// three dimmers standing across the deck and a wash hanging above them.
struct StageGestures : ::testing::Test {
    // Declaration order matters here: members are destroyed in reverse, so the interaction goes
    // before the view it was built on, and the view before the window that owns the store.
    uitest::Window w;
    std::unique_ptr<StageView> view;
    std::unique_ptr<StageInteraction> touch;
    std::shared_ptr<UndoRegistrar> undo = std::make_shared<UndoRegistrar>();
    // Ordered by place across the deck: index 0 stands at x = -3, 1 at x = 0 and 2 at x = 3. The
    // tests lean on this when they say which fixtures a marquee or a drag should reach.
    std::vector<QUuid> dimmers;
    QUuid wash;

    // Patches and places the fixtures first, then builds the view over the finished show, then the
    // interaction over the view. Each step takes a pointer to the one before, so the order can't
    // be changed.
    void SetUp() override {
        ShowStore& s = w.store();
        for (const PatchedFixture& f : s.addFixtures(builtInDimmer(), "1ch", 3, 1).fixtures) dimmers.push_back(f.id);
        wash = s.addFixtures(builtInMovingWash(), builtInMovingWash().modes.front().name, 1, 2).fixtures.front().id;
        std::vector<PatchedFixture> placed;
        for (int i = 0; i < 3; ++i) {
            PatchedFixture f = *s.fixture(dimmers[size_t(i)]);
            f.position = {-3.0 + 3 * i, 0, 0};
            f.mount = FixtureMount::onGround();
            f.mounting = PatchedFixture::Mounting::standing;
            placed.push_back(f);
        }
        // At z = 2 the wash is clear of the dimmer row at z = 0 when seen from above. With x = 0
        // alone it would lie over the middle dimmer in the top view.
        PatchedFixture head = *s.fixture(wash);
        head.position = {0, 5, 2};
        head.mount = FixtureMount::freeInSpace();
        placed.push_back(head);
        s.updateFixtures(placed);
        // The tests start with nothing selected, whatever patching and placing did to the
        // selection.
        s.setSelection({});
        view = std::make_unique<StageView>(&s);
        view->setMode(StageCamera::Mode::top);
        view->resize(1000, 600);
        view->show();
        touch = std::make_unique<StageInteraction>(view.get());
        touch->setUndo(undo);
    }
    ShowStore& store() { return w.store(); }
    // Uses the camera as it is at the moment of the call, so a point worked out before a change of
    // mode, zoom or size is stale afterwards. The point must be one the camera can project, since
    // the optional is dereferenced unchecked.
    QPointF at(const Vec3& p) { return *view->camera().project(p); }
    // Reads the position from the store each time, so after a move it gives the fixture's new
    // place.
    QPointF at(const QUuid& id) { return at(store().fixture(id)->position); }

    // `button` is the one that changed and `buttons` are those held after the change. That is why
    // a move passes NoButton with LeftButton held, and a release passes LeftButton with none held.
    void send(QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
        QMouseEvent e(type, p, view->mapToGlobal(p), button, buttons, mods);
        QApplication::sendEvent(view.get(), &e);
    }
    // A press, moves along the way in steps, and a release, as a hand makes them.
    void drag(QPointF from, QPointF to, Qt::KeyboardModifiers mods = {}, int steps = 4) {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, mods);
        // The last move lands exactly on `to`: with 4 steps the moves fall at 1/4, 2/4, 3/4 and
        // 4/4 of the way. With 0 steps there is no move at all, which is how click() is made.
        for (int i = 1; i <= steps; ++i)
            send(QEvent::MouseMove, from + (to - from) * (double(i) / steps), Qt::NoButton, Qt::LeftButton, mods);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, mods);
    }
    void click(QPointF p, Qt::KeyboardModifiers mods = {}) { drag(p, p, mods, 0); }
    void rightClick(QPointF p) {
        send(QEvent::MouseButtonPress, p, Qt::RightButton, Qt::RightButton, {});
        send(QEvent::MouseButtonRelease, p, Qt::RightButton, Qt::NoButton, {});
    }
    // A key as the window system hands it to the stage's window, at `ms` milliseconds.
    void key(QEvent::Type type, int k, Qt::KeyboardModifiers mods = {}, quint64 ms = 0, bool repeat = false) {
        const QString text = k == Qt::Key_W ? QStringLiteral("w") : QString();
        QKeyEvent e(type, k, mods, text, repeat);
        // Tap gaps are set through this timestamp, separately from the window's clock that paces
        // the walking. A test of double taps has to advance `ms` itself.
        e.setTimestamp(ms);
        // The window handle exists because SetUp has already shown the view.
        QApplication::sendEvent(view->windowHandle(), &e);
    }
    // A move with no button held, at the middle of the 1000 × 600 view. Walking keys are taken up
    // only once the pointer is over the stage, so the walking tests call this first.
    void hover() { send(QEvent::MouseMove, {500, 300}, Qt::NoButton, Qt::NoButton, {}); }
    std::set<QUuid> ids(std::initializer_list<int> which) {
        std::set<QUuid> out;
        for (int i : which) out.insert(dimmers[size_t(i)]);
        return out;
    }
};

// Searches depth first, going into each submenu before the next item. The text must match exactly,
// including counts and signs such as "15°", and a title that is nowhere in the menu gives null.
QAction* actionTitled(QMenu& menu, const QString& title) {
    for (QAction* a : menu.actions()) {
        if (a->text() == title) return a;
        if (a->menu())
            if (QAction* inner = actionTitled(*a->menu(), title)) return inner;
    }
    return nullptr;
}

// Lists the top level only, with separators as dashes, so a title inside a submenu doesn't count
// as present.
QStringList topTitles(QMenu& menu) {
    QStringList out;
    for (QAction* a : menu.actions()) out << (a->isSeparator() ? QStringLiteral("—") : a->text());
    return out;
}

}  // namespace

TEST_F(StageGestures, ClicksSelectAndShiftToggles) {
    click(at(dimmers[0]));
    EXPECT_EQ(store().selection(), ids({0}));
    click(at(dimmers[1]), Qt::ShiftModifier);
    EXPECT_EQ(store().selection(), ids({0, 1}));
    click(at(dimmers[0]), Qt::ShiftModifier);
    EXPECT_EQ(store().selection(), ids({1}));
    // 2.5 m from the dimmer row, so the click meets no fixture and clears the selection.
    click(at(Vec3{0, 0, -2.5}));
    EXPECT_TRUE(store().selection().empty());
}

TEST_F(StageGestures, ThreePointsIsAClickAndOnePastItADrag) {
    // 3 points straight across is a click: the fixture alone. 3.01 points (0.6 × 3.01 across,
    // 0.8 × 3.01 down) is a marquee from the fixture, which adds it to the selection.
    for (const auto& [travel, expected] : {std::pair{QPointF(3, 0), ids({0})}, std::pair{QPointF(1.806, 2.408), ids({0, 1})}}) {
        // The second dimmer is selected beforehand so that the two outcomes differ: a click
        // replaces it and leaves {0}, while a marquee keeps it and gives {0, 1}.
        store().setSelection(ids({1}));
        drag(at(dimmers[0]), at(dimmers[0]) + travel, {}, 1);
        EXPECT_EQ(store().selection(), expected) << travel.x();
    }
}

TEST_F(StageGestures, MarqueeSelectsWhatItCoversAndLetsGoWhenItShrinks) {
    const QPointF start = at(Vec3{-4, 0, -1});
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton, {});
    send(QEvent::MouseMove, at(Vec3{1, 0, 1}), Qt::NoButton, Qt::LeftButton, {});
    // Checked before the release, because the selection follows the marquee while it is dragged.
    // From x = -4 to 1 it covers the dimmers at -3 and 0. Pulled back to x = -1 it covers only the
    // one at -3, and the other is let go again.
    EXPECT_EQ(store().selection(), ids({0, 1}));
    send(QEvent::MouseMove, at(Vec3{-1, 0, 1}), Qt::NoButton, Qt::LeftButton, {});
    EXPECT_EQ(store().selection(), ids({0}));
    send(QEvent::MouseButtonRelease, at(Vec3{-1, 0, 1}), Qt::LeftButton, Qt::NoButton, {});
    // A Shift marquee adds to what was selected.
    drag(at(Vec3{2, 0, -1}), at(Vec3{4, 0, 1}), Qt::ShiftModifier);
    EXPECT_EQ(store().selection(), ids({0, 2}));
}

TEST_F(StageGestures, AMoveDragIsOneUndoStep) {
    view->setTool(StageDrawTool::move);
    touch->refresh();
    store().setSelection(ids({0, 1}));
    // A plain press on one of a selection moves the whole selection, rounded to 0.1 m.
    drag(at(dimmers[1]), at(Vec3{1.02, 0, 0}), {}, 8);
    // The drag takes the second dimmer from 0 to 1.02, which rounds to 1.0. The first moves by the
    // same 1.0, from -3 to -2, and the unselected third stays at 3.
    EXPECT_NEAR(store().fixture(dimmers[0])->position.x, -2.0, 1e-9);
    EXPECT_NEAR(store().fixture(dimmers[1])->position.x, 1.0, 1e-9);
    EXPECT_NEAR(store().fixture(dimmers[2])->position.x, 3.0, 1e-9);
    ASSERT_TRUE(undo->canUndo());
    undo->undo();
    EXPECT_NEAR(store().fixture(dimmers[0])->position.x, -3.0, 1e-9);
    EXPECT_NEAR(store().fixture(dimmers[1])->position.x, 0.0, 1e-9);
    EXPECT_FALSE(undo->canUndo()) << "eight pointer moves, one step";
    undo->redo();
    EXPECT_NEAR(store().fixture(dimmers[1])->position.x, 1.0, 1e-9);
    // A plain click (no travel) on one of the selection selects it alone, and adds no undo step.
    click(at(dimmers[0]));
    EXPECT_EQ(store().selection(), ids({0}));
    // The step still there is the move that was redone. Undoing it empties the stack, which shows
    // that the click added none of its own.
    EXPECT_TRUE(undo->canUndo());
    undo->undo();
    EXPECT_FALSE(undo->canUndo());
}

TEST_F(StageGestures, MirroringMovesTheTwinTheOtherWay) {
    // Mirroring is read from the settings, so it has to be switched on before the drag.
    store().settings().setValue("drawingMirror", true);
    view->setTool(StageDrawTool::move);
    drag(at(dimmers[0]), at(Vec3{-4, 0, 0.5}), {}, 4);
    EXPECT_NEAR(store().fixture(dimmers[0])->position.x, -4, 1e-9);
    // The twin of the dimmer at x = -3 is the one at x = 3. Going out by 1 on the left takes it to
    // 4 on the right, while z moves the same way on both sides. The middle dimmer has no partner
    // across the centre and stays where it is.
    EXPECT_NEAR(store().fixture(dimmers[2])->position.x, 4, 1e-9);
    EXPECT_NEAR(store().fixture(dimmers[2])->position.z, 0.5, 1e-9);
    EXPECT_NEAR(store().fixture(dimmers[1])->position.x, 0, 1e-9);
}

TEST_F(StageGestures, ATrussDragCarriesItsFixturesAndUndoesAtOnce) {
    const Truss t = store().addTruss(TrussPlace::overhead, Truss::Kind::truss);
    store().mount({wash}, FixtureMount::onTruss(t.id, MountSide::bottom));
    // The position is read after mounting, since the drag has to be measured from where the wash
    // sits on the truss. `t` is likewise a copy of the truss before the drag, so the undo can be
    // compared with it as a whole.
    const Vec3 washAt = store().fixture(wash)->position;
    view->setTool(StageDrawTool::move);
    const Vec3 grab{3, t.start.y, t.start.z};
    drag(at(grab), at(grab + Vec3{0, 0, 1.5}), {}, 5);
    EXPECT_NEAR(store().truss(t.id)->start.z, t.start.z + 1.5, 1e-9);
    EXPECT_NEAR(store().fixture(wash)->position.z, washAt.z + 1.5, 1e-9);
    // A single undo has to bring back both the truss and the wash it carried.
    undo->undo();
    EXPECT_EQ(*store().truss(t.id), t);
    EXPECT_EQ(store().fixture(wash)->position, washAt);
}

TEST_F(StageGestures, AnAimDragWritesPanAndTiltAndUndoesAsOne) {
    store().setSelection({wash});
    view->setTool(StageDrawTool::aim);
    const FixtureState before = store().state(wash);
    // The press lands where the first dimmer stands, yet under the aim tool the drag still steers
    // the selected wash.
    drag(at(Vec3{-3, 0, 0}), at(Vec3{3, 0, 1}), {}, 6);
    const FixtureState after = store().state(wash);
    EXPECT_TRUE(after.pan != before.pan || after.tilt != before.tilt);
    // The beam ends where the pointer let go.
    const PatchedFixture head = *store().fixture(wash);
    // Solves the aim again for the point of release, with the final pan and tilt passed in. If the
    // beam really ends there, the same angles come back to within 0.01.
    const auto expected = panTiltToward(head, {3, 0, 1}, store().profile(head)->physical, after.pan, after.tilt);
    ASSERT_TRUE(expected);
    EXPECT_NEAR(after.pan, expected->pan, 0.01);
    EXPECT_NEAR(after.tilt, expected->tilt, 0.01);
    undo->undo();
    EXPECT_EQ(store().state(wash).pan, before.pan);
    EXPECT_EQ(store().state(wash).tilt, before.tilt);
}

TEST_F(StageGestures, TurnKnobTurnsByWholeDegrees) {
    store().setSelection(ids({1}));
    view->setTool(StageDrawTool::move);
    // Brings the knobs up to date with the selection and tool just set, before the test looks for
    // one.
    touch->refresh();
    const auto knob = std::find_if(touch->knobs().begin(), touch->knobs().end(),
                                   [](const TurnHandle& k) { return k.kind == TurnHandle::Kind::turn; });
    ASSERT_NE(knob, touch->knobs().end());
    const Vec3 pivot = knob->pivot;
    // The angle is measured from +z towards +x, which is why atan2 takes x first and the target
    // below uses sin for x and cos for z. Swapping them would turn the drag the other way.
    const double from = std::atan2(knob->knob.x - pivot.x, knob->knob.z - pivot.z);
    const double to = from + 37.4 * M_PI / 180;
    const double r = 1.2;
    drag(at(knob->knob), at(pivot + Vec3{std::sin(to) * r, 0, std::cos(to) * r}), {}, 6);
    // The pointer goes round by 37.4°, and the fixture ends on the whole degree, 37.
    EXPECT_NEAR(store().fixture(dimmers[1])->yaw, 37, 1e-9);
    undo->undo();
    EXPECT_EQ(store().fixture(dimmers[1])->yaw, 0);
}

TEST_F(StageGestures, RightClickMenusActOnWhatTheyWereBuiltFor) {
    view->setTool(StageDrawTool::move);
    // The menu lives while it is shown: what the test reads and chooses, it does then.
    QStringList shown;
    std::function<void(QMenu&)> choose;
    // Takes the place of showing the menu on screen: it notes the titles, lets the test choose an
    // item, and returns at once. menuAt() below builds a menu without coming through here.
    touch->showMenu = [&](QMenu& menu, QPoint) {
        shown = topTitles(menu);
        if (choose) choose(menu);
    };
    store().setSelection(ids({0, 1}));
    // The pointer is on one of two selected fixtures, so the menu speaks for both: its titles
    // carry the count 2, and disabling holds these two but not the third.
    auto menu = touch->menuAt(at(dimmers[1]));
    ASSERT_TRUE(menu);
    EXPECT_TRUE(topTitles(*menu).contains("Mount 2 Fixtures On"));
    EXPECT_TRUE(topTitles(*menu).contains("Align"));
    EXPECT_FALSE(topTitles(*menu).contains("Distribute Across")) << "two fixtures: no distribution";
    EXPECT_TRUE(topTitles(*menu).contains("Show As"));
    EXPECT_TRUE(topTitles(*menu).contains("Copy Look"));
    actionTitled(*menu, "Disable 2 Fixtures")->trigger();
    EXPECT_TRUE(store().fixture(dimmers[0])->isHeld());
    EXPECT_TRUE(store().fixture(dimmers[1])->isHeld());
    EXPECT_FALSE(store().fixture(dimmers[2])->isHeld());

    // The select tool's fixture menu has the look and disable items only.
    view->setTool(StageDrawTool::select);
    menu = touch->menuAt(at(dimmers[2]));
    EXPECT_FALSE(topTitles(*menu).contains("Mount On"));
    EXPECT_TRUE(topTitles(*menu).contains("Copy Look"));

    // A member's menu, from a real right click.
    view->setTool(StageDrawTool::move);
    const Truss t = store().addTruss(TrussPlace::upstage, Truss::Kind::pipe);
    const QPointF onPipe = at(Vec3{2, t.start.y, t.start.z});
    choose = [](QMenu& menu) { actionTitled(menu, "Turn Left 15°")->trigger(); };
    rightClick(onPipe);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.front(), QStringLiteral("Rename \u201C%1\u201D\u2026").arg(t.displayName()));
    EXPECT_TRUE(shown.contains("Select Its Fixtures (0)"));
    EXPECT_NE(store().truss(t.id)->end, t.end);
    choose = [](QMenu& menu) { actionTitled(menu, "Remove Pipe")->trigger(); };
    // The middle is worked out from the store again, because the turn has moved the pipe's ends
    // since `t` was copied.
    rightClick(at((store().truss(t.id)->start + store().truss(t.id)->end) / 2));
    EXPECT_EQ(store().truss(t.id), nullptr);
    // Nothing under the pointer, or a view that only shows: no menu.
    EXPECT_FALSE(touch->menuAt(at(Vec3{0, 0, -2.8})));
    view->setInteractive(false);
    EXPECT_FALSE(touch->menuAt(at(dimmers[2])));
}

TEST_F(StageGestures, TheWheelZoomsAndSavesOnceItSettles) {
    view->setMode(StageCamera::Mode::front);
    const QPointF p(500, 300);
    // An angle delta of 120 is one notch of an ordinary wheel, and it multiplies the zoom by
    // e^0.08, about 1.083.
    QWheelEvent wheel(p, view->mapToGlobal(p), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.get(), &wheel);
    ASSERT_TRUE(view->cameras().front);
    EXPECT_NEAR(view->cameras().front->zoom, std::exp(0.08), 1e-12);
    EXPECT_TRUE(touch->scrollSavePending());
    EXPECT_FALSE(store().settings().contains("cameraFront")) << "saved 0.4 s after the last scroll, not at once";
}

TEST_F(StageGestures, APreviewOrbitsButNeverSavesTheMainStagesCamera) {
    view->setMode(StageCamera::Mode::perspective);
    view->setInteractive(false);
    const View3D start = view->cameras().walker(store().show().stage);
    drag({500, 300}, {600, 300}, Qt::AltModifier);
    ASSERT_TRUE(view->cameras().view3D);
    // 100 points to the right turn the camera by -30°, or 0.3° a point.
    EXPECT_NEAR(view->cameras().view3D->turn, start.turn - 30, 1e-9);
    EXPECT_FALSE(store().settings().contains("camera3D.walker"));
    // The interactive stage saves at the orbit's end.
    view->setInteractive(true);
    drag({500, 300}, {520, 300}, Qt::AltModifier);
    EXPECT_TRUE(store().settings().contains("camera3D.walker"));
}

TEST_F(StageGestures, WalkingKeysStepTheWalkerWhileThePointerIsOverTheStage) {
    view->setMode(StageCamera::Mode::perspective);
    touch->setKeys(&w.keys);
    const View3D start = view->cameras().walker(store().show().stage);
    key(QEvent::KeyPress, Qt::Key_W);
    EXPECT_FALSE(touch->walking()) << "the pointer is elsewhere: the key goes on";
    hover();
    key(QEvent::KeyPress, Qt::Key_W);
    ASSERT_TRUE(touch->walking());
    // Time passes only on this clock: 0.05 s at 3 m a second gives a step of 0.15 m.
    w.quiet.clock.advance(0.05);
    touch->walkTick();
    const View3D walked = *view->cameras().view3D;
    EXPECT_NEAR((walked.target - start.target).length(), 3 * 0.05, 1e-9);
    // A late tick moves at most a tenth of a second's worth.
    w.quiet.clock.advance(2);
    touch->walkTick();
    // The clock moved 2 s, which would be 6 m. With the step held to 0.1 s the walker goes 0.3 m,
    // so a stall doesn't throw it across the stage.
    EXPECT_NEAR((view->cameras().view3D->target - walked.target).length(), 3 * 0.1, 1e-9);
    key(QEvent::KeyRelease, Qt::Key_W);
    EXPECT_FALSE(touch->walking());
    EXPECT_TRUE(store().settings().contains("camera3D.walker")) << "saved when the walk stops";
}

TEST_F(StageGestures, ADoubleTapOfTheForwardKeySprintsUntilItIsLetGo) {
    view->setMode(StageCamera::Mode::perspective);
    touch->setKeys(&w.keys);
    hover();
    // Each case taps W once, waits `gapMs`, then presses it again and holds it. The two 5000 ms
    // gaps are far too long for a double tap, so the speed in those cases comes from the modifier
    // alone.
    struct Case {
        const char* name;
        quint64 gapMs;  // from the release to the second press
        bool repeat;    // the second press is the window system's key repeat
        Qt::KeyboardModifiers mods;
        bool fast;
    };
    const Case cases[] = {
        {"a quick second tap", 200, false, {}, true},
        {"0.3 s is too slow", 300, false, {}, false},
        {"a key repeat is no tap", 100, true, {}, false},
        {"Super held walks fast", 5000, false, Qt::MetaModifier, true},
        {"Shift held still walks", 5000, false, Qt::ShiftModifier, false},
    };
    quint64 t = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        key(QEvent::KeyPress, Qt::Key_W, {}, t);
        // `t` is advanced inside the call, so the release comes at 1050 in the first case and the
        // second press, 200 ms later, at 1250.
        key(QEvent::KeyRelease, Qt::Key_W, {}, t += 50);
        ASSERT_FALSE(touch->walking());
        key(QEvent::KeyPress, Qt::Key_W, c.mods, t += c.gapMs, c.repeat);
        ASSERT_TRUE(touch->walking());
        // Super walks at the sprint's speed without counting as a sprint, so sprinting() is
        // expected only for a fast case with no modifier.
        EXPECT_EQ(touch->walkKeys().sprinting(), c.fast && !c.mods);
        const Vec3 before = view->cameras().walker(store().show().stage).target;
        w.quiet.clock.advance(0.05);
        touch->walkTick();
        EXPECT_NEAR((view->cameras().view3D->target - before).length(), (c.fast ? 9 : 3) * 0.05, 1e-9);
        key(QEvent::KeyRelease, Qt::Key_W, c.mods, t += 50);
        EXPECT_FALSE(touch->walking());
        EXPECT_FALSE(touch->walkKeys().sprinting()) << "letting go ends the sprint";
        // Puts 10 s between cases, so the first tap of one can't pair with the last press of the
        // case before.
        t += 10000;
    }
    // Ctrl is the menus' key: a walk key pressed with it passes on.
    key(QEvent::KeyPress, Qt::Key_W, Qt::ControlModifier, t);
    EXPECT_FALSE(touch->walking());
}

TEST_F(StageGestures, WalkingKeysPassOnWhileTheWindowIsBusy) {
    view->setMode(StageCamera::Mode::perspective);
    touch->setKeys(&w.keys);
    hover();
    struct Case {
        const char* name;
        std::function<std::function<void()>()> busy;  // makes the window busy, gives what undoes it
        bool walks;
    };
    const Case cases[] = {
        {"nothing in the way", [] { return [] {}; }, true},
        {"typing in a field",
         [this] {
             // The view would delete the field only at the end of the test. The returned function
             // deletes it sooner, so the next case starts with nothing in the way.
             auto* field = new QLineEdit(view.get());
             field->show();
             field->setFocus();
             return [field] { delete field; };
         },
         false},
        {"a read-only field is no typing",
         [this] {
             // The field takes the focus just as the one above does, so the only difference
             // between the two cases is that it can't be typed in.
             auto* field = new QLineEdit(view.get());
             field->setReadOnly(true);
             field->show();
             field->setFocus();
             return [field] { delete field; };
         },
         true},
        {"a sheet open on the window",
         [this] {
             auto* sheet = new QDialog(view.get());
             sheet->setWindowModality(Qt::WindowModal);
             sheet->show();
             return [sheet] { delete sheet; };
         },
         false},
        {"another modal window",
         [] {
             // Has no parent, unlike the sheet: it blocks the stage by being modal to the whole
             // application.
             auto* modal = new QDialog;
             modal->setWindowModality(Qt::ApplicationModal);
             modal->show();
             return [modal] { delete modal; };
         },
         false},
        {"a key being recorded here",
         [this] {
             w.keys.setRecordingWindow(view.get());
             return [this] { w.keys.setRecordingWindow(nullptr); };
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::function<void()> undoBusy = c.busy();
        key(QEvent::KeyPress, Qt::Key_W);
        // EXPECT rather than ASSERT, so that undoBusy() still runs after a failure and the window
        // isn't left busy.
        EXPECT_EQ(touch->walking(), c.walks);
        key(QEvent::KeyRelease, Qt::Key_W);
        undoBusy();
        EXPECT_FALSE(touch->walking());
    }
}

TEST_F(StageGestures, TheLockHoldsTheStageKeysBackButNotWalking) {
    view->setMode(StageCamera::Mode::perspective);
    touch->setKeys(&w.keys);
    hover();
    store().setSelection({dimmers[0]});
    store().setLocked(true);
    key(QEvent::KeyPress, Qt::Key_Escape);
    EXPECT_EQ(store().selection(), ids({0})) << "Clear Selection is held back";
    key(QEvent::KeyPress, Qt::Key_W);
    // The lock is still on here: it holds back Escape, which edits the selection, but not W, which
    // only moves the camera.
    EXPECT_TRUE(touch->walking());
    key(QEvent::KeyRelease, Qt::Key_W);
    store().setLocked(false);
    key(QEvent::KeyPress, Qt::Key_Escape);
    EXPECT_TRUE(store().selection().empty());
}

TEST_F(StageGestures, AnotherWindowTakingTheKeyboardStopsTheWalkOnce) {
    view->setMode(StageCamera::Mode::perspective);
    touch->setKeys(&w.keys);
    hover();
    // The stage must hold the keyboard first, or there would be nothing for the other window to
    // take from it.
    view->activateWindow();
    QApplication::processEvents();
    key(QEvent::KeyPress, Qt::Key_W);
    ASSERT_TRUE(touch->walking());
    w.quiet.clock.advance(0.05);
    touch->walkTick();
    QWidget other;
    other.show();
    other.activateWindow();
    QApplication::processEvents();
    // Everything after this rests on the focus having really moved, so the test stops here if it
    // hasn't.
    ASSERT_EQ(QGuiApplication::focusWindow(), other.windowHandle());
    EXPECT_FALSE(touch->walking());
    EXPECT_TRUE(store().settings().contains("camera3D.walker")) << "saved as the walk stopped";
    // Removing the saved camera makes a second save visible: if the key comes back after the next
    // tick, the walk was saved twice.
    store().settings().remove("camera3D.walker");
    // The release never comes to this window; nothing is saved again.
    touch->walkTick();
    EXPECT_FALSE(store().settings().contains("camera3D.walker"));
}

TEST_F(StageGestures, APinchZoomsFromItsStartAndSavesWhenItEnds) {
    view->setMode(StageCamera::Mode::front);
    const auto gesture = [this](Qt::NativeGestureType type, double value) {
        const QPointF p(500, 300);
        QNativeGestureEvent e(type, QPointingDevice::primaryPointingDevice(), 2, p, p, view->mapToGlobal(p), value, {});
        QApplication::sendEvent(view.get(), &e);
    };
    gesture(Qt::BeginNativeGesture, 0);
    gesture(Qt::ZoomNativeGesture, 0.5);
    EXPECT_NEAR(view->cameras().front->zoom, 1.5, 1e-12);
    gesture(Qt::ZoomNativeGesture, 1.0);
    // Each step multiplies by 1 + value: 1 × 1.5 = 1.5, then 1.5 × 2 = 3. The start of the pinch
    // stays at 1.0 throughout.
    EXPECT_NEAR(view->cameras().front->zoom, 3, 1e-12) << "each step scales the whole pinch so far";
    EXPECT_EQ(touch->pinchStart(), 1.0);
    gesture(Qt::ZoomNativeGesture, 4.0);
    // 3 × 5 would be 15, so the limit of 8 takes over.
    EXPECT_EQ(view->cameras().front->zoom, 8) << "never past 8";
    EXPECT_FALSE(store().settings().contains("cameraFront")) << "nothing saved during the pinch";
    gesture(Qt::EndNativeGesture, 0);
    EXPECT_FALSE(touch->pinchStart());
    EXPECT_TRUE(store().settings().contains("cameraFront"));
    // The next pinch starts from where this one left the zoom; in perspective it is the lens.
    gesture(Qt::ZoomNativeGesture, -0.5);
    // 8 × 0.5 = 4. No begin event was sent this time, so a zoom step alone is enough to start a
    // pinch.
    EXPECT_EQ(view->cameras().front->zoom, 4);
    gesture(Qt::EndNativeGesture, 0);
    view->setMode(StageCamera::Mode::perspective);
    const View3D before = view->cameras().walker(store().show().stage);
    gesture(Qt::ZoomNativeGesture, 1.0);
    EXPECT_NEAR(view->cameras().view3D->zoom, std::min(before.zoom * 2, 5.0), 1e-12);
    EXPECT_EQ(view->cameras().view3D->target, before.target);
}

TEST(MediaDrop, OnlySixtyFourHexCharactersAfterThePrefix) {
    const QString h64 = QString(64, QChar('a'));
    // Upper-case digits are accepted and come back in lower case. The failing rows are one
    // character too long, one too short, 64 characters long but not all hex (twice), and text with
    // another prefix.
    const std::pair<QString, std::optional<QString>> cases[] = {
        {"lumora-media:" + h64, h64},
        {"lumora-media:" + QString(64, QChar('F')), QString(64, QChar('f'))},
        {"lumora-media:" + h64 + "b", std::nullopt},
        {"lumora-media:" + h64.left(63), std::nullopt},
        {"lumora-media:" + h64.left(60) + "../x", std::nullopt},
        {"lumora-media:" + h64.left(63) + "g", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(MediaDrop::hash(text), expected) << text.toStdString();
}

TEST_F(StageGestures, ADroppedMediaItemReachesTheStageOnlyWhenItsHashReads) {
    std::vector<QString> taken;
    touch->onMediaDropped = [&](const QString& hash, QPointF) { taken.push_back(hash); };
    for (const QString& text : {QStringLiteral("lumora-media:") + QString(64, QChar('0')),
                                QStringLiteral("lumora-media:") + QString(65, QChar('0'))}) {
        QMimeData data;
        data.setText(text);
        // A drop arrives after the drag has entered, as the window system delivers them.
        QDragEnterEvent enter(QPoint(500, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // The first text has 64 digits after the prefix and the second 65, so only the first
        // should reach the callback.
        QApplication::sendEvent(view.get(), &enter);
        QDropEvent drop(QPointF(500, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &drop);
    }
    EXPECT_EQ(taken, std::vector<QString>{QString(64, QChar('0'))});
}

TEST_F(StageGestures, TheHintBarNamesTheMovesAndItsButtonsZoomResetAndRelabel) {
    EXPECT_EQ(StageHintBar::hintText(StageCamera::Mode::perspective, std::nullopt),
              "right-drag look \u00B7 scroll lens \u00B7 right button + A/D steps aside");
    EXPECT_EQ(StageHintBar::hintText(StageCamera::Mode::front, std::nullopt), "right-drag move \u00B7 scroll zoom");
    EXPECT_EQ(StageHintBar::hintText(StageCamera::Mode::top, QStringLiteral("WASD move")),
              "right-drag move \u00B7 scroll zoom \u00B7 WASD move");
    view->setMode(StageCamera::Mode::front);
    touch->refresh();
    StageHintBar* bar = touch->hintBar();
    EXPECT_FALSE(bar->resetButton()->isEnabled()) << "already the standard view";
    bar->zoomInButton()->click();
    // A button press zooms by 1.2, a bigger step than a wheel notch.
    EXPECT_NEAR(view->cameras().front->zoom, 1.2, 1e-12);
    EXPECT_TRUE(store().settings().contains("cameraFront")) << "a button saves at once";
    EXPECT_TRUE(bar->resetButton()->isEnabled());
    bar->resetButton()->click();
    // Reset empties the camera and removes its setting rather than storing a zoom of 1, so the
    // view counts as standard again and the button goes grey.
    EXPECT_FALSE(view->cameras().front);
    EXPECT_FALSE(store().settings().contains("cameraFront"));
    EXPECT_FALSE(bar->resetButton()->isEnabled());
    EXPECT_EQ(bar->labelsButton()->toolTip(), "Fixtures are labelled by number: click to show their names");
    bar->labelsButton()->click();
    EXPECT_TRUE(store().settings().value("stageLabelsByName").toBool());
    EXPECT_EQ(bar->labelsButton()->toolTip(), "Fixtures are labelled by name: click to show their numbers");
}

// A pixel ring's cells lie well beyond the 16 points round its mount point; a click on one picks the ring.
TEST_F(StageGestures, AClickOnACellOfAPixelRingSelectsIt) {
    FixtureProfile ring = builtInPixelBar12();
    // With no pan or tilt range the profile is a fixed one, and the bar's cells are then laid out
    // round a circle 1.6 across.
    ring.physical.panRange = 0;
    ring.physical.tiltRange = 0;
    ring.physical.shape = CellShape::standard(CellShape::Kind::circle, 12);
    ring.physical.shape->diameter = 1.6;
    PatchedFixture f = store().addFixtures(ring, ring.modes.back().name, 1, 3).fixtures.front();
    f.position = {0, 3, 0};
    store().updateFixtures({f});
    view->setMode(StageCamera::Mode::front);
    const auto cells = placedCells(f, &store().show().profiles.at(f.profileID), view->camera());
    ASSERT_TRUE(cells);
    // Picks the cell furthest to the side of the mount point. The check below wants it more than
    // 30 points away, well past the 16 round the mount, so a hit can only come from the cell
    // itself.
    QPointF cell = cells->places.front().first;
    for (const auto& [p, facing] : cells->places)
        if (std::abs(p.x() - at(f.id).x()) > std::abs(cell.x() - at(f.id).x())) cell = p;
    ASSERT_GT(std::hypot(cell.x() - at(f.id).x(), cell.y() - at(f.id).y()), 30);
    send(QEvent::MouseMove, cell, Qt::NoButton, Qt::NoButton, {});
    EXPECT_EQ(touch->hoverFixture(), f.id);
    click(cell);
    EXPECT_EQ(store().selection(), std::set<QUuid>{f.id});
    ASSERT_TRUE(touch->menuAt(cell)) << "its menu opens from a cell too";
    const QString kept = qEnvironmentVariable("LUMORA_UI_SNAPSHOTS");
    if (!kept.isEmpty()) {
        QDir().mkpath(kept);
        EXPECT_TRUE(view->grab().toImage().save(QDir(kept).filePath("stage-ring-picked.png")));
    }
    // Goes out along the same line to twice the cell's distance: a cell 40 points from the mount
    // gives a click at 80, beyond the ring.
    click(cell + (cell - at(f.id)));
    EXPECT_TRUE(store().selection().empty()) << "past the outline is empty stage";
}

// The stage mid-marquee and mid-turn, as the operator sees it (LUMORA_UI_SNAPSHOTS keeps the pictures).
TEST_F(StageGestures, PicturesMidDrag) {
    const QString kept = qEnvironmentVariable("LUMORA_UI_SNAPSHOTS");
    QTemporaryDir temp;
    const QString folder = kept.isEmpty() ? temp.path() : kept;
    QDir().mkpath(folder);
    view->setMode(StageCamera::Mode::perspective);
    // The corners lie up and left of the first dimmer and down and right of the second, so the
    // marquee takes in both and stops short of the third.
    const QPointF from = at(dimmers[0]) - QPointF(60, 60), to = at(dimmers[1]) + QPointF(40, 50);
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, {});
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, {});
    // Grabbed between the move and the release, so the picture shows the drag under way.
    EXPECT_TRUE(view->grab().toImage().save(QDir(folder).filePath("stage-mid-marquee.png")));
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, {});
    EXPECT_EQ(store().selection(), ids({0, 1}));

    store().setSelection(ids({1}));
    view->setTool(StageDrawTool::move);
    touch->refresh();
    const auto knob = std::find_if(touch->knobs().begin(), touch->knobs().end(),
                                   [](const TurnHandle& k) { return k.kind == TurnHandle::Kind::turn; });
    ASSERT_NE(knob, touch->knobs().end());
    // Copied out of the knob, so the later events don't depend on an iterator into the
    // interaction's own list.
    const Vec3 pivot = knob->pivot, start = knob->knob;
    send(QEvent::MouseButtonPress, at(start), Qt::LeftButton, Qt::LeftButton, {});
    // Carries the knob round the upright axis by 0.6 rad, about 34°. Only a yaw other than 0 is
    // asked for, as the exact angle has its own test.
    send(QEvent::MouseMove, at(pivot + (start - pivot).rotated({0, 1, 0}, 0.6)), Qt::NoButton, Qt::LeftButton, {});
    EXPECT_NE(store().fixture(dimmers[1])->yaw, 0);
    EXPECT_TRUE(view->grab().toImage().save(QDir(folder).filePath("stage-mid-turn.png")));
    send(QEvent::MouseButtonRelease, at(pivot + (start - pivot).rotated({0, 1, 0}, 0.6)), Qt::LeftButton, Qt::NoButton, {});
}
