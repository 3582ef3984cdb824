// The top bar and the run-of-show timeline repainting while the engine runs its 44 Hz frames:
// a thread stands in for the frame, taking the engine's lock each 1/44 s to publish the frame as
// the engine does, while the bar reads the last frame for its output pill and repaints, and the
// timeline repaints on its 1 s clock tick. Counters: the longest wait of the window's thread for
// the engine's lock, in microseconds (it must stay a hand-over, never a frame's work).
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

#include "engine/LightingEngine.h"
#include "keys/KeyShortcutStore.h"
#include "keys/LumoraShortcut.h"
#include "store/ShowStore.h"
#include "support/QuietStore.h"
#include "ui/main/OutputPill.h"
#include "ui/kit/Palette.h"
#include "ui/timeline/TimelineViews.h"
#include "ui/main/TopBar.h"

using namespace lumora;
using Clock = std::chrono::steady_clock;

namespace {

// Publishes a frame under the engine's lock 44 times a second, as the engine's thread does.
class FrameThread {
public:
    explicit FrameThread(LightingEngine& engine) : engine(engine), thread([this] { run(); }) {}
    ~FrameThread() {
        stop = true;
        thread.join();
    }

private:
    void run() {
        auto next = Clock::now();
        int64_t n = 0;
        while (!stop) {
            next += std::chrono::microseconds(1'000'000 / 44);
            std::this_thread::sleep_until(next);
            std::lock_guard hold(engine.lock);
            // The hand-over: the frame's results go in under the lock; rendering happened outside.
            published = ++n;
        }
    }
    LightingEngine& engine;
    std::atomic<bool> stop{false};
    std::atomic<int64_t> published{0};
    std::thread thread;
};

void paintWindowPart(QWidget& w, QImage& target) {
    QPainter p(&target);
    w.render(&p);
}

void BM_TopBarRepaintUnderFrames(benchmark::State& state) {
    test::QuietStore quiet;
    ShowStore& store = *quiet.store;
    KeyShortcutStore keys(lumora_shortcuts::catalog(), nullptr, QStringLiteral("keyboardShortcuts"));
    WindowEnvironment env;
    env.store = &store;
    env.keys = &keys;
    TopBar bar(env);
    bar.resize(1440, 52);
    QImage target(bar.size(), QImage::Format_ARGB32_Premultiplied);
    FrameThread frames(store.engine());
    double longestWait = 0;
    int i = 0;
    for (auto _ : state) {
        // What the pill's timeline does: copy the last frame's status under the lock, at once.
        const auto before = Clock::now();
        { std::lock_guard hold(store.engine().lock); }
        longestWait = std::max(longestWait, std::chrono::duration<double, std::micro>(Clock::now() - before).count());
        bar.outputPill()->refresh();
        store.setGrandMaster((++i % 100) / 100.0);
        paintWindowPart(bar, target);
    }
    state.counters["longestLockWaitUs"] = longestWait;
}
BENCHMARK(BM_TopBarRepaintUnderFrames)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_TimelineTick(benchmark::State& state) {
    double now = 800'000'000;
    QWidget card;
    auto* column = new QVBoxLayout(&card);
    std::vector<RunItem> items;
    for (int i = 0; i < 12; ++i)
        items.push_back({"music.note", Color::accent(), QString::number(i + 1), QString("Item %1").arg(i + 1), i % 3 == 2,
                         QDateTime(QDate(2026, 12, 20), QTime(9, i * 4)), i % 2 == 0, "Warm amber"});
    const auto rows = TimelineRows::build(items, 5);
    std::vector<TimelineLiveClock*> clocks;
    TimelineRow* liveRow = nullptr;
    for (const auto& row : rows) {
        QWidget* detail = nullptr;
        if (row.isLiveRow) {
            auto* c = new TimelineLiveClock([&now] { return std::optional<Timeline::LiveTiming>({now - 100, 300, false}); },
                                            QString("Verse"), [&now] { return now; });
            clocks.push_back(c);
            detail = c;
        }
        auto* r = new TimelineRow(row, detail);
        if (row.isLiveRow) liveRow = r;
        column->addWidget(r);
    }
    card.resize(420, 720);
    card.ensurePolished();
    column->activate();
    // Arg 0: the whole card, as a first draw; arg 1: the row on air, which is what a tick repaints.
    QWidget& painted = state.range(0) == 0 ? card : *liveRow;
    QImage target(painted.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        now += 1;
        for (auto* c : clocks) c->tick();
        paintWindowPart(painted, target);
    }
}
BENCHMARK(BM_TimelineTick)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    applyDarkAppearance(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
