/*
 * Tests the stage view's screens from plain geometry up to the pointer: hits, drag limits,
 * picking, moving, dropped media, the group colour item, live pictures and thumbnails. The plain
 * tests call functions on a layout value. The others put that layout into a window's store, show a
 * view over it, send it Qt events and read the outcome back from the store, the undo registrar or
 * the view. Room points become view points through the camera, so the view needs its mode and size
 * before an event is aimed.
 */
#include <memory>

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QDropEvent>
#include <gtest/gtest.h>

#include "fixtures/BuiltInProfiles.h"
#include "model/geometry/StageGeometry.h"
#include "model/screens/ScreenTemplate.h"
#include "model/show/SettingsStore.h"
#include "store/ShowStore.h"
#include "store/UndoRegistrar.h"
#include "ui/inspector/InspectorView.h"
#include "ui/kit/ElidedLabel.h"
#include "ui/stage/StageInteraction.h"
#include "ui/stage/StageMenus.h"
#include "ui/stage/StagePreviewWatch.h"
#include "ui/stage/view/StageDrag.h"
#include "ui/stage/view/ScreenPass.h"
#include "ui/stage/view/StageHits.h"
#include "ui/stage/view/StageView.h"
#include "WindowTestSupport.h"

using namespace lumora;

namespace {

// Leaves the placement unset, so the area rides its canvas until the caller gives it a place of
// its own.
ScreenArea screenArea(const char* id, const char* name, ScreenRect rect) {
    ScreenArea a;
    a.id = id;
    a.name = name;
    a.rect = rect;
    return a;
}

// A 16:9 canvas 4 m wide standing 3 m up at the back, its main area riding it and a column of its
// own standing to the right; and a canvas for words alone, stage right.
ScreenLayout screensLayout() {
    ScreenCanvas wall;
    wall.id = "wall";
    wall.name = "Wall";
    wall.size = {1920, 1080};
    wall.placement = ScreenPlacement{{0, 3, -4}, 4, 0};
    // The rects are x, y, width and height in canvas units, and 1600 + 320 fills the width of
    // 1920. The wall has 1920 / 4 = 480 units a metre, so the main area reaches from x = -2 to
    // about 1.33 m. The tests' point (-1, 3, -4) falls inside it, at 480, 540.
    wall.areas = {screenArea("main", "Main", {0, 0, 1600, 1080}), screenArea("col", "Column", {1600, 0, 320, 1080})};
    ScreenAreaPlacement col;
    col.center = {3.5, 2, -3};
    col.width = 1;
    col.height = 2;
    // With its own placement the column stands apart from the wall: it spans x 3 to 4, while the
    // wall's right edge is at x = 2.
    wall.areas[1].placement = col;
    ScreenCanvas words;
    words.id = "words";
    words.name = "Words";
    // Hit tests still find this canvas, but clicks and drops treat it as no target.
    words.backdrop = false;
    words.size = {1920, 1080};
    words.placement = ScreenPlacement{{-4, 3, -4}, 2, 0};
    ScreenLayout layout;
    layout.canvases = {wall, words};
    return layout;
}

// Builds a camera without a view or a store, on a default stage and in the same 1000 by 600 size
// the fixture gives its view.
StageCamera hitCamera(StageCamera::Mode mode) {
    return StageCamera(mode, Stage{}, {1000, 600}, std::nullopt, std::nullopt, std::nullopt);
}

}  // namespace

