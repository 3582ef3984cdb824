/*
 * Stages small lighting rigs and writes pictures of them as PNG files into a given folder. Three
 * of the four entry points each make their own SnapshotStore, change its show step by step through
 * ShowStore, and photograph the window, the inspector or the stage between steps. A picture shows
 * whatever state the store and its settings hold at that moment, so the order of the calls is part
 * of each result. The mount close-ups need no store: they draw a fixed list of members through
 * cameras of their own.
 */
#include "app/ArrangeShots.h"
#include "app/SnapshotStore.h"
#include "app/DemoFloorPlan.h"
#include "app/DemoShow.h"
#include "app/ShotWriters.h"

#include <algorithm>
#include <memory>
#include <set>
#include <variant>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QEventLoop>
#include <QPainter>
#include <QTimer>

#include "control/ControlPairing.h"
#include "engine/LightingEngine.h"
#include "fixtures/BuiltInProfiles.h"
#include "fixtures/FixtureLibrary.h"
#include "fixtures/chart/PdfPageDrawing.h"
#include "keys/KeyShortcutStore.h"
#include "keys/LumoraShortcut.h"
#include "model/geometry/AimGeometry.h"
#include "model/geometry/StageGeometry.h"
#include "model/geometry/TracingImage.h"
#include "model/show/SettingsStore.h"
#include "store/ShowStore.h"
#include "ui/inspector/InspectorView.h"
#include "ui/kit/Snapshot.h"
#include "ui/kit/WindowEnvironment.h"
#include "ui/main/MainView.h"
#include "ui/patch/AddFixtureSheet.h"
#include "ui/patch/PatchWindow.h"
#include "ui/room/RoomDrawingView.h"
#include "ui/stage/StageInteraction.h"
#include "ui/stage/StageMenus.h"
#include "ui/stage/TrussEditor.h"
#include "ui/stage/view/DrawingAids.h"
#include "ui/stage/view/MemberPass.h"
#include "ui/stage/view/StageView.h"

namespace lumora {

namespace {

// The close-ups use this size for both the camera and the picture; the two must agree or the
// projection would not fit the image.
constexpr double kArrangeStageWidth = 1100;
constexpr double kArrangeStageHeight = 650;


// Keeps a reference to the store, not a copy, so each picture shows the latest changes and the
// shooter must not outlive the store.
struct ArrangeShooter {
    QString folder;
    ShowStore& store;

