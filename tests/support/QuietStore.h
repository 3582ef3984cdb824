#pragma once

#include <memory>
#include <optional>

#include <QDir>

#include "fixtures/FixtureLibrary.h"
#include "model/show/SettingsStore.h"
#include "store/ShowStore.h"
#include "support/FakeNetwork.h"
#include "support/ManualClock.h"

namespace lumora::test {

// Timers that never fire: whoever holds the store says when to save.
class NoTasks final : public TaskScheduler {
public:
    StoreTaskHandle after(double, std::function<void()>) override { return nullptr; }
    StoreTaskHandle every(double, std::function<void()>) override { return nullptr; }
};

// A store for benchmarks and helper programs: in-memory settings, a clock that stands still, no
// timers and a network that sends nowhere; `file` is the show file, none for a show in memory.
struct QuietStore {
    explicit QuietStore(std::optional<QString> file = std::nullopt, StoreServices services = {}) {
        ShowStore::Options options;
        options.fileURL = std::move(file);
        // Never read: the store only reads the profile folder of a library it makes itself.
        options.library = std::make_unique<FixtureLibrary>(QDir::tempPath() + "/lumora-quiet-profiles");
        ShowStore::Environment env;
        env.settings = &settings;
        env.uptime = &clock;
        env.tasks = &tasks;
        env.network = &network;
        env.services = std::move(services);
        store = std::make_unique<ShowStore>(std::move(options), std::move(env));
    }

    InMemorySettingsStore settings;
    ManualClock clock{1000};
    NoTasks tasks;
    FakeNetwork network;
    std::unique_ptr<ShowStore> store;
};

}  // namespace lumora::test