// Both functions are asked about the same points and differ in one case: over the main area, which
// rides the wall, screenAt answers with the canvas alone and pickableScreenAt names the area. The
// column has a placement, so both name it.
TEST(StageScreenHits, AreasStandingOnTheirOwnComeBeforeCanvases) {
    ScreenLayout layout = screensLayout();
    // A canvas listed first, standing right behind the column.
    ScreenCanvas back;
    back.id = "back";
    back.size = {1000, 1000};
    back.placement = ScreenPlacement{{3.5, 2, -6}, 3, 0};
    // Puts list order at odds with what should win. The back canvas spans x 2 to 5 and y 0.5 to
    // 3.5, which takes in the column's 3 to 4 and 1 to 3, so a search that stopped at the first
    // canvas in the list would miss the column.
    layout.canvases.insert(layout.canvases.begin(), back);
    const StageCamera camera = hitCamera(StageCamera::Mode::front);
    // Dereferences the projection, so a point given here must be one the camera can project.
    const auto at = [&](Vec3 p) { return *camera.project(p); };
    struct Case {
        const char* name;
        QPointF point;
        std::optional<ScreenHit> hit, pickable;
    };
    const Case cases[] = {
        {"the column", at({3.5, 2, -3}), ScreenHit{"wall", "col"}, ScreenHit{"wall", "col"}},
        {"the back canvas beside it", at({4.8, 2, -6}), ScreenHit{"back", {}}, ScreenHit{"back", {}}},
        {"the wall's main area", at({-1, 3, -4}), ScreenHit{"wall", {}}, ScreenHit{"wall", "main"}},
        {"the words canvas", at({-4, 3, -4}), ScreenHit{"words", {}}, ScreenHit{"words", {}}},
        {"the floor", at({0, 0, 2}), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StageHits::screenAt(layout, camera, c.point), c.hit);
        EXPECT_EQ(StageHits::pickableScreenAt(layout, camera, c.point), c.pickable);
    }
}

TEST(StageScreenHits, FromAboveAScreenIsHitWithinEightPointsOfItsMiddleLine) {
    const ScreenLayout layout = screensLayout();
    const StageCamera camera = hitCamera(StageCamera::Mode::top);
    // From above the upright wall is a line across the plan (plan +z is down the view).
    const QPointF middle = *camera.project({-1, 3, -4});
    struct Case {
        double off;
        bool hit;
    };
    // 7.9 and 8.1 on both sides pin the reach to 8 points without resting on rounding at the limit
    // itself. The offset is in y, across the line, because the wall runs along x.
    for (const Case c : {Case{0, true}, Case{7.9, true}, Case{-7.9, true}, Case{8.1, false}, Case{-8.1, false}}) {
        SCOPED_TRACE(c.off);
        EXPECT_EQ(StageHits::screenAt(layout, camera, middle + QPointF(0, c.off)).has_value(), c.hit);
    }
}