    void window(const QString& name) const { writeWindowShot(store, folder, name, true); }
    void inspector(const QString& name) const {
        // Built over no settings, so the catalogue's own keys apply. Declared before the view
        // because the view is given its address.
        KeyShortcutStore keys(lumora_shortcuts::catalog(), nullptr, QStringLiteral("keyboardShortcuts"));
        writeSnapshot(std::make_unique<InspectorView>(store, &keys, nullptr), name, folder, 340, 1500);
    }
    // The stage with the move tool, its knobs and handling as the operator has them.
    void stage(const QString& name, StageCamera::Mode mode) const {
        auto view = std::make_unique<StageView>(&store, true);
        view->setMode(mode);
        view->setTool(StageDrawTool::move);
        view->setInteractive(true);
        view->resize(int(kArrangeStageWidth), int(kArrangeStageHeight));
        // Made once mode, tool and size are set, so that refresh() works from the view as it will
        // be photographed.
        auto* touch = new StageInteraction(view.get(), view.get());
        touch->refresh();
        writeSnapshot(std::move(view), name, folder, kArrangeStageWidth, kArrangeStageHeight);
    }
    // The prefix is completed by the mode: "beams-" gives beams-front.png, beams-perspective.png
    // and beams-top.png. With top false the last is left out.
    void stageModes(const QString& prefix, bool top = true) const {
        stage(prefix + "front.png", StageCamera::Mode::front);
        stage(prefix + "perspective.png", StageCamera::Mode::perspective);
        if (top) stage(prefix + "top.png", StageCamera::Mode::top);
    }
};

// Keeps the order in which the fixtures were added, which callers rely on when they pick one by
// index. Ids stay usable while later edits change the fixtures themselves.
std::vector<QUuid> addedIDs(const AddedFixtures& added) {
    std::vector<QUuid> out;
    for (const PatchedFixture& f : added.fixtures) out.push_back(f.id);
    return out;
}

// Edits a copy and hands it back through updateFixture, so the change passes through the store. An
// id the store does not know is ignored.
void placeAt(ShowStore& store, const QUuid& id, const Vec3& at) {
    if (const PatchedFixture* f = store.fixture(id)) {
        PatchedFixture moved = *f;
        moved.position = at;
        store.updateFixture(moved);
    }
}

// Clears fixtures, screen and truss before picking, so one picture's selection cannot leak into
// the next. With nullopt nothing stays picked. Fixtures to be shown selected must be selected
// after this call, since it empties the selection.
void pickOnly(ShowStore& store, const std::optional<QUuid>& truss) {
    store.setSelection({});
    store.setScreenSelected(false);
    store.setPickedTruss(std::nullopt);
    if (truss) store.setPickedTruss(*truss);
}

// Pipe and unistrut drawn far to near through one camera, on the stage's dark ground.
class CloseUpCanvas : public QWidget {
public:
    CloseUpCanvas(std::vector<Truss> members, StageCamera camera) : members(std::move(members)), camera(std::move(camera)) {}

protected:
    // There is no depth buffer: nearer members cover farther ones only because they are painted
    // later.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), QColor(5, 9, 13));
        // Seen from above, the eye is put 100 up over the view's centre, so height decides the
        // order. Over the centre, a bar at 2.0 is 98 away and an upright with its middle at 1.75
        // is 98.25 away, so the upright is painted first.
        const Vec3 eye = camera.mode() == StageCamera::Mode::top ? Vec3{camera.topCenterX(), 100, camera.topCenterZ()}
                                                                  : camera.eye();
        std::vector<Truss> order = members;
        // Compares the distance from the eye to each member's midpoint, farthest first; equal
        // distances keep the list's order. One distance stands for a whole member, which suits
        // short pieces that do not pass through each other.
        std::stable_sort(order.begin(), order.end(), [&](const Truss& a, const Truss& b) {
            return ((a.start + a.end) / 2 - eye).length() > ((b.start + b.end) / 2 - eye).length();
        });
        for (const Truss& m : order) {
            Truss drawn = m;
            // Whatever is not a pipe is drawn as unistrut; only the copy is changed.
            if (drawn.kind != Truss::Kind::pipe) drawn.kind = Truss::Kind::unistrut;
            paintScene(p, buildMember(drawn, camera, false));
        }
    }

private:
    std::vector<Truss> members;
    StageCamera camera;
};

}  // namespace

