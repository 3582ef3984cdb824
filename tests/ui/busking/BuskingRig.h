/*
 * Builds the show that the busking tests run against and puts it into a quiet store. The
 * constructor makes the profiles first, then the fixtures that name them, then the groups that
 * hold the fixtures' ids. Tests work through store() and look up fixtures by number and groups by
 * name, since the ids are new in every rig.
 */
#pragma once

#include <QCoreApplication>

#include "support/QuietStore.h"

namespace lumora::buskingtest {

// A slot covers ten values from min, so slots at 0, 10 and 20 lie edge to edge as 0 to 9, 10 to 19
// and 20 to 29.
inline Capability buskingSlot(int min, Capability::Kind kind, const char* label) {
    Capability c;
    c.min = min;
    c.max = min + 9;
    c.kind = kind;
    c.label = label;
    return c;
}

inline PatchedFixture buskingFixture(int number, const char* name, const char* profile) {
    PatchedFixture f;
    f.id = QUuid::createUuid();
    f.number = number;
    f.name = name;
    f.profileID = profile;
    f.mode = "std";
    f.universe = 1;
    // Ten addresses are kept for each number: fixture 1 starts at 11, 2 at 21 and 10 at 101. The
    // largest mode here has three channels, so fixtures with different numbers never overlap.
    f.address = 1 + 10 * number;
    return f;
}

// A small rig to map: a spot with a colour wheel listed before its gobo wheel and a par without
// wheels; fixtures patched out of number order; the groups "Washes" and "Spots".
struct BuskingRig {
    BuskingRig() {
        ShowFile show;
        FixtureProfile spot;
        spot.id = "spot";
        spot.model = "Spot 300";
        ChannelDef color;
        color.name = "Color";
        color.function = ChannelFunction::colorWheel;
        color.capabilities = {buskingSlot(0, Capability::Kind::open, "Open"), buskingSlot(10, Capability::Kind::color, "Red"),
                              buskingSlot(20, Capability::Kind::color, "Blue")};
        ChannelDef gobo;
        gobo.name = "Gobo";
        gobo.function = ChannelFunction::gobo;
        gobo.capabilities = {buskingSlot(0, Capability::Kind::open, "Open"), buskingSlot(10, Capability::Kind::gobo, "Stars"),
                             buskingSlot(20, Capability::Kind::gobo, "Dots"),
                             buskingSlot(30, Capability::Kind::goboShake, "Stars shake")};
        ChannelDef dimmer;
        dimmer.name = "Dimmer";
        dimmer.function = ChannelFunction::intensity;
        spot.channels = {{"Color", color}, {"Gobo", gobo}, {"Dimmer", dimmer}};
        spot.modes = {{"std", {QString("Dimmer"), QString("Color"), QString("Gobo")}}};
        FixtureProfile par;
        par.id = "par";
        par.model = "Par";
        par.channels = {{"Dimmer", dimmer}};
        par.modes = {{"std", {QString("Dimmer")}}};
        show.profiles = {{"spot", spot}, {"par", par}};
        show.fixtures = {buskingFixture(10, "Spot 10", "spot"), buskingFixture(2, "Par 2", "par"), buskingFixture(1, "Spot 1", "spot")};
        FixtureGroup washes;
        washes.id = QUuid::createUuid();
        washes.name = "Washes";
        // The indexes follow the patch order above: 1 is Par 2, while 0 and 2 are Spot 10 and Spot
        // 1. Reordering the fixtures would swap the groups' members.
        washes.fixtureIDs = {show.fixtures[1].id};
        FixtureGroup spots;
        spots.id = QUuid::createUuid();
        spots.name = "Spots";
        spots.fixtureIDs = {show.fixtures[0].id, show.fixtures[2].id};
        show.groups = {washes, spots};
        store().setShow(std::move(show));
    }
    ShowStore& store() { return *quiet.store; }
    // The reference points into the store's show, so look the fixture up again after replacing the
    // show. An unknown number throws, which makes a mistyped one fail the test at once.
    const PatchedFixture& fixture(int number) const {
        for (const PatchedFixture& f : quiet.store->show().fixtures)
            if (f.number == number) return f;
        throw std::logic_error("no such fixture");
    }
    // Finds the group by name but returns a target holding its id, ready to compare with a
    // mapping's target.
    BuskTarget group(const char* name) const {
        for (const FixtureGroup& g : quiet.store->show().groups)
            if (g.name == name) return BuskTarget{BuskTarget::Group{g.id}};
        throw std::logic_error("no such group");
    }
    // Runs what the views put off until the event in hand is over.
    static void settle() { QCoreApplication::processEvents(); }

    test::QuietStore quiet;
};

}  // namespace lumora::buskingtest