TEST(StageScreenDrags, ScreensAndAreasStayAboveTheFloor) {
    const Stage stage;
    ScreenCanvas wall = screensLayout().canvases.front();
    // Every case starts from this one centre, so a move is the offset of the whole drag and not a
    // step added to the last one.
    const Vec3 origin = wall.placement->center;
    struct Case {
        const char* name;
        Vec3 move;
        Vec3 centre;
    };
    // 4 m wide at 16:9 is 2.25 m high: its centre stops 1.125 m above the deck.
    const Case cases[] = {
        {"up", {1, 2, 0.5}, {1, 5, -3.5}},
        {"down through the deck", {0, -10, 0}, {0, 1.125, -4}},
        {"just above the floor", {0, -1.8, 0}, {0, 1.2, -4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The floor limits y alone. A move of -10 gives 3 - 10 = -7, which is raised to 1.125; a
        // move of -1.8 gives 1.2, which is already higher and stays. x and z take the move as it
        // is.
        const Vec3 to = StageDrag::screenDragCentre(wall, origin, c.move, stage);
        EXPECT_NEAR(to.x, c.centre.x, 1e-9);
        EXPECT_NEAR(to.y, c.centre.y, 1e-9);
        EXPECT_NEAR(to.z, c.centre.z, 1e-9);
    }
    // A canvas without a size keeps only its centre above the floor.
    wall.size = {0, 1080};
    EXPECT_NEAR(StageDrag::screenDragCentre(wall, origin, {0, -10, 0}, stage).y, floorHeight(stage, -4), 1e-9);

    // A pitched area dragged down rests on its lowest corner.
    ScreenArea col = screensLayout().canvases.front().areas[1];
    // The tilt is set before the drag is asked for because the limit depends on it: upright, the 2
    // m column would stop with its centre 1 m above the floor.
    col.placement->pitch = 30;
    col.placement->roll = 10;
    const Vec3 to = StageDrag::areaDragCentre(col, *col.placement, col.placement->center, {0, -10, 0}, stage);
    // The result goes back into a fresh canvas so that its plane gives the corners at the new
    // centre. The centre alone would not show which corner is lowest or where it ends.
    ScreenCanvas moved = screensLayout().canvases.front();
    col.placement->center = to;
    moved.areas[1] = col;
    const auto plane = moved.plane(col);
    ASSERT_TRUE(plane);
    double lowest = 1e9;
    for (const Vec3& corner : plane->corners(col.rect)) lowest = std::min(lowest, corner.y);
    EXPECT_NEAR(lowest, floorHeight(stage, to.z), 1e-9);
}

namespace {

// A shown front view of the two screens with its pointer handling, and a wash in a group.
struct StageScreenGestures : ::testing::Test {
    // Members are destroyed in reverse order, so the interaction goes before the view it was given
    // and the view before the window that owns the store. Keep this order when adding members.
    uitest::Window w;
    std::unique_ptr<StageView> view;
    std::unique_ptr<StageInteraction> touch;
    // Handed over at the end of SetUp, so canUndo() tells of the gestures and not of the changes
    // that prepared the show.
    std::shared_ptr<UndoRegistrar> undo = std::make_shared<UndoRegistrar>();
    QUuid wash;

    void SetUp() override {
        ShowStore& s = w.store();
        wash = s.addFixtures(builtInMovingWash(), builtInMovingWash().modes.front().name, 1, 1).fixtures.front().id;
        // At 6 m the wash hangs well above the canvases, whose highest top edge is the wall's at 3
        // + 1.125 = 4.125 m.
        s.moveFixtures({{wash, {-4, 6, 2}}});
        const ScreenLayout layout = screensLayout();
        s.setScreens(layout.canvases, layout.outputs, layout.inputs);
        // Each test starts with nothing selected, whatever adding the fixture left behind.
        s.setSelection({});
        view = std::make_unique<StageView>(&s);
        view->setMode(StageCamera::Mode::front);
        view->resize(1000, 600);
        view->show();
        touch = std::make_unique<StageInteraction>(view.get());
        touch->setUndo(undo);
    }
    ShowStore& store() { return w.store(); }
    // Uses the camera as it is at the time of the call, so a point taken before a change of mode
    // or size is stale afterwards.
    QPointF at(const Vec3& p) { return *view->camera().project(p); }
    // sendEvent delivers at once, so the handlers have run when this returns. In Qt's terms button
    // is the one that changed, none for a move, and buttons are those still held, none after the
    // release.
    void send(QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
        QMouseEvent e(type, p, view->mapToGlobal(p), button, buttons, mods);
        QApplication::sendEvent(view.get(), &e);
    }
    // Moves in equal steps that end on the target: 120 points in 8 steps are 15 points a move.
    // With 0 steps the loop is skipped and just the press and release remain, which is what
    // click() uses.
    void drag(QPointF from, QPointF to, Qt::KeyboardModifiers mods = {}, int steps = 6) {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, mods);
        for (int i = 1; i <= steps; ++i)
            send(QEvent::MouseMove, from + (to - from) * (double(i) / steps), Qt::NoButton, Qt::LeftButton, mods);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, mods);
    }
    void click(QPointF p, Qt::KeyboardModifiers mods = {}) { drag(p, p, mods, 0); }
    // Refers into the store's show, so copy a value out before a gesture to compare it with later.
    // The layout must hold a canvas with this id.
    const ScreenCanvas& wall() { return *store().show().screens.canvas("wall"); }
    Vec3 columnCentre() { return wall().areas[1].placement->center; }
};

}  // namespace

