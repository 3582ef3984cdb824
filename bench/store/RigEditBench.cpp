/*
 * Times three kinds of work on a patched rig: adding a batch of fixtures, dragging fixtures hung
 * on trusses, and reading which channels are in use. The first two start from the show
 * `rigOnTrusses` builds, while the third fills its universes itself. Adding changes the show for
 * good, so that benchmark makes a new store for each round with the clock paused. The other two
 * keep one store throughout.
 */
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>

#include "model/rig/Truss.h"
#include "support/QuietStore.h"

using namespace lumora;

namespace {

// The mode gets `channels` empty slots and no channel definitions: the type has a width but no
// named functions.
FixtureProfile typeOf(int channels, const QString& id) {
    FixtureProfile p;
    p.id = id;
    p.model = id;
    p.modes.push_back({QStringLiteral("Standard"), std::vector<std::optional<QString>>(size_t(channels))});
    return p;
}

// Moving heads hung on the bottom of `trusses` level members, spread along each.
ShowFile rigOnTrusses(int fixtures, int trusses) {
    ShowFile show = ShowFile::empty();
    FixtureProfile head = typeOf(16, "head");
    head.physical.panRange = 540;
    head.physical.tiltRange = 270;
    show.profiles[head.id] = head;
    for (int t = 0; t < trusses; ++t)
    {
        Truss member;
        member.id = QUuid::createUuid();
        member.name = QStringLiteral("Truss %1").arg(t + 1);
        member.start = {-6, 6, -3.0 + t};
        member.end = {6, 6, -3.0 + t};
        show.trusses.push_back(member);
    }
    // Rounded up so that `i / perTruss` stays within the trusses: 10 fixtures on 4 give 3 each and
    // a last index of 3, where rounding down would reach 4. `trusses` must be at least 1.
    const int perTruss = (fixtures + trusses - 1) / trusses;
    for (int i = 0; i < fixtures; ++i) {
        const Truss& t = show.trusses[size_t(i / perTruss)];
        PatchedFixture f;
        f.id = QUuid::createUuid();
        f.number = i + 1;
        f.name = QStringLiteral("Head %1").arg(i + 1);
        f.profileID = head.id;
        f.mode = QStringLiteral("Standard");
        // A universe holds 32 heads of 16 channels. Head 31 starts at 497 in universe 1, and head
        // 32 at 1 in universe 2, so none straddles two universes.
        f.universe = 1 + i * 16 / 512;
        f.address = 1 + i * 16 % 512;
        const MountFrame frame = t.mountFrame(MountSide::bottom);
        // The first coordinate starts at -5.5 and stops short of 5.5: with 50 heads to a truss the
        // step is 0.22 and the last sits at 5.28. The mount below must name the same truss and
        // side as this frame.
        f.position = frame.point({-5.5 + 11.0 * (i % perTruss) / perTruss, 0.25, 0});
        f.mount = FixtureMount::onTruss(t.id, MountSide::bottom);
        show.live.states[f.id] = FixtureState();
        show.fixtures.push_back(f);
    }
    return show;
}

}  // namespace

// Adding a batch with an address plan, into a show whose first universes are half taken.
static void BM_AddFixturesWithPlan(benchmark::State& state) {
    const int count = int(state.range(0));
    ShowFile start = rigOnTrusses(256, 4);
    const FixtureProfile par = typeOf(8, "par");
    for (auto _ : state) {
        state.PauseTiming();
        test::QuietStore quiet;
        quiet.store->setShow(start);
        state.ResumeTiming();
        const AddedFixtures added = quiet.store->addFixtures(par, "Standard", count, 1);
        benchmark::DoNotOptimize(added.fixtures.data());
        state.PauseTiming();
        // Destroyed while the clock is paused; otherwise the store would be torn down at the end
        // of the loop body, inside the timed part.
        quiet.store.reset();
        state.ResumeTiming();
    }
    state.counters["fixtures"] = count;
}
BENCHMARK(BM_AddFixturesWithPlan)->Arg(500)->Unit(benchmark::kMillisecond);

// One step of a drag of 200 truss-hung fixtures, snapping on: moving, the follower sync, the rig
// hand-over and the save request.
static void BM_DragStepOnTrusses(benchmark::State& state) {
    const int count = int(state.range(0));
    test::QuietStore quiet(QDir::tempPath() + "/lumora-rig-bench-show.json");
    quiet.store->setShow(rigOnTrusses(count, 4));
    quiet.store->pushRig();
    // Taken once, before any step: each drag call gets these starting fixtures and an offset from
    // them, not from the step before.
    const std::vector<PatchedFixture> atStart = quiet.store->show().fixtures;
    int step = 0;
    for (auto _ : state) {
        // Runs from 0.01 to 0.49 and returns to 0 at step 50, so each step differs from the last
        // and the offset stays small however many rounds run.
        const double along = 0.01 * (++step % 50);
        quiet.store->dragFixtures(atStart, Vec3{along, 0, 0}, true);
    }
    state.counters["fixtures"] = count;
}
BENCHMARK(BM_DragStepOnTrusses)->Arg(200)->Unit(benchmark::kMillisecond);

// The channel map of 64 universes full of 16-channel fixtures.
static void BM_ChannelsInUse(benchmark::State& state) {
    test::QuietStore quiet;
    ShowFile show = ShowFile::empty();
    const FixtureProfile wide = typeOf(16, "wide");
    show.profiles[wide.id] = wide;
    for (int u = 1; u <= 64; ++u)
        for (int a = 1; a <= 512; a += 16) {
            // Addresses run 1, 17 and so on to 497, whose 16 channels end at 512. That makes 32
            // fixtures a universe and 2048 in all, with each channel taken once.
            PatchedFixture f;
            f.id = QUuid::createUuid();
            f.profileID = wide.id;
            f.mode = QStringLiteral("Standard");
            f.universe = u;
            f.address = a;
            show.fixtures.push_back(f);
        }
    quiet.store->setShow(std::move(show));
    for (auto _ : state) benchmark::DoNotOptimize(quiet.store->channelsInUse());
    state.counters["fixtures"] = double(quiet.store->show().fixtures.size());
}
BENCHMARK(BM_ChannelsInUse)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
