/*
 * Times a media search from a new text to the answer shown, once for the drawer and once for the
 * search panel. Each rig sets up the search, waits until it has stopped running, and only then is
 * measured. Both go through searchToTiles, which enters a text, ends the typing wait by hand
 * through BenchClock and runs the event loop until the view emits searched. Because that wait is
 * fired and not slept through, the manual time covers the search and its display but not the
 * delay.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>

#include <QApplication>
#include <QElapsedTimer>

#include "media/MediaSearchCorpus.h"
#include "media/index/MediaIndexer.h"
#include "media/index/WordNetEmbedder.h"
#include "media/search/LumoraMediaSearch.h"
#include "media/search/MediaFolders.h"
#include "store/StoreTasks.h"
#include "support/QuietStore.h"
#include "ui/kit/Palette.h"
#include "ui/media/MediaDrawerView.h"
#include "ui/media/MediaSearchPanel.h"

using namespace lumora;
using namespace lumora::bench;

namespace {

// The typing wait's clock, moved by the bench: the wait itself is not what is timed.
class BenchClock final : public TaskScheduler {
public:
    // Ignores the delay and keeps the body until fire(). Only the newest task is held: a second
    // call replaces the first, which then never runs.
    StoreTaskHandle after(double, std::function<void()> body) override {
        auto t = std::make_shared<Task>();
        t->body = std::move(body);
        pending = t;
        return t;
    }
    // Repeating tasks never run under this clock, and the caller gets a null handle.
    StoreTaskHandle every(double, std::function<void()>) override { return nullptr; }
    // Ends the wait now.
    void fire() {
        // The task is moved out before its body runs, so pending is empty by then and the body may
        // schedule a new wait without losing it. With nothing pending, or a cancelled task, this
        // does nothing, so it can be called in a loop.
        if (auto t = std::move(pending); t && !t->cancelled) t->body();
    }

private:
    struct Task final : StoreTask {
        void cancel() override { cancelled = true; }
        bool isCancelled() const override { return cancelled; }
        std::function<void()> body;
        bool cancelled = false;
    };
    std::shared_ptr<Task> pending;
};

// The view is given the store and the address of the clock, so it is declared after both and
// destroyed before them.
struct DrawerBench {
    std::shared_ptr<const MediaEmbedder> embedder = WordNetEmbedder::english();
    std::shared_ptr<LumoraMediaSearch> search;
    test::QuietStore q;
    BenchClock clock;
    std::unique_ptr<MediaDrawerView> view;
    DrawerBench() {
        // english() can give null; the bench then goes on with the NoMediaEmbedder, and its
        // figures are not comparable with those of a run that had the word embedder.
        if (!embedder) embedder = std::make_shared<NoMediaEmbedder>();
        search = std::make_shared<LumoraMediaSearch>(searchCorpus(*embedder), std::make_unique<MemoryMediaFolderSettings>(), embedder,
                                                     nullptr, false, std::nullopt);
        // The search is set and the drawer toggled before the view is built, so the view finds
        // both in place.
        q.store->setMediaSearch(search);
        q.store->drawer().toggle();
        view = std::make_unique<MediaDrawerView>(*q.store, nullptr, &clock);
        view->resize(1400, 380);
        // The show's own library is indexed once at the start; the timings are of searches alone.
        while (search->running()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
};

// From a new text (after the typing wait) to the view's tiles on screen, the search on the view's
// worker; the counter main_ms is the main thread's share. `View` is the drawer or the search panel.
template <class View>
void searchToTiles(benchmark::State& state, View& view, BenchClock& clock, const std::function<void(const QString&)>& type,
                   const std::function<std::size_t()>& tiles) {
    // Taken in turn, so no pass asks for the same text as the one before; in 20 iterations each is
    // asked five times.
    const QStringList texts{"blue ocean", "gold light", "slow blue loops", "calm forest at night"};
    int round = 0;
    double mainSeconds = 0;
    for (auto _ : state) {
        bool done = false;
        // Connected anew for each pass, because the lambda refers to this pass's own done flag. It
        // must be disconnected before the flag goes out of scope.
        const auto connection = QObject::connect(&view, &View::searched, [&] { done = true; });
        // The text is set before the timer starts, so the cost of the setter is not counted.
        type(texts[round++ % texts.size()]);
        QElapsedTimer timer;
        timer.start();
        clock.fire();
        // An index revision during the run asks again, with its own wait.
        while (!done) {
            clock.fire();
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        // Manual timing wants seconds: 12,000,000 ns become 0.012.
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        mainSeconds += view.lastAnswerSeconds();
        QObject::disconnect(connection);
    }
    // kAvgIterations divides the sum by the iterations: 0.04 s over 20 passes shows as 40 / 20 = 2
    // ms.
    state.counters["main_ms"] = benchmark::Counter(mainSeconds * 1000, benchmark::Counter::kAvgIterations);
    // Counts the tiles of the last text only. With 20 iterations that is texts[19 % 4], the
    // fourth.
    state.counters["tiles"] = double(tiles());
}

void BM_DrawerSearchToTiles(benchmark::State& state) {
    DrawerBench bench;
    // The text goes in through the store's drawer state and not through the view, so the view's
    // reaction to the store is part of the path.
    searchToTiles(state, *bench.view, bench.clock, [&](const QString& t) { bench.q.store->drawer().setText(t); },
                  [&] { return bench.view->found().size(); });
}
BENCHMARK(BM_DrawerSearchToTiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5)->ReportAggregatesOnly(true);

struct PanelBench {
    std::shared_ptr<const MediaEmbedder> embedder = WordNetEmbedder::english();
    std::shared_ptr<LumoraMediaSearch> search;
    test::QuietStore q;
    BenchClock clock;
    std::unique_ptr<MediaSearchPanel> panel;
    PanelBench() {
        if (!embedder) embedder = std::make_shared<NoMediaEmbedder>();
        search = std::make_shared<LumoraMediaSearch>(searchCorpus(*embedder), std::make_unique<MemoryMediaFolderSettings>(), embedder,
                                                     nullptr, false, std::nullopt);
        q.store->setMediaSearch(search);
        while (search->running()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        panel = std::make_unique<MediaSearchPanel>(*q.store, search, MediaSearchPanelSetup{}, nullptr, &clock);
        panel->resize(560, 640);
        panel->show();
        // Waits for the panel's opening answer, so that it cannot be taken for the answer to the
        // first timed text.
        bool first = false;
        const auto connection = QObject::connect(panel.get(), &MediaSearchPanel::searched, [&] { first = true; });
        while (!first) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        // The lambda refers to the local flag, so the connection must end with this constructor.
        QObject::disconnect(connection);
    }
};

// The same for the search panel.
void BM_PanelSearchToTiles(benchmark::State& state) {
    PanelBench bench;
    searchToTiles(state, *bench.panel, bench.clock, [&](const QString& t) { bench.panel->setText(t); },
                  [&] { return bench.panel->results().size(); });
}
BENCHMARK(BM_PanelSearchToTiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    // The last argument, 0, keeps a platform already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    applyDarkAppearance(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
