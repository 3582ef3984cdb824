/*
 * Draws the demo show with a video wall and checks what reaches the wall. SetUp builds the show,
 * lights the rig and copies one frame from the engine; each test then changes the screens part of
 * that copy, and draw renders it with a new StageRenderer, so the engine is not asked again. One
 * test saves pictures for looking at, one reads colours back from the wall, and one compares
 * drawing with and without helper threads.
 */
#include <functional>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/DemoShow.h"
#include "engine/LightingEngine.h"
#include "model/screens/ScreenTemplate.h"
#include "store/ShowStore.h"
#include "support/QuietStore.h"
#include "ui/stage/view/BandWork.h"
#include "ui/stage/view/StageRenderer.h"

using namespace lumora;

namespace {

// Pictures go to the folder named by LUMORA_UI_SNAPSHOTS, made if needed, and stay there. Without
// it they go to the temporary folder and vanish with the test.
QString screenShotsFolder(const QTemporaryDir& temp) {
    const QString kept = qEnvironmentVariable("LUMORA_UI_SNAPSHOTS");
    if (kept.isEmpty()) return temp.path();
    QDir().mkpath(kept);
    return kept;
}

// A stand-in for a worship photo: a sky, a hill and a sun, 320 × 180.
QImage landscapeThumbnail() {
    QImage image(320, 180, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, 180);
    sky.setColorAt(0, QColor(40, 90, 170));
    sky.setColorAt(1, QColor(250, 180, 120));
    p.fillRect(image.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(255, 230, 150));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(230, 80), 26, 26);
    p.setBrush(QColor(30, 70, 40));
    p.drawEllipse(QRectF(-80, 120, 480, 160));
    // Bars at the sides that the layer crops away.
    p.fillRect(0, 0, 32, 180, Qt::black);
    p.fillRect(288, 0, 32, 180, Qt::black);
    return image;
}

// The canvas is the wall from SetUp in every case; the area stays unset unless a test names one.
ScreenLayer layerOn(const ScreenMedia& media, std::optional<QString> area = std::nullopt) {
    ScreenLayer l;
    l.canvas = "wall";
    l.area = std::move(area);
    l.media = media;
    return l;
}

// The members depend on their order: store refers into quiet, so quiet has to be made first. The
// frame is the test's own copy and may be changed freely between two drawings.
struct ScreensOnTheDemoRig : ::testing::Test {
    test::QuietStore quiet;
    ShowStore& store = *quiet.store;
    QTemporaryDir temp;
    StageFrameCopy frame;
    // A made-up picture id: it only has to match what draw's lookup compares it with.
    const QString sha = QString(64, 'c');

    void SetUp() override {
        makeDemoShow(store);
        // The layout is made for the demo show's own stage, and it brings the canvas named wall
        // that the helpers below rely on.
        const ScreenLayout layout = screenTemplateLayout(ScreenTemplate::videoWall, store.show().stage);
        store.setScreens(layout.canvases, layout.outputs, layout.inputs);
        std::set<QUuid> all;
        for (const PatchedFixture& f : store.show().fixtures) all.insert(f.id);
        store.setSelectionIntensityAndColor(all, 0.7, RGB{1, 0.85, 0.6});
        // On the engine's thread, where the output settings the store gave it are taken up.
        LightingEngine& engine = store.engine();
        engine.queue().sync([&] {
            engine.tick(1);
            engine.tick(5);
        });
        // Copied only after sync has returned, when both ticks are done and the fixtures' light is
        // in the frame.
        frame = copyStageFrame(store.engine());
    }
    // Looked up in the show at each call, so it follows a later setScreens. A show without a
    // canvas of that id would make this dereference nothing.
    const ScreenCanvas& wall() const { return *store.show().screens.canvas("wall"); }
    // The ids of the wall's areas other than main, in the layout's order.
    std::vector<QString> columns() const {
        std::vector<QString> out;
        for (const ScreenArea& a : wall().areas)
            if (a.id != QLatin1String("main")) out.push_back(a.id);
        return out;
    }