TEST_F(StageScreenGestures, ClicksPickACanvasThenItsAreaAndTheHeaderFollows) {
    InspectorView inspector(store(), &w.keys, undo);
    // Rebuilds the inspector first so the header reflects the current pick. A missing header or
    // label gives an empty string, which fails the comparison instead of crashing the test.
    const auto title = [&] {
        inspector.rebuild();
        QWidget* header = inspector.widget()->findChild<QWidget*>("selectionHeader");
        const auto labels = header ? header->findChildren<ElidedLabel*>() : QList<ElidedLabel*>{};
        return labels.isEmpty() ? QString() : labels.front()->fullText();
    };
    // A fixture is selected first so the plain click has something to clear: picking a screen
    // drops the fixture selection unless Shift is held.
    store().setSelection({wash});
    click(at({-1, 3, -4}));
    EXPECT_EQ(store().pickedScreen(), (BackdropTarget{"wall", std::nullopt}));
    EXPECT_TRUE(store().screenSelected());
    EXPECT_TRUE(store().selection().empty());
    EXPECT_EQ(title(), "Wall");

    // The same point again: with the wall already picked, the click goes one level down to the
    // area under the pointer.
    click(at({-1, 3, -4}));
    EXPECT_EQ(store().pickedScreen(), (BackdropTarget{"wall", QStringLiteral("main")}));
    EXPECT_EQ(title(), QStringLiteral("Wall · Main"));

    // Shift keeps the fixtures selected while picking.
    store().setSelection({wash});
    // The column is under the pointer, yet the pick is the wall: the canvas comes first even for
    // an area standing apart from it.
    click(at({3.5, 2, -3}), Qt::ShiftModifier);
    EXPECT_EQ(store().pickedScreen(), (BackdropTarget{"wall", std::nullopt}));
    EXPECT_EQ(store().selection(), std::set<QUuid>{wash});

    // A canvas that takes no backdrop is nothing to pick: the click clears the selection.
    click(at({-4, 3, -4}));
    EXPECT_FALSE(store().screenSelected());
    EXPECT_TRUE(store().selection().empty());
}

TEST_F(StageScreenGestures, MoveToolDragsACanvasWithOrWithoutItsPlacedAreasOneUndoEach) {
    view->setTool(StageDrawTool::move);
    // Both rounds start from the same layout, because the undo in the first puts it back.
    for (bool carry : {true, false}) {
        SCOPED_TRACE(carry);
        store().settings().setValue("screensCarryPlacedAreas", carry);
        const Vec3 wallBefore = wall().placement->center, colBefore = columnCentre();
        // A sideways drag in the front view must leave the depth alone, so z is held to 1e-9. How
        // many metres a point is worth depends on the camera, so x gets just a lower bound.
        drag(at({-1, 3, -4}), at({-1, 3, -4}) + QPointF(-120, 0), {}, 8);
        const Vec3 moved = wall().placement->center;
        EXPECT_LT(moved.x, wallBefore.x - 0.5);
        EXPECT_NEAR(moved.z, wallBefore.z, 1e-9);
        // A carried area shifts by as much as its canvas, so the 3.5 m between the two centres in
        // x stays the same.
        if (carry) EXPECT_NEAR(columnCentre().x - colBefore.x, moved.x - wallBefore.x, 1e-6);
        else EXPECT_EQ(columnCentre(), colBefore);
        ASSERT_TRUE(undo->canUndo());
        undo->undo();
        EXPECT_EQ(wall().placement->center, wallBefore);
        EXPECT_EQ(columnCentre(), colBefore);
        EXPECT_FALSE(undo->canUndo()) << "eight pointer moves, one step";
    }
}

TEST_F(StageScreenGestures, MoveToolDragsAPlacedAreaAloneAndMarksOnlyIt) {
    view->setTool(StageDrawTool::move);
    const Vec3 wallBefore = wall().placement->center, colBefore = columnCentre();
    const QPointF from = at(colBefore);
    // The events are sent one by one because the marks have to be read while the button is down;
    // drag() would already have released it.
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, {});
    send(QEvent::MouseMove, from + QPointF(60, 0), Qt::NoButton, Qt::LeftButton, {});
    EXPECT_EQ(view->renderer().options().screenMarks.draggingScreen, "wall");
    EXPECT_EQ(view->renderer().options().screenMarks.draggingArea, "col");
    send(QEvent::MouseButtonRelease, from + QPointF(60, 0), Qt::LeftButton, Qt::NoButton, {});
    // The release has to clear the mark, or the renderer's options would still name a screen as
    // being dragged.
    EXPECT_FALSE(view->renderer().options().screenMarks.draggingScreen);
    EXPECT_GT(columnCentre().x, colBefore.x + 0.3);
    EXPECT_EQ(wall().placement->center, wallBefore);
    ASSERT_TRUE(undo->canUndo());
    undo->undo();
    EXPECT_EQ(columnCentre(), colBefore);
    EXPECT_FALSE(undo->canUndo());
}