// Draws seven short members, in pipe and two strut sizes, from three cameras. Works in metres and
// touches no show.
void shootMountCloseUps(const QString& folder) {
    Stage stage;
    stage.width = 1.6;
    stage.depth = 1.4;
    stage.height = 2.6;
    // Inches to metres: 1.9 * 0.0254 = 0.04826.
    constexpr double pipe = 1.9 * 0.0254;
    // The row is looked up with at(), so a row the table does not have throws instead of reading
    // past its end.
    const auto channel = [](size_t row) { return Truss::strutChannels().at(row).inches; };
    // A pipe passes no height, its one size being enough; a strut passes both figures.
    const auto member = [&](Truss::Kind kind, Vec3 a, Vec3 b, double size, std::optional<double> height) {
        Truss t;
        t.id = QUuid::createUuid();
        t.kind = kind;
        t.start = a;
        t.end = b;
        t.size = size;
        t.height = height;
        return t;
    };
    // The first figure of a channel row becomes the member's size and the second its height, both
    // turned from inches into metres.
    const double s1 = channel(0)[0] * 0.0254, h1 = channel(0)[1] * 0.0254;
    const double s2 = channel(1)[0] * 0.0254, h2 = channel(1)[1] * 0.0254;
    // Three members run across at z -0.2, 0.1 and 0.4, two run in depth at x 0.65 and -0.65, and
    // two stand upright at x 0.85 and -0.85, so pipe and strut are both seen along every axis.
    const std::vector<Truss> members{
        member(Truss::Kind::pipe, {-0.45, 2.0, -0.2}, {0.45, 2.0, -0.2}, pipe, std::nullopt),
        member(Truss::Kind::unistrut, {-0.45, 2.0, 0.1}, {0.45, 2.0, 0.1}, s1, h1),
        member(Truss::Kind::unistrut, {-0.45, 2.0, 0.4}, {0.45, 2.0, 0.4}, s2, h2),
        member(Truss::Kind::pipe, {0.65, 2.0, -0.4}, {0.65, 2.0, 0.5}, pipe, std::nullopt),
        member(Truss::Kind::unistrut, {-0.65, 2.0, -0.4}, {-0.65, 2.0, 0.5}, s1, h1),
        member(Truss::Kind::pipe, {0.85, 1.2, 0.0}, {0.85, 2.3, 0.0}, pipe, std::nullopt),
        member(Truss::Kind::unistrut, {-0.85, 1.2, 0.0}, {-0.85, 2.3, 0.0}, s1, h1),
    };
    // Two points for each member, fourteen in all, reaching from -0.85 to 0.85 in x, 1.2 to 2.3 in
    // y and -0.4 to 0.5 in z. These are centre lines: the members' thickness is not counted.
    std::vector<Vec3> ends;
    for (const Truss& t : members) {
        ends.push_back(t.start);
        ends.push_back(t.end);
    }
    const std::optional<RigBox> box = RigBox::of(ends);
    struct View {
        StageCamera::Mode mode;
        std::optional<View3D> walker;
        std::optional<ViewAdjust> adjust;
        const char* name;
    };
    // Each row fills either the walker, for perspective, or the adjustment, for front and top, and
    // leaves the other empty.
    const View views[] = {
        {StageCamera::Mode::front, std::nullopt, ViewAdjust{{0, 0.3, 0}, 2.2}, "front"},
        {StageCamera::Mode::perspective, View3D{{0, 1.9, 0.05}, -28, 24, 2.6, 1.4}, std::nullopt, "perspective"},
        {StageCamera::Mode::top, std::nullopt, ViewAdjust{{0, 0, 0}, 2.4}, "top"},
    };
    for (const View& v : views) {
        const StageCamera camera(v.mode, stage, {kArrangeStageWidth, kArrangeStageHeight}, v.walker, box, v.adjust);
        // The canvas gets its own copy of the members, so the list serves all three views.
        writeSnapshot(std::make_unique<CloseUpCanvas>(members, camera), QStringLiteral("arrange-mounts-close-%1.png").arg(v.name),
                      folder, kArrangeStageWidth, kArrangeStageHeight);
    }
}

