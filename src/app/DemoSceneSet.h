#pragma once

#include <memory>

#include <QDir>
#include <QTemporaryDir>

#include "model/core/Date.h"

namespace lumora {

class InMemorySettingsStore;
class OfflineNetwork;
class ShowStore;

// Presets and scene types on the demo show: "Worship base" (serving worship) from the first scene,
// "Up-tempo songs" on it with the first four fixtures full, the top-level scenes but "Message" typed
// worship and the second of them rebuilt on its preset; the first scene live and the washes
// selected. Nothing at all for a show without scenes.
void addDemoSceneSet(ShowStore& store);

// A store of its own with no show file and its defaults in memory; its engine is made but not
// started, sends nowhere, and is stopped when the store goes.
struct DemoStore {
    DemoStore();
    ~DemoStore();
    DemoStore(const DemoStore&) = delete;
    DemoStore& operator=(const DemoStore&) = delete;
    // Its imported media, gone with it rather than left in the temporary folder.
    QTemporaryDir media{QDir::tempPath() + QStringLiteral("/Lumora-snapshot-media-XXXXXX")};
    std::unique_ptr<InMemorySettingsStore> settings;
    // Its output never reaches the wire.
    std::unique_ptr<OfflineNetwork> network;
    std::unique_ptr<ShowStore> store;
};

// The demo rig and scene set with the controller's demo service "Sunday 9 AM" mirrored at `at`,
// a "Chorus" sub-scene under the first song's scene, that song followed at `at`, heard just now.
std::unique_ptr<DemoStore> makeDemoServiceStore(Date at);
// The service store as of the evening before the last Sunday, led through that Sunday's service,
// one cue every 12 minutes from 9:00.
std::unique_ptr<DemoStore> makeCopiesStore();

}  // namespace lumora
