/*
 * Runs edits of a show's screen layout through the store and checks both the new layout and what
 * the edit sets off. ScreensStore loads a fixed layout, puts a counting service in place of the
 * media side and clears the counts, so that what follows is due to the edit under test. An edit
 * that changes something must raise the revision by one and cause one show notice, one rig push,
 * one screen push and one scheduled save; an edit that changes nothing must cause none of them.
 * The table tries edits on fresh stores, and the tests after it cover edits that build on earlier
 * ones or reach beyond the layout into looks.
 */
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "StoreHarness.h"
#include "model/screens/ScreenTemplate.h"
#include "support/Expect.h"

using namespace lumora;
using namespace lumora::test;

namespace {

// Counts what the store hands the screens side: a rig push asks for the sample points, a save
// scheduled asks for the preload lists.
class ScreensCounter final : public ShowMediaService {
public:
    EnginePoints enginePoints(const std::vector<ScreenCanvas>&, const std::vector<PatchedFixture>&,
                              const std::map<QString, FixtureProfile>&) const override {
        ++rigPushes;
        return {};
    }
    void pushScreens(ShowStore&) override { ++screenPushes; }
    void schedulePreload(ShowStore&) override { ++savesScheduled; }

    // Mutable because enginePoints, which counts here, is const in the interface.
    mutable int rigPushes = 0;
    int screenPushes = 0;
    int savesScheduled = 0;
};

ScreenArea areaOf(const char* id, ScreenRect rect, std::optional<ScreenAreaPlacement> placement = std::nullopt) {
    ScreenArea a;
    a.id = QString::fromUtf8(id);
    a.name = a.id;
    a.rect = rect;
    a.placement = placement;
    return a;
}

// A wall in the room with an area on it and one placed on its own, a loose canvas "screen",
// one output showing the wall and a camera input.
ScreenLayout baseLayout() {
    ScreenCanvas wall;
    wall.id = QStringLiteral("wall");
    wall.name = QStringLiteral("Video wall");
    // The placement is a center, a width of 6 and a turn of 0. The wall's picture is 1920 by 1080,
    // so the two areas below split it into halves.
    wall.placement = ScreenPlacement{{0, 3, -4}, 6, 0};
    // "main" has no placement and simply shows as part of the wall. "side" is placed at x = 4,
    // beyond the wall's right edge at x = 3, so the tests can tell whether it follows the wall.
    wall.areas = {areaOf("main", {0, 0, 960, 1080}), areaOf("side", {960, 0, 960, 1080}, ScreenAreaPlacement{{4, 3, -4}, 1, 1, 0, 0, 0})};
    ScreenCanvas screen;
    screen.id = QStringLiteral("screen");
    screen.name = QStringLiteral("Screen");
    screen.size = {1280, 720};
    ScreenOutput out;
    out.id = QStringLiteral("out");
    out.name = QStringLiteral("Out");
    out.slices = {ScreenSlice{"wall", std::nullopt, std::nullopt, ScreenFit::fit}};
    ScreenLayout l;
    // A start other than zero shows that edits count on from the loaded revision; the tests expect
    // 6 after one change.
    l.revision = 5;
    l.canvases = {wall, screen};
    l.outputs = {out};
    l.inputs = {ScreenInput{"cam", "Camera", {ScreenDevice::Kind::deckLink, std::nullopt, 1}}};
    return l;
}

// A store over the base layout, counting what each edit does.
struct ScreensStore {
    explicit ScreensStore(ScreenLayout layout = baseLayout()) {
        // Set before the store is opened, so that the store works with the counter from the start.
        h.services.media = counter;
        h.open(std::nullopt);
        ShowFile show = store().show();
        show.screens = std::move(layout);
        store().setShow(std::move(show));
        // Made after the layout is in, so loading it is not logged. The counters have been running
        // since the store opened and are zeroed for the same reason.
        log = std::make_unique<FieldLog>(store());
        counter->rigPushes = counter->screenPushes = counter->savesScheduled = 0;
    }
    ShowStore& store() { return *h.store; }
    const ScreenLayout& screens() { return store().show().screens; }

