#pragma once

// A show-sized rig for the engine's benchmarks: 2,000 fixtures of four kinds over 64 universes (or
// the largest desks' 4,000 over 128, each universe holding the same), a cross-fade under way between
// two looks, effects on half of the fixtures, and a Blind look.
#include <cmath>
#include <mutex>
#include <vector>

#include <QUuid>

#include "engine/LightingEngine.h"
#include "fixtures/BuiltInProfiles.h"

namespace lumora::bench {

struct GeneratedShow {
    LightingEngine::Rig rig;
    LookState from;
    LookState to;
    LookState blind;
};

inline QUuid benchID(uint n) { return QUuid(n, 0x1234, 0x5678, 0, 0, 0, 0, 0, 0, 0, 1); }

// `changeEffects`: the second look's effects differ, so an effects cross-fade runs as well.
// `fixtures`: 2,000 on 64 universes; 4,000 on 128.
inline GeneratedShow generatedShow(bool changeEffects, uint fixtures = 2000) {
    const uint universes = fixtures == 4000 ? 128 : 64;
    struct Kind {
        const FixtureProfile* profile;
        QString mode;
        int width;
    };
    const Kind dimmer{&builtInDimmer(), QStringLiteral("1ch"), 1};
    const Kind par{&builtInRGBWPar(), QStringLiteral("6ch D RGBW S"), 6};
    const Kind head{&builtInMovingSpot(), QStringLiteral("13ch"), 13};
    const Kind bar{&builtInPixelBar12(), QStringLiteral("48ch · Red Green Blue White"), 48};
    // Of every eight fixtures: two dimmers, three pars, two heads and one pixel bar.
    const Kind* pattern[8] = {&dimmer, &par, &head, &dimmer, &par, &head, &par, &bar};

    GeneratedShow show;
    for (const Kind* k : {&dimmer, &par, &head, &bar}) show.rig.profiles[k->profile->id] = *k->profile;
    std::vector<int> nextAddress(universes, 1);
    std::vector<QUuid> pars, heads, bars, dimmers;
    for (uint i = 0; i < fixtures; ++i) {
        // Each universe takes the kinds in turn.
        const Kind& k = *pattern[(i / universes) % 8];
        PatchedFixture f;
        f.id = benchID(i);
        f.number = int(i) + 1;
        f.profileID = k.profile->id;
        f.mode = k.mode;
        f.universe = int(i % universes) + 1;
        f.address = nextAddress[i % universes];
        nextAddress[i % universes] += k.width;
        show.rig.fixtures.push_back(f);

        FixtureState a, b;
        a.intensity = 0.4;
        b.intensity = 0.9;
        a.color = {1, 0.5, 0.2};
        b.color = {0.1, 0.3, 1};
        if (&k == &head) {
            a.pan = -90;
            b.pan = 120;
            a.tilt = 10;
            b.tilt = 60;
            heads.push_back(f.id);
        } else if (&k == &bar) {
            for (int cell = 1; cell <= 12; ++cell) {
                a.cells[cell] = CellState{0.5, RGB{1, 0, 0}};
                b.cells[cell] = CellState{1, RGB{0, 0, 1}};
            }
            bars.push_back(f.id);
        } else if (&k == &par) {
            a.white = 0.2;
            pars.push_back(f.id);
        } else {
            dimmers.push_back(f.id);
        }
        show.from.states[f.id] = a;
        show.to.states[f.id] = b;
        show.blind.states[f.id] = i % 2 ? a : b;
    }

    const auto effect = [](uint n, LightEffect::Kind kind, std::vector<QUuid> ids, double depth) {
        LightEffect e;
        e.id = benchID(100000 + n);
        e.kind = kind;
        e.fixtureIDs = std::move(ids);
        e.beats = 2;
        e.spread = 1;
        e.depth = depth;
        e.enabled = true;
        e.colors = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        return e;
    };
    // About half the rig runs an effect: every head circles, the bars chase a rainbow across their
    // cells, half the pars step through colours and the other half breathe.
    std::vector<QUuid> stepping(pars.begin(), pars.begin() + long(pars.size() / 2));
    std::vector<QUuid> breathing(pars.begin() + long(pars.size() / 2), pars.end());
    LightEffect rainbow = effect(2, LightEffect::Kind::rainbow, bars, 1);
    rainbow.pixels = true;
    const long some = long(125 * fixtures / 2000);
    show.from.effects = {effect(1, LightEffect::Kind::circle, heads, 20), rainbow,
                         effect(3, LightEffect::Kind::colorStep, std::vector<QUuid>(stepping.begin(), stepping.begin() + some), 1),
                         effect(4, LightEffect::Kind::dimmer, std::vector<QUuid>(breathing.begin(), breathing.begin() + some), 0.6)};
    show.to.effects = show.from.effects;
    if (changeEffects) show.to.effects[0].beats = 4;
    show.blind.effects = show.from.effects;
    return show;
}

// Hands the show to an engine (lock taken here): the rig, the first look at once, then a 60 s
// cross-fade to the second from `start`, the grand master at 80 %, and the Blind look when asked.
inline void takeShow(LightingEngine& engine, const GeneratedShow& show, bool blind, double start) {
    std::lock_guard guard(engine.lock);
    engine.pushRig(show.rig, 0, 0);
    engine.setLook(true, show.from, 0, 0);
    engine.setLook(true, show.to, 60, start);
    engine.setGrandMaster(0.8);
    if (blind) engine.preview = show.blind;
}

}  // namespace lumora::bench
