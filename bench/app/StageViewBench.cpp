// One full redraw of the stage view at 1100 × 650: the demo rig, and 500 fixtures with a cross-fade
// running, in each camera mode; the redraw of one frame of the demo as it runs, its washes moving,
// where only what moved is drawn again; and the frame copy, the only time the view holds the
// engine's lock; and the demo rig with the video-wall template showing a gradient on its main area,
// beat-pulsed columns and a picture laid over part of it, and its washes moving in front of the wall
// showing still colours; and each scene of the demo as it runs, redrawn at the view's rate, with how
// often the drawing thread waited and how often the other threads were woken per redraw.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <QDir>
#include <QFile>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QThreadPool>

#include "app/DemoShow.h"
#include "engine/LightingEngine.h"
#include "fixtures/BuiltInProfiles.h"
#include "model/screens/ScreenTemplate.h"
#include "support/QuietStore.h"
#include "ui/stage/view/BandWork.h"
#include "ui/stage/view/StageRenderer.h"

using namespace lumora;

namespace {

// A store whose engine is ticked by hand, mid-way through a three-second cross-fade to full.
struct BenchStage {
    explicit BenchStage(bool demo) {
        ShowStore& store = *quiet.store;
        if (demo) {
            makeDemoShow(store);
        } else {
            store.setTrusses({});
            const std::pair<const FixtureProfile*, QString> kinds[] = {
                {&builtInRGBWPar(), QStringLiteral("6ch D RGBW S")},
                {&builtInMovingSpot(), QStringLiteral("13ch")},
                {&builtInPixelBar12(), QStringLiteral("36ch · Red Green Blue")},
                {&builtInRGBPar(), QStringLiteral("3ch RGB")},
            };
            int universe = 1;
            std::map<QUuid, Vec3> places;
            int n = 0;
            for (int batch = 0; batch < 20; ++batch) {
                const auto& [profile, mode] = kinds[batch % 4];
                const auto added = store.addFixtures(*profile, mode, 25, universe++);
                for (const PatchedFixture& f : added.fixtures) {
                    places[f.id] = {-9 + 18.0 * (n % 25) / 24, 3.0 + (n / 25) % 4, -4 + 8.0 * (n / 100) / 4};
                    ++n;
                }
            }
            store.moveFixtures(places);
        }
        std::set<QUuid> all;
        for (const PatchedFixture& f : store.show().fixtures) all.insert(f.id);
        LightingEngine& engine = store.engine();
        for (int i = 0; i < 3; ++i) engine.tick(1 + 0.025 * i);
        store.setLiveFadeSeconds(3);
        store.setSelectionIntensityAndColor(all, 1, RGB{0.3, 0.6, 1.0});
        store.setSelection({});
        engine.tick(20);
        engine.tick(21.5);
        renderer.setShow(store.show());
    }

    void frame(StageCamera::Mode mode) {
        const ShowFile& show = quiet.store->show();
        renderer.setCamera(StageCamera(mode, show.stage, {1100, 650}, std::nullopt,
                                       RigBox::of(StageCamera::rigPoints(show)), std::nullopt));
    }

