#pragma once

#include <memory>
#include <mutex>

#include <QDir>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QTimer>

#include "dmx/OfflineNetwork.h"
#include "engine/LightingEngine.h"
#include "fixtures/FixtureLibrary.h"
#include "model/show/SettingsStore.h"
#include "screens/ScreenLookBuilder.h"
#include "store/ShowStore.h"

namespace lumora {

// A store of a snapshot group's own: no show file, no library folder, defaults in memory, and an
// engine whose output never reaches the wire.
struct SnapshotStore {
    // `services`: the later parts a group needs (the drawer's group imports media).
    explicit SnapshotStore(StoreServices services = {}) {
        ShowStore::Options options;
        options.library = std::make_unique<FixtureLibrary>(QDir::tempPath() + "/lumora-snapshot-profiles");
        options.mediaFolder = media.filePath(QStringLiteral("Media"));
        ShowStore::Environment env;
        env.settings = &settings;
        env.network = &network;
        env.services = std::move(services);
        store = std::make_unique<ShowStore>(std::move(options), std::move(env));
        // The frames carry what the looks put on the screens, as in the application, so the stage
        // pictures show the backdrops and not empty outlines.
        LightingEngine& engine = store->engine();
        std::lock_guard hold(engine.lock);
        engine.layerBuilder = std::make_shared<ScreenLookBuilder>();
    }
    ~SnapshotStore() { store->engine().stop(); }

    // The frame timer runs as in the application; the pictures need the frames, not the wire.
    void startFrames() {
        OutputSettings quiet = store->show().output;
        quiet.enabled = false;
        store->engine().start(quiet);
    }

    // The media the groups import, gone with the group: an untitled show's own folder in the
    // temporary folder would stay there after every run.
    QTemporaryDir media{QDir::tempPath() + QStringLiteral("/Lumora-snapshot-media-XXXXXX")};
    InMemorySettingsStore settings;
    // The demo show sends from the start; pictures are no reason to light a church's fixtures.
    OfflineNetwork network;
    std::unique_ptr<ShowStore> store;
};

// Lets timers and queued work run for a while, as the window would between frames.
inline void runLoopFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace lumora
