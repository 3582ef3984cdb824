#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>

#include "model/screens/ScreenTemplate.h"
#include "store/ShowStore.h"
#include "support/QuietStore.h"
#include "ui/kit/Palette.h"
#include "ui/screens/editor/CanvasAreasView.h"
#include "ui/screens/editor/ScreensEditor.h"

using namespace lumora;

// The screens editor on the video wall template: each pass commits a new name for the wall, and
// the sheet builds its sidebar, detail and footer again from the store.
void BM_ScreensEditorRebuildAfterAnEdit(benchmark::State& state) {
    test::QuietStore quiet;
    ShowStore& store = *quiet.store;
    const ScreenLayout wall = screenTemplateLayout(ScreenTemplate::videoWall, store.show().stage);
    store.setScreens(wall.canvases, wall.outputs, wall.inputs);
    ScreensEditor sheet(store, ScreensItem::ofCanvas(QStringLiteral("wall")));
    sheet.show();
    QApplication::processEvents();
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        const QString name = flip ? QStringLiteral("Video wall A") : QStringLiteral("Video wall B");
        store.updateCanvas(QStringLiteral("wall"), [&](ScreenCanvas& c) { c.name = name; });
        // The old pieces go with the event loop, as they do after a real commit.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_ScreensEditorRebuildAfterAnEdit)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// One pointer move of an area dragged on a canvas of 60 areas: the snapped rectangle worked out
// and the picture painted again.
void BM_CanvasAreasDragMove(benchmark::State& state) {
    ScreenCanvas canvas;
    canvas.id = QStringLiteral("wall");
    canvas.size = {3840, 2160};
    for (int i = 0; i < 60; ++i) {
        ScreenArea a;
        a.id = QStringLiteral("area-%1").arg(i);
        a.name = QStringLiteral("Area %1").arg(i);
        a.rect = {double(i % 10) * 380, double(i / 10) * 350, 300, 280};
        a.content = i % 3 == 0 ? ScreenArea::Content::excluded : ScreenArea::Content::allowed;
        canvas.areas.push_back(a);
    }
    CanvasAreasView view(canvas, QStringLiteral("area-11"), {}, nullptr, nullptr, nullptr);
    view.show();
    QApplication::processEvents();
    const double s = view.canvasScale();
    const QPointF start(400 * s + 20, 370 * s + 20);
    QMouseEvent press(QEvent::MouseButtonPress, start, view.mapToGlobal(start), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&view, &press);
    double dx = 0;
    for (auto _ : state) {
        dx = dx > 200 ? 0 : dx + 3;
        const QPointF at = start + QPointF(dx, dx / 2);
        QMouseEvent move(QEvent::MouseMove, at, view.mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &move);
        view.repaint();
    }
}
BENCHMARK(BM_CanvasAreasDragMove)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    applyDarkAppearance(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
