// One pointer move of a move drag of 200 selected fixtures hung on trusses (hit test, drag geometry,
// the store's write and the rig's push to the engine), one marquee change over 2,000 fixtures, and
// one pointer move of a placed screen's drag among 200 fixtures (the same steps for the screen).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>

#include "fixtures/BuiltInProfiles.h"
#include "model/screens/ScreenTemplate.h"
#include "support/QuietStore.h"
#include "ui/stage/StageInteraction.h"
#include "ui/stage/view/StageView.h"

using namespace lumora;

namespace {

// A stage view on a quiet store with its fixtures hung and laid out, ready to take mouse events.
// Member order matters: the view points into the store and the interaction points at the view, so
// destruction in reverse order takes the interaction first and the store last.
struct DragBench {
    test::QuietStore quiet;
    std::unique_ptr<StageView> view;
    std::unique_ptr<StageInteraction> touch;
    std::vector<QUuid> ids;

    DragBench(int fixtures, bool onTrusses) {
        ShowStore& store = *quiet.store;
        std::vector<Truss> trusses;
        if (onTrusses)
            for (TrussPlace place : {TrussPlace::overhead, TrussPlace::upstage, TrussPlace::frontOfHouse, TrussPlace::frontToBack})
                trusses.push_back(store.addTruss(place, Truss::Kind::truss));
        int universe = 1;
        // Fixtures come in batches of 50, each on a universe of its own; at six channels a batch
        // takes 300 of the 512 slots. The count is tested between batches, so a number that is not
        // a multiple of 50 is rounded up.
        while (int(ids.size()) < fixtures) {
            const auto added = store.addFixtures(builtInRGBWPar(), QStringLiteral("6ch D RGBW S"), 50, universe++);
            for (const PatchedFixture& f : added.fixtures) ids.push_back(f.id);
        }
        std::vector<PatchedFixture> placed;
        for (size_t i = 0; i < ids.size(); ++i) {
            PatchedFixture f = *store.fixture(ids[i]);
            // Fifty columns run from x = -9 to 9, and the whole-number division i / 50 picks the
            // row. With 200 fixtures there are four rows and a divisor of 5, giving z = -4, -2.4,
            // -0.8 and 0.8.
            f.position = {-9 + 18.0 * double(i % 50) / 49, 4, -4 + 8.0 * double(i / 50) / double(ids.size() / 50 + 1)};
            placed.push_back(f);
        }
        store.updateFixtures(placed);
        // Fixtures go round the four trusses in turn, so 200 of them put 50 on each. The same flag
        // filled the truss list, so the modulo never divides by zero.
        if (onTrusses)
            for (size_t i = 0; i < ids.size(); ++i)
                store.mount({ids[i]}, FixtureMount::onTruss(trusses[i % trusses.size()].id, MountSide::bottom));
        view = std::make_unique<StageView>(&store);
        view->setMode(StageCamera::Mode::top);
        view->resize(1100, 650);
        view->show();
        touch = std::make_unique<StageInteraction>(view.get());
    }
    // sendEvent runs the handlers before it returns, which keeps their work inside the timed
    // iteration. For a move the button is none while the held buttons still include the left one;
    // a release is the other way round.
    void send(QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, p, view->mapToGlobal(p), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &e);
    }
};

void BM_MoveDragStep200OnTrusses(benchmark::State& state) {
    DragBench b(200, true);
    ShowStore& store = *b.quiet.store;
    store.setSelection(std::set<QUuid>(b.ids.begin(), b.ids.end()));
    b.view->setTool(StageDrawTool::move);
    b.touch->refresh();
    // The grab point is read back from the store, because mounting came after the grid positions
    // were written. It has to be projected with the camera the drag will use.
    const QPointF grab = *b.view->camera().project(store.fixture(b.ids[0])->position);
    b.send(QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
    int i = 0;
    // Offsets run from 20 to 293 pixels in steps of 7, then jump back to 20, so no move returns to
    // the grab point.
    for (auto _ : state) {
        // Each move lands somewhere new, so every step writes and pushes.
        b.send(QEvent::MouseMove, grab + QPointF(20 + (i++ % 40) * 7, 3), Qt::NoButton, Qt::LeftButton);
    }
    b.send(QEvent::MouseButtonRelease, grab, Qt::LeftButton, Qt::NoButton);
}
// Real time sets the iteration count, so time spent waiting counts as well as this thread's CPU
// time.
BENCHMARK(BM_MoveDragStep200OnTrusses)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MarqueeStep2000(benchmark::State& state) {
    DragBench b(2000, false);
    // The press starts near the view's corner, and x then runs from 200 to 980, inside the
    // 1100-pixel width.
    const QPointF start(5, 5);
    b.send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    int i = 0;
    for (auto _ : state) {
        // The rectangle grows and shrinks across the rig, changing the selection each time.
        b.send(QEvent::MouseMove, QPointF(200 + (i++ % 40) * 20, 600), Qt::NoButton, Qt::LeftButton);
    }
    b.send(QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
}
BENCHMARK(BM_MarqueeStep2000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScreenDragStep(benchmark::State& state) {
    DragBench b(200, true);
    ShowStore& store = *b.quiet.store;
    const ScreenLayout layout = screenTemplateLayout(ScreenTemplate::videoWall, store.show().stage);
    store.setScreens(layout.canvases, layout.outputs, layout.inputs);
    // The constructor left the camera in top mode, so the switch to front must come before the
    // grab point is projected.
    b.view->setMode(StageCamera::Mode::front);
    b.view->setTool(StageDrawTool::move);
    b.touch->refresh();
    // This is a copy, so it still holds the starting centre when the counter compares it after the
    // drag.
    const ScreenPlacement placed = *store.show().screens.canvas("wall")->placement;
    const QPointF grab = *b.view->camera().project(placed.center + Vec3{0, 0.8, 0});
    b.send(QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
    int i = 0;
    for (auto _ : state) {
        // Each move lands somewhere new, so every step writes the layout, carrying the columns.
        b.send(QEvent::MouseMove, grab + QPointF(20 + (i++ % 40) * 7, 0), Qt::NoButton, Qt::LeftButton);
    }
    b.send(QEvent::MouseButtonRelease, grab, Qt::LeftButton, Qt::NoButton);
    // Reports 1 when the screen ended somewhere else; a 0 means the timed moves did not leave it
    // displaced, for example because the press missed it.
    state.counters["moved"] = store.show().screens.canvas("wall")->placement->center == placed.center ? 0 : 1;
}
BENCHMARK(BM_ScreenDragStep)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // The platform is chosen while QApplication is constructed, so this has to come first. A value
    // already in the environment wins.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
