#include <benchmark/benchmark.h>

#include <QApplication>

#include "model/screens/ScreenTemplate.h"
#include "store/ShowStore.h"
#include "support/QuietStore.h"
#include "ui/kit/Palette.h"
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

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    applyDarkAppearance(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
