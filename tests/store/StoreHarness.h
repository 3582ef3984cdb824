#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "support/FakeNetwork.h"
#include "support/ManualClock.h"
#include "dmx/UptimeClock.h"
#include "engine/LightingEngine.h"
#include "fixtures/FixtureLibrary.h"
#include "model/show/SettingsStore.h"
#include "store/ShowStore.h"
#include "store/StoreTasks.h"
#include "support/TestMain.h"

namespace lumora::test {

inline QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The default show; its sACN source id is made afresh for every new show.
inline bool isNewShow(const ShowFile& show) {
    ShowFile fresh = ShowFile::empty();
    fresh.output.cid = show.output.cid;
    return show == fresh;
}

inline void putFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

// Timed store work on the hand-driven clock: nothing runs until advance() passes its time.
class ManualScheduler final : public TaskScheduler {
public:
    explicit ManualScheduler(ManualClock& clock) : clock(clock) {}

    StoreTaskHandle after(double seconds, std::function<void()> body) override { return add(seconds, 0, std::move(body)); }
    StoreTaskHandle every(double seconds, std::function<void()> body) override {
        return add(seconds, seconds, std::move(body));
    }

    // Moves the clock on by `seconds`, running every task that falls due on the way, in time order.
    void advance(double seconds) {
        const double end = clock.uptime() + seconds;
        for (;;) {
            std::shared_ptr<Task> next;
            for (const auto& t : tasks)
                if (!t->cancelled && t->due <= end && (!next || t->due < next->due)) next = t;
            if (!next) break;
            clock.set(std::max(clock.uptime(), next->due));
            if (next->period > 0)
                next->due += next->period;
            else
                next->cancelled = true;  // ran: a single-shot task never runs again
            next->body();
        }
        std::erase_if(tasks, [](const auto& t) { return t->cancelled; });
        clock.set(end);
    }
    // Tasks that have not run and are not cancelled.
    size_t pending() const {
        return size_t(std::count_if(tasks.begin(), tasks.end(), [](const auto& t) { return !t->cancelled; }));
    }

private:
    struct Task final : StoreTask {
        void cancel() override { cancelled = true; }
        bool isCancelled() const override { return cancelled; }
        double due = 0;
        double period = 0;
        std::function<void()> body;
        bool cancelled = false;
    };

    StoreTaskHandle add(double seconds, double period, std::function<void()> body) {
        auto t = std::make_shared<Task>();
        t->due = clock.uptime() + seconds;
        t->period = period;
        t->body = std::move(body);
        tasks.push_back(t);
        return t;
    }

    ManualClock& clock;
    std::vector<std::shared_ptr<Task>> tasks;
};

// Counts the store's notifications per field, and checks that each announcement is paired.
class FieldLog {
public:
    explicit FieldLog(ShowStore& store) {
        willConnection =
            QObject::connect(&store, &ShowStore::fieldWillChange, &store, [this](ShowStore::Field f) { ++will[f]; });
        didConnection = QObject::connect(&store, &ShowStore::fieldChanged, &store, [this](ShowStore::Field f) { ++did[f]; });
    }
    // A log that goes before its store must stop counting: the store outlives it in many tests.
    ~FieldLog() {
        QObject::disconnect(willConnection);
        QObject::disconnect(didConnection);
    }
    FieldLog(const FieldLog&) = delete;
    FieldLog& operator=(const FieldLog&) = delete;
    int count(ShowStore::Field f) const {
        const auto it = did.find(f);
        return it == did.end() ? 0 : it->second;
    }
    bool paired() const { return will == did; }
    int total() const {
        int n = 0;
        for (const auto& [f, c] : did) n += c;
        return n;
    }
    void clear() {
        will.clear();
        did.clear();
    }

private:
    std::map<ShowStore::Field, int> will;
    std::map<ShowStore::Field, int> did;
    QMetaObject::Connection willConnection;
    QMetaObject::Connection didConnection;
};

// A store on a hand-driven clock, manual timers, in-memory defaults, a substitute network and a
// profile folder of its own; `file` names the show file (none: a show in memory).
struct StoreHarness {
    explicit StoreHarness(std::optional<QString> file = std::nullopt, double start = 1000) : clock(start) {
        open(std::move(file));
    }

    void open(std::optional<QString> file) {
        store.reset();
        ShowStore::Options options;
        options.fileURL = std::move(file);
        options.library = std::make_unique<FixtureLibrary>(folder.path() + "/Profiles");
        ShowStore::Environment env;
        env.settings = &settings;
        env.uptime = &clock;
        env.tasks = &tasks;
        env.network = &network;
        env.unixNow = [this] { return unixNow; };
        env.services = services;
        store = std::make_unique<ShowStore>(std::move(options), std::move(env));
    }

    QString path(const QString& name) const { return folder.path() + "/" + name; }

    QTemporaryDir folder{sandboxFolder() + "/store-XXXXXX"};
    ManualClock clock;
    ManualScheduler tasks{clock};
    InMemorySettingsStore settings;
    FakeNetwork network;
    double unixNow = 1'765'000'000;
    StoreServices services;
    std::unique_ptr<ShowStore> store;
};

}  // namespace lumora::test
