#pragma once

#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <QString>

#include "StoreHarness.h"
#include "engine/EngineRigs.h"
#include "store/ShowStore.h"

// A store whose screens side records what the look road hands it, over a small patch.
namespace lumora::test {

class RecordingMedia final : public ShowMediaService {
public:
    LookState resolveFollowingBackdrops(const ShowStore& store, LookState look) const override {
        noteLock(store);
        return look;
    }
    void pushScreens(ShowStore& store) override {
        noteLock(store);
        ++screensPushed;
    }
    void sendLook(ShowStore& store, double fade) override {
        noteLock(store);
        sentFades.push_back(fade);
    }
    void schedulePreload(ShowStore&) override { ++preloads; }

    std::vector<double> sentFades;
    int screensPushed = 0;
    int preloads = 0;
    // Calls made while someone held the engine's lock: the screens side must never run under it.
    mutable int underLock = 0;

private:
    // Asked from another thread: a thread may not try a mutex it holds itself.
    void noteLock(const ShowStore& store) const {
        PriorityInheritingMutex& lock = const_cast<ShowStore&>(store).engine().lock;
        const bool free = std::async(std::launch::async, [&] {
                              if (!lock.try_lock()) return false;
                              lock.unlock();
                              return true;
                          }).get();
        if (!free) ++underLock;
    }
};

struct LookHarness {
    explicit LookHarness(std::optional<QString> file = std::nullopt) {
        harness.services.media = media;
        harness.open(file ? std::optional(harness.path(*file)) : std::nullopt);
    }

    ShowStore& store() { return *harness.store; }
    LightingEngine& engine() { return store().engine(); }

    // Fixtures 1..n on the head profile (it moves), each at its own address, and the rig pushed.
    void patchHeads(int n) {
        ShowFile show = store().show();
        show.profiles[headProfile().id] = headProfile();
        for (int i = 1; i <= n; ++i) show.fixtures.push_back(patched(i, "head", 1, 1 + 3 * (i - 1)));
        store().setShow(std::move(show));
        store().pushRig();
    }

    // A look edit on the road every edit takes.
    void edit(int fixture, double intensity) {
        LookState look = store().currentLook();
        look.states[idOf(fixture)] = lit(intensity);
        store().setLook(std::move(look));
        store().lookChanged(false, true, false);
    }

    LookState target() {
        std::lock_guard guard(engine().lock);
        return engine().target();
    }
    std::optional<LookState> preview() {
        std::lock_guard guard(engine().lock);
        return engine().preview;
    }
    // The fade the engine runs for a fixture's intensity now; none when it runs none.
    std::optional<double> intensityFade(int fixture) {
        std::lock_guard guard(engine().lock);
        const auto groups = engine().fades().find(idOf(fixture));
        if (groups == engine().fades().end()) return std::nullopt;
        const auto fade = groups->second.find(FixtureAttribute::intensity);
        if (fade == groups->second.end()) return std::nullopt;
        return fade->second.duration;
    }
    // One frame at the clock's time, published for the store to read.
    void tick() {
        const double t = harness.clock.uptime();
        engine().queue().sync([&] { engine().tick(t); });
    }

    std::shared_ptr<RecordingMedia> media = std::make_shared<RecordingMedia>();
    StoreHarness harness;
};

}  // namespace lumora::test
