#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "model/geometry/Stage.h"
#include "model/json/Json.h"
#include "model/rig/PatchedFixture.h"
#include "model/screens/ScreenProblems.h"
#include "model/screens/ScreenTemplate.h"
#include "screens/FixtureSamplePoints.h"
#include "screens/LocalScreenColorSource.h"

using namespace lumora;

namespace {

// A 1920 × 1080 wall with four areas and a look of sixteen layers over it: eight gradients over
// the whole wall and eight colours on its areas, in every blend, each on the beat (a pulse or a
// flash); with `turningHues`, every fourth also turns its hue.
struct BusyWall {
    explicit BusyWall(bool turningHues) {
        ScreenCanvas wall;
        wall.id = QStringLiteral("wall");
        for (int i = 0; i < 4; ++i) {
            ScreenArea a;
            a.id = QStringLiteral("area-%1").arg(i);
            a.rect = {i * 480.0, 0, 480, 1080};
            wall.areas.push_back(a);
        }
        layout.canvases = {wall};
        for (int i = 0; i < 16; ++i) {
            ScreenLayer l;
            l.id = QStringLiteral("layer-%1").arg(i);
            l.canvas = wall.id;
            if (i % 2 == 0) {
                l.media.kind = ScreenMedia::Kind::gradient;
                l.media.colors = std::vector<ScreenColor>{{1, 0, 0, 1}, {0, 1, 0, 0.8}, {0, 0, 1, 1}};
                l.media.angle = i * 20.0;
            } else {
                l.media = ScreenMedia::colorMedia({0.1 * (i % 10), 0.5, 1 - 0.05 * i, 1});
                l.area = wall.areas[size_t(i % 4)].id;
            }
            l.blend = ScreenLayer::Blend(i % 4);
            l.opacity = 0.8;
            l.effects = {{i % 3 ? ScreenEffect::Kind::beatPulse : ScreenEffect::Kind::beatFlash, 0.7, std::nullopt, double(1 + i % 4)}};
            if (turningHues && i % 4 == 0) l.effects.push_back({ScreenEffect::Kind::hue, 15.0 * i, std::nullopt, std::nullopt});
            layers.push_back(l);
        }
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < 40; ++x)
                points.push_back({QStringLiteral("p%1-%2").arg(x).arg(y), wall.id, 24 + x * 48.0, 21 + y * 43.0, 8});
    }
    ScreenLayout layout;
    std::vector<ScreenLayer> layers;
    std::vector<ScreenSamplePoint> points;
};