TEST_F(StageScreenGestures, ADroppedMediaItemGoesOnTheAreaUnderThePointer) {
    MediaItem item;
    // 64 characters is the length of a SHA-256 in hex; the refused drops below depart from this
    // hash, from the prefix or from the target.
    item.sha256 = QString(64, 'e');
    item.kind = MediaItem::Kind::image;
    item.fileName = "sunrise.jpg";
    store().addMediaIfNew(item);
    // Item and target are shown to exist first, so the refusals below come from the drop's text or
    // place and not from a gap in the set-up.
    ASSERT_TRUE(store().mediaItem(item.sha256));
    ASSERT_TRUE(store().isKnownTarget({"wall", QStringLiteral("col")}));
    // Gives no value both for a target without a backdrop and for one whose media has no asset, so
    // callers cannot tell the two apart.
    const auto backdropOn = [&](const BackdropTarget& target) -> std::optional<QString> {
        const Backdrop* b = Backdrop::find(store().currentLook().backdrops, target);
        return b ? b->media.asset : std::nullopt;
    };
    // The mime data lives in this call, which is long enough because both events are handled
    // before sendEvent returns.
    const auto drop = [&](const QString& text, QPointF p) {
        QMimeData data;
        data.setText(text);
        // A drop arrives after the drag has entered, as the window system delivers them.
        QDragEnterEvent enter(p.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &enter);
        QDropEvent e(p, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &e);
    };
    // Held by value, so a change in the store shows up as a difference from this copy.
    const ShowFile before = store().show();
    const std::vector<Backdrop> backdropsBefore = store().currentLook().backdrops;
    // Text that is not a media item, a hash no item has, and the canvas for words change nothing.
    drop(QStringLiteral("sunrise.jpg"), at(columnCentre()));
    drop(QStringLiteral("lumora-media:") + QString(64, 'f'), at(columnCentre()));
    // One character short of the real hash: a partial match must not find the item.
    drop(QStringLiteral("lumora-media:") + QString(63, 'e'), at(columnCentre()));
    drop(QStringLiteral("lumora-media:") + item.sha256, at({-4, 3, -4}));
    EXPECT_EQ(store().show(), before);
    EXPECT_EQ(store().currentLook().backdrops, backdropsBefore);

    drop(QStringLiteral("lumora-media:") + item.sha256, at(columnCentre()));
    EXPECT_EQ(backdropOn({"wall", QStringLiteral("col")}), item.sha256);
    // The wall as a whole is a different target from its column and must not get the picture too.
    EXPECT_NE(backdropOn({"wall", std::nullopt}), item.sha256);
}

