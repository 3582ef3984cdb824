// The stage's picture of a screen that follows the lights, with the screens app paired: the wall
// shows what is sent, not a picture the app took of the look before.
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "engine/LightingEngine.h"
#include "fixtures/BuiltInProfiles.h"
#include "model/screens/ScreenTemplate.h"
#include "screens/ScreenLookBuilder.h"
#include "screens/ScreensShowMedia.h"
#include "screens/ScriptedVistrel.h"
#include "store/ShowStore.h"
#include "support/QuietStore.h"
#include "ui/stage/view/StageRenderer.h"

using namespace lumora;

namespace {

QByteArray jpegOf(QColor colour) {
    QImage image(64, 36, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// Two RGB pars lit and a grey picture on the video wall, tinted by the lights; the store sends to a
// link paired with a scripted screens app whose output pictures show what the app shows.
struct FollowingWall : ::testing::Test {
    test::QuietStore quiet{std::nullopt, StoreServices{std::make_shared<ScreensShowMedia>(), {}, {}, {}}};
    ShowStore& store = *quiet.store;
    test::LinkRig rig;
    QByteArray shown = jpegOf(QColor(230, 20, 20));  // what the app's output picture shows
    std::set<QUuid> pars;
    QString output;
    const QString sha = QString(64, u'e');

    void SetUp() override {
        {
            LightingEngine& engine = store.engine();
            std::lock_guard hold(engine.lock);
            engine.layerBuilder = std::make_shared<ScreenLookBuilder>();
        }
        const ScreenLayout layout = screenTemplateLayout(ScreenTemplate::videoWall, store.show().stage);
        store.setScreens(layout.canvases, layout.outputs, layout.inputs);
        output = ScreenLayout::wholeCanvasOutput(store.show().screens.outputs, wall())->id;
        for (const PatchedFixture& f : store.addFixtures(builtInRGBPar(), QStringLiteral("3ch RGB"), 1, 2).fixtures)
            pars.insert(f.id);
        light({1, 0, 0});
        Backdrop picture;
        picture.canvas = wall().id;
        picture.media = ScreenMedia::imageMedia(sha);
        picture.follow = BackdropFollow{BackdropFollow::Mode::tint, std::nullopt, 1};
        ASSERT_TRUE(store.setBackdrop(picture, BackdropTarget{wall().id, std::nullopt}));

        rig.peer.respond = [this](const test::ScriptedRequest& r) -> std::optional<test::ScriptedAnswer> {
            auto a = rig.peer.healthy(r);
            if (r.path.startsWith(u"/preview/")) a->body = shown;
            return a;
        };
        rig.connect();
        rig.run(0.01);
        rig.made.back()->push({});  // the app's events open: pictures come when announced
        store.attachScreens(std::shared_ptr<ScreenLookSink>(rig.link.get(), [](ScreenLookSink*) {}));
        rig.link->watchPreviews({output});  // as the shown stage does
        rig.run(1);
    }
    void TearDown() override { store.screenSender().setSink(nullptr); }

    const ScreenCanvas& wall() const { return store.show().screens.canvases.front(); }
    void light(RGB colour) {
        quiet.clock.advance(1);  // past the screens sender's spacing: each look goes at once
        store.setSelectionIntensityAndColor(pars, 1, colour);
    }
    // The colour the front view draws at the wall's middle, over the engine's frame and the link's
    // pictures, as the stage takes them.
    QColor wallMiddle() {
        LightingEngine& engine = store.engine();
        engine.queue().sync([&] {
            engine.tick(quiet.clock.uptime());
            engine.tick(quiet.clock.uptime() + 5);
        });
        StageFrameCopy frame = copyStageFrame(engine);
        frame.emissions.clear();  // the rig dark, so that only the screen lights the wall
        const ShowFile& show = store.show();
        const StageCamera camera(StageCamera::Mode::front, show.stage, {1100, 650}, std::nullopt,
                                 RigBox::of(StageCamera::rigPoints(show)), std::nullopt);
        StageRenderer renderer;
        renderer.setShow(show);
        renderer.setCamera(camera);
        QImage grey(160, 90, QImage::Format_RGB32);
        grey.fill(QColor(128, 128, 128));
        renderer.setScreenSources(
            [&](const QString& asked) -> std::optional<ScreenThumbnail> {
                if (asked != sha) return std::nullopt;
                return ScreenThumbnail{grey, 1920, 1080};
            },
            [&](const ScreenCanvas&) -> std::optional<QImage> {
                const auto preview = rig.link->preview(output);
                if (!preview) return std::nullopt;
                return preview->image;
            });
        QImage picture(1100, 650, QImage::Format_RGB32);
        QPainter p(&picture);
        renderer.render(p, frame, 0);
        p.end();
        if (const QString kept = qEnvironmentVariable("LUMORA_UI_SNAPSHOTS"); !kept.isEmpty()) {
            QDir().mkpath(kept);
            picture.save(QDir(kept).filePath(QStringLiteral("stage-following-wall-%1.png").arg(++drawn)));
        }
        const auto at = camera.project(wall().placement->plane(wall().size).point(wall().size.width / 2.0, wall().size.height * 0.3));
        EXPECT_TRUE(at);
        return at ? picture.pixelColor(at->toPoint()) : QColor();
    }
    int drawn = 0;
};

}  // namespace

TEST_F(FollowingWall, TheWallTakesTheLightsNewColourWhenItIsSent) {
    ASSERT_TRUE(rig.link->preview(output)) << "the app's picture of the red look";
    const QColor red = wallMiddle();
    EXPECT_GT(red.red(), 170);
    EXPECT_LT(red.blue(), 90);

    // The lights go blue: the look with the blue tint goes to the app, which shows it; no event
    // says its picture changed.
    shown = jpegOf(QColor(20, 30, 230));
    light({0, 0, 1});
    rig.run(0.001);  // the look lands
    const int looks = rig.peer.count("PUT /look");
    ASSERT_GE(looks, 2);
    const QColor blue = wallMiddle();  // before any new picture comes: drawn from the look sent
    EXPECT_GT(blue.blue(), 170);
    EXPECT_LT(blue.red(), 90);

    rig.run(1);
    ASSERT_TRUE(rig.link->preview(output)) << "a fresh picture of the blue look";
    const QColor fresh = wallMiddle();
    EXPECT_GT(fresh.blue(), 170);
    EXPECT_LT(fresh.red(), 90);
}
