/*
 * Builds small rigs in memory for tests to push into the engine. A profile function makes a
 * fixture type under a fixed text id, patched() places a fixture that refers to that id, and
 * rigOf() joins both into one rig. The link is by text alone and nothing here checks it, so a
 * patch must name the id of a profile handed to the same rigOf() call. No state is shared: each
 * call returns fresh values.
 */
#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <QUuid>

#include "RigBuilders.h"
#include "engine/LightingEngine.h"
#include "model/rig/FixtureProfile.h"
#include "model/rig/PatchedFixture.h"

// Fixture types and patches for the engine's tests.
namespace lumora::test {

inline FixtureProfile named(FixtureProfile p, const char* id, FixtureKind kind = FixtureKind::other) {
    p.id = QString::fromUtf8(id);
    p.kind = kind;
    return p;
}

// One slot of intensity.
inline FixtureProfile dimmerProfile() { return named(profileOf({channel("dim", F::intensity)}), "dimmer", FixtureKind::dimmer); }

// Intensity, red, green, blue, white.
inline FixtureProfile parProfile() {
    return named(profileOf({channel("dim", F::intensity), channel("red", F::red), channel("green", F::green),
                            channel("blue", F::blue), channel("white", F::white)}),
                 "par", FixtureKind::par);
}

// Intensity, pan, tilt over 540° and 270°.
inline FixtureProfile headProfile() {
    FixtureProfile p = named(profileOf({channel("dim", F::intensity), channel("pan", F::pan), channel("tilt", F::tilt)}),
                             "head", FixtureKind::spot);
    p.physical.panRange = 540;
    p.physical.tiltRange = 270;
    return p;
}

// A hazer: haze output and fan, no light.
inline FixtureProfile hazerProfile() {
    return named(profileOf({channel("haze", F::haze), channel("fan", F::fan)}), "hazer", FixtureKind::haze);
}

// A smoke machine that is not of the haze kind but has a fan.
inline FixtureProfile smokeProfile() {
    return named(profileOf({channel("dim", F::intensity), channel("fan", F::fan)}), "smoke", FixtureKind::effect);
}

// A bar of three RGB cells.
inline FixtureProfile barProfile() {
    // The dimmer stays outside the cells and so serves the whole bar; cells count from 1, giving 1
    // + 3 × 3 = 10 channels.
    return named(profileOf({channel("dim", F::intensity), inCell(channel("r1", F::red), 1), inCell(channel("g1", F::green), 1),
                            inCell(channel("b1", F::blue), 1), inCell(channel("r2", F::red), 2),
                            inCell(channel("g2", F::green), 2), inCell(channel("b2", F::blue), 2),
                            inCell(channel("r3", F::red), 3), inCell(channel("g3", F::green), 3),
                            inCell(channel("b3", F::blue), 3)}),
                 "bar", FixtureKind::bar);
}

// The number fills the first field and the rest stay zero, so equal numbers give equal ids.
// idOf(0) is the null QUuid, so count fixtures from 1.
inline QUuid idOf(int n) { return QUuid(uint(n), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); }

// Id and number both come from n, so n must be unique within a rig. Fixtures left at the default
// universe and address all start on the same slot.
inline PatchedFixture patched(int n, const char* profile, int universe = 1, int address = 1) {
    PatchedFixture f;
    f.id = idOf(n);
    f.number = n;
    f.name = QStringLiteral("Fixture %1").arg(n);
    f.profileID = QString::fromUtf8(profile);
    f.mode = QStringLiteral("Standard");
    f.universe = universe;
    f.address = address;
    return f;
}

inline LightingEngine::Rig rigOf(std::vector<PatchedFixture> fixtures, std::vector<FixtureProfile> profiles) {
    LightingEngine::Rig rig;
    rig.fixtures = std::move(fixtures);
    // std::move is only a cast, so p.id is still intact when it is read as the key. Of two
    // profiles with the same id, the later one stays.
    for (FixtureProfile& p : profiles) rig.profiles[p.id] = std::move(p);
    return rig;
}

inline FixtureState lit(double intensity, RGB color = {1, 1, 1}) {
    FixtureState s;
    s.intensity = intensity;
    s.color = color;
    return s;
}

}  // namespace lumora::test