    test::QuietStore quiet;
    StageRenderer renderer;
};

void Redraw(benchmark::State& run, bool demo, StageCamera::Mode mode) {
    BenchStage stage(demo);
    stage.frame(mode);
    QImage image(1100, 650, QImage::Format_ARGB32_Premultiplied);
    int lit = 0;
    for (auto _ : run) {
        const StageFrameCopy frame = copyStageFrame(stage.quiet.store->engine());
        QPainter p(&image);
        p.fillRect(image.rect(), QColor(5, 9, 13));
        stage.renderer.invalidate();
        stage.renderer.render(p, frame, 700'000'000);
        lit = int(frame.emissions.size());
    }
    run.counters["fixtures"] = double(stage.quiet.store->show().fixtures.size());
    run.counters["emissions"] = lit;
    std::lock_guard hold(stage.quiet.store->engine().lock);
    run.counters["fading"] = stage.quiet.store->engine().latest().fadeProgress ? 1 : 0;
}

// The demo as the console runs it: the live scene's washes moving, the engine a frame (25 ms) on
// before each redraw, the picture kept from redraw to redraw and its changed parts drawn again,
// then copied to the window as the view's paint does.
void MovingFrame(benchmark::State& run, StageCamera::Mode mode) {
    test::QuietStore quiet;
    ShowStore& store = *quiet.store;
    makeDemoShow(store);
    LightingEngine& engine = store.engine();
    // Past the live scene's fade.
    double t = quiet.clock.uptime() + 5;
    engine.tick(t);
    StageRenderer renderer;
    const ShowFile& show = store.show();
    renderer.setShow(show);
    renderer.setCamera(StageCamera(mode, show.stage, {1100, 650}, std::nullopt, RigBox::of(StageCamera::rigPoints(show)),
                                   std::nullopt));
    QImage window(1100, 650, QImage::Format_RGB32);
    double drawn = 0;
    int redraws = 0;
    for (auto _ : run) {
        t += 0.025;
        quiet.clock.set(t);
        engine.tick(t);
        const std::vector<QRect> parts = renderer.update(copyStageFrame(engine), 700'000'000);
        QPainter p(&window);
        for (const QRect& r : parts) {
            p.drawImage(r, renderer.picture(), r);
            drawn += double(r.width()) * r.height();
        }
        ++redraws;
    }
    run.counters["drawn_share"] = redraws ? drawn / redraws / (1100.0 * 650) : 0;
}

// Context switches so far: this thread's voluntary ones (its waits), and the other threads' all.
std::pair<long, long> switchesSoFar() {
    rusage own{};
    getrusage(RUSAGE_THREAD, &own);
    long others = 0;
    const QString self = QString::number(gettid());
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (task == self) continue;
        QFile status(QStringLiteral("/proc/self/task/%1/status").arg(task));
        if (!status.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.contains("ctxt_switches:")) others += line.mid(line.indexOf(':') + 1).trimmed().toLong();
    }
    return {own.ru_nvcsw, others};
}

// Apart, so that callgrind can count a redraw's instructions (--toggle-collect=*redrawnParts*).
__attribute__((noinline)) std::vector<QRect> redrawnParts(StageRenderer& renderer, const StageFrameCopy& frame, double t) {
    return renderer.update(frame, t);
}

// A scene of the demo as the console runs it: taken, past its fade, then redrawn at the view's 30 a
// second with the engine ticked to each redraw's time, the changed parts copied to the window.
void MovingScene(benchmark::State& run, const char* name) {
    test::QuietStore quiet;
    ShowStore& store = *quiet.store;
    makeDemoShow(store);
    for (const VazarIcene& s : store.show().scenes)
        if (s.name == QLatin1String(name)) store.takeScene(s.id, 0);
    LightingEngine& engine = store.engine();
    double t = quiet.clock.uptime() + 5;
    engine.tick(t);
    StageRenderer renderer;
    const ShowFile& show = store.show();
    renderer.setShow(show);
    // The hazers known as the view knows them: their clouds are drawn while they run.
    StagePassOptions options;
    for (const PatchedFixture& h : store.hazers()) options.hazers.insert(h.id);
    renderer.setOptions(options);
    renderer.setCamera(StageCamera(StageCamera::Mode::front, show.stage, {1100, 650}, std::nullopt,
                                   RigBox::of(StageCamera::rigPoints(show)), std::nullopt));
    QImage window(1100, 650, QImage::Format_RGB32);
    // The first redraw is whole; those timed draw what changed.
    renderer.update(copyStageFrame(engine), 700'000'000 + t);
    double drawn = 0;
    int redraws = 0;
    const auto before = switchesSoFar();
    for (auto _ : run) {
        t += 1.0 / 30;
        quiet.clock.set(t);
        engine.tick(t);
        const std::vector<QRect> parts = redrawnParts(renderer, copyStageFrame(engine), 700'000'000 + t);
        QPainter p(&window);
        for (const QRect& r : parts) {
            p.drawImage(r, renderer.picture(), r);
            drawn += double(r.width()) * r.height();
        }
        ++redraws;
        // STAGE_BENCH_PNG=PREFIX keeps the picture every second of the first five, to look at.
        if (const QByteArray keep = qgetenv("STAGE_BENCH_PNG"); !keep.isEmpty() && redraws % 30 == 0 && redraws <= 150)
            renderer.picture().save(QStringLiteral("%1-%2-%3.png").arg(QString::fromLocal8Bit(keep), QString::fromLatin1(name)).arg(redraws / 30));
    }
    const auto after = switchesSoFar();
    run.counters["drawn_share"] = redraws ? drawn / redraws / (1100.0 * 650) : 0;
    run.counters["waits"] = redraws ? double(after.first - before.first) / redraws : 0;
    run.counters["others_woken"] = redraws ? double(after.second - before.second) / redraws : 0;
}