// One engine frame's readings: every point of the rig read against the live look.
void readingsOfFrames(benchmark::State& state, bool turningHues) {
    const BusyWall wall(turningHues);
    const LocalScreenColorSource source;
    double beats = 0;
    for (auto _ : state) {
        double sum = 0;
        for (const ScreenSamplePoint& p : wall.points) sum += source.reading(p, wall.layers, wall.layout, beats).value.r;
        benchmark::DoNotOptimize(sum);
        beats += 44.0 / 60 / 44;  // a frame at 44 Hz and 44 beats a minute
    }
    state.counters["points"] = double(wall.points.size());
}
void ScreenReadingsOfAFrame(benchmark::State& state) { readingsOfFrames(state, false); }
BENCHMARK(ScreenReadingsOfAFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
// The same with four of the gradients turning their hue as well.
void ScreenReadingsOfAFrameTurningHues(benchmark::State& state) { readingsOfFrames(state, true); }
BENCHMARK(ScreenReadingsOfAFrameTurningHues)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

FixtureProfile twelveCellBar() {
    FixtureProfile p;
    p.id = QStringLiteral("bar12");
    FixtureProfile::ModeDef mode{QStringLiteral("Standard"), {}};
    for (int cell = 1; cell <= 12; ++cell)
        for (const char* colour : {"r", "g", "b"}) {
            ChannelDef c;
            c.name = QStringLiteral("%1%2").arg(QLatin1String(colour)).arg(cell);
            c.cell = cell;
            p.channels[c.name] = c;
            mode.channels.push_back(c.name);
        }
    p.modes = {mode};
    p.physical.length = 1;
    return p;
}

// 2,000 fixtures; the 500 bars hang in rows in front of the template's wall and take its colour.
void SamplePointsOfARig(benchmark::State& state) {
    Stage stage;
    stage.depth = 6;
    const ScreenLayout wall = screenTemplateLayout(ScreenTemplate::videoWall, stage);
    const std::map<QString, FixtureProfile> profiles{{QStringLiteral("bar12"), twelveCellBar()}};
    std::vector<PatchedFixture> fixtures;
    for (int i = 0; i < 2000; ++i) {
        PatchedFixture f;
        f.id = QUuid(uint(i + 1), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        f.profileID = QStringLiteral("bar12");
        f.mode = QStringLiteral("Standard");
        if (i < 500) {
            f.position = {-2.4 + (i % 25) * 4.8 / 24, 0.8 + (i / 25) * 2.6 / 19, -2.85 + 0.2};
            f.colorFromScreen = true;
        } else {
            f.position = {(i % 40) * 0.3 - 6, 6, (i / 40) * 0.2};
        }
        fixtures.push_back(f);
    }
    size_t points = 0;
    for (auto _ : state) {
        std::vector<PatchedFixture> taking;
        for (const PatchedFixture& f : fixtures)
            if (f.colorFromScreen.value_or(false)) taking.push_back(f);
        const auto sampled = fixtureSamplePoints(taking, profiles, wall.canvases, 0.5, 8);
        points = sampled.size();
        benchmark::DoNotOptimize(sampled.data());
    }
    state.counters["points"] = double(points);
}
BENCHMARK(SamplePointsOfARig)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// `canvases` canvases in a row across the room, `placedPerCanvas` areas placed on their own on
// each (every seventh turned square through the one before it), and `outputs` outputs showing them.
ScreenLayout placedLayout(int canvases, int placedPerCanvas, int outputs) {
    ScreenLayout l;
    for (int c = 0; c < canvases; ++c) {
        ScreenCanvas canvas;
        canvas.id = QStringLiteral("canvas-%1").arg(c);
        canvas.name = canvas.id;
        canvas.size = {qint64(placedPerCanvas) * 100, 1000};
        for (int a = 0; a < placedPerCanvas; ++a) {
            ScreenArea area;
            area.id = QStringLiteral("area-%1").arg(a);
            area.name = area.id;
            area.rect = {a * 100.0, 0, 100, 1000};
            const double x = (c * placedPerCanvas + a) * 1.2;
            area.placement = ScreenAreaPlacement{{x, 2.0 + (a % 3), -4 + 0.5 * (a % 2)}, 1, 1.5, 10.0 * (a % 5), 5.0 * (a % 2), 0};
            if (a % 7 == 0 && a > 0) {
                area.placement = canvas.areas.back().placement;
                area.placement->yaw += 90;
            }
            canvas.areas.push_back(area);
        }
        l.canvases.push_back(canvas);
    }
    for (int o = 0; o < outputs; ++o) {
        ScreenOutput out;
        out.id = QStringLiteral("output-%1").arg(o);
        out.name = out.id;
        out.device = {ScreenDevice::Kind::deckLink, std::nullopt, o + 1};
        out.slices = {ScreenSlice{QStringLiteral("canvas-%1").arg(o % canvases), ScreenRect{0, 0, 100, 100}, std::nullopt, ScreenFit::fit}};
        l.outputs.push_back(out);
    }
    return l;
}

// The screens editor runs the validator on every redraw.
void LayoutProblems(benchmark::State& state) {
    const ScreenLayout layout = placedLayout(10, 8, 20);
    const Stage stage;
    size_t found = 0;
    for (auto _ : state) {
        const auto problems = layout.problems(&stage);
        found = problems.size();
        benchmark::DoNotOptimize(problems.data());
    }
    state.counters["problems"] = double(found);
}
BENCHMARK(LayoutProblems)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A hostile layout: 5,000 areas placed on their own must not stall the editor.
void LayoutProblemsOfFiveThousandAreas(benchmark::State& state) {
    const ScreenLayout layout = placedLayout(10, 500, 20);
    const Stage stage;
    for (auto _ : state) benchmark::DoNotOptimize(layout.problems(&stage).size());
}
BENCHMARK(LayoutProblemsOfFiveThousandAreas)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