TEST_F(StageScreenGestures, TheGroupColourItemTurnsTheGroupOnAndOff) {
    store().setSelection({wash});
    store().groupSelection("Washes");
    const FixtureGroup group = store().show().groups.front();
    std::optional<StageMenus::ScreenColourItem> item = StageMenus::screenColourItem(store().show(), group);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->title, "Take Colour from the Screen");

    // Builds a new menu for each choice because the title depends on the group's state when the
    // item is added. The group is read from the store again for the same reason.
    const auto choose = [&](const QString& title) {
        QMenu menu;
        ASSERT_TRUE(StageMenus::addScreenColourItem(&menu, store(), store().show().groups.front()));
        ASSERT_EQ(menu.actions().size(), 1);
        EXPECT_EQ(menu.actions().front()->text(), title);
        menu.actions().front()->trigger();
    };
    // The stage's group menu offers it after "Rename…".
    QMenu stageMenu;
    StageMenus::Context context;
    context.store = &store();
    StageMenus::groupMenu(&stageMenu, context, group);
    QStringList titles;
    for (QAction* a : stageMenu.actions()) titles << a->text();
    ASSERT_GE(titles.size(), 4);
    EXPECT_EQ(titles[2], QStringLiteral("Rename…"));
    EXPECT_EQ(titles[3], "Take Colour from the Screen");

    choose("Take Colour from the Screen");
    EXPECT_EQ(store().fixture(wash)->colorFromScreen, true);
    choose("Stop Taking Colour from the Screen");
    // Asks for anything but true, so a value that is not set counts as off as well.
    EXPECT_NE(store().fixture(wash)->colorFromScreen, true);

    // Fixtures no longer patched count for nothing; without a screen in the room there is no item.
    FixtureGroup gone = group;
    // With its one member replaced by an unknown id, nothing in the group takes the colour, so the
    // item offers to turn it on.
    gone.fixtureIDs = {QUuid::createUuid()};
    EXPECT_EQ(StageMenus::screenColourItem(store().show(), gone)->title, "Take Colour from the Screen");
    store().setScreens({}, {}, {});
    EXPECT_FALSE(StageMenus::screenColourItem(store().show(), group));
    QMenu none;
    EXPECT_FALSE(StageMenus::addScreenColourItem(&none, store(), group));
}

TEST(StageScreenOutputs, OnlyOutputsShowingAPlacedCanvasWholeAreWatched) {
    const ScreenLayout video = screenTemplateLayout(ScreenTemplate::videoWall, Stage{});
    // The wall's own output shows it whole; the clean feed fits it into another size; the
    // confidence canvas stands nowhere in the room.
    EXPECT_EQ(wholeCanvasOutputs(video), std::set<QString>{"wall"});
    // Takes the places away in two steps: the canvas first, which leaves its columns to keep the
    // output in the set, then the columns, after which nothing in the room shows it.
    ScreenLayout unplaced = video;
    unplaced.canvases.front().placement.reset();
    EXPECT_EQ(wholeCanvasOutputs(unplaced), std::set<QString>{"wall"}) << "its columns still stand in the room";
    for (ScreenArea& a : unplaced.canvases.front().areas) a.placement.reset();
    EXPECT_TRUE(wholeCanvasOutputs(unplaced).empty());
    ScreenLayout off = video;
    // The first output is the one named "wall", so disabling it empties the set although the
    // canvas still stands in the room.
    off.outputs.front().enabled = false;
    EXPECT_TRUE(wholeCanvasOutputs(off).empty());
}

TEST_F(StageScreenGestures, LivePicturesAreWatchedWhileTheStageIsShown) {
    const ScreenLayout video = screenTemplateLayout(ScreenTemplate::videoWall, store().show().stage);
    store().setScreens(video.canvases, video.outputs, video.inputs);
    // The callbacks capture these locals by reference; they are declared before the watch so that
    // they outlive it.
    std::vector<std::set<QString>> watches;
    int unwatches = 0;
    QImage live(32, 12, QImage::Format_RGB32);
    live.fill(Qt::green);
    // In order, the callbacks start watching a set of outputs and return an id, stop the watch
    // with that id, and fetch an output's latest picture. Just "wall" has a picture here.
    StagePreviewSource source{
        [&](const std::set<QString>& outputs) {
            watches.push_back(outputs);
            return QUuid::createUuid();
        },
        [&](const QUuid&) { ++unwatches; },
        [&](const QString& output) -> std::optional<QImage> {
            if (output == "wall") return live;
            return std::nullopt;
        },
    };
    // SetUp has already shown the view, so the watch asks for its outputs on construction without
    // waiting for a show event.
    StagePreviewWatch watch(view.get(), source);
    ASSERT_EQ(watches.size(), 1u);
    EXPECT_EQ(watches.front(), std::set<QString>{"wall"});

    // The live picture stands on the wall in the stage's picture.
    const StageScene scene = const_cast<StageRenderer&>(view->renderer()).scene(StageFrameCopy{}, 0);
    EXPECT_TRUE(std::any_of(scene.items().begin(), scene.items().end(),
                            [](const StagePrimitive& p) { return p.kind == StagePrimitive::Kind::image; }));
    const int asked = view->redrawsAsked();
    // A fixed clock keeps real time out of the redraw pacing, so the result does not depend on how
    // fast the test runs.
    view->setPaceClock([] { return 1000.0; });
    watch.previewsChanged();
    EXPECT_GT(view->redrawsAsked(), asked) << "a new picture was not drawn";

    // Hiding ends the watch and showing starts a new one, so a hidden stage keeps no outputs busy.
    view->hide();
    EXPECT_EQ(unwatches, 1);
    EXPECT_TRUE(watch.watched().empty());
    view->show();
    EXPECT_EQ(watches.size(), 2u);
    // A layout whose screens leave the room asks for nothing more.
    store().setScreens({}, video.outputs, video.inputs);
    EXPECT_EQ(unwatches, 2);
    EXPECT_EQ(watches.size(), 2u);
}

