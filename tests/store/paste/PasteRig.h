/*
 * Builds a show whose fixture types differ just enough for a paste between them to need
 * converting, matching or leaving out. The profile builders set the channels, ranges and wheel
 * slots; PasteRig patches eight fixtures with them and hands the show to the store. Its helpers
 * read and write live states and return the store's last notice or paste message. Expected values
 * in the tests are worked out from the ranges and slots here, so changing one changes those
 * results.
 */
#pragma once

#include "LookHarness.h"
#include "engine/RigBuilders.h"

// A look harness over a rig of several fixture types for copying and pasting looks: a spot with
// a gobo wheel and a zoom, an RGB wash with a zoom, a dimmer, a 10-cell and a 5-cell bar, a
// hazer.
namespace lumora::test {

// Has a gobo spin and a colour wheel, which the wash lacks, but no white channel. Its gobo slots
// start at 10 and 20.
inline FixtureProfile pasteSpot() {
    FixtureProfile p = named(profileOf({channel("dim", F::intensity), channel("red", F::red), channel("green", F::green),
                                        channel("blue", F::blue), channel("pan", F::pan), channel("tilt", F::tilt),
                                        channel("zoom", F::zoom),
                                        channel("gobo", F::gobo, {capability(0, 9, Kind::open, "Open"),
                                                                  capability(10, 19, Kind::gobo, "Star 2"),
                                                                  capability(20, 29, Kind::gobo, "Dots")}),
                                        channel("gobo spin", F::goboRotation),
                                        channel("wheel", F::colorWheel, {colored(capability(0, 9, Kind::color, "Red"), "#ff0000")})}),
                             "spot", FixtureKind::spot);
    // Pan reaches 270 degrees to either side and tilt 135, and zoom 0 to 1 covers a beam of 10 to
    // 40 degrees, so zoom 0.5 is 25 degrees.
    p.physical.panRange = 540;
    p.physical.tiltRange = 270;
    p.physical.beamMin = 10;
    p.physical.beamMax = 40;
    return p;
}

// Its one gobo is spelled "star-2" and sits at 30, so it matches the spot's "Star 2" by a loose
// comparison of names and not by slot value. "Dots" has no partner here.
inline FixtureProfile pasteWash() {
    FixtureProfile p = named(profileOf({channel("dim", F::intensity), channel("red", F::red), channel("green", F::green),
                                        channel("blue", F::blue), channel("white", F::white), channel("pan", F::pan),
                                        channel("tilt", F::tilt), channel("zoom", F::zoom),
                                        channel("gobo", F::gobo, {capability(0, 9, Kind::open, "Open"),
                                                                  capability(30, 39, Kind::gobo, "star-2")})}),
                             "wash", FixtureKind::wash);
    // Narrower movement than the spot's, 180 and 90 degrees to either side, with a wider beam
    // range of 5 to 50 degrees.
    p.physical.panRange = 360;
    p.physical.tiltRange = 180;
    p.physical.beamMin = 5;
    p.physical.beamMax = 50;
    return p;
}

// One shared dimmer, then red, green and blue for each cell, counted from 1: ten cells make 31
// channels.
inline FixtureProfile pixelBar(const char* id, int cells) {
    std::vector<ChannelDef> channels{channel("dim", F::intensity)};
    for (int c = 1; c <= cells; ++c) {
        channels.push_back(inCell(channel(qPrintable(QStringLiteral("r%1").arg(c)), F::red), c));
        channels.push_back(inCell(channel(qPrintable(QStringLiteral("g%1").arg(c)), F::green), c));
        channels.push_back(inCell(channel(qPrintable(QStringLiteral("b%1").arg(c)), F::blue), c));
    }
    FixtureProfile p = named(profileOf(channels), id, FixtureKind::bar);
    p.physical.cells = cells;
    return p;
}

struct PasteRig : LookHarness {
    static constexpr int spot = 1, spot2 = 2, wash1 = 3, wash2 = 4, dimmer = 5, bar10 = 6, bar5 = 7, hazer = 8;

    PasteRig() {
        ShowFile show = store().show();
        for (const FixtureProfile& p : {pasteSpot(), pasteWash(), dimmerProfile(), pixelBar("bar10", 10),
                                        pixelBar("bar5", 5), hazerProfile()})
            show.profiles[p.id] = p;
        int address = 1;
        const auto add = [&](int n, const char* profile, const char* name) {
            // The profile name must be a key put into show.profiles above.
            PatchedFixture f = patched(n, profile, 1, address);
            f.name = QString::fromUtf8(name);
            // The x position follows the fixture number, so tests can tell the left-to-right order
            // from the numbers alone.
            f.position.x = n;
            // Steps of 40 leave room for the widest fixture, the 31-channel bar; the eight start
            // at 1, 41 and so on up to 281.
            address += 40;
            show.fixtures.push_back(f);
        };
        add(spot, "spot", "Spot 1");
        add(spot2, "spot", "Spot 2");
        add(wash1, "wash", "Wash 1");
        add(wash2, "wash", "Wash 2");
        add(dimmer, "dimmer", "Dimmer 1");
        add(bar10, "bar10", "Bar 10");
        add(bar5, "bar5", "Bar 5");
        add(hazer, "hazer", "Hazer");
        store().setShow(std::move(show));
        store().pushRig();
    }

    // Throws when the fixture has no live state yet, so put or paste one first.
    FixtureState live(int n) const { return harness.store->show().live.states.at(idOf(n)); }
    // Replaces the fixture's whole state and does not merge, so fields left at their defaults
    // overwrite what was there.
    void putLive(int n, FixtureState s) {
        ShowFile show = store().show();
        show.live.states[idOf(n)] = std::move(s);
        store().setShow(std::move(show));
    }
    static std::set<QUuid> ids(std::initializer_list<int> ns) {
        std::set<QUuid> out;
        for (int n : ns) out.insert(idOf(n));
        return out;
    }
    // An empty string stands for no notice, so a comparison with a sentence fails cleanly instead
    // of reading through nothing.
    QString notice() const { return harness.store->lookNotice() ? harness.store->lookNotice()->text : QString(); }
    QString pasted() const { return harness.store->lastPaste() ? harness.store->lastPaste()->message : QString(); }
};

}  // namespace lumora::test