    // Uses the show and the frame as they are at the call, and nothing is carried over from the
    // drawing before, so a test can change either one and simply draw again.
    QImage draw(StageCamera::Mode mode, StageDrawTool tool = StageDrawTool::select,
                std::optional<View3D> walker = std::nullopt, ScreenMarksState marks = {}) {
        const ShowFile& show = store.show();
        StageRenderer renderer;
        renderer.setShow(show);
        renderer.setCamera(StageCamera(mode, show.stage, {1100, 650}, walker, RigBox::of(StageCamera::rigPoints(show)),
                                       std::nullopt));
        StagePassOptions options;
        options.tool = tool;
        options.screenMarks = marks;
        renderer.setOptions(options);
        const QImage thumb = landscapeThumbnail();
        renderer.setScreenSources(
            [this, thumb](const QString& asked) -> std::optional<ScreenThumbnail> {
                // Only the made-up id has a picture; any other one asked for is answered with
                // none.
                if (asked != sha) return std::nullopt;
                // The small image is given out as a 1920 × 1080 picture. Both are 16:9, so the fit
                // and the crop come out in the same proportions.
                return ScreenThumbnail{thumb, 1920, 1080};
            },
            {});
        QImage picture(1100, 650, QImage::Format_RGB32);
        QPainter p(&picture);
        renderer.render(p, frame, 0);
        return picture;
    }
    void keep(const QImage& picture, const QString& name) {
        const QString path = QDir(screenShotsFolder(temp)).filePath(name + ".png");
        // A failed ASSERT ends only this helper: the test is marked as failed but goes on to the
        // next picture.
        ASSERT_TRUE(picture.save(path));
    }
    // The colour the front view shows at a canvas pixel of the wall's plane.
    QColor frontPixel(const QImage& picture, double x, double y) {
        const ShowFile& show = store.show();
        // Has to be the same camera as draw uses for the front view, size included, or the point
        // would land on another pixel of the picture.
        const StageCamera camera(StageCamera::Mode::front, show.stage, {1100, 650}, std::nullopt,
                                 RigBox::of(StageCamera::rigPoints(show)), std::nullopt);
        const auto at = camera.project(wall().placement->plane(wall().size).point(x, y));
        EXPECT_TRUE(at);
        // EXPECT does not stop the helper, so a point that can't be projected still needs an
        // answer: an invalid colour, which reads as black.
        return at ? picture.pixelColor(at->toPoint()) : QColor();
    }
};

}  // namespace

// Saves pictures for the eye and fails only if one can't be written: seven looks in three views,
// the wall from behind, and three with the move tool, 25 in all.
TEST_F(ScreensOnTheDemoRig, SnapshotsOfEachPictureInTheThreeViews) {
    ScreenEffect pulse = ScreenEffect::defaults(ScreenEffect::Kind::beatPulse);
    pulse.amount = 0.9;
    ScreenMedia picture = ScreenMedia::imageMedia(sha);
    ScreenLayer cropped = layerOn(picture, "main");
    cropped.fit = ScreenFit::fit;
    ScreenTransform crop;
    // A tenth off each side is 32 of the thumbnail's 320 pixels, just the black bars.
    crop.cropLeft = 0.1;
    crop.cropRight = 0.1;
    cropped.transform = crop;

    std::vector<ScreenLayer> beat = {layerOn(ScreenMedia::gradientMedia({{0.1, 0.1, 0.5, 1}, {0.6, 0.1, 0.5, 1}}, 0), "main")};
    int i = 0;
    for (const QString& column : columns()) {
        ScreenLayer l = layerOn(ScreenMedia::colorMedia({1, 0.55, 0.1, 1}), column);
        l.effects = {pulse};
        // The columns pulse every 1, 2, 3, 1, 2… beats in turn, so neighbours differ at the same
        // moment.
        l.effects.front().beats = 1 + (i++ % 3);
        beat.push_back(l);
    }
    struct Case {
        const char* name;
        std::function<void(ScreenFrame&)> set;
    };
    const Case cases[] = {
        {"colour", [](ScreenFrame& f) { f.layers = {layerOn(ScreenMedia::colorMedia({0.85, 0.15, 0.2, 1}))}; }},
        {"gradient",
         [](ScreenFrame& f) {
             f.layers = {layerOn(ScreenMedia::gradientMedia({{0.9, 0.3, 0.1, 1}, {0.5, 0.1, 0.6, 1}, {0.1, 0.3, 0.9, 1}}, 20))};
         }},
        {"beat-columns", [&](ScreenFrame& f) { f.layers = beat; f.beats = 0.35; }},
        {"picture", [&](ScreenFrame& f) { f.layers = {layerOn(ScreenMedia::colorMedia({0.1, 0.1, 0.15, 1})), cropped}; }},
        {"input", [](ScreenFrame& f) { f.layers = {layerOn(ScreenMedia::inputMedia("cameras"), "main")}; }},
        {"blind",
         [](ScreenFrame& f) {
             f.layers = {layerOn(ScreenMedia::colorMedia({0.85, 0.15, 0.2, 1}))};
             f.preview = std::vector{layerOn(ScreenMedia::gradientMedia({{0.1, 0.8, 0.4, 1}, {0.1, 0.3, 0.8, 1}}, 90))};
         }},
        {"fade-half",
         [](ScreenFrame& f) {
             f.from = std::vector{layerOn(ScreenMedia::colorMedia({0.1, 0.3, 0.95, 1}))};
             f.layers = {layerOn(ScreenMedia::colorMedia({0.95, 0.6, 0.1, 1}))};
             f.progress = 0.5;
         }},
    };
    const std::pair<StageCamera::Mode, const char*> modes[] = {
        {StageCamera::Mode::front, "front"}, {StageCamera::Mode::perspective, "perspective"}, {StageCamera::Mode::top, "top"}};
    for (const Case& c : cases) {
        // Each look sets only the fields it needs; without the reset, a preview, fade or beat from
        // the look before would still be in the picture.
        frame.screens = {};
        c.set(frame.screens);
        for (const auto& [mode, modeName] : modes) keep(draw(mode), QStringLiteral("stage-screens-%1-%2").arg(c.name, modeName));
    }

    // The wall faces the house: from behind, only its dark back.
    View3D behind;
    behind.target = {0, 2.5, -9};
    behind.turn = 160;
    behind.distance = 8;
    frame.screens = {};
    frame.screens.layers = {layerOn(ScreenMedia::colorMedia({0.85, 0.15, 0.2, 1}))};
    keep(draw(StageCamera::Mode::perspective, StageDrawTool::select, behind), "stage-screens-behind-perspective");

    // The move tool marks the areas over the picture; one excluded column hatched; the wall dragged.
    ScreenLayout layout = store.show().screens;
    // Done on a copy of the layout and handed back through the store, because draw reads the show
    // there. The frame still has the plain colour from the view before, so the hatching lies over
    // a lit wall.
    layout.canvases.front().areas.back().content = ScreenArea::Content::excluded;
    store.setScreens(layout.canvases, layout.outputs, layout.inputs);
    ScreenMarksState dragging;
    dragging.draggingScreen = "wall";
    for (const auto& [mode, modeName] : modes)
        keep(draw(mode, StageDrawTool::move, std::nullopt, dragging), QStringLiteral("stage-screens-move-%1").arg(modeName));
}