// A picture whose item was replaced while on air still shows, from the older version's thumbnail;
// a thumbnail that turns up later shows once the show's media changes.
TEST_F(StageScreenGestures, ThumbnailsOfItemsAndOfOlderVersionsHeldOnAir) {
    const QString folder = store().mediaFolder();
    // QDir takes an empty path for the working directory, which the removeRecursively at the end
    // would then delete.
    ASSERT_FALSE(folder.isEmpty());
    QDir(folder).mkpath("Thumbnails");
    // Saves under the hash, the name the lookup goes by. A failed save ends this helper and not
    // the test, since ASSERT returns from the function it stands in.
    const auto writeThumb = [&](const QString& sha) {
        QImage thumb(48, 27, QImage::Format_RGB32);
        thumb.fill(Qt::yellow);
        ASSERT_TRUE(thumb.save(QDir(folder).filePath("Thumbnails/" + sha + ".jpg"), "JPEG"));
    };
    MediaItem now;
    now.sha256 = QString(64, '1');
    now.fileName = now.sha256 + ".jpg";
    now.width = 1920;
    now.height = 1080;
    MediaItem old = now;
    old.sha256 = QString(64, '2');
    old.fileName = old.sha256 + ".jpg";
    old.width = 0;  // unknown: the thumbnail's own size stands in
    store().addMediaIfNew(now);
    // The hold pairs the old item with the hash of the one that replaced it. The old item was not
    // added to the media list, so its thumbnail has to be found through this entry.
    store().changeShow([&](ShowFile& s) { s.heldMedia.push_back(MediaHold{old, now.sha256, {}}); });
    writeThumb(old.sha256);

    const std::optional<ScreenThumbnail> held = stageThumbnail(store(), old.sha256);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->image.size(), QSize(48, 27));
    // The unknown width is passed on as 0, which leaves it to the user of the thumbnail to take
    // the image's 48 by 27.
    EXPECT_EQ(held->width, 0);
    EXPECT_FALSE(stageThumbnail(store(), QString(64, '3'))) << "no item has that hash";

    // The newer version's thumbnail is not there yet; it shows after the show's media changes.
    EXPECT_FALSE(stageThumbnail(store(), now.sha256));
    // The miss above is remembered, so the file appearing on disk changes nothing by itself.
    writeThumb(now.sha256);
    EXPECT_FALSE(stageThumbnail(store(), now.sha256)) << "a failed read is not retried each redraw";
    MediaItem another = now;
    // Needs a hash of its own, or addMediaIfNew would find the item already there and the media
    // would not change, leaving the remembered miss in place.
    another.sha256 = QString(64, '4');
    another.fileName = another.sha256 + ".jpg";
    store().addMediaIfNew(another);
    const std::optional<ScreenThumbnail> late = stageThumbnail(store(), now.sha256);
    ASSERT_TRUE(late);
    EXPECT_EQ(late->width, 1920);
    QDir(folder).removeRecursively();
}
