#include <algorithm>
#include <memory>
#include <vector>

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include "engine/EngineLayerBuilder.h"
#include "engine/LightingEngine.h"
#include "fixtures/BuiltInProfiles.h"
#include "store/ShowStore.h"
#include "ui/stage/view/RedrawPacer.h"
#include "ui/stage/view/StageRenderer.h"
#include "ui/stage/view/StageView.h"
#include "WindowTestSupport.h"

using namespace lumora;

namespace {

// Ticks every `step` seconds from 0 to `seconds`, each asking for a repaint; the moments it was granted.
std::vector<double> pacedRun(RedrawPacer& pacer, double seconds, double step, double jitter = 0) {
    std::vector<double> granted;
    for (int i = 0; i * step < seconds; ++i) {
        const double t = i * step + (i % 2 ? jitter : -jitter);
        pacer.request();
        if (pacer.take(t)) granted.push_back(t);
    }
    return granted;
}

int mostInAnySecond(const std::vector<double>& times) {
    int most = 0;
    for (size_t i = 0; i < times.size(); ++i)
        most = std::max(most, int(std::lower_bound(times.begin(), times.end(), times[i] + 1.0) - times.begin() - long(i)));
    return most;
}

TEST(RedrawPacer, RepaintsOnlyWhenAskedAndNoFasterThanItsRate) {
    RedrawPacer pacer(30);
    EXPECT_FALSE(pacer.take(0));  // nothing changed
    pacer.request();
    EXPECT_TRUE(pacer.take(0));
    EXPECT_FALSE(pacer.take(0.5));  // asked for once, painted once
    pacer.request();
    EXPECT_TRUE(pacer.take(0.6));  // long after the last
    pacer.request();
    EXPECT_FALSE(pacer.take(0.61));  // too soon after it
    EXPECT_TRUE(pacer.wanted());
    EXPECT_TRUE(pacer.take(0.6 + 1.0 / 30));
    EXPECT_FALSE(pacer.wanted());
}

TEST(RedrawPacer, KeepsItsRateUnderEveryTickPattern) {
    struct Case {
        const char* name;
        double step, jitter;
        int fewest, most;  // repaints granted in 10 s
    };
    const Case cases[] = {
        {"a tick every millisecond", 0.001, 0, 295, 301},
        {"the engine's 40 Hz", 0.025, 0, 295, 301},
        {"the view's own 34 ms ticks", 0.034, 0, 294, 295},
        {"34 ms ticks arriving 3 ms early or late", 0.034, 0.003, 294, 295},
    };
    for (const Case& c : cases) {
        RedrawPacer pacer(30);
        const std::vector<double> granted = pacedRun(pacer, 10, c.step, c.jitter);
        EXPECT_GE(int(granted.size()), c.fewest) << c.name;
        EXPECT_LE(int(granted.size()), c.most) << c.name;
        EXPECT_LE(mostInAnySecond(granted), 31) << c.name;
    }
}

// The view paints no ground of its own: the room's picture is opaque and covers it, in every camera.
TEST(StageRoomPicture, CoversTheWholeViewOnTheGround) {
    const StageCamera::Mode modes[] = {StageCamera::Mode::front, StageCamera::Mode::perspective, StageCamera::Mode::top};
    for (StageCamera::Mode mode : modes) {
        ShowFile show;
        StageRenderer renderer;
        renderer.setShow(show);
        renderer.setCamera(StageCamera(mode, show.stage, QSizeF(220, 130), std::nullopt, std::nullopt, std::nullopt));
        QImage view(220, 130, QImage::Format_ARGB32_Premultiplied);
        view.fill(Qt::magenta);  // whatever the window held before
        {
            QPainter p(&view);
            renderer.render(p, {}, 0);
        }
        int leftOver = 0;
        for (int y = 0; y < view.height(); ++y)
            for (int x = 0; x < view.width(); ++x) leftOver += view.pixelColor(x, y).red() > 200;
        EXPECT_EQ(leftOver, 0) << "camera " << int(mode);
        EXPECT_EQ(view.pixelColor(0, 0), stageGround()) << "camera " << int(mode);
    }
}

// A shown stage view over two dimmers and a moving wash, its redraw clock and the engine's frames
// driven by the test, counting the paints it really gets.
struct StageRedraws : ::testing::Test, QObject {
    uitest::Window w;
    std::unique_ptr<StageView> view;
    std::vector<QUuid> dimmers;
    QUuid wash;
    double now = 100;      // the view's steady clock
    double uptime = 1000;  // the engine's
    std::vector<double> paints;