// The pictures reach the stage's picture: the wall's middle shows the layer's colour in the front
// view, the fade's mix half-way, and Blind's own look while previewing.
TEST_F(ScreensOnTheDemoRig, TheWallShowsWhatTheFrameShows) {
    // Draws anew at each call, so it sees the latest change to the frame. The point is half-way
    // across and three tenths along the wall's height.
    const auto middle = [&] {
        return frontPixel(draw(StageCamera::Mode::front), double(wall().size.width) / 2, double(wall().size.height) * 0.3);
    };
    frame.emissions.clear();  // the rig dark, so that only the screen lights the wall
    frame.screens.layers = {layerOn(ScreenMedia::colorMedia({0.9, 0.1, 0.1, 1}))};
    const QColor red = middle();
    EXPECT_GT(red.red(), 180);
    EXPECT_LT(red.blue(), 80);

    // The fade runs from blue to the red layer set above. Half-way an even mix has 0.5 of each, so
    // red and blue should be close, and blue well above what the red alone showed.
    frame.screens.from = std::vector{layerOn(ScreenMedia::colorMedia({0.1, 0.1, 0.9, 1}))};
    frame.screens.progress = 0.5;
    const QColor mixed = middle();
    EXPECT_NEAR(mixed.red(), mixed.blue(), 40);
    EXPECT_GT(mixed.blue(), 80);

    frame.screens.from.reset();
    // The red layer is still in place underneath, so green here means that the preview is shown
    // instead of it.
    frame.screens.preview = std::vector{layerOn(ScreenMedia::colorMedia({0.1, 0.9, 0.1, 1}))};
    const QColor blind = middle();
    EXPECT_GT(blind.green(), 180);
    EXPECT_LT(blind.red(), 80);
}

// A whole picture is drawn in bands of rows shared with helper threads: it comes out pixel for pixel
// as one thread draws it, gobos, beat-pulsed columns, the cropped picture and all.
TEST_F(ScreensOnTheDemoRig, APictureDrawnInBandsIsTheOneThreadsPicture) {
    ScreenEffect pulse = ScreenEffect::defaults(ScreenEffect::Kind::beatPulse);
    pulse.amount = 0.8;
    frame.screens.layers = {layerOn(ScreenMedia::gradientMedia({{0.9, 0.3, 0.1, 1}, {0.2, 0.1, 0.8, 1}}, 20), "main")};
    for (const QString& column : columns()) {
        ScreenLayer l = layerOn(ScreenMedia::colorMedia({1, 0.5, 0.1, 1}), column);
        l.effects = {pulse};
        frame.screens.layers.push_back(l);
    }
    ScreenLayer picture = layerOn(ScreenMedia::imageMedia(sha), "main");
    // Partly see-through, so the picture is blended with the gradient beneath it and the bands
    // must agree on the mix too.
    picture.opacity = 0.6;
    frame.screens.layers.push_back(picture);
    frame.screens.beats = 0.3;
    // The number of helpers is shared by everything that draws in this process, so it is put back
    // at the end. The loop uses EXPECT and not ASSERT for that reason: a difference must not skip
    // the last line.
    const int kept = BandWork::helpers();
    for (const StageCamera::Mode mode : {StageCamera::Mode::front, StageCamera::Mode::perspective, StageCamera::Mode::top}) {
        SCOPED_TRACE(int(mode));
        // With no helpers the calling thread draws every row itself, which gives the picture to
        // compare with.
        BandWork::setHelpers(0);
        const QImage alone = draw(mode);
        BandWork::setHelpers(5);
        const QImage shared = draw(mode);
        EXPECT_TRUE(alone == shared);
    }
    BandWork::setHelpers(kept);
}
