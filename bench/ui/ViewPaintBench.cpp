// The cost of one repaint of the views that redraw on a timeline: the DMX monitor's grid (up to
// 20 a second, 512 cells), the tempo panel (up to 30 a second) and the output pill (twice a
// second). Each paints into an offscreen image, so no window system is involved.
#include <cstdlib>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include "ui/stage/DMXMonitorView.h"
#include "ui/main/OutputPill.h"
#include "ui/kit/Palette.h"
#include "ui/scenes/TempoPanel.h"

using namespace lumora;

namespace {

// One full universe: 32 fixtures of 16 channels start at 1, 17, 33 and so on up to 497, and the
// last one ends at slot 512, so no cell of the grid is unpatched.
ShowFile patchedUniverse() {
    ShowFile show;
    FixtureProfile spot;
    spot.modes = {{"16ch", std::vector<std::optional<QString>>(16, QString("Dimmer"))}};
    show.profiles["spot"] = spot;
    for (int i = 0; i < 32; ++i) {
        PatchedFixture f;
        f.id = QUuid::createUuid();
        f.number = i + 1;
        f.name = QString("Spot %1").arg(i + 1);
        f.profileID = "spot";
        f.mode = "16ch";
        f.universe = 1;
        f.address = 1 + i * 16;
        show.fixtures.push_back(f);
    }
    show.output.universes = {UniverseRoute(1)};
    return show;
}

// render draws at once, even for a widget that was never shown. The painter ends on return, which
// leaves the image free for the next repaint.
void paintInto(QWidget& w, QImage& target) {
    QPainter p(&target);
    w.render(&p);
}

void BM_MonitorGridRepaint(benchmark::State& state) {
    DMXMonitorView view(32);
    view.setShow(patchedUniverse());
    int frame = 0;
    // The frame counter is captured by reference, so each refresh sees every slot one higher,
    // wrapping at 256: slot 1 reads 8 on frame 1 and 9 on frame 2. No cell keeps its value between
    // repaints.
    view.setValuesSource([&frame](int) {
        Bytes b(512);
        for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t((i * 7 + size_t(frame)) & 0xFF);
        return b;
    });
    view.resize(1440, 260);
    // The view is never shown, so its grid may not have its final size yet; the image is at least
    // 1424 by 220 either way.
    QImage target(view.grid()->size().expandedTo(QSize(1424, 220)), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        ++frame;
        view.refresh();
        paintInto(*view.grid(), target);
    }
}
BENCHMARK(BM_MonitorGridRepaint)->Unit(benchmark::kMicrosecond);

void BM_TempoPanelRepaint(benchmark::State& state) {
    TempoPanel panel;
    panel.resize(276, 64);
    QImage target(panel.size(), QImage::Format_ARGB32_Premultiplied);
    double beats = 0;
    for (auto _ : state) {
        // The beat position moves on each time, so no state equals the one before, and a whole
        // beat is crossed about every 14 repaints.
        beats += 0.07;
        panel.setState({beats, 128, BeatClock::Source::tap, QString("T"), std::nullopt});
        paintInto(panel, target);
    }
}
BENCHMARK(BM_TempoPanelRepaint)->Unit(benchmark::kMicrosecond);

void BM_OutputPillRebuild(benchmark::State& state) {
    OutputPill pill;
    OutputPill::State s;
    s.output.enabled = true;
    ArtNet::Node node;
    node.shortName = "Node";
    node.ip = "10.0.0.5";
    node.outputs = {{0}, {1}, {2}, {3}};
    s.status.nodes = {node, node, node};
    QImage target(QSize(640, 40), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // The rising packet count makes each state differ from the last while the three nodes stay
        // the same.
        ++s.status.packetsSent;
        pill.setState(s);
        paintInto(pill, target);
    }
}
BENCHMARK(BM_OutputPillRebuild)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // The final 0 keeps a platform already set in the environment. This must precede QApplication,
    // which reads it.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    applyDarkAppearance(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