    void SetUp() override {
        ShowStore& s = w.store();
        for (const PatchedFixture& f : s.addFixtures(builtInDimmer(), "1ch", 2, 1).fixtures) dimmers.push_back(f.id);
        wash = s.addFixtures(builtInMovingWash(), builtInMovingWash().modes.front().name, 1, 2).fixtures.front().id;
        view = std::make_unique<StageView>(&s);
        view->setPaceClock([this] { return now; });
        view->setClock([] { return 0.0; });
        view->resize(480, 300);
        view->installEventFilter(this);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        asksSeen = view->redrawsAsked();
        engineFrame();
        settle();
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            paints.push_back(now);
            ++paintsSeen;
            const QRegion region = static_cast<QPaintEvent*>(e)->region();
            double area = 0;
            for (const QRect& r : region) area += double(r.width()) * r.height();
            paintedShares.push_back(area / (view->width() * view->height()));
        }
        return false;
    }
    std::vector<double> paintedShares;  // of the view, each paint
    ShowStore& store() { return w.store(); }
    void engineFrame() {
        LightingEngine& engine = store().engine();
        engine.queue().sync([&] { engine.tick(uptime); });
    }
    int paintsSeen = 0, asksSeen = 0;
    // Qt paints a requested update a few milliseconds later: waits for the paint of every redraw the
    // view asked for since the last look, and for nothing when it asked for none.
    void deliver() {
        const int asked = view->redrawsAsked() - asksSeen;
        asksSeen = view->redrawsAsked();
        if (asked > 0) {
            const int want = paintsSeen + 1;
            EXPECT_TRUE(QTest::qWaitFor([&] { return paintsSeen >= want; }, 5000));
        }
        QApplication::processEvents();
    }
    // Whatever the set-up asked for is drawn, and the count starts again.
    void settle() {
        now += 1;
        view->tick();
        deliver();
        paints.clear();
    }
    // `seconds` of the view's ticks every 34 ms with the engine running at 40 Hz.
    void run(double seconds) {
        const double end = now + seconds;
        double nextFrame = now, nextTick = now;
        while (now < end) {
            if (nextFrame <= nextTick) {
                now = nextFrame;
                uptime += 0.025;
                engineFrame();
                nextFrame += 0.025;
            } else {
                now = nextTick;
                view->tick();
                deliver();
                nextTick += 0.034;
            }
        }
    }
};

TEST_F(StageRedraws, AnUnchangedFrameIsNeverRepainted) {
    store().setSelectionIntensity(std::set<QUuid>{dimmers[0]}, 0.6);
    run(0.1);
    settle();
    run(3);
    EXPECT_TRUE(paints.empty()) << paints.size() << " paints of an unchanged stage";
}