// Carries one rig through the arranging tools: distribute, align, turning a truss, then mounting
// on pipe and strut. Later pictures build on the earlier edits, so moving a step changes those
// after it.
void shootArrange(const QString& folder, const std::function<void(const QString&)>&) {
    SnapshotStore run;
    run.startFrames();
    ShowStore& store = *run.store;
    // Writes the unit in effect back as an explicit setting, so views reading the key find it
    // there.
    run.settings.setValue(QStringLiteral("lengthUnit"), rawValue(currentLengthUnit(run.settings)));
    const ArrangeShooter shoot{folder, store};
    // A copy of the truss as it was added. Only its id is used later, so it does not matter that
    // the copy misses the turn made below.
    const Truss overhead = store.addTruss(TrussPlace::overhead, Truss::Kind::truss);
    const std::vector<QUuid> washes = addedIDs(store.addFixtures(builtInMovingWash(), QStringLiteral("12ch"), 4, 1));
    store.mount({washes.begin(), washes.end()}, FixtureMount::onTruss(overhead.id, MountSide::bottom));
    const std::vector<QUuid> pars = addedIDs(store.addFixtures(builtInRGBWPar(), QStringLiteral("7ch D RGBW S M"), 5, 2));
    store.mount({pars.begin(), pars.end()}, FixtureMount::onGround());
    // The gaps are uneven, 0.8, 2.7, 2 and 2.5, which gives distribute something to even out.
    const double xs[] = {-4.0, -3.2, -0.5, 1.5, 4.0};
    for (size_t i = 0; i < pars.size() && i < 5; ++i) {
        // Read again in each pass, so that no reference into the show is held across the update
        // placeAt makes.
        const Stage& s = store.show().stage;
        // A par over the deck stands at height 0; one beside it stands on the floor, at the height
        // the stage gives for that depth.
        const double y = polygonContains(deckOutline(s), xs[i], -1.0) ? 0 : floorHeight(s, -1.0);
        placeAt(store, pars[i], {xs[i], y, -1.0});
    }
    store.setSelection({washes.begin(), washes.end()});
    store.setIntensity(0.4);
    // Lets the event loop run, so the new intensity can reach the frames before the first picture.
    runLoopFor(300);
    shoot.inspector("arrange-inspector-open.png");
    // Section names, one to a line. Each inspector picture builds a new view, so the setting must
    // be in place before the call, and it is removed afterwards to keep later pictures unfolded.
    run.settings.setValue(QStringLiteral("inspectorFolded"), QStringLiteral("color\nbeam\neffects"));
    shoot.inspector("arrange-inspector-folded.png");
    run.settings.remove(QStringLiteral("inspectorFolded"));
    store.setSelection({pars.begin(), pars.end()});
    shoot.window("arrange-distribute.png");
    store.distribute(store.selection(), StageAxis::across);
    shoot.window("arrange-distributed.png");
    const std::vector<QUuid> free = addedIDs(store.addFixtures(builtInRGBWPar(), QStringLiteral("7ch D RGBW S M"), 3, 3));
    store.mount({free.begin(), free.end()}, FixtureMount::freeInSpace());
    // Heights of 2.2, 3.4 and 1.4 make the alignment to the high edge plain to see.
    const Vec3 freeAt[] = {{-3.0, 2.2, 1.5}, {0.0, 3.4, 1.5}, {3.0, 1.4, 1.5}};
    for (size_t i = 0; i < free.size() && i < 3; ++i) placeAt(store, free[i], freeAt[i]);
    store.setSelection({free.begin(), free.end()});
    shoot.window("arrange-align.png");
    store.align(store.selection(), StageAxis::height, AlignEdge::high);
    shoot.window("arrange-aligned.png");
    store.turnTruss(overhead.id, 30, std::nullopt);
    pickOnly(store, overhead.id);
    shoot.window("arrange-truss-turned.png");
    shoot.stageModes("arrange-truss-");
    const Truss upstage = store.addTruss(TrussPlace::upstage, Truss::Kind::pipe);
    const Truss house = store.addTruss(TrussPlace::frontOfHouse, Truss::Kind::unistrut);
    const Truss right = store.addTruss(TrussPlace::rightTower, Truss::Kind::pipe);
    const Truss left = store.addTruss(TrussPlace::leftTower, Truss::Kind::unistrut);
    // Moves the same pars from the ground to the pipe; no new fixtures are added.
    store.mount({pars.begin(), pars.end()}, FixtureMount::onTruss(upstage.id, MountSide::bottom));
    if (washes.size() >= 2) store.mount({washes[0], washes[1]}, FixtureMount::onTruss(house.id, MountSide::bottom));
    if (free.size() >= 2) {
        store.mount({free[0]}, FixtureMount::onTruss(right.id, MountSide::upstage));
        store.mount({free[1]}, FixtureMount::onTruss(left.id, MountSide::downstage));
    }
    const std::vector<QUuid> bars = addedIDs(store.addFixtures(builtInPixelBar12(), QStringLiteral("36ch · Red Green Blue"), 2, 3));
    store.mount({bars.begin(), bars.end()}, FixtureMount::onTruss(left.id, MountSide::downstage));
    if (bars.size() >= 2) {
        // Both bars hang on the same tower, so they are set 1.4 apart along it. Only the second is
        // yoked out, which shows the two orientations side by side.
        store.setMountPlace({bars[0]}, MountCoordinate::along, 1.0);
        store.setMountPlace({bars[1]}, MountCoordinate::along, 2.4);
        store.setOrientation({bars[1]}, Orientation::yokedOut);
    }
    pickOnly(store, upstage.id);
    shoot.window("arrange-pipe-picked.png");
    pickOnly(store, house.id);
    shoot.window("arrange-unistrut-picked.png");
    // Nothing may stay picked here, or the stage pictures would show the strut as picked.
    store.setPickedTruss(std::nullopt);
    shoot.stageModes("arrange-mounts-");
    writeSnapshot(std::make_unique<TrussEditor>(store, nullptr), QStringLiteral("arrange-mounts-editor.png"), folder, 760, 460);
    if (bars.size() >= 2) {
        store.setSelection({bars[1]});
        shoot.stageModes("arrange-yoked-", false);
        // Applied after the untipped pictures are written, since the 30 degree turn stays in the
        // store.
        if (const PatchedFixture* bar = store.fixture(bars[1])) store.updateFixtures({turnRestAim(*bar, 30)});
        store.setSelectionFull(std::set<QUuid>{bars[1]});
        shoot.stage("arrange-yoked-tipped-front.png", StageCamera::Mode::front);
        shoot.window("arrange-yoked-inspector.png");
    }
    shootMountCloseUps(folder);
}

