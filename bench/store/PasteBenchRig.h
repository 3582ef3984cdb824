/*
 * Builds a store holding one spot and 500 washes of a second fixture type, ready for repeated
 * pastes from the spot onto the washes. The constructor makes the two types, patches and lights
 * the rig, hands the show to the store and pushes it. A round then calls `copyNext` and pastes
 * onto `targets`. Each paste needs its own `copyNext` first, with a new step, or there is nothing
 * left for it to change.
 */
#pragma once

#include <set>
#include <vector>

#include "store/ShowStore.h"
#include "support/QuietStore.h"

// The paste benchmark's rig, shared with its instruction-count program.
namespace lumora::bench {

inline ChannelDef benchChannel(const char* name, ChannelFunction function) {
    ChannelDef c;
    c.name = QString::fromUtf8(name);
    c.function = function;
    return c;
}

// The tilt range is half the pan range, so 540 gives 270 and 360 gives 180. The single mode lists
// the channels in the order given, while `channels` is keyed by name, so the names within one type
// must differ.
inline FixtureProfile benchProfile(const char* id, FixtureKind kind, std::vector<ChannelDef> channels, double pan) {
    FixtureProfile p;
    p.id = QString::fromUtf8(id);
    p.kind = kind;
    p.physical.panRange = pan;
    p.physical.tiltRange = pan / 2;
    p.physical.beamMin = 8;
    p.physical.beamMax = 40;
    FixtureProfile::ModeDef mode{QStringLiteral("Standard"), {}};
    for (const ChannelDef& c : channels) {
        p.channels[c.name] = c;
        mode.channels.push_back(c.name);
    }
    p.modes = {mode};
    return p;
}

// 500 RGBW moving washes lit in a look, and a spot whose look is pasted onto all of them.
struct PasteBenchRig : test::QuietStore {
    static constexpr int kTargets = 500;
    PasteBenchRig() {
        using F = ChannelFunction;
        ShowFile show;
        const FixtureProfile spot = benchProfile("spot", FixtureKind::spot,
                                                 {benchChannel("dim", F::intensity), benchChannel("red", F::red),
                                                  benchChannel("green", F::green), benchChannel("blue", F::blue),
                                                  benchChannel("pan", F::pan), benchChannel("tilt", F::tilt),
                                                  benchChannel("zoom", F::zoom), benchChannel("shutter", F::shutter)},
                                                 540);
        const FixtureProfile wash = benchProfile("wash", FixtureKind::wash,
                                                 {benchChannel("dim", F::intensity), benchChannel("red", F::red),
                                                  benchChannel("green", F::green), benchChannel("blue", F::blue),
                                                  benchChannel("white", F::white), benchChannel("pan", F::pan),
                                                  benchChannel("tilt", F::tilt), benchChannel("zoom", F::zoom)},
                                                 360);
        show.profiles[spot.id] = spot;
        show.profiles[wash.id] = wash;
        // One more than `kTargets`: number 1 is the spot, and numbers 2 to 501 are the 500 washes.
        for (int n = 1; n <= kTargets + 1; ++n) {
            PatchedFixture f;
            f.id = QUuid::createUuid();
            f.number = n;
            f.name = QStringLiteral("Fixture %1").arg(n);
            f.profileID = n == 1 ? spot.id : wash.id;
            f.mode = QStringLiteral("Standard");
            // Fixtures sit ten addresses apart, enough for the eight channels of either type.
            // Number 49 lands in universe 1 at 491, and number 50 starts universe 2 at 1.
            f.universe = 1 + n / 50;
            f.address = 1 + (n % 50) * 10;
            f.position.x = n * 0.1;
            show.fixtures.push_back(f);
            FixtureState s;
            s.intensity = 0.5;
            if (n > 1) targets.insert(f.id);
            show.live.states[f.id] = s;
        }
        // Read before the show is moved into the store. The front fixture is the spot, because
        // number 1 was added first.
        source = show.fixtures.front().id;
        store->setShow(std::move(show));
        store->pushRig();
    }
    // A new colour and position on the spot, copied: the next paste changes the look.
    void copyNext(int step) {
        // Only red varies with the step: 1 gives 0.01, 99 gives 0.99 and 100 wraps to 0, so two
        // steps in a row always differ. The copy comes last so that it holds the new values.
        store->setSelectionIntensityAndColor(std::set<QUuid>{source}, 1, RGB{(step % 100) / 100.0, 0.3, 0.8});
        store->setSelectionPanTilt(std::set<QUuid>{source}, 200, 30);
        store->copyLook(std::set<QUuid>{source});
    }

    QUuid source;
    std::set<QUuid> targets;
};


}  // namespace lumora::bench