    // One counted change, or none at all.
    void expectCommitted(bool changed, qint64 revisionBefore) {
        // The counts are totals since they were last cleared, so this fits one edit after a clear.
        // Comparing with exactly one also catches an edit that is committed in two steps.
        const int n = changed ? 1 : 0;
        EXPECT_EQ(screens().revision, revisionBefore + n);
        EXPECT_EQ(log->count(ShowStore::Field::show), n);
        EXPECT_EQ(counter->rigPushes, n);
        EXPECT_EQ(counter->screenPushes, n);
        EXPECT_EQ(counter->savesScheduled, n);
        EXPECT_TRUE(log->paired());
    }

    StoreHarness h;
    std::shared_ptr<ScreensCounter> counter = std::make_shared<ScreensCounter>();
    // Declared after the harness and so destroyed before it, because the log was built on the
    // harness's store.
    std::unique_ptr<FieldLog> log;
};

QStringList canvasIDs(const ScreenLayout& l) {
    QStringList ids;
    for (const ScreenCanvas& c : l.canvases) ids.push_back(c.id);
    return ids;
}

}  // namespace

TEST(ShowStoreScreens, EachEditCountsOnlyWhenItChangesTheLayout) {
    using Check = std::function<void(const ScreenLayout&)>;
    // Return values are checked inside the edit itself, and the layout afterwards by check, which
    // may be left empty when the counts say enough.
    struct Case {
        const char* name;
        std::function<void(ShowStore&)> edit;
        bool changes;
        Check check;
    } cases[] = {
        {"add a canvas named like one there", [](ShowStore& s) { EXPECT_EQ(s.addCanvas("Screen", 640, 480).id, "screen-2"); }, true,
         [](const ScreenLayout& l) {
             // The id is the name in lower case with a number added when it is taken: "screen"
             // exists, so the new canvas gets "screen-2". Names may repeat. A name with no letters
             // or digits falls back to "screen" and is counted on in the same way, as the next
             // case shows.
             EXPECT_EQ(canvasIDs(l), (QStringList{"wall", "screen", "screen-2"}));
             const ScreenCanvas& c = l.canvases[2];
             EXPECT_EQ(c.name, "Screen");
             EXPECT_EQ(c.size, (ScreenSize{640, 480}));
             EXPECT_TRUE(c.backdrop);
             EXPECT_TRUE(c.areas.empty());
             EXPECT_FALSE(c.placement);
         }},
        {"add a canvas named in punctuation", [](ShowStore& s) { EXPECT_EQ(s.addCanvas("?!", 10, 10).id, "screen-2"); }, true, {}},
        {"add an output", [](ShowStore& s) { s.addOutput("Out", {ScreenDevice::Kind::ndi, "Church", std::nullopt}, 1280, 720); }, true,
         [](const ScreenLayout& l) {
             // The id is "out-2" because "out" is taken. The rate of 60, the empty slice list and
             // the values after it were not passed in: they are what a new output starts with.
             EXPECT_EQ(l.outputs.back(), (ScreenOutput{"out-2", "Out", {ScreenDevice::Kind::ndi, "Church", std::nullopt}, {1280, 720}, 60, {}, true, std::nullopt}));
         }},
        {"add an input", [](ShowStore& s) { s.addInput("Camera", {}); }, true,
         [](const ScreenLayout& l) { EXPECT_EQ(l.inputs.back().id, "camera"); }},
        {"add an area past the edges", [](ShowStore& s) { EXPECT_EQ(s.addArea("screen", "Lyrics", {10.5, -20, 5000, 100})->rect, (ScreenRect{0, 0, 1280, 100})); },
         true, [](const ScreenLayout& l) {
             // The area is fitted into the 1280 by 720 canvas: 5000 is cut to 1280, which leaves x
             // no room but 0, and y rises from -20 to 0. In the next case the size fits and just
             // the position moves: 1800 + 300 passes 1920, so x becomes 1920 - 300 = 1620.
             const ScreenArea& a = l.canvases[1].areas.at(0);
             EXPECT_EQ(a.id, "lyrics");
             EXPECT_EQ(a.content, ScreenArea::Content::allowed);
             EXPECT_EQ(a.fit, ScreenFit::fit);
         }},
        {"add an area reaching right", [](ShowStore& s) { EXPECT_EQ(s.addArea("wall", "Main", {1800, 0, 300, 100})->rect, (ScreenRect{1620, 0, 300, 100})); },
         true, [](const ScreenLayout& l) { EXPECT_EQ(l.canvases[0].areas.back().id, "main-2"); }},
        {"add an area to no canvas", [](ShowStore& s) { EXPECT_EQ(s.addArea("nope", "A", {}), std::nullopt); }, false, {}},
        {"change a canvas id", [](ShowStore& s) { EXPECT_TRUE(s.changeCanvasID("wall", "  led\t")); }, true,
         [](const ScreenLayout& l) {
             // Spaces and tabs around the new id are trimmed, and the output's slice follows the
             // canvas to its new id while the display name stays. The cases below mark the edges:
             // a no-break space is trimmed, a line break is kept as part of the id, and an id that
             // is empty, unchanged or taken after trimming is refused.
             EXPECT_EQ(canvasIDs(l), (QStringList{"led", "screen"}));
             EXPECT_EQ(l.canvases[0].name, "Video wall");
             EXPECT_EQ(l.outputs[0].slices[0].canvas, "led");
         }},
        {"a no-break space is a blank too", [](ShowStore& s) { EXPECT_TRUE(s.changeCanvasID("wall", QStringLiteral("\u00a0led "))); },
         true, [](const ScreenLayout& l) { EXPECT_EQ(l.canvases[0].id, "led"); }},
        {"a line break is no blank", [](ShowStore& s) { EXPECT_TRUE(s.changeCanvasID("wall", "led\n")); }, true,
         [](const ScreenLayout& l) { EXPECT_EQ(l.canvases[0].id, "led\n"); }},
        {"an empty id", [](ShowStore& s) { EXPECT_FALSE(s.changeCanvasID("wall", " \t ")); }, false, {}},
        {"the same id", [](ShowStore& s) { EXPECT_FALSE(s.changeCanvasID("wall", " wall")); }, false, {}},
        {"a taken id", [](ShowStore& s) { EXPECT_FALSE(s.changeCanvasID("wall", "screen")); }, false, {}},
        {"a canvas edit that changes nothing", [](ShowStore& s) { s.updateCanvas("wall", [](ScreenCanvas&) {}); }, false, {}},
        {"a canvas edit", [](ShowStore& s) { s.updateCanvas("wall", [](ScreenCanvas& c) { c.backdrop = false; }); }, true,
         [](const ScreenLayout& l) { EXPECT_FALSE(l.canvases[0].backdrop); }},
        {"an edit of no canvas", [](ShowStore& s) { s.updateCanvas("nope", [](ScreenCanvas& c) { c.backdrop = false; }); }, false, {}},
        {"an output under a new id", [](ShowStore& s) {
             // The first argument finds the output by its old id and the object carries the new
             // one. Without a first argument, as in the two cases after this, the object's own id
             // is looked up, and an unknown id is ignored rather than added.
             ScreenOutput o = s.show().screens.outputs[0];
             o.id = "projector";
             s.updateOutput(QStringLiteral("out"), o);
         }, true, [](const ScreenLayout& l) { EXPECT_EQ(l.outputs[0].id, "projector"); }},
        {"an output replaced by its own id", [](ShowStore& s) {
             ScreenOutput o = s.show().screens.outputs[0];
             o.frameRate = 30;
             s.updateOutput(std::nullopt, o);
         }, true, [](const ScreenLayout& l) { EXPECT_EQ(l.outputs[0].frameRate, 30); }},
        {"an output that is not there", [](ShowStore& s) {
             ScreenOutput nope;
             nope.id = QStringLiteral("nope");
             s.updateOutput(std::nullopt, nope);
         }, false, {}},
        {"an input replaced", [](ShowStore& s) { s.updateInput(QStringLiteral("cam"), ScreenInput{"cam", "Pulpit camera", {}}); }, true,
         [](const ScreenLayout& l) { EXPECT_EQ(l.inputs[0].name, "Pulpit camera"); }},
        {"remove a canvas and its slices", [](ShowStore& s) { s.removeCanvas("wall"); }, true,
         [](const ScreenLayout& l) {
             // The output stays although its one slice showed the removed canvas.
             EXPECT_EQ(canvasIDs(l), QStringList{"screen"});
             ASSERT_EQ(l.outputs.size(), 1u);
             EXPECT_TRUE(l.outputs[0].slices.empty());
         }},
        {"remove an output", [](ShowStore& s) { s.removeOutput("out"); }, true, [](const ScreenLayout& l) { EXPECT_TRUE(l.outputs.empty()); }},
        {"remove an input", [](ShowStore& s) { s.removeInput("cam"); }, true, [](const ScreenLayout& l) { EXPECT_TRUE(l.inputs.empty()); }},
        {"remove what is not there", [](ShowStore& s) { s.removeInput("nope"); s.removeCanvas("nope"); s.removeOutput("nope"); }, false, {}},
        {"a second slice keeps the output's size", [](ShowStore& s) { s.addSlice("out", "screen", false, *s.show().screens.canvas("screen")); },
         true, [](const ScreenLayout& l) {
             // The output already had a slice, so its size is not taken from the new canvas, which
             // is 1280 by 720. Passing false for the fit gives ScreenFit::none.
             ASSERT_EQ(l.outputs[0].slices.size(), 2u);
             EXPECT_EQ(l.outputs[0].slices[1], (ScreenSlice{"screen", std::nullopt, std::nullopt, ScreenFit::none}));
             EXPECT_EQ(l.outputs[0].size, (ScreenSize{1920, 1080}));
         }},
        {"a slice on no output", [](ShowStore& s) { s.addSlice("nope", "screen", true, {}); }, false, {}},
        {"place an area where it stands", [](ShowStore& s) { s.setAreaPlaced("main", "wall", true); }, true,
         [](const ScreenLayout& l) {
             // The wall shows 1920 pixels over a width of 6, so 320 pixels make one unit. "main"
             // covers pixels 0 to 960: 3 wide, with its middle at pixel 480, which is 480 left of
             // the wall's middle, or x = -1.5. Its height is 1080 / 320 = 3.375, and it takes over
             // the wall's y, z and turn.
             EXPECT_EQ(l.canvases[0].areas[0].placement,
                       (ScreenAreaPlacement{{-1.5, 3, -4}, 3, 6 * 1080.0 / 1920, 0, 0, 0}));
         }},
        {"take an area out of the room", [](ShowStore& s) { s.setAreaPlaced("side", "wall", false); }, true,
         [](const ScreenLayout& l) { EXPECT_FALSE(l.canvases[0].areas[1].placement); }},
        {"place an area of no canvas", [](ShowStore& s) { s.setAreaPlaced("main", "nope", true); s.setAreaPlaced("nope", "wall", true); }, false, {}},
        {"move a canvas carrying its placed areas", [](ShowStore& s) { s.moveCanvasInRoom("wall", true, {1, 3, -5}); }, true,
         [](const ScreenLayout& l) {
             // The wall moves by (1, 0, -1), and "side" gets the same offset: (4, 3, -4) becomes
             // (5, 3, -5). With false, in the next case, it stays where it was.
             EXPECT_EQ(l.canvases[0].placement, (ScreenPlacement{{1, 3, -5}, 6, 0}));
             EXPECT_EQ(l.canvases[0].areas[1].placement->center, (Vec3{5, 3, -5}));
         }},
        {"move a canvas leaving its placed areas", [](ShowStore& s) { s.moveCanvasInRoom("wall", false, {1, 3, -5}); }, true,
         [](const ScreenLayout& l) { EXPECT_EQ(l.canvases[0].areas[1].placement->center, (Vec3{4, 3, -4})); }},
        {"move a canvas not in the room", [](ShowStore& s) { s.moveCanvasInRoom("screen", true, {1, 3, -5}); }, false, {}},
        {"move a placed area", [](ShowStore& s) { s.moveAreaInRoom("side", "wall", {2, 2, 2}); }, true,
         [](const ScreenLayout& l) { EXPECT_EQ(l.canvases[0].areas[1].placement, (ScreenAreaPlacement{{2, 2, 2}, 1, 1, 0, 0, 0})); }},
        {"move an area that is not placed", [](ShowStore& s) { s.moveAreaInRoom("main", "wall", {2, 2, 2}); }, false, {}},
        {"shift every placed screen", [](ShowStore& s) { s.shiftScreens({0, 1, 0}); }, true,
         [](const ScreenLayout& l) {
             // The wall and "side" both rise by 1, from y = 3 to y = 4. The canvas "screen" and
             // the area "main" have no placement to shift.
             EXPECT_EQ(l.canvases[0].placement->center, (Vec3{0, 4, -4}));
             EXPECT_EQ(l.canvases[0].areas[1].placement->center, (Vec3{4, 4, -4}));
         }},
        {"the same lists again", [](ShowStore& s) {
             // Handing back equal lists shows that setScreens compares contents instead of
             // counting the call as a change.
             const ScreenLayout& l = s.show().screens;
             s.setScreens(l.canvases, l.outputs, l.inputs);
         }, false, {}},
        {"start over empty", [](ShowStore& s) { s.setScreens({}, {}, {}); }, true,
         [](const ScreenLayout& l) {
             // Starting over empties the lists but does not restart the revision: the common check
             // still expects it to go from 5 to 6.
             EXPECT_TRUE(l.canvases.empty());
             EXPECT_EQ(l.version, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each case, so no edit sees the result of another and the revision before
        // it is 5.
        ScreensStore s;
        c.edit(s.store());
        s.expectCommitted(c.changes, 5);
        // Calling an empty std::function throws, so cases without a check are passed over.
        if (c.check) c.check(s.screens());
    }
}

TEST(ShowStoreScreens, FirstSliceSetsTheOutputsSize) {
    for (bool fitted : {true, false}) {
        SCOPED_TRACE(fitted);
        ScreensStore s;
        const ScreenOutput fresh = s.store().addOutput("Fresh", {}, 100, 100);
        s.store().addSlice(fresh.id, "screen", fitted, *s.screens().canvas("screen"));
        const ScreenOutput& o = *s.screens().output(fresh.id);
        // The same canvas is used both times. A fitted first slice makes the output 1920 by 1080,
        // and an unfitted one gives it the canvas's own 1280 by 720; either way the 100 by 100 it
        // was created with is replaced.
        EXPECT_EQ(o.size, (fitted ? ScreenSize{1920, 1080} : ScreenSize{1280, 720}));
        EXPECT_EQ(o.slices.at(0).fit, fitted ? ScreenFit::fit : ScreenFit::none);
        // From 5, one for the output and one for the slice: setting the size belongs to the
        // slice's change and does not count separately.
        EXPECT_EQ(s.screens().revision, 7);
    }
}

TEST(ShowStoreScreens, ACanvasIdChangeMovesEveryLooksTargetsInTheSameChange) {
    ScreensStore s;
    ShowFile show = s.store().show();
    Backdrop onWall;
    onWall.canvas = "wall";
    Backdrop onMain = onWall;
    onMain.area = QStringLiteral("main");
    // The counterpart that must come through the rename untouched.
    Backdrop onScreen = onWall;
    onScreen.canvas = "screen";
    show.live.backdrops = {onMain, onScreen};
    VazarIcene scene;
    scene.look.backdrops = {onWall};
    // A scene names canvases twice, in its look and in the list of targets it owns, and both have
    // to follow the rename.
    scene.ownedBackdrops = {BackdropTarget{"wall", std::nullopt}};
    show.scenes = {scene};
    s.store().setShow(show);
    s.store().enterBlind();
    // The blind look is there to copy because enterBlind came first. It is changed as a copy and
    // handed back through setBlind.
    LookState blind = *s.store().blind();
    blind.backdrops = {onWall};
    s.store().setBlind(blind);
    // The setup above went through the store and was counted, so log and counters are cleared just
    // before the one edit under test.
    s.log->clear();
    s.counter->rigPushes = s.counter->screenPushes = s.counter->savesScheduled = 0;

    EXPECT_TRUE(s.store().changeCanvasID("wall", "led"));
    // The layout, the live look, the scene and the blind look all move, yet this counts as one
    // change with one save. Nobody is told of a state in which a look still targets "wall".
    s.expectCommitted(true, 5);
    const ShowFile& after = s.store().show();
    // Renamed and put back in target order: "led" now sorts before "screen".
    EXPECT_EQ(after.live.backdrops.at(0).target(), (BackdropTarget{"led", "main"}));
    EXPECT_EQ(after.live.backdrops.at(1).target(), (BackdropTarget{"screen", std::nullopt}));
    EXPECT_EQ(after.scenes[0].look.backdrops.at(0).canvas, "led");
    EXPECT_EQ(after.scenes[0].ownedBackdrops, (std::vector<BackdropTarget>{{"led", std::nullopt}}));
    EXPECT_EQ(s.store().blind()->backdrops.at(0).canvas, "led");
}

TEST(ShowStoreScreens, ANewOutputDropsTheBlackAnEarlierOneLeft) {
    ScreensStore s;
    ShowFile show = s.store().show();
    Backdrop black;
    // The part after the colon is an output id. The output added below is named "Stream" and so
    // gets the id "stream", which this leftover backdrop would otherwise cover.
    black.canvas = "output:stream";
    show.live.backdrops = {black};
    s.store().setShow(show);
    s.log->clear();
    s.counter->rigPushes = s.counter->screenPushes = s.counter->savesScheduled = 0;
    s.store().addOutput("Stream", {}, 1920, 1080);
    // Dropping the backdrop is part of adding the output, so there is still one notice and one
    // save.
    s.expectCommitted(true, 5);
    EXPECT_TRUE(s.store().show().live.backdrops.empty());
}

TEST(ShowStoreScreens, NewIdsCountOnFromTheName) {
    ScreensStore s;
    EXPECT_EQ(s.store().addCanvas("Screen", 1, 1).id, "screen-2");
    EXPECT_EQ(s.store().addCanvas("Screen", 1, 1).id, "screen-3");
    // Dots give no id of their own, so the fallback "screen" is counted past the two ids just
    // made, up to 4.
    EXPECT_EQ(s.store().addCanvas("...", 1, 1).id, "screen-4");
    EXPECT_EQ(s.screens().revision, 8);
}

TEST(ShowStoreScreens, TurningAPlacedCanvasTurnsItsPlacedAreas) {
    ScreensStore s;
    // The true makes the placed areas turn along with the wall, as if fixed to it.
    s.store().updateCanvas("wall", [](ScreenCanvas& c) { c.setPlacement(ScreenPlacement{{0, 3, -4}, 6, 90}, true); });
    const ScreenAreaPlacement side = *s.screens().canvas("wall")->area("side")->placement;
    // "side" stands 4 to the right of the wall's center at (0, 3, -4). A turn of 90 swings that
    // offset from +x to -z, giving z = -4 - 4 = -8. The small tolerance is needed because the
    // cosine of 90 degrees does not come out as exactly zero in floating point.
    expectNear(side.center, {0, 3, -8}, 1e-12);
    EXPECT_EQ(side.yaw, 90);
}
