/*
 * Builds a small show by hand so that tests can name its parts by number. Integers map to fixed
 * ids, the helpers build scenes and presets from those ids, and the rig writes them through
 * changeShow into a store it owns. The four fixtures are patched in the constructor, so the
 * setters that run later can look them up by number.
 */
#pragma once

#include <QStringList>
#include <gtest/gtest.h>

#include "support/QuietStore.h"
#include "UiTestSupport.h"
#include "model/scenes/LightPreset.h"
#include "model/scenes/VazarIcene.h"
#include "store/RunOfShow.h"
#include "store/ShowStore.h"

// A quiet store with four spots and scenes built by hand, for the scenes panel's tests.
namespace lumora::scenestest {

// The same number gives the same id, so a test can name a scene it has not built: 1 becomes a
// first field of 3001. Presets start from 4000 with another second field, so the two kinds do not
// collide.
inline QUuid sceneID(int n) { return QUuid(uint(3000 + n), 3, 0, 0, 0, 0, 0, 0, 0, 0, 0); }
inline QUuid presetID(int n) { return QUuid(uint(4000 + n), 4, 0, 0, 0, 0, 0, 0, 0, 0, 0); }

inline FixtureState glow(double intensity, RGB color = {1, 1, 1}) {
    FixtureState s;
    s.intensity = intensity;
    s.color = color;
    return s;
}

inline VazarIcene scene(int n, const QString& name, std::optional<int> parent = std::nullopt) {
    VazarIcene s;
    s.id = sceneID(n);
    s.name = name;
    // A child gets an engaged but empty owned, so a test can write into it straight away. The
    // parent is named by number alone and need not exist yet.
    if (parent) {
        s.parentID = sceneID(*parent);
        s.owned = OwnedAttributes{};
    }
    return s;
}

inline LightPreset preset(int n, const QString& name, std::optional<int> parent = std::nullopt) {
    LightPreset p;
    p.id = presetID(n);
    p.name = name;
    if (parent) p.parentID = presetID(*parent);
    return p;
}

struct ScenesRig {
    ScenesRig() {
        ShowFile show = uitest::rigWith({uitest::patched(1, "A", 1, 1), uitest::patched(2, "B", 1, 6),
                                         uitest::patched(3, "C", 1, 11), uitest::patched(4, "D", 1, 16)},
                                        {UniverseRoute(1)});
        store().setShow(std::move(show));
    }
    ShowStore& store() { return *quiet.store; }
    // Yields a null id when no fixture has the number.
    QUuid fixture(int number) const {
        for (const PatchedFixture& f : quiet.store->show().fixtures)
            if (f.number == number) return f.id;
        return {};
    }
    // Scenes in show order; each lights fixture 1 at its own level unless given a look.
    void setScenes(std::vector<VazarIcene> scenes) {
        // The default look is fixture 1 at 0.5, the same for each top-level scene without states.
        // Sub-scenes stay empty, since they hold changes to their parent.
        for (VazarIcene& s : scenes)
            if (s.look.states.empty() && !s.parentID) s.look.states[fixture(1)] = glow(0.5);
        store().changeShow([&](ShowFile& show) { show.scenes = std::move(scenes); });
    }
    void setPresets(std::vector<LightPreset> presets) {
        store().changeShow([&](ShowFile& show) { show.presets = std::move(presets); });
    }
    QStringList names() const {
        QStringList out;
        for (const VazarIcene& s : quiet.store->show().scenes) out << s.name;
        return out;
    }

    test::QuietStore quiet;
};

}  // namespace lumora::scenestest
