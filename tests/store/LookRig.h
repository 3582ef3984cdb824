#pragma once

#include "LookHarness.h"
#include "engine/RigBuilders.h"

// A look harness over a mixed rig: moving heads, a leader with two followers, pixel bars, a
// fixture whose profile the show lacks and one with a home.
namespace lumora::test {

// Eight RGB cells.
inline FixtureProfile stripProfile() {
    std::vector<ChannelDef> channels{channel("dim", F::intensity)};
    for (int c = 1; c <= 8; ++c) channels.push_back(inCell(channel(qPrintable(QStringLiteral("r%1").arg(c)), F::red), c));
    return named(profileOf(channels), "strip", FixtureKind::bar);
}

struct LookRig : LookHarness {
    static constexpr int head1 = 1, head2 = 2, head3 = 3;
    static constexpr int leader = 4, follower1 = 5, follower2 = 6;
    static constexpr int bar = 7, strip = 8, ghost = 9, homed = 10;

    LookRig() {
        ShowFile show = store().show();
        for (const FixtureProfile& p : {headProfile(), parProfile(), barProfile(), stripProfile()}) show.profiles[p.id] = p;
        int address = 1;
        const auto add = [&](int n, const char* profile) -> PatchedFixture& {
            show.fixtures.push_back(patched(n, profile, 1, address));
            address += 40;
            return show.fixtures.back();
        };
        add(head1, "head");
        add(head2, "head");
        add(head3, "head");
        add(leader, "par");
        // Followers share their leader's address.
        for (int n : {follower1, follower2}) {
            PatchedFixture& f = add(n, "par");
            f.follows = idOf(leader);
            f.address = show.fixtures[3].address;
        }
        add(bar, "bar");
        add(strip, "strip");
        add(ghost, "missing");
        FixtureHome home;
        home.state.zoom = 0.2;
        home.state.focus = 0.3;
        home.state.iris = 0.4;
        home.state.frost = 0.6;
        home.state.intensity = 0.9;  // not among the home's groups: stays at the dark default
        home.attributes = {FixtureAttribute::beam};
        add(homed, "par").home = home;
        store().setShow(std::move(show));
        store().pushRig();
    }

    FixtureState live(int n) const { return harness.store->show().live.states.at(idOf(n)); }
    bool liveHolds(int n) const { return harness.store->show().live.states.contains(idOf(n)); }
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
};

}  // namespace lumora::test