// Photographs the drawing wizard and the layout window with snapping and mirroring on, then the
// wizard over a traced floor plan.
void shootDrawingAids(const QString& folder, const std::function<void(const QString&)>&) {
    // The group's store keeps its defaults in memory: they are the group's own, and go with it.
    SnapshotStore run;
    ShowStore& store = *run.store;
    makeDemoShow(store);
    run.startFrames();
    run.settings.setValue(QStringLiteral("lengthUnit"), rawValue(currentLengthUnit(run.settings)));
    // Writes into the same settings the store runs on, so the views made afterwards pick up each
    // change.
    DrawingAidsSettings aids(run.settings);
    aids.setSnapsGrid(true);
    aids.setSnapsAngle(true);
    aids.setAngleStep(15);
    aids.setMirrors(true);
    const LengthUnit units = currentLengthUnit(run.settings);
    // Builds a fresh wizard for each picture, opened at the given step. A deck given here starts
    // the drawing with that outline; without one none is passed.
    const auto wizard = [&](const QString& name, RoomDrawing::Step first, std::optional<PlanShape> deck) {
        writeSnapshot(std::make_unique<RoomDrawingView>(&store, nullptr, units, first, std::move(deck)), name, folder, 980, 720);
    };
    wizard(QStringLiteral("draw-room-aids.png"), RoomDrawing::Step::room, std::nullopt);
    // Only the half with x from 0 to 5 is given, starting on the centre line, so the mirror has
    // the other side to supply.
    wizard(QStringLiteral("draw-room-aids-half.png"), RoomDrawing::Step::stage,
           PlanShape{{{0, -4}, {5, -4}, {5, 2.5}, {2.5, 4.5}}, false});
    aids.setMirrorAxis(MirrorLine::Axis::acrossStage);
    // Starts and ends at depth 0 and reaches only to -4, the half that suits a mirror line running
    // across the stage.
    wizard(QStringLiteral("draw-room-aids-across.png"), RoomDrawing::Step::stage,
           PlanShape{{{-5, 0}, {-5, -4}, {5, -4}, {5, 0}}, false});
    // Put back before the layout pictures, which read the same settings.
    aids.setMirrorAxis(MirrorLine::Axis::centerLine);
    store.setSelection({});
    const ArrangeShooter shoot{folder, store};
    shoot.window(QStringLiteral("edit-layout-aids.png"));
    shoot.stageModes(QStringLiteral("edit-layout-aids-"));

    aids.setMirrors(false);
    // The random id keeps two runs from sharing, and deleting, one folder.
    const QString traceFolder = QDir(QDir::tempPath()).filePath(QStringLiteral("lumora-trace-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    QDir().mkpath(traceFolder);
    if (const std::optional<QString> pdf = makeDemoFloorPlan(traceFolder)) {
        // Drawn by the reader process, as every PDF page traced over is.
        QFile file(*pdf);
        // A file that cannot be opened yields empty bytes, so there is no drawn page below and the
        // traced pictures are skipped.
        ChartImporter::PdfPageDrawing drawing(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(), 1);
        // The result is read only after this wait.
        drawing.waitForDone();
        const Stage& stage = store.show().stage;
        std::vector<PlanPoint> points = PlanShape::fromOutline(roomCorners(stage)).points;
        const std::vector<PlanPoint> deck = PlanShape::fromOutline(deckOutline(stage)).points;
        // Room and deck points go into one list, so the box covers both outlines.
        points.insert(points.end(), deck.begin(), deck.end());
        const auto* page = std::get_if<ChartImporter::DrawnPdfPage>(&drawing.result());
        // No plan to trace: the two traced pictures are left out, as when the PDF cannot be made.
        if (const std::optional<PlanBounds> box = PlanBounds::of(points); page && box) {
            // The page pointer looks into the drawing's result, so the drawing must stay alive
            // until the image has been taken.
            TracingImage trace = TracingImage::made(page->image, QFileInfo(*pdf).fileName(), *pdf, page->pageCount);
            trace.page = 1;
            // The middle of the box: sides at -6 and 6 give 0.
            trace.center = {(box->minX + box->maxX) / 2, (box->minY + box->maxY) / 2};
            trace.fit(box->minX, box->maxX, box->minY, box->maxY);
            store.setDrawingTrace(trace);
            wizard(QStringLiteral("draw-room-trace.png"), RoomDrawing::Step::room, std::nullopt);
            wizard(QStringLiteral("draw-room-trace-stage.png"), RoomDrawing::Step::stage,
                   PlanShape{{{-5, -4}, {5, -4}, {5, 1}}, false});
            // Taken off the store once both pictures are written, before the folder holding the
            // PDF goes.
            store.setDrawingTrace(std::nullopt);
        }
    }
    // Runs whether or not a PDF was made; the file object above has closed by then.
    removeSnapshotFolder(traceFolder);
}

// Shows beams as ridge, centre line and post, with fixtures on their sides. Fixtures are lit
// before a beam is picked, because picking empties the selection that setIntensity works on.
void shootBeams(const QString& folder, const std::function<void(const QString&)>&) {
    SnapshotStore run;
    run.startFrames();
    ShowStore& store = *run.store;
    const ArrangeShooter shoot{folder, store};
    store.addTruss(TrussPlace::frontOfHouse, Truss::Kind::truss);
    const Truss ridge = store.addTruss(TrussPlace::overhead, Truss::Kind::beam);
    // Renames the store's beam; the local copy keeps its old name and serves for its id and its
    // sides.
    store.renameTruss(ridge.id, QStringLiteral("Ridge beam"));
    const Truss centre = store.addTruss(TrussPlace::frontToBack, Truss::Kind::beam);
    const Truss post = store.addTruss(TrussPlace::leftTower, Truss::Kind::beam);
    const std::vector<QUuid> washes = addedIDs(store.addFixtures(builtInMovingWash(), QStringLiteral("12ch"), 4, 1));
    const std::vector<MountSide> sides = StageMenus::trussSides(ridge);
    // One wash to each side, stopping at whichever runs out first: four washes on three sides
    // would leave the last unmounted.
    for (size_t i = 0; i < washes.size() && i < sides.size(); ++i)
        store.mount({washes[i]}, FixtureMount::onTruss(ridge.id, sides[i]));
    const std::vector<QUuid> pars = addedIDs(store.addFixtures(builtInRGBWPar(), QStringLiteral("7ch D RGBW S M"), 3, 1));
    store.mount({pars.begin(), pars.end()}, FixtureMount::onTruss(centre.id, MountSide::stageLeft));
    const std::vector<QUuid> bars = addedIDs(store.addFixtures(builtInPixelBar12(), QStringLiteral("36ch · Red Green Blue"), 3, 1));
    // Only the third bar goes on the post. The first is never mounted here, which the ground
    // picture at the end relies on.
    if (bars.size() >= 3) store.mount({bars[2]}, FixtureMount::onTruss(post.id, MountSide::downstage));
    store.setSelection({washes.begin(), washes.end()});
    store.setIntensity(0.15);
    pickOnly(store, ridge.id);
    runLoopFor(300);
    shoot.window("beams-picked.png");
    pickOnly(store, post.id);
    shoot.window("beams-post.png");
    shoot.stageModes("beams-");
    if (washes.size() >= 2) {
        // Drops the picked post first, so the wash alone is selected in the picture.
        pickOnly(store, std::nullopt);
        store.setSelection({washes[1]});
        shoot.window("beams-mount.png");
    }
    store.setSelection({pars.begin(), pars.end()});
    shoot.window("beams-mount-several.png");
    if (bars.size() >= 3) {
        store.setSelection({bars[2]});
        shoot.window("beams-mount-post.png");
        store.setSelection({bars[0]});
        shoot.window("beams-mount-ground.png");
    }
    writeSnapshot(std::make_unique<TrussEditor>(store, nullptr), QStringLiteral("beams-editor.png"), folder, 760, 460);
    writeSnapshot(std::make_unique<PatchWindow>(store, nullptr, std::set<QUuid>{}), QStringLiteral("beams-patch.png"), folder,
                  PatchWindow::kSize.width(), PatchWindow::kSize.height());
    auto* place = new PlacingPane(store, builtInMovingWash(), std::nullopt, std::nullopt, GenericFixtures::Layout::single());
    // An empty callback, so that calling it does nothing.
    place->done = [] {};
    // Matches the picture's width of 480, so the pane fills it from side to side.
    place->setFixedWidth(480);
    writeSnapshot(onPanelBackground(place, true), QStringLiteral("beams-add.png"), folder, 480, 720);
}

}  // namespace lumora