// The engine takes a live change over a frame or two: the stage follows those frames and then rests.
TEST_F(StageRedraws, AChangeIsRepaintedWithItsFramesAndThenRests) {
    const std::vector<std::function<void()>> changes = {
        [&] { store().setSelectionIntensity(std::set<QUuid>{dimmers[0]}, 0.8); },
        [&] { store().setSelectionIntensity(std::set<QUuid>{dimmers[1]}, 0.3); },
        [&] { store().setSelectionIntensity(std::set<QUuid>{dimmers[0], dimmers[1]}, 0); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        paints.clear();
        const double changed = now;
        changes[i]();
        run(1);
        ASSERT_FALSE(paints.empty()) << "change " << i << " never drawn";
        EXPECT_LE(paints.size(), 3u) << "change " << i;
        EXPECT_LT(paints.back() - changed, 0.15) << "change " << i << " kept the stage repainting";
    }
}

// A change of the show that changes nothing drawn (here the selected wash, already dark, set dark)
// costs no paint.
// With nothing moving the view stops looking at the engine's frames; a frame that moves wakes it
// and is drawn at once, an alike frame wakes nothing.
TEST_F(StageRedraws, AStillStageSleepsUntilTheEnginesFramesMove) {
    run(0.1);
    settle();
    view->tick();
    ASSERT_FALSE(view->ticking());
    engineFrame();
    QApplication::processEvents();
    EXPECT_FALSE(view->ticking()) << "woken by an alike frame";
    store().setSelectionIntensity(std::set<QUuid>{dimmers[0]}, 0.7);
    uptime += 0.025;
    engineFrame();
    QApplication::processEvents();
    EXPECT_TRUE(view->ticking());
    run(0.5);
    EXPECT_FALSE(paints.empty());
    settle();
    view->tick();
    EXPECT_FALSE(view->ticking()) << "once the change is drawn";
    // A redraw asked for while asleep is made, at a later tick when the rate holds it back.
    view->requestRedraw();
    EXPECT_TRUE(view->ticking());
}

TEST_F(StageRedraws, AChangeThatChangesNothingDrawnIsNotRepainted) {
    store().setSelectionIntensity(std::nullopt, 0);
    run(1);
    EXPECT_TRUE(paints.empty()) << paints.size() << " paints";
}

TEST_F(StageRedraws, AFadeIsRepaintedAtTheRateWithoutGaps) {
    store().setLiveFadeSeconds(3);
    store().setSelectionIntensity(std::nullopt, 1);
    const double started = now;
    run(2);
    ASSERT_GE(paints.size(), 55u);
    EXPECT_LE(mostInAnySecond(paints), 31);
    // In the fade's middle, where its eased curve moves the light by more than a step a frame, every
    // tick draws the next step.
    double widest = 0;
    for (size_t i = 1; i < paints.size(); ++i)
        if (paints[i - 1] > started + 0.5 && paints[i] < started + 1.5)
            widest = std::max(widest, paints[i] - paints[i - 1]);

    EXPECT_LT(widest, 0.035) << "a fade step skipped";
}

TEST_F(StageRedraws, ALitStrobeOrSpinKeepsRepaintingOnAnUnchangedFrame) {
    const std::set<QUuid> head{wash};
    store().setSelectionIntensity(head, 1);
    run(0.2);
    settle();
    run(1);
    EXPECT_TRUE(paints.empty());

    store().setSelectionStrobe(head, 0.5);
    run(0.2);
    settle();
    run(1);
    EXPECT_GE(paints.size(), 28u) << "a strobing light stood still";
    EXPECT_LE(paints.size(), 31u);

    store().setSelectionStrobe(head, 0);
    store().setSelectionIntensity(head, 0);
    run(0.2);
    settle();
    run(1);
    EXPECT_TRUE(paints.empty()) << "a dark head kept the stage repainting";
}

namespace {

// The screens side as far as the stage needs it: one layer over every canvas, whatever the look.
class OneLayerOnEachCanvas : public EngineLayerBuilder {
public:
    explicit OneLayerOnEachCanvas(ScreenLayer layer) : layer_(std::move(layer)) {}
    std::vector<ScreenLayer> engineLayers(const std::vector<Backdrop>&, const std::vector<ScreenCanvas>& canvases) const override {
        std::vector<ScreenLayer> out;
        for (const ScreenCanvas& c : canvases) {
            out.push_back(layer_);
            out.back().canvas = c.id;
        }
        return out;
    }

private:
    ScreenLayer layer_;
};

}  // namespace

// The beat clock moves a beat effect on a screen with no other change in the frame: the stage keeps
// its pace while one shows, and rests when the screen shows a still colour.
TEST_F(StageRedraws, AScreenBeatEffectKeepsRepaintingAStillColourDoesNot) {
    ScreenCanvas wall;
    wall.id = "wall";
    wall.name = "Wall";
    wall.placement = ScreenPlacement{{0, 3, -3}, 4, 0};
    store().setScreens({wall}, {}, {});
    ScreenLayer layer;
    layer.media = ScreenMedia::colorMedia({0.2, 0.4, 1, 1});
    const auto show = [&](const ScreenLayer& l) {
        LightingEngine& engine = store().engine();
        engine.queue().sync([&] { engine.layerBuilder = std::make_shared<OneLayerOnEachCanvas>(l); });
        run(0.2);
        settle();
        paintedShares.clear();
        run(1);
    };
    show(layer);
    EXPECT_TRUE(paints.empty()) << paints.size() << " paints of a still screen";

    ScreenEffect pulse = ScreenEffect::defaults(ScreenEffect::Kind::beatPulse);
    pulse.amount = 1;
    layer.effects = {pulse};
    show(layer);
    EXPECT_GE(paints.size(), 28u) << "a pulsing screen stood still";
    EXPECT_LE(paints.size(), 31u);
    // Only the screen's part of the view is painted again.
    for (double share : paintedShares) EXPECT_LT(share, 0.6);
}

// A light that moves repaints the part of the view its light and body cover, not the whole view;
// what is shown is the picture drawn whole.
TEST_F(StageRedraws, AMovingLightRepaintsOnlyItsPartOfTheView) {
    const std::set<QUuid> head{wash};
    // The dimmers far out to each side, so the view takes in a wide stage.
    store().moveFixtures({{dimmers[0], {-9, 5, 0}}, {dimmers[1], {9, 5, 0}}, {wash, {0, 5, 0}}});
    store().setSelectionIntensity(head, 1);
    store().setSelectionZoom(head, 0);
    run(0.2);
    settle();
    paintedShares.clear();
    for (double pan : {0.45, 0.5, 0.55}) {
        store().setSelectionPanTilt(head, pan, 0.55);
        run(0.2);
    }
    ASSERT_FALSE(paintedShares.empty());
    for (double share : paintedShares) EXPECT_LT(share, 0.35);

    // The kept picture is what a fresh renderer draws whole for the same frame.
    StageRenderer whole;
    whole.setShow(store().show());
    whole.setCamera(view->camera());
    StagePassOptions options;
    options.selection = store().selection();
    for (const PatchedFixture& h : store().hazers()) options.hazers.insert(h.id);
    for (const FixtureGroup& g : store().show().groups)
        options.groups.push_back({g.id, g.name, store().groupCenter(g), g.fixtureIDs});
    whole.setOptions(options);
    whole.update(copyStageFrame(store().engine()), 0, std::nullopt, view->devicePixelRatioF());
    EXPECT_EQ(view->renderer().picture(), whole.picture());
}

// The focus ring is drawn over the kept picture at the view's edge, and goes with the focus.
TEST_F(StageRedraws, TheFocusRingFollowsTheKeyboard) {
    const auto edge = [&] {
        const QImage shot = view->grab().toImage();
        return shot.pixelColor(0, shot.height() / 2);
    };
    view->setInteractive(true);
    view->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }, 2000));
    const QColor ringed = edge();
    EXPECT_GT(ringed.blue(), 80);
    EXPECT_GT(ringed.green(), 60);
    view->clearFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->hasFocus(); }, 2000));
    EXPECT_LT(edge().blue(), 40);
}

TEST_F(StageRedraws, ACameraChangeIsRepaintedAtOnceAndBunchedChangesWithinTheRate) {
    now += 1;
    view->setMode(StageCamera::Mode::top);
    deliver();
    EXPECT_EQ(paints.size(), 1u) << "the new camera waited for a tick";
    now += 0.005;
    view->setMode(StageCamera::Mode::front);
    view->setMode(StageCamera::Mode::perspective);
    deliver();
    EXPECT_EQ(paints.size(), 1u) << "repainted sooner than the rate allows";
    now += 0.034;
    view->tick();
    deliver();
    EXPECT_EQ(paints.size(), 2u) << "the later change was never drawn";
}

}  // namespace
