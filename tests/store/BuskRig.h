/*
 * Gives busking tests a patched show and short calls to play MIDI into its store. The constructor
 * extends a copy of the store's show, sets it back whole and then pushes the rig. After that map()
 * ties a message to an action, press(), move() and release() play it, and the readers tell what
 * came of it.
 */
#pragma once

#include <optional>
#include <vector>

#include "LookHarness.h"
#include "engine/EngineRigs.h"
#include "store/BuskingSession.h"

// A store with pars 1..n standing one metre apart across the stage, a group "Washes" of them, and
// helpers to map and play MIDI messages.
namespace lumora::test {

struct BuskRig {
    explicit BuskRig(int pars = 3) {
        ShowFile show = store().show();
        show.profiles[parProfile().id] = parProfile();
        FixtureGroup washes;
        washes.id = washesID;
        washes.name = "Washes";
        for (int i = 1; i <= pars; ++i) {
            // The last number runs 1, 6, 11 for pars 1 to 3, five apart.
            PatchedFixture f = patched(i, "par", 1, 1 + 5 * (i - 1));
            f.position.x = i;
            show.fixtures.push_back(f);
            washes.fixtureIDs.push_back(f.id);
        }
        show.groups.push_back(washes);
        store().setShow(std::move(show));
        store().pushRig();
    }

    ShowStore& store() { return look.store(); }

    static MidiMessage note(int n, int channel = 0) { return {MidiMessage::Kind::note, channel, n}; }
    static MidiMessage cc(int n, int channel = 0) { return {MidiMessage::Kind::controlChange, channel, n}; }
    static MidiMessage program(int n, int channel = 0) { return {MidiMessage::Kind::programChange, channel, n}; }
    BuskTarget washes() const { return BuskTarget{BuskTarget::Group{washesID}}; }
    static BuskTarget all() { return BuskTarget{BuskTarget::All{}}; }
    static BuskTarget one(int n) { return BuskTarget{BuskTarget::Fixture{idOf(n)}}; }

    // Appends a mapping; its id.
    QUuid map(const MidiMessage& message, BuskAction action, BuskTarget target) {
        // The store takes the whole list, so the new mapping is added to a copy of the present one
        // and earlier mappings stay.
        std::vector<BuskMapping> mappings = store().show().buskMappings;
        mappings.push_back(BuskMapping{QUuid::createUuid(), message, std::move(action), std::move(target)});
        store().setBuskMappings(mappings);
        return mappings.back().id;
    }

    // Goes in through the general MIDI entry, while release() and move() call the busking methods
    // directly.
    void press(const MidiMessage& m, int value = 127) { store().handleMidiMessage(m, value, false); }
    void release(const MidiMessage& m) { store().buskRelease(m); }
    void move(const MidiMessage& m, int value) { store().buskReceive(m, value); }

    // Fixture n's state in the live look, or its resting state.
    FixtureState live(int n) {
        const auto& states = store().show().live.states;
        const auto it = states.find(idOf(n));
        return it == states.end() ? FixtureState{} : it->second;
    }
    // Replaces the fixture's whole state, adding an entry if it had none.
    void setLive(int n, FixtureState s) {
        store().changeShow([&](ShowFile& show) { show.live.states[idOf(n)] = std::move(s); });
    }
    QString status() { return store().lastMidi() ? store().lastMidi()->did : QString(); }
    // Gives -1 when nothing was sent, which keeps that apart from a fade of 0.
    double lastFade() { return look.media->sentFades.empty() ? -1 : look.media->sentFades.back(); }

    const QUuid washesID = QUuid::createUuid();
    LookHarness look;
};

}  // namespace lumora::test
