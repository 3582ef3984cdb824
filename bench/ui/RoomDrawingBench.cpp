// The plan canvas painted at 940 × 580 over a 3200-pixel trace with a 64-corner outline, one
// corner-drag step on that outline (snap, mirror, repaint), and the Trusses & Beams sheet built
// for 100 members.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>

#include "model/geometry/PlanMap.h"
#include "model/show/ShowFile.h"
#include "store/ShowStore.h"
#include "support/QuietStore.h"
#include "ui/room/RoomDrawingView.h"
#include "ui/stage/TrussEditor.h"
#include "ui/stage/view/DrawingAids.h"

using namespace lumora;

namespace {

struct PlanBench {
    test::QuietStore quiet;
    std::unique_ptr<RoomDrawingView> view;

    PlanBench() {
        ShowStore& store = *quiet.store;
        store.setShow(ShowFile::empty());
        // Works on the store's settings, so the aids set here are meant for the view built on the
        // same store.
        DrawingAidsSettings aids(store.settings());
        aids.setSnapsAngle(true);
        aids.setSnapsGrid(true);
        aids.setMirrors(true);
        QImage picture(3200, 2070, QImage::Format_RGB32);
        picture.fill(Qt::white);
        TracingImage trace;
        trace.image = picture;
        // The negative is made here, once and outside the timing, since the trace is shown
        // inverted.
        trace.negative = TracingImage::negativeOf(picture);
        trace.inverted = true;
        trace.opacity = 0.45;
        trace.center = {0, 6};
        trace.width = 20;
        store.setDrawingTrace(trace);
        view = std::make_unique<RoomDrawingView>(&store, nullptr, LengthUnit::metric);
        view->show();
        PlanCanvas* c = view->canvas();
        // Fixed before the first click: the clicks below turn plan points into pixels through the
        // canvas's map, and the paint targets take this size.
        c->setFixedSize(940, 580);
        // A 64-corner room round the centre line, drawn with clicks so the canvas keeps it.
        const auto click = [&](const PlanPoint& p) {
            const QPointF at = c->map().point(p);
            // Qt's buttons argument is the state after the event, so the press carries the left
            // button and the release carries none.
            QMouseEvent press(QEvent::MouseButtonPress, at, c->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(c, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, at, c->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(c, &release);
        };
        // Starts from an empty drawing. The button is looked up by object name, so renaming it in
        // the view breaks this line.
        view->findChild<QPushButton*>(QStringLiteral("roomClear"))->click();
        // The aids are off while the corners are clicked, so that snapping does not shift them and
        // mirroring does not add to them. They come back on afterwards because the drag step is to
        // include that work.
        aids.setMirrors(false);
        aids.setSnapsGrid(false);
        aids.setSnapsAngle(false);
        for (int i = 0; i < 64; ++i) {
            // A circle of radius 8 round (0, 6), the trace's centre: i = 0 gives (0, -2), i = 16
            // gives (8, 6) and i = 32 gives (0, 14).
            const double a = 2 * std::numbers::pi * i / 64;
            click({8 * std::sin(a), 6 - 8 * std::cos(a)});
        }
        // Clicks the first corner, (0, -2), a second time to close the outline.
        click({8 * std::sin(0.0), 6 - 8 * std::cos(0.0)});
        aids.setMirrors(true);
        aids.setSnapsGrid(true);
        aids.setSnapsAngle(true);
    }
};

void BM_PlanCanvasPaint(benchmark::State& state) {
    PlanBench b;
    PlanCanvas* c = b.view->canvas();
    QImage target(c->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Paints straight into the image, so each pass is a full paint that waits for no screen
        // update.
        c->render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_PlanCanvasPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same paint with everything under the drawing painted again, as after the view changes size.
void BM_PlanCanvasPaintResized(benchmark::State& state) {
    PlanBench b;
    PlanCanvas* c = b.view->canvas();
    QImage target(c->size(), QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : state) {
        // Switches between 939 and 940 wide. The first pass gives 939, so it too is a real change;
        // setting the same size again would resize nothing.
        c->setFixedSize(940 - (++step % 2), 580);
        c->render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_PlanCanvasPaintResized)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlanCornerDragStep(benchmark::State& state) {
    PlanBench b;
    PlanCanvas* c = b.view->canvas();
    // In click order this is the corner at 45 degrees, about (5.66, 0.34). It lies off the centre
    // line x = 0 and has a counterpart at (-5.66, 0.34), so mirroring has something to do.
    const PlanPoint corner = b.view->drawing().room().points[8];
    const QPointF from = c->map().point(corner);
    QMouseEvent press(QEvent::MouseButtonPress, from, c->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(c, &press);
    QImage target(c->size(), QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : state) {
        // Offsets are taken from the fixed start, so the drag never wanders off: 0 to 39 pixels
        // across and 0 to 8 down in half pixels. The pattern repeats after 40 × 17 = 680 steps.
        const QPointF at = from + QPointF(double(step % 40), 0.5 * double(step % 17));
        ++step;
        // A move names no button of its own but carries the left one as held; without that it
        // would be a hover and not a drag.
        QMouseEvent move(QEvent::MouseMove, at, c->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(c, &move);
        c->render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    // Ends the drag where it began, so the canvas is not destroyed in the middle of one.
    QMouseEvent release(QEvent::MouseButtonRelease, from, c->mapToGlobal(from), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(c, &release);
}
BENCHMARK(BM_PlanCornerDragStep)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TrussSheet100(benchmark::State& state) {
    test::QuietStore quiet;
    ShowStore& store = *quiet.store;
    // Place and kind run through their values side by side, so the same pairs come round every 12
    // members.
    for (int i = 0; i < 100; ++i) store.addTruss(TrussPlace(i % 6), Truss::Kind(i % 4));
    for (auto _ : state) {
        // The sheet is also destroyed inside the pass, so the time covers building it and taking
        // it down.
        TrussEditor sheet(store, nullptr);
        benchmark::DoNotOptimize(sheet.rows().data());
    }
}
BENCHMARK(BM_TrussSheet100)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
