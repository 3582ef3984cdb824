/*
 * Runs the snapshot mode: it sets up an offscreen application, builds demo shows and writes
 * pictures of the app's views into a folder, either one named group or the whole set. Entry is
 * through `runSnapshotMode`, which hands over to `runSnapshots` to pick the groups. A typical
 * group builds a store of its own, changes the show, lets the main loop run so frames catch up,
 * and then draws. In the whole set the main window, haze, busking, drawn room and screens groups
 * share one store, so their order matters and each inherits what the earlier ones left.
 */
#include "app/SnapshotRun.h"
#include "app/SnapshotStore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QVBoxLayout>

#include "app/DemoSceneSet.h"
#include "app/DemoShow.h"
#include "app/SettingsShots.h"
#include "control/ControlPairing.h"
#include "engine/LightingEngine.h"
#include "fixtures/BuiltInProfiles.h"
#include "fixtures/FixtureLibrary.h"
#include "fixtures/GenericFixtures.h"
#include "keys/KeyShortcutStore.h"
#include "keys/LumoraShortcut.h"
#include "model/geometry/StageGeometry.h"
#include "model/show/SettingsStore.h"
#include "store/RunOfShow.h"
#include "store/ShowStore.h"
#include "ui/busking/BuskingView.h"
#include "ui/busking/MappingEditor.h"
#include "ui/chart/ChartImportView.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Snapshot.h"
#include "ui/patch/AddFixtureSheet.h"
#include "ui/patch/PatchWindow.h"
#include "ui/kit/WindowEnvironment.h"
#include "ui/inspector/CellLayoutButton.h"
#include "ui/inspector/InspectorView.h"
#include "ui/main/MainView.h"
#include "ui/main/TopBar.h"
#include "ui/paste/HazePanel.h"
#include "ui/paste/HousePanel.h"
#include "ui/paste/PasteLookSheet.h"
#include "ui/scenes/PresetEditor.h"
#include "ui/scenes/PresetsList.h"
#include "ui/scenes/SceneEditor.h"
#include "ui/scenes/ScenesPanel.h"
#include "ui/stage/view/StageView.h"
#include "app/ArrangeShots.h"
#include "app/DrawerShots.h"
#include "app/DrawnRoomShots.h"
#include "media/show/MediaImportService.h"
#include "app/ScreensShots.h"
#include "app/ShotWriters.h"

namespace lumora {

namespace {

// Carries the output folder from group to group, so that a helper needs only a store and a picture
// name. `runSnapshots` makes the path absolute and creates the folder before handing it in.
class Shooter {
public:
    Shooter(QString folder) : folder(std::move(folder)) {}

    void stage(ShowStore& store, const QString& name, StageCamera::Mode mode, StageDrawTool tool = StageDrawTool::select,
               std::optional<View3D> walker = std::nullopt) const {
        writeStageShot(store, folder, name, mode, tool, walker);
    }

    // The three stage pictures, front, perspective, top.
    void stageModes(ShowStore& store, const QString& prefix) const {
        stage(store, prefix + "front.png", StageCamera::Mode::front);
        stage(store, prefix + "perspective.png", StageCamera::Mode::perspective);
        stage(store, prefix + "top.png", StageCamera::Mode::top);
    }

    void window(ShowStore& store, const QString& name) const { writeWindowShot(store, folder, name); }

