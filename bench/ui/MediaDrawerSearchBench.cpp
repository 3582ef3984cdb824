#include <benchmark/benchmark.h>

#include <chrono>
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
    StoreTaskHandle after(double, std::function<void()> body) override {
        auto t = std::make_shared<Task>();
        t->body = std::move(body);
        pending = t;
        return t;
    }
    StoreTaskHandle every(double, std::function<void()>) override { return nullptr; }
    // Ends the wait now.
    void fire() {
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

struct DrawerBench {
    std::shared_ptr<const MediaEmbedder> embedder = WordNetEmbedder::english();
    std::shared_ptr<LumoraMediaSearch> search;
    test::QuietStore q;
    BenchClock clock;
    std::unique_ptr<MediaDrawerView> view;
    DrawerBench() {
        if (!embedder) embedder = std::make_shared<NoMediaEmbedder>();
        search = std::make_shared<LumoraMediaSearch>(searchCorpus(*embedder), std::make_unique<MemoryMediaFolderSettings>(), embedder,
                                                     nullptr, false, std::nullopt);
        q.store->setMediaSearch(search);
        q.store->drawer().toggle();
        view = std::make_unique<MediaDrawerView>(*q.store, nullptr, &clock);
        view->resize(1400, 380);
        // The show's own library is indexed once at the start; the timings are of searches alone.
        while (search->running()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
};

// From the field's new text (after the typing wait) to its tiles on screen, the search on the
// drawer's worker; the counter main_ms is the main thread's share.
void BM_DrawerSearchToTiles(benchmark::State& state) {
    DrawerBench bench;
    const QStringList texts{"blue ocean", "gold light", "slow blue loops", "calm forest at night"};
    int round = 0;
    double mainSeconds = 0;
    for (auto _ : state) {
        bool done = false;
        const auto connection = QObject::connect(bench.view.get(), &MediaDrawerView::searched, [&] { done = true; });
        bench.q.store->drawer().setText(texts[round++ % texts.size()]);
        QElapsedTimer timer;
        timer.start();
        bench.clock.fire();
        // An index revision during the run asks again, with its own wait.
        while (!done) {
            bench.clock.fire();
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        mainSeconds += bench.view->lastAnswerSeconds();
        QObject::disconnect(connection);
    }
    state.counters["main_ms"] = benchmark::Counter(mainSeconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["tiles"] = double(bench.view->found().size());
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
        bool first = false;
        const auto connection = QObject::connect(panel.get(), &MediaSearchPanel::searched, [&] { first = true; });
        while (!first) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QObject::disconnect(connection);
    }
};

// The same for the search panel: from the box's new text (after the wait) to its tiles.
void BM_PanelSearchToTiles(benchmark::State& state) {
    PanelBench bench;
    const QStringList texts{"blue ocean", "gold light", "slow blue loops", "calm forest at night"};
    int round = 0;
    double mainSeconds = 0;
    for (auto _ : state) {
        bool done = false;
        const auto connection = QObject::connect(bench.panel.get(), &MediaSearchPanel::searched, [&] { done = true; });
        bench.panel->setText(texts[round++ % texts.size()]);
        QElapsedTimer timer;
        timer.start();
        bench.clock.fire();
        while (!done) {
            bench.clock.fire();
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        mainSeconds += bench.panel->lastAnswerSeconds();
        QObject::disconnect(connection);
    }
    state.counters["main_ms"] = benchmark::Counter(mainSeconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["tiles"] = double(bench.panel->results().size());
}
BENCHMARK(BM_PanelSearchToTiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    applyDarkAppearance(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