// The video wall's picture on the demo rig: drawn whole, each camera.
void ScreensRedraw(benchmark::State& run, StageCamera::Mode mode) {
    BenchStage stage(true);
    ShowStore& store = *stage.quiet.store;
    const ScreenLayout layout = screenTemplateLayout(ScreenTemplate::videoWall, store.show().stage);
    store.setScreens(layout.canvases, layout.outputs, layout.inputs);
    stage.renderer.setShow(store.show());
    stage.frame(mode);
    QImage thumb(320, 180, QImage::Format_RGB32);
    thumb.fill(QColor(200, 150, 90));
    const QString sha(64, QChar('b'));
    stage.renderer.setScreenSources(
        [&](const QString& asked) -> std::optional<ScreenThumbnail> {
            if (asked != sha) return std::nullopt;
            return ScreenThumbnail{thumb, 1920, 1080};
        },
        {});
    StageFrameCopy frame = copyStageFrame(store.engine());
    ScreenLayer gradient;
    gradient.canvas = "wall";
    gradient.area = "main";
    gradient.media = ScreenMedia::gradientMedia({{0.9, 0.3, 0.1, 1}, {0.2, 0.1, 0.8, 1}}, 20);
    frame.screens.layers.push_back(gradient);
    ScreenEffect pulse = ScreenEffect::defaults(ScreenEffect::Kind::beatPulse);
    pulse.amount = 0.8;
    for (const ScreenArea& a : store.show().screens.canvas("wall")->areas) {
        if (a.id == QLatin1String("main")) continue;
        ScreenLayer column;
        column.canvas = "wall";
        column.area = a.id;
        column.media = ScreenMedia::colorMedia({1, 0.5, 0.1, 1});
        column.effects = {pulse};
        frame.screens.layers.push_back(column);
    }
    ScreenLayer picture;
    picture.canvas = "wall";
    picture.area = "main";
    picture.media = ScreenMedia::imageMedia(sha);
    picture.opacity = 0.6;
    picture.fit = ScreenFit::fit;
    frame.screens.layers.push_back(picture);
    QImage image(1100, 650, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : run) {
        frame.screens.beats += 0.03;
        QPainter p(&image);
        stage.renderer.invalidate();
        stage.renderer.render(p, frame, 700'000'000);
    }
    run.counters["layers"] = double(frame.screens.layers.size());
}

