/*
 * Sets up a show store with a few patched fixtures so that look actions can be run from JSON text
 * and their effect read back. ControlRig owns the store's harness and a PlainScenes; run hands
 * both to StoreControlTarget::perform, which may call back into PlainScenes for scene work.
 * Saving, recording and updating scenes really change the show, while a recall is only noted.
 */
#pragma once

#include <memory>

#include <QJsonDocument>
#include <QJsonObject>

#include "control/ControlScenes.h"
#include "control/StoreControlTarget.h"
#include "store/LookHarness.h"

// A show store with a small rig and plain scene operations, for the control API's tests.
namespace lumora::test::control_rig {

// Text that does not parse gives an empty object, so a typo in a test's JSON looks like a request
// without fields.
inline QJsonObject body(const char* json) { return QJsonDocument::fromJson(json).object(); }

// Scenes that do the least the scene operations promise, so the control side can be tested.
class PlainScenes : public ControlScenes {
public:
    bool changesScenes() const override { return true; }
    void saveLiveAsScene(ShowStore& store, const QString& name, const std::vector<QString>& links) override {
        VazarIcene scene;
        scene.id = QUuid::createUuid();
        scene.name = name;
        scene.links = links;
        scene.look = store.show().live;
        // The new scene and the active id are set in one change, so the show never names an active
        // scene it lacks.
        store.changeShow([&](ShowFile& show) {
            show.scenes.push_back(scene);
            show.activeSceneID = scene.id;
        });
    }
    void recordIntoScene(ShowStore& store, const QUuid& id) override {
        store.changeShow([&](ShowFile& show) {
            for (VazarIcene& s : show.scenes)
                if (s.id == id) s.look = show.live;
        });
        // Counts calls, not matches: an unknown id leaves the scenes as they are but still adds
        // one.
        ++recorded;
    }
    void updateScene(ShowStore& store, const VazarIcene& scene) override {
        store.changeShow([&](ShowFile& show) {
            for (VazarIcene& s : show.scenes)
                if (s.id == scene.id) s = scene;
        });
    }
    // The live look stays untouched; tests read the id and the fade from the list, where an empty
    // fade means none was passed.
    void recallScene(ShowStore&, const QUuid& id, std::optional<double> fade) override { recalled.emplace_back(id, fade); }

    int recorded = 0;
    std::vector<std::pair<QUuid, std::optional<double>>> recalled;
};

// Heads 1-2 (they move), pars 3-4, and a hazer 5 when asked for.
struct ControlRig {
    explicit ControlRig(bool hazer = false) {
        ShowFile show = look.store().show();
        for (const FixtureProfile& p : {headProfile(), parProfile(), hazerProfile()}) show.profiles[p.id] = p;
        show.fixtures = {patched(1, "head", 1, 1), patched(2, "head", 1, 10), patched(3, "par", 1, 20), patched(4, "par", 1, 30)};
        if (hazer) show.fixtures.push_back(patched(5, "hazer", 1, 40));
        look.store().setShow(std::move(show));
        // The rig is pushed after setShow, once the store holds the fixtures and their profiles.
        look.store().pushRig();
    }
    ShowStore& store() { return look.store(); }
    ActionOutcome run(LookAction action, const char* json) { return StoreControlTarget::perform(store(), *scenes, action, body(json)); }
    // A fixture without a live state reads as 0, the same as one whose intensity is 0.
    double intensity(int n) { return store().show().live.states.count(idOf(n)) ? store().show().live.states.at(idOf(n)).intensity : 0; }
    // Derived from the number the next snapshot would get: when that is 3, the answer is 2.
    int snapshotsTaken() const { return look.harness.store->nextSnapshot() - 1; }

    LookHarness look;
    std::shared_ptr<PlainScenes> scenes = std::make_shared<PlainScenes>();
};

}  // namespace lumora::test::control_rig
