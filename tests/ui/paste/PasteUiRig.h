/*
 * Fills a show with profiles, fixtures, live states and zones in the constructor and hands it to
 * the store of the `Window` it derives from. Tests then reach the fixtures through the id members
 * and change things through the store. Fresh ids are created for each rig, so compare against the
 * members and not against fixed values.
 */
#pragma once

#include "WindowTestSupport.h"
#include "engine/RigBuilders.h"
#include "store/ShowStore.h"

// A window environment over a small rig for the paste, house and haze views: an RGB wash with a
// zoom, two pars, a dimmer, a hazer with a fan and one without, and two house zones.
namespace lumora::uitest {

inline FixtureProfile pasteUiProfile(const char* id, FixtureKind kind, std::vector<ChannelDef> channels) {
    FixtureProfile p = test::profileOf(std::move(channels));
    p.id = QString::fromUtf8(id);
    p.kind = kind;
    p.model = QString::fromUtf8(id).toUpper();
    return p;
}

struct PasteUiRig : Window {
    PasteUiRig() {
        using test::channel;
        using F = ChannelFunction;
        ShowFile show;
        // A fixture finds its profile by this key, so the ids here must match the names passed to
        // `add`.
        for (FixtureProfile p : {pasteUiProfile("wash", FixtureKind::wash, {channel("dim", F::intensity), channel("red", F::red),
                                                                           channel("green", F::green), channel("blue", F::blue),
                                                                           channel("zoom", F::zoom)}),
                                 pasteUiProfile("par", FixtureKind::par, {channel("dim", F::intensity), channel("red", F::red),
                                                                         channel("green", F::green), channel("blue", F::blue)}),
                                 pasteUiProfile("dimmer", FixtureKind::dimmer, {channel("dim", F::intensity)}),
                                 pasteUiProfile("hazer", FixtureKind::haze, {channel("haze", F::haze), channel("fan", F::fan)}),
                                 pasteUiProfile("smoke", FixtureKind::haze, {channel("haze", F::haze)})})
            show.profiles[p.id] = p;
        const auto add = [&](int n, const char* profile, const char* name) {
            PatchedFixture f;
            f.id = QUuid::createUuid();
            f.number = n;
            f.name = QString::fromUtf8(name);
            f.profileID = QString::fromUtf8(profile);
            f.mode = QStringLiteral("Standard");
            // Addresses run 11, 21, 31 and so on, ten apart, which leaves room for the wash's five
            // channels.
            f.address = 1 + 10 * n;
            f.position.x = n;
            show.fixtures.push_back(f);
            return f.id;
        };
        // The order fixes the index in `show.fixtures`: the dimmer is `fixtures[3]`, and a test
        // relies on it.
        wash = add(1, "wash", "Wash 1");
        par1 = add(2, "par", "Par 1");
        par2 = add(3, "par", "Par 2");
        dimmer = add(4, "dimmer", "Dimmer 1");
        hazer = add(5, "hazer", "Hazer 1");
        smoke = add(6, "smoke", "Smoke");
        FixtureState lit;
        lit.intensity = 0.555;
        lit.color = RGB{0, 0.5, 1};
        show.live.states[wash] = lit;
        FixtureState p1;
        p1.intensity = 0.2;
        FixtureState p2;
        p2.intensity = 0.6;
        show.live.states[par1] = p1;
        show.live.states[par2] = p2;
        show.houseZones = {HouseZone{zoneA, QStringLiteral("Front"), {par1}, false},
                           HouseZone{zoneB, QStringLiteral("Back"), {par2}, true}};
        store().setShow(std::move(show));
        // `keys` belongs to the rig, so the shared pointer gets a deleter that does nothing; the
        // default one would delete an object it doesn't own.
        store().setKeys(std::shared_ptr<KeyShortcuts>(&keys, [](KeyShortcuts*) {}));
    }
    // These are initialised before the constructor's body runs, which needs them for the zones.
    const QUuid zoneA = QUuid::createUuid(), zoneB = QUuid::createUuid();
    QUuid wash, par1, par2, dimmer, hazer, smoke;
};

}  // namespace lumora::uitest