// The demo as it runs with the video wall showing still colours: the washes move in front of the
// screens, whose picture stands still.
void MovingFrameOverStillScreens(benchmark::State& run, StageCamera::Mode mode) {
    test::QuietStore quiet;
    ShowStore& store = *quiet.store;
    makeDemoShow(store);
    const ScreenLayout layout = screenTemplateLayout(ScreenTemplate::videoWall, store.show().stage);
    store.setScreens(layout.canvases, layout.outputs, layout.inputs);
    LightingEngine& engine = store.engine();
    double t = quiet.clock.uptime() + 5;
    engine.tick(t);
    StageRenderer renderer;
    const ShowFile& show = store.show();
    renderer.setShow(show);
    renderer.setCamera(StageCamera(mode, show.stage, {1100, 650}, std::nullopt, RigBox::of(StageCamera::rigPoints(show)),
                                   std::nullopt));
    std::vector<ScreenLayer> colours;
    for (const ScreenArea& a : show.screens.canvas("wall")->areas) {
        ScreenLayer l;
        l.canvas = "wall";
        l.area = a.id;
        l.media = a.id == QLatin1String("main") ? ScreenMedia::gradientMedia({{0.9, 0.3, 0.1, 1}, {0.2, 0.1, 0.8, 1}}, 20)
                                                : ScreenMedia::colorMedia({1, 0.5, 0.1, 1});
        colours.push_back(l);
    }
    QImage window(1100, 650, QImage::Format_RGB32);
    for (auto _ : run) {
        t += 0.025;
        quiet.clock.set(t);
        engine.tick(t);
        StageFrameCopy frame = copyStageFrame(engine);
        frame.screens.layers = colours;
        const std::vector<QRect> parts = renderer.update(frame, 700'000'000);
        QPainter p(&window);
        for (const QRect& r : parts) p.drawImage(r, renderer.picture(), r);
    }
}

// The engine lock is held by the view for exactly this copy.
void FrameCopy(benchmark::State& run, bool demo) {
    BenchStage stage(demo);
    for (auto _ : run) benchmark::DoNotOptimize(copyStageFrame(stage.quiet.store->engine()));
}

// The same into the frame of the time before, as the view copies it.
void FrameCopyInto(benchmark::State& run, bool demo) {
    BenchStage stage(demo);
    StageFrameCopy frame = copyStageFrame(stage.quiet.store->engine());
    for (auto _ : run) {
        copyStageFrame(stage.quiet.store->engine(), frame);
        benchmark::DoNotOptimize(frame);
    }
}

}  // namespace

BENCHMARK_CAPTURE(Redraw, demo_front, true, StageCamera::Mode::front)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Redraw, demo_perspective, true, StageCamera::Mode::perspective)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Redraw, demo_top, true, StageCamera::Mode::top)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Redraw, rig500_front, false, StageCamera::Mode::front)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Redraw, rig500_perspective, false, StageCamera::Mode::perspective)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Redraw, rig500_top, false, StageCamera::Mode::top)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MovingFrame, demo_front, StageCamera::Mode::front)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MovingFrame, demo_perspective, StageCamera::Mode::perspective)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MovingFrame, demo_top, StageCamera::Mode::top)->Unit(benchmark::kMillisecond);
// A set number of redraws (eight seconds of the scene), so that two builds' counts of instructions
// a redraw compare.
BENCHMARK_CAPTURE(MovingScene, worship, "Worship")->Unit(benchmark::kMillisecond)->Iterations(240);
BENCHMARK_CAPTURE(MovingScene, up_tempo, "Up-tempo")->Unit(benchmark::kMillisecond)->Iterations(240);
BENCHMARK_CAPTURE(MovingScene, message, "Message")->Unit(benchmark::kMillisecond)->Iterations(240);
BENCHMARK_CAPTURE(ScreensRedraw, demo_front, StageCamera::Mode::front)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ScreensRedraw, demo_perspective, StageCamera::Mode::perspective)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ScreensRedraw, demo_top, StageCamera::Mode::top)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MovingFrameOverStillScreens, demo_front, StageCamera::Mode::front)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MovingFrameOverStillScreens, demo_perspective, StageCamera::Mode::perspective)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FrameCopy, demo, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FrameCopy, rig500, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FrameCopyInto, demo, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FrameCopyInto, rig500, false)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Everything on the calling thread: Qt's pool, which takes pieces of large fills and scalings,
    // held to one thread, and the stage's bands to none.
    if (qEnvironmentVariableIsSet("STAGE_BENCH_ONE_THREAD")) {
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        BandWork::setHelpers(0);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