    QString folder;
};

std::set<QUuid> ids(const std::vector<PatchedFixture>& fixtures) {
    std::set<QUuid> out;
    for (const PatchedFixture& f : fixtures) out.insert(f.id);
    return out;
}

// A fixture whose profile is not in the show is passed over. The old selection is replaced, and
// with no washes it becomes empty.
void selectWashes(ShowStore& store) {
    std::set<QUuid> washes;
    for (const PatchedFixture& f : store.show().fixtures) {
        const auto p = store.show().profiles.find(f.profileID);
        if (p != store.show().profiles.end() && p->second.kind == FixtureKind::wash) washes.insert(f.id);
    }
    store.setSelection(washes);
}

void shootMainWindowAndStage(ShowStore& store, const Shooter& shoot) {
    shoot.window(store, "window.png");
    shoot.stageModes(store, "stage-");
    // Picked by fixture number, not by ID: a number the show does not have is simply not matched,
    // and two fixtures with one number are both disabled.
    std::set<QUuid> disabled;
    for (const PatchedFixture& f : store.show().fixtures)
        if (f.number == 2 || f.number == 8 || f.number == 11 || f.number == 15) disabled.insert(f.id);
    store.setDisabled(true, disabled);
    // The loop has to turn before drawing, so that the running frames carry the disabled state
    // into the pictures.
    runLoopFor(300);
    shoot.window(store, "window-disabled.png");
    shoot.stageModes(store, "disabled-");
    writeSnapshot(std::make_unique<PatchWindow>(store, nullptr, std::set<QUuid>{}), "patch-disabled.png", shoot.folder,
                  PatchWindow::kSize.width(), PatchWindow::kSize.height());
    // The same store goes on to the haze, busking and later groups, which would otherwise show
    // these fixtures disabled.
    store.enableAll();
}

// The patch window sorted three ways, with two fresh duplicates selected; its sort setting lives in
// a settings store of its own, so the user's is never written.
void shootPatchSorts(const Shooter& shoot) {
    SnapshotStore own;
    ShowStore& store = *own.store;
    makeDemoShow(store);
    own.startFrames();
    std::set<QUuid> sources;
    for (const PatchedFixture& f : store.show().fixtures)
        if (f.number == 1 || f.number == 2) sources.insert(f.id);
    const std::set<QUuid> copies = ids(store.makeDuplicates(sources, false));
    runLoopFor(300);
    InMemorySettingsStore suite;
    for (PatchSort sort : {PatchSort::number, PatchSort::position, PatchSort::name}) {
        // Written before the window is built, which takes its sort from this store. The same raw
        // value names the picture, so the three sorts do not overwrite one another.
        suite.setValue(QStringLiteral("patchSort"), rawValue(sort));
        writeSnapshot(std::make_unique<PatchWindow>(store, nullptr, copies, &suite), "patch-" + rawValue(sort) + ".png",
                      shoot.folder, PatchWindow::kSize.width(), PatchWindow::kSize.height());
    }
}

// The review of a profile as if just read from a chart: a copy, never saved.
void shootChartReview(const Shooter& shoot) {
    const FixtureProfile& profile = builtInDartz360();
    // The save callback returns a blank outcome and stores nothing. A profile without modes passes
    // an empty mode name, since `front()` on an empty list is undefined.
    auto view = std::make_unique<ChartImportView>(
        profile, QStringList{QStringLiteral("Basic: no channel found for 7 \u2014 left unused.")},
        QStringLiteral("DARTZ 360 DMX chart.pdf"), [](const FixtureProfile&) { return ChartSaveOutcome{}; },
        profile.modes.empty() ? QString() : profile.modes.front().name);
    writeSnapshot(std::move(view), "chart-review.png", shoot.folder, ChartImportView::kSize.width(), ChartImportView::kSize.height());
}

// The busking window with the demonstration's mappings, and the editor of its first gradient mapping.
void shootBusking(ShowStore& store, const Shooter& shoot, const std::function<void(const QString&)>&) {
    // Loaded into the caller's store and not taken out again, so in a full run the drawn room and
    // screens groups work on a show that has had these mappings loaded.
    store.loadBuskingDemo();
    writeSnapshot(std::make_unique<BuskingView>(&store, std::nullopt), "busking.png", shoot.folder, 720, 2160);
    writeSnapshot(demoMappingEditor(&store), "busking-edit.png", shoot.folder, 430, 440);
    shootChartReview(shoot);
}

// Extends the demo rig beyond the stage, with a rail out in the house and a boom on each side,
// then draws the three modes. Trusses go in before the pars, whose mount names the rail by its ID.
void shootViews(const Shooter& shoot) {
    SnapshotStore own;
    ShowStore& store = *own.store;
    makeDemoShow(store);
    own.startFrames();
    const Stage stage = store.show().stage;
    // Four fifths of the house depth out from the stage's downstage edge. With a house 10 deep and
    // the edge at 4, the rail stands at z = 12.
    const double rail = stage.houseDepth * 0.8 + downstageEdge(stage);
    // The booms stand 3 beyond the stage on either side: a stage 12 wide gives 6 here, so they
    // rise at x = 9 and x = -9, from 0 to 4.
    const double half = stage.width * 0.5;
    // `setTrusses` takes the whole list, so the demo's own trusses are copied and added to rather
    // than replaced.
    std::vector<Truss> trusses = store.show().trusses;
    const auto member = [](const QString& name, Vec3 a, Vec3 b) {
        Truss t;
        t.id = QUuid::createUuid();
        t.name = name;
        t.start = a;
        t.end = b;
        t.size = 0.3;
        t.kind = Truss::Kind::truss;
        return t;
    };
    const Truss railMember = member("Balcony rail", {-7, 6.5, rail}, {7, 6.5, rail});
    trusses.push_back(railMember);
    trusses.push_back(member("Boom left", {half + 3, 0, 1}, {half + 3, 4, 1}));
    trusses.push_back(member("Boom right", {-(half + 3), 0, 1}, {-(half + 3), 4, 1}));
    store.setTrusses(trusses);
    // Four pars on universe 4 go to the underside of the rail; the spread then works on just the
    // IDs this call gave back.
    const auto pars = store.addFixtures(builtInRGBWPar(), "7ch D RGBW S M", 4, 4, std::nullopt, std::nullopt,
                                        FixtureMount::onTruss(railMember.id, MountSide::bottom));
    store.spreadEvenly(ids(pars.fixtures));
    store.syncFollowerAddresses();
    store.pushRig();
    store.pushScreens();
    store.scheduleSave();
    store.setSelection({});
    runLoopFor(300);
    shoot.stageModes(store, "views-");
}

// Draws beams without making the demo show, so that its rig does not mix in: eight pars first,
// then six pixel bars with their type's beam and again with a beam of their own.
void shootHazeBeams(const Shooter& shoot) {
    SnapshotStore own;
    ShowStore& store = *own.store;
    own.startFrames();
    const Stage stage = store.show().stage;
    const auto pars = store.addFixtures(builtInRGBPar(), "3ch RGB", 8, 1, std::nullopt, std::nullopt,
                                        FixtureMount::freeInSpace());
    for (size_t i = 0; i < pars.fixtures.size(); ++i) {
        // The store's present copy is edited, not the one `addFixtures` returned, as
        // `updateFixtures` is given the whole record.
        const PatchedFixture* stored = store.fixture(pars.fixtures[i].id);
        if (!stored) continue;
        PatchedFixture f = *stored;
        // Eight pars spread over 80% of the width, centred: on a stage 14 wide the step is 0.8 ×
        // 14 / 7 = 1.6, so x runs from -5.6 to 5.6. The 7 is the number of gaps between eight pars
        // and must change with their count.
        f.position = {double(i) * (0.8 * stage.width) / 7 - 0.4 * stage.width, stage.height - 0.3, -0.2 * stage.depth};
        f.mounting = PatchedFixture::Mounting::hanging;
        f.restPan = 0;
        // Indexes 0 to 3 tilt one way and 4 to 7 the other by the same angle, so the two halves
        // mirror each other.
        f.restTilt = i < 4 ? 50 : -50;
        store.updateFixtures({f});
    }
    store.setSelectionIntensityAndColor(ids(pars.fixtures), 1, RGB{0.3, 0.6, 1.0});
    store.setSelection({});
    runLoopFor(300);
    shoot.stage(store, "beams-haze-front.png", StageCamera::Mode::front);
    shoot.stage(store, "beams-haze-perspective.png", StageCamera::Mode::perspective);
    // Removed so that the bar pictures hold no par beams.
    store.removeFixtures(ids(pars.fixtures));
    const auto bars = store.addFixtures(builtInPixelBar12(), "36ch · Red Green Blue", 6, 2, std::nullopt, std::nullopt,
                                        FixtureMount::onGround());
    store.setSelectionIntensityAndColor(ids(bars.fixtures), 1, RGB{1.0, 0.2, 0.6});
    store.setSelection({});
    runLoopFor(300);
    shoot.stage(store, "beams-bars-type.png", StageCamera::Mode::front);
    std::vector<PatchedFixture> changed;
    for (const PatchedFixture& added : bars.fixtures)
        if (const PatchedFixture* f = store.fixture(added.id)) {
            PatchedFixture copy = *f;
            copy.beamAngle = 15;
            copy.beamFalloff = 0.7;
            changed.push_back(copy);
        }
    store.updateFixtures(changed);
    runLoopFor(300);
    shoot.stage(store, "beams-bars-falloff.png", StageCamera::Mode::front);
}

void shootClipping(const Shooter& shoot) {
    SnapshotStore own;
    ShowStore& store = *own.store;
    makeDemoShow(store);
    own.startFrames();
    const Stage stage = store.show().stage;
    runLoopFor(300);
    // The walker stands 6 out from the downstage edge, on the centre line, with the eye 1.6 above
    // whatever the floor level is at that spot.
    const double z = downstageEdge(stage) + 6;
    const double eye = store.floorLevel(0, z) + 1.6;
    for (int heading : {0, 45, 75, 100, 135, 180, -75}) {
        // Only the heading changes between pictures; the place and the other view numbers stay
        // fixed, so a difference comes from the turn. The heading is also in the name: 45 gives
        // clipping-45.png and -75 gives clipping--75.png.
        const View3D walker{{0, eye, z}, double(heading), 8, 6, 1};
        shoot.stage(store, QStringLiteral("clipping-%1.png").arg(heading), StageCamera::Mode::perspective,
                    StageDrawTool::select, walker);
    }
}

void shootPracticals(const Shooter& shoot) {
    SnapshotStore own;
    ShowStore& store = *own.store;
    own.startFrames();
    const Stage stage = store.show().stage;
    // `y` counts only for pieces off the ground; with `onGround` set, the height comes from the
    // floor under `x` and `z` instead.
    struct Piece {
        const char* name;
        Practical kind;
        double x, y, z;
        bool onGround;
        double intensity;
        RGB colour;
    };
    // Adds one dimmer, gives it the practical's shape, moves it and lights it. It hands back the
    // ID, or nothing when no fixture was added, and callers must allow for that.
    const auto add = [&](const Piece& p) -> std::optional<QUuid> {
        const auto added = store.addFixtures(builtInDimmer(), "1ch", 1, 1, std::nullopt, QString::fromUtf8(p.name),
                                             FixtureMount::freeInSpace());
        if (added.fixtures.empty()) return std::nullopt;
        const QUuid id = added.fixtures.front().id;
        store.setPracticalShape(p.kind, {id});
        store.moveFixtures({{id, {p.x, p.onGround ? store.floorLevel(p.x, p.z) : p.y, p.z}}});
        store.setSelectionIntensityAndColor(std::set<QUuid>{id}, p.intensity, p.colour);
        return id;
    };
    const Piece pieces[] = {
        {"Tree", Practical::tree, -3.2, 0, 0.5, true, 0.9, {1, 1, 1}},
        {"Wreath", Practical::wreath, -0.8, 2.4, -1.5, false, 1.0, {1, 0.15, 0.1}},
        {"Table lamp", Practical::tableLamp, 2.6, 0, 1.2, true, 0.8, {1, 1, 1}},
        {"Floor lamp", Practical::floorLamp, 4.0, 0, 0.4, true, 0.5, {1, 1, 1}},
        {"Bulb", Practical::edisonBulb, -0.5, 3.2, 1.6, false, 0.35, {1, 1, 1}},
    };
    std::optional<QUuid> bulb;
    // Each turn overwrites `bulb`, so it ends with the ID of the last piece. The edison bulb
    // therefore has to stay at the end of the list.
    for (const Piece& p : pieces) bulb = add(p);
    if (bulb) {
        std::vector<PatchedFixture> copies = store.makeDuplicates({*bulb}, true);
        const auto more = store.makeDuplicates({*bulb}, true);
        copies.insert(copies.end(), more.begin(), more.end());
        std::map<QUuid, Vec3> places;
        // The original hangs at x = -0.5 and the copies go on in steps of 0.8: 0.3 for the first,
        // 1.1 for the second, at the same height and depth.
        for (size_t i = 0; i < copies.size(); ++i) places[copies[i].id] = {0.3 + 0.8 * double(i), 3.2, 1.6};
        store.moveFixtures(places);
    }
    const auto bar = store.addFixtures(builtInPixelBar12(), "36ch · Red Green Blue", 1, 2, 1, QStringLiteral("Wash bar"),
                                       FixtureMount::freeInSpace());
    if (!bar.fixtures.empty()) {
        const QUuid id = bar.fixtures.front().id;
        store.setLedsPerCell(3, bar.fixtures.front().profileID);
        store.moveFixtures({{id, {0, store.floorLevel(0, 2.2), 2.2}}});
        store.setSelectionFull(std::set<QUuid>{id});
        store.addEffect(LightEffect::Kind::rainbow, std::set<QUuid>{id});
        if (!store.show().live.effects.empty()) {
            // The newest effect is read from the back of the live list, changed as a copy and
            // handed back through `updateEffect`. The list is checked first because `back()` on an
            // empty one is undefined.
            LightEffect effect = store.show().live.effects.back();
            effect.pixels = true;
            store.updateEffect(effect);
        }
    }
    if (bulb) store.setSelection({*bulb});
    runLoopFor(400);
    shoot.stageModes(store, "practicals-");
    // Added only after the first three pictures, so that those keep to the tree at its first size.
    // Its size is then set to 0.4 on a copy of the stored fixture.
    if (const auto small = add({"Small tree", Practical::tree, -1.9, 0, 0.9, true, 0.9, {1, 1, 1}}))
        if (const PatchedFixture* f = store.fixture(*small)) {
            PatchedFixture copy = *f;
            copy.practicalSize = 0.4;
            store.updateFixtures({copy});
        }
    for (const PatchedFixture& f : store.show().fixtures)
        if (f.practical == Practical::wreath) {
            // The change goes through a copy, and the loop is left right after it, because the
            // update may alter the very list being walked. Only the first wreath found is resized.
            PatchedFixture copy = f;
            copy.practicalSize = 2.0;
            store.updateFixtures({copy});
            store.setSelection({copy.id});
            break;
        }
    runLoopFor(300);
    shoot.stage(store, "practicals-sized-front.png", StageCamera::Mode::front, StageDrawTool::move);
    {
        // The wreath selected while the layout is edited: its mounting card with the Size row.
        KeyShortcutStore keys(lumora_shortcuts::catalog(), nullptr, QStringLiteral("keyboardShortcuts"));
        auto inspector = std::make_unique<InspectorView>(store, &keys, nullptr);
        inspector->setEditingLayout(true);
        inspector->rebuild();
        writeSnapshot(std::move(inspector), QStringLiteral("practicals-sized-inspector.png"), shoot.folder, 340, 900);
    }
}

// The haze panel and the top bar while a haze schedule runs, and the house panel beside them.
void shootHaze(ShowStore& store, const Shooter& shoot) {
    // Interval mode must be on before either view is built, and it is turned off ahead of the
    // house picture, so the shared store leaves here with haze off.
    store.setHazeMode(HazeMode::interval);
    writeSnapshot(onPanelBackground(new HazePanel(store)), "haze.png", shoot.folder, 380, 600);
    {
        KeyShortcutStore keys(lumora_shortcuts::catalog(), nullptr, QStringLiteral("keyboardShortcuts"));
        WindowEnvironment env;
        env.store = &store;
        env.keys = &keys;
        // The main view hosts the house and haze buttons in its bar.
        auto view = std::make_unique<MainView>(env, false);
        TopBar* bar = view->topBar();
        // Without a parent the bar is a top-level widget owned by the new `unique_ptr` alone, and
        // can be drawn without the rest of the window. `view` stays alive until the block ends,
        // after the picture is written.
        bar->setParent(nullptr);
        writeSnapshot(std::unique_ptr<QWidget>(bar), "topbar-haze.png", shoot.folder, 1440, 52);
    }
    store.setHazeMode(HazeMode::off);
    writeSnapshot(onPanelBackground(new HousePanel(store)), "house.png", shoot.folder, 360, 420);
}

// Five fixtures whose cells lie in shapes, added to the demo rig each on its own universe.
void addShapedFixtures(ShowStore& store) {
    // With no order for RGB nothing is added and the show stays as it was, selection included.
    const std::optional<GenericFixtures::Order> order = GenericFixtures::order(QStringLiteral("RGB"));
    if (!order) return;
    using K = CellShape::Kind;
    using D = ColorGradient::Direction;
    struct Shaped {
        const char* name;
        CellShape shape;
        int universe;
        Vec3 position;
        std::vector<RGB> stops;
        D direction;
    };
    CellShape tree = CellShape::standard(K::cone, 170);
    tree.diameter = 1.8;
    tree.height = 3.0;
    CellShape half = CellShape::standard(K::cone, 168);
    // Twelve strings of 14 cells make the 168 asked for above; the two must agree. A sweep of 180
    // covers half the circle, which gives the half tree.
    half.runs = std::vector<int>(12, 14);
    half.diameter = 2.0;
    half.height = 3.0;
    half.wiring = CellShape::Wiring::strings;
    half.sweep = 180;
    half.zigzag = true;
    CellShape disc = CellShape::standard(K::circle, 61);
    disc.diameter = 1.6;
    CellShape donut = CellShape::standard(K::donut, 60);
    // Two runs, 24 + 36 = 60 cells. `shootInspector` counts on the first having 24, as it picks
    // cells 1 to 24 as one ring.
    donut.runs = {24, 36};
    donut.diameter = 1.8;
    donut.inner = 1.2;
    CellShape halo = CellShape::standard(K::donut, 48);
    halo.diameter = 3.0;
    const RGB green{0, 0.8, 0.15}, warm{1, 0.75, 0.4}, red{1, 0.05, 0.05}, pink{1, 0, 0.6}, blue{0.1, 0.3, 1};
    // Each fixture has a universe to itself, 3 to 7, so the long cell runs cannot overlap. At
    // three channels a cell, the tree's 170 cells fill 510 of a DMX universe's 512 channels,
    // leaving no room to share.
    const std::vector<Shaped> shaped{
        {"Tree", tree, 3, {-4.2, 0, -1.5}, {green, warm, red}, D::bottomToTop},
        {"Half tree", half, 4, {4.2, 0, -1.5}, {red, green, red, green}, D::around},
        {"Disc", disc, 5, {-1.6, 1.4, -2.4}, {warm, pink, blue}, D::middleOut},
        {"Donut", donut, 6, {1.2, 1.5, -2.4}, {pink, blue, green}, D::around},
        {"Halo", halo, 7, {0, 4.6, 0.5}, {blue, pink}, D::around},
    };
    for (const Shaped& s : shaped) {
        const FixtureProfile profile = GenericFixtures::profile(*order, GenericFixtures::Layout::shape(s.shape));
        if (profile.modes.empty()) continue;
        const AddedFixtures added = store.addFixtures(profile, profile.modes.front().name, 1, s.universe, 1, QString::fromUtf8(s.name));
        if (added.fixtures.empty()) continue;
        const PatchedFixture* stored = store.fixture(added.fixtures.front().id);
        if (!stored) continue;
        PatchedFixture f = *stored;
        f.position = s.position;
        if (QString::fromUtf8(s.name) == QLatin1String("Halo")) {
            f.liesFlat = true;
            f.mounting = PatchedFixture::Mounting::hanging;
        }
        store.updateFixture(f);
        // `applyGradient` is given no target and works on the selection, so each fixture is
        // selected alone before its colours go on.
        store.setSelection({f.id});
        GradientFill fill;
        fill.stops = s.stops;
        fill.direction = s.direction;
        fill.style = ColorGradient::Style::blend;
        store.applyGradient(fill);
    }
    // The tree and the donut are left selected, and so appear that way in the window and stage
    // pictures that `shootShapesAndPaste` takes next.
    std::set<QUuid> picked;
    for (const PatchedFixture& f : store.show().fixtures)
        if (f.name == QLatin1String("Tree") || f.name == QLatin1String("Donut")) picked.insert(f.id);
    store.setSelection(picked);
}

// Full copies in show order, for callers that want the first wash or the first two pars. Being
// copies, they do not follow later changes to the store.
std::vector<PatchedFixture> fixturesOfKind(const ShowStore& store, FixtureKind kind) {
    std::vector<PatchedFixture> out;
    for (const PatchedFixture& f : store.show().fixtures) {
        const auto p = store.show().profiles.find(f.profileID);
        if (p != store.show().profiles.end() && p->second.kind == kind) out.push_back(f);
    }
    return out;
}

// The IDs alone, for setting a selection. The set is sorted by ID, so `begin()` gives the lowest
// ID and not the first fixture of that kind in the show.
std::set<QUuid> ofKind(const ShowStore& store, FixtureKind kind) {
    std::set<QUuid> out;
    for (const PatchedFixture& f : store.show().fixtures) {
        const auto p = store.show().profiles.find(f.profileID);
        if (p != store.show().profiles.end() && p->second.kind == kind) out.insert(f.id);
    }
    return out;
}

// Shaped pixel fixtures, then one wash's look copied and its colour pasted onto two pars.
void shootShapesAndPaste(const Shooter& shoot) {
    SnapshotStore run;
    ShowStore& store = *run.store;
    makeDemoShow(store);
    addShapedFixtures(store);
    run.startFrames();
    runLoopFor(300);
    shoot.window(store, "shapes-window.png");
    shoot.stageModes(store, "shapes-");
    // The add sheet's placing pane for three generic shaped fixtures, as typed in its search.
    for (const auto& [shortName, description] : std::vector<std::pair<const char*, const char*>>{
             {"circle", "rgbw circle 19"}, {"donut", "rgb donut 24"}, {"tree", "rgb tree 150"}}) {
        // The typed text is read twice, once for the colour order and once for the layout; without
        // a colour order its picture is left out.
        const std::optional<GenericFixtures::Order> order = GenericFixtures::order(QString::fromUtf8(description));
        if (!order) continue;
        const GenericFixtures::Layout layout = GenericFixtures::parse(QString::fromUtf8(description));
        auto* pane = new PlacingPane(store, GenericFixtures::profile(*order, layout), std::nullopt, *order, layout);
        pane->done = [] {};
        pane->setFixedWidth(480);  // the sheet's pane width, the same in all three pictures
        writeSnapshot(onPanelBackground(pane, true), QStringLiteral("shape-add-%1.png").arg(QString::fromUtf8(shortName)),
                      shoot.folder, 480, 760);
    }
    // The cell layout popover of the half tree (zigzag strings against a wall) and of the donut.
    for (const auto& [fixtureName, picture] : std::vector<std::pair<const char*, const char*>>{
             {"Half tree", "shape-layout.png"}, {"Donut", "shape-layout-donut.png"}}) {
        for (const PatchedFixture& f : store.show().fixtures) {
            // Null both for other names and for a missing profile, so the loop moves on; the first
            // match is drawn and ends it.
            const FixtureProfile* profile = f.name == QLatin1String(fixtureName) ? store.profile(f) : nullptr;
            if (!profile) continue;
            auto* popover = new CellLayoutPopover(store, f.profileID, profile->highestCell(f.mode));
            writeSnapshot(onPanelBackground(popover), QString::fromUtf8(picture), shoot.folder, 330,
                          popover->sizeHint().height());
            break;
        }
    }
    const std::vector<PatchedFixture> washes = fixturesOfKind(store, FixtureKind::wash);
    if (washes.empty()) return;
    // `copyLook` reads the selection, so the wash is selected for the copy and the pars only
    // afterwards. A show with fewer than two pars pastes onto those it has.
    store.setSelection({washes.front().id});
    store.copyLook();
    const std::vector<PatchedFixture> pars = fixturesOfKind(store, FixtureKind::par);
    std::set<QUuid> targets;
    for (size_t i = 0; i < pars.size() && i < 2; ++i) targets.insert(pars[i].id);
    store.setSelection(targets);
    shoot.window(store, "paste-notice.png");
    store.askWhatToPaste();
    // Asking leaves a request in the store, and the picture is skipped when there is none. The
    // sheet is made a plain widget so that it can sit inside the background frame.
    if (const std::optional<PasteRequest> request = store.pasteRequest()) {
        auto* sheet = new PasteLookSheet(store, *request);
        sheet->setWindowFlags(Qt::Widget);
        writeSnapshot(onPanelBackground(sheet), "paste-dialog.png", shoot.folder, 380, 430);
    }
    // The request is withdrawn before the paste, which is then made directly for the colour alone,
    // without an answer from the sheet.
    store.setPasteRequest(std::nullopt);
    store.paste(PastePart::color);
    runLoopFor(300);
    shoot.window(store, "paste-window.png");
}

// The scenes panel while it mirrors the controller's service: mirrored, with its timeline while a
// song runs, the stage ahead of the service, a scene held by hand, and the controller gone quiet.
void shootServicePanel(const Shooter& shoot) {
    constexpr double kServiceWidth = 300;
    constexpr double kServiceHeight = 760;
    const auto panel = [](ShowStore& store) { return std::make_unique<ScenesPanel>(&store); };
    const auto service = makeDemoServiceStore(Date::now());
    ShowStore& store = *service->store;
    runLoopFor(100);
    writeSnapshot(panel(store), QStringLiteral("scenes-mirrored.png"), shoot.folder, kServiceWidth, kServiceHeight);
    // Indexes 2, 3 and 4 are used below, so a list of fewer than five scenes skips the timeline
    // pictures and goes straight to the last one.
    if (const std::optional<SharedSceneList> mirrored = store.orvaneList(); mirrored && mirrored->scenes.size() >= 5) {
        static const std::map<QString, int> lengths{{"c", 300}, {"w", 180}, {"s", 270}, {"g", 300}, {"m", 1800}, {"r", 240}};
        SharedSceneList next = *mirrored;
        for (size_t i = 0; i < next.scenes.size(); ++i) {
            SharedScene& item = next.scenes[i];
            const auto length = lengths.find(item.id);
            item.lengthSeconds = length == lengths.end() ? std::nullopt : std::optional(length->second);
            item.planItemID = QStringLiteral("item-%1").arg(i);
        }
        // One above the mirrored revision, so that the list counts as newer than the one already
        // held.
        next.revision = mirrored->revision + 1;
        const Date t2 = Date::now();
        store.receiveOrvaneList(next, t2);
        SharedShowTiming timing;
        timing.showID = next.show ? std::optional(next.show->id) : std::nullopt;
        // The service began 618 seconds ago and the live song, set below, 138 seconds ago. The
        // song thus started 480 seconds in, which is the lengths of `c` and `w` together, 300 +
        // 180.
        timing.serviceStart = t2.unixSeconds() - 618;
        timing.serviceStartedAt = timing.serviceStart;
        for (const auto& [id, seconds] : lengths) timing.lengths[id] = SharedSceneLength{double(seconds), false};
        store.setOrvaneTiming(timing);
        const SharedScene& song = next.scenes[2];
        SharedSceneLive live;
        live.showID = timing.showID;
        live.revision = next.revision;
        live.sceneID = song.id;
        live.sceneName = song.name;
        live.lineage = song.lineage;
        live.type = song.type;
        live.nextID = next.scenes[3].id;
        live.startedAt = t2.unixSeconds() - 138;
        live.sceneStartedAt = live.startedAt;
        // The cue repeats the live record's scene, and both take their times from `t2`, so name,
        // ID and timing agree between them.
        ShowStore::CueRequest cue;
        cue.name = song.name;
        cue.id = song.id;
        cue.type = song.type;
        cue.bpm = song.bpm;
        cue.live = live;
        cue.at = t2;
        store.followCue(cue);
        store.setOrvaneHeardAt(Date::now());
        runLoopFor(100);
        writeSnapshot(panel(store), QStringLiteral("scenes-timeline.png"), shoot.folder, kServiceWidth, kServiceHeight);
        const OrvaneLook ahead = store.orvaneLook(next.scenes[3]);
        // Index 3 is next while index 2 is still live, so taking its look puts the stage ahead of
        // the service. With no scene found for it, the picture is skipped.
        if (ahead.scene) {
            store.takeScene(ahead.scene->id, 0);
            runLoopFor(100);
            writeSnapshot(panel(store), QStringLiteral("scenes-timeline-stage-ahead.png"), shoot.folder, kServiceWidth,
                          kServiceHeight);
        }
        // Following is off while the scene is brought up by hand, and on again afterwards, so that
        // the away picture shows a store that follows.
        store.setFollowsOrvane(false);
        store.bringUp(next.scenes[4], 0);
        runLoopFor(100);
        writeSnapshot(panel(store), QStringLiteral("scenes-timeline-held.png"), shoot.folder, kServiceWidth, kServiceHeight);
        store.setFollowsOrvane(true);
    }
    // With no time of last hearing, the controller counts as gone. This also runs when the list
    // was too short for the timeline pictures.
    store.setOrvaneHeardAt(std::nullopt);
    runLoopFor(100);
    writeSnapshot(panel(store), QStringLiteral("scenes-orvane-away.png"), shoot.folder, kServiceWidth, kServiceHeight);
}

// The presets list, the panel beside them and the preset editor, on the demo scene set.
void shootPresets(const Shooter& shoot) {
    DemoStore own;
    ShowStore& store = *own.store;
    makeDemoShow(store);
    addDemoSceneSet(store);
    runLoopFor(100);
    auto* list = new PresetsList(&store, [](const QString&, const std::optional<QUuid>&) {});
    list->rebuild(store.locked());
    writeSnapshot(onPanelBackground(list, true), QStringLiteral("presets.png"), shoot.folder, 300, 260);
    writeSnapshot(std::make_unique<ScenesPanel>(&store), QStringLiteral("scenes-with-presets.png"), shoot.folder, 300, 640);
    if (!store.show().presets.empty()) {
        auto* editor = new PresetEditor(&store, store.show().presets.front());
        // As a plain widget the editor can be laid inside the background frame instead of standing
        // as a window of its own.
        editor->setWindowFlags(Qt::Widget);
        writeSnapshot(onPanelBackground(editor, true), QStringLiteral("preset-editor.png"), shoot.folder, 480, 620);
    }
}

// The offer to clear the own scenes copied into presets on the first mirror, and the clear.
void shootCopies(const Shooter& shoot) {
    const auto copies = makeCopiesStore();
    ShowStore& store = *copies->store;
    runLoopFor(100);
    writeSnapshot(std::make_unique<ScenesPanel>(&store), QStringLiteral("scenes-copies-offer.png"), shoot.folder, 300, 1000);
    // Stamped with the store's own time rather than the system clock, and then drawn from a new
    // panel.
    store.clearMirrorCopies(Date::fromUnix(store.unixNow()));
    runLoopFor(100);
    writeSnapshot(std::make_unique<ScenesPanel>(&store), QStringLiteral("scenes-copies-cleared.png"), shoot.folder, 300, 820);
}

// The scenes panel: the own scenes of the demo scene set, and the controller's service once its
// views are there.
void shootScenesPanel(const Shooter& shoot, const std::function<void(const QString&)>& print) {
    constexpr double kPanelWidth = 300;
    constexpr double kPanelHeight = 760;
    const auto panel = [](ShowStore& store) { return std::make_unique<ScenesPanel>(&store); };
    (void)print;
    shootServicePanel(shoot);
    DemoStore own;
    ShowStore& store = *own.store;
    makeDemoShow(store);
    addDemoSceneSet(store);
    // A copy, since saving a scene next may move the show's list, and the ID is needed until the
    // end of the function.
    const VazarIcene first = store.show().scenes.front();
    store.setSelection({});
    store.saveLiveAsScene(QStringLiteral("Chorus"), {}, first.id);
    // Taken after the save, so that the first scene and not the new Chorus is live in the picture.
    store.takeScene(first.id, 0);
    runLoopFor(300);
    writeSnapshot(panel(store), QStringLiteral("scenes-own.png"), shoot.folder, kPanelWidth, kPanelHeight);

    std::set<QUuid> firstTwo;
    for (const PatchedFixture& f : store.show().fixtures)
        if (firstTwo.size() < 2) firstTwo.insert(f.id);
    // Changing lights by hand after the scene went live leaves the stage different from it, which
    // is what the changed picture is for. The two are the first fixtures in show order.
    store.setSelectionIntensityAndColor(firstTwo, 1, RGB{0.2, 0.4, 1});
    runLoopFor(300);
    writeSnapshot(panel(store), QStringLiteral("scenes-own-changed.png"), shoot.folder, kPanelWidth, kPanelHeight);

    // Another scene live, and the first one's group folded away.
    for (const VazarIcene& s : store.show().scenes)
        if (s.name == QLatin1String("Message")) store.takeScene(s.id, 0);
    runLoopFor(300);
    {
        auto folded = panel(store);
        // Folds are keyed by the scene's ID as text. A refresh follows the toggle, so that the
        // panel is laid out folded before it is drawn.
        folded->toggleFold(uuidText(first.id));
        folded->refresh();
        writeSnapshot(std::move(folded), QStringLiteral("scenes-own-folded.png"), shoot.folder, kPanelWidth,
                      kPanelHeight);
    }
    // Looked up again, because `first` is a copy taken before the later changes; nothing is drawn
    // if the scene has gone.
    if (const VazarIcene* worship = store.scene(first.id))
        writeSnapshot(std::make_unique<SceneEditor>(&store, *worship), QStringLiteral("scenes-editor.png"),
                      shoot.folder, 460, 640);
}

// The inspector for the washes, the spots, a pixel bar with a gradient, a mixed selection and a
// disabled fixture, each at the column's size in the main window.
void shootInspector(const Shooter& shoot) {
    SnapshotStore run;
    makeDemoShow(*run.store);
    run.startFrames();
    ShowStore& store = *run.store;
    KeyShortcutStore keys(lumora_shortcuts::catalog(), nullptr, QStringLiteral("keyboardShortcuts"));
    // Builds a new inspector each time, after the loop has run, so it reads the present selection
    // and keeps nothing from the picture before.
    const auto picture = [&](const QString& name) {
        runLoopFor(120);
        writeSnapshot(std::make_unique<InspectorView>(store, &keys, nullptr), name, shoot.folder, 340, 1100);
    };
    picture("inspector-nothing.png");
    store.setSelection(ofKind(store, FixtureKind::wash));
    picture("inspector-washes.png");
    store.setSelection(ofKind(store, FixtureKind::spot));
    picture("inspector-spots.png");
    const std::set<QUuid> bars = ofKind(store, FixtureKind::bar);
    if (!bars.empty()) {
        store.setSelection({*bars.begin()});
        GradientFill fill;
        fill.stops = {RGB{1, 0.2, 0}, RGB{0.6, 0, 1}, RGB{0, 0.8, 1}};
        store.applyGradient(fill);
        // Cells are picked after the gradient, so the gradient is laid on with the bar itself
        // selected. They are unpicked below, so that no cell choice reaches the mixed picture.
        store.setCellSelection({CellRef{*bars.begin(), 2}, CellRef{*bars.begin(), 3}});
        picture("inspector-pixel-bar.png");
        store.setCellSelection({});
    }
    std::set<QUuid> mixed;
    for (FixtureKind kind : {FixtureKind::wash, FixtureKind::spot, FixtureKind::bar, FixtureKind::haze})
        if (const std::set<QUuid> some = ofKind(store, kind); !some.empty()) mixed.insert(*some.begin());
    store.setSelection(mixed);
    picture("inspector-mixed.png");
    const std::set<QUuid> washes = ofKind(store, FixtureKind::wash);
    if (!washes.empty()) {
        // Disabled only for these two pictures and enabled again at the end of the block, so the
        // layout pictures have the fixture back.
        store.setDisabled(true, {*washes.begin()});
        store.setSelection({*washes.begin()});
        picture("inspector-disabled.png");
        // The main window while the layout is edited: the pill at the stage's corner counts them.
        ControlPairing pairing;
        WindowEnvironment env;
        env.store = &store;
        env.keys = &keys;
        env.pairing = &pairing;
        writeSnapshot(std::make_unique<MainView>(env, true), QStringLiteral("inspector-disabled-pill.png"), shoot.folder, 1440, 900);
        store.setDisabled(false, {*washes.begin()});
    }
    // While the layout is edited: the mounting and stage-beam cards, and a picked truss.
    const auto layoutPicture = [&](const QString& name) {
        runLoopFor(60);
        auto view = std::make_unique<InspectorView>(store, &keys, nullptr);
        view->setEditingLayout(true);
        view->rebuild();
        writeSnapshot(std::move(view), name, shoot.folder, 340, 1100);
    };
    const std::set<QUuid> pars = ofKind(store, FixtureKind::par);
    store.setSelection(pars);
    layoutPicture("inspector-layout-pars.png");
    if (!store.show().trusses.empty()) {
        // The selection is emptied first, so that the inspector has a truss to show and no
        // fixtures.
        store.setSelection({});
        store.setPickedTruss(store.show().trusses.front().id);
        layoutPicture("inspector-layout-truss.png");
        store.setPickedTruss(std::nullopt);
    }
    // Round and cone pixels, one of them grabbed as a whole ring.
    addShapedFixtures(store);
    std::set<QUuid> shaped;
    for (const PatchedFixture& f : store.show().fixtures)
        if (const FixtureProfile* p = store.profile(f); p && p->physical.shape) shaped.insert(f.id);
    if (!shaped.empty()) {
        store.setSelection(shaped);
        std::set<CellRef> ring;
        // Cells count from 1, and 1 to 24 are the donut's first run as set in `addShapedFixtures`.
        for (int cell = 1; cell <= 24; ++cell)
            for (const PatchedFixture& f : store.selectedFixtures())
                if (f.name == QLatin1String("Donut")) ring.insert(CellRef{f.id, cell});
        store.setCellSelection(ring);
        picture("inspector-shaped-pixels.png");
        // Points to the store's record, because it is used after the loop that finds the name has
        // ended. The ring stays picked for this picture and is cleared after it.
        const PatchedFixture* donut = nullptr;
        for (const PatchedFixture& f : store.selectedFixtures())
            if (f.name == QLatin1String("Donut")) donut = store.fixture(f.id);
        if (donut) {
            store.setSelection({donut->id});
            picture("inspector-donut.png");
        }
        store.setCellSelection({});
    }
}

}  // namespace

// The words that `runSnapshots` accepts for a single group. A new word needs a branch there too;
// with none, the run only prints that the group was skipped.
const QStringList& snapshotGroupWords() {
    static const QStringList words{"scenes", "drawing-aids", "arrange", "views", "haze-beams",
                                   "clipping", "practicals", "patch", "drawer", "paste", "haze",
                                   "settings", "busking", "shapes",
                                   "inspector", "beams", "screens"};
    return words;
}

void runSnapshots(const QString& folder, const std::optional<QString>& only,
                  const std::function<void(const QString&)>& print) {
    const QString path = QDir::current().absoluteFilePath(folder);
    QDir().mkpath(path);
    const Shooter shoot(path);
    // Only a listed word runs a single group and returns. No word, or one that is not in the list,
    // goes on to the full set.
    if (only && snapshotGroupWords().contains(*only)) {
        if (*only == "views") shootViews(shoot);
        else if (*only == "haze-beams") shootHazeBeams(shoot);
        else if (*only == "clipping") shootClipping(shoot);
        else if (*only == "practicals") shootPracticals(shoot);
        else if (*only == "paste" || *only == "shapes") shootShapesAndPaste(shoot);
        else if (*only == "haze") {
            SnapshotStore run;
            makeDemoShow(*run.store);
            run.startFrames();
            selectWashes(*run.store);
            shootHaze(*run.store, shoot);
        }
        else if (*only == "settings") shootSettingsTabs(path);
        else if (*only == "scenes") shootScenesPanel(shoot, print);
        else if (*only == "patch") shootPatchSorts(shoot);
        else if (*only == "busking") {
            SnapshotStore own;
            makeDemoShow(*own.store);
            own.startFrames();
            selectWashes(*own.store);
            shootBusking(*own.store, shoot, print);
        }
        else if (*only == "inspector") shootInspector(shoot);
        else if (*only == "arrange") shootArrange(path, print);
        else if (*only == "beams") shootBeams(path, print);
        else if (*only == "drawing-aids") shootDrawingAids(path, print);
        else if (*only == "drawer") {
            // The service has to be in `services` before the store is built, as the bundle is
            // moved into it.
            StoreServices services;
            services.media = std::make_shared<MediaImportService>();
            SnapshotStore own(std::move(services));
            makeDemoShow(*own.store);
            own.startFrames();
            shootMediaDrawer(*own.store, [&](const QString& name) { shoot.window(*own.store, name); });
        }
        else if (*only == "screens") {
            // The screens look imports a picture of its own.
            StoreServices services;
            services.media = std::make_shared<MediaImportService>();
            SnapshotStore own(std::move(services));
            makeDemoShow(*own.store);
            own.startFrames();
            shootScreens(*own.store, path, std::nullopt);
        }
        else print(QStringLiteral("skipped the %1 pictures: their views are not built yet").arg(*only));
        return;
    }
    // One store runs through the main window, haze, busking, drawn room and screens groups below.
    // The views, haze-beams, clipping, practicals, patch, arrange and drawer groups are drawn only
    // when asked for by word, while presets, copies, drawn room and keyboard come only with the
    // full set.
    StoreServices services;
    services.media = std::make_shared<MediaImportService>();
    SnapshotStore run(std::move(services));
    makeDemoShow(*run.store);
    run.startFrames();
    selectWashes(*run.store);
    shootMainWindowAndStage(*run.store, shoot);
    shootHaze(*run.store, shoot);
    shootShapesAndPaste(shoot);
    shootSettingsTabs(path);
    shootPresets(shoot);
    shootScenesPanel(shoot, print);
    shootCopies(shoot);
    shootBusking(*run.store, shoot, print);
    shootInspector(shoot);
    shootBeams(path, print);
    shootDrawingAids(path, print);
    // The drawn room hands back a stage, which the screens group then takes as the one to restore;
    // run by its own word, that group gets none.
    const Stage kept = shootDrawnRoom(*run.store, path, [&](const QString& prefix) { shoot.stageModes(*run.store, prefix); });
    shootScreens(*run.store, path, kept);
    // The last group of the run.
    shootKeyboardSettings(path);
}

}  // namespace lumora

namespace lumora {

int runSnapshotMode(const std::optional<QString>& folder, const std::optional<QString>& only,
                    const std::function<void(const QString&)>& print) {
    // No picture of the run may ever reach a screen or take the focus.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static, because QApplication keeps a reference to `argc` and the `argv` pointer for as long
    // as it lives.
    static int argc = 1;
    static char name[] = "lumora";
    static char* argv[] = {name, nullptr};
    // Qt picks its platform when the application object is made, so the variable above has to be
    // set by now. An application that already exists is used as it is, and keeps its platform.
    std::unique_ptr<QApplication> app;
    if (!QCoreApplication::instance()) app = std::make_unique<QApplication>(argc, argv);
    applyDarkAppearance(*qApp);
    runSnapshots(folder.value_or(QDir::currentPath()), only, print);
    return 0;
}

}  // namespace lumora
