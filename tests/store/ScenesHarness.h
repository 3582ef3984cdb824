#pragma once

#include <QString>
#include <QUuid>

#include "LookHarness.h"
#include "model/scenes/LightPreset.h"
#include "model/scenes/VazarIcene.h"

// Scenes and presets built by hand over the look harness's heads.
namespace lumora::test {

inline constexpr RGB red{1, 0, 0};
inline constexpr RGB blue{0, 0, 1};

inline QUuid sid(int n) { return QUuid(uint(1000 + n), 1, 0, 0, 0, 0, 0, 0, 0, 0, 0); }
inline QUuid pid(int n) { return QUuid(uint(2000 + n), 2, 0, 0, 0, 0, 0, 0, 0, 0, 0); }

inline LookState lookOf(std::map<int, FixtureState> states) {
    LookState look;
    for (auto& [n, s] : states) look.states[idOf(n)] = std::move(s);
    return look;
}

inline VazarIcene sceneOf(int n, LookState look) {
    VazarIcene s;
    s.id = sid(n);
    s.name = QStringLiteral("Scene %1").arg(n);
    s.look = std::move(look);
    return s;
}

inline LightPreset presetOf(int n, LookState look) {
    LightPreset p;
    p.id = pid(n);
    p.name = QStringLiteral("Preset %1").arg(n);
    p.look = std::move(look);
    return p;
}

inline OwnedAttributes owning(int fixture, std::vector<FixtureAttribute> groups) { return {{idOf(fixture), std::move(groups)}}; }

// A state with the intensity and a colour set, at the pan given.
inline FixtureState at(double intensity, RGB color, double pan = 0) {
    FixtureState s = lit(intensity, color);
    s.pan = pan;
    return s;
}

}  // namespace lumora::test
