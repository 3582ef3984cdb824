// Disabling fixtures, fixture defaults, house lights and a scene's base preset.
#include <gtest/gtest.h>

#include "LookRig.h"
#include "fixtures/BuiltInProfiles.h"
#include "model/rig/HouseLightPositions.h"
#include "store/ShowStore.h"

using namespace lumora;
using namespace lumora::test;

namespace {

// --- Disabling ---

TEST(Disabling, AFixtureHoldsWhatTheEngineShowsNow) {
    LookRig h;
    h.store().setSelectionIntensity(LookRig::ids({LookRig::head1}), 0.7);
    // The show's live look moves on without the engine hearing of it: the engine's state counts.
    ShowFile show = h.store().show();
    // Two different numbers tell the sources apart: the store's own edit put head 1 at 0.7, while
    // this line puts only the show's copy at 0.2. A capture read from the show would come out as
    // 0.2.
    show.live.states[idOf(LookRig::head1)].intensity = 0.2;
    h.store().setShow(show);
    h.store().setDisabled(true, LookRig::ids({LookRig::head1}));
    ASSERT_TRUE(h.store().fixture(idOf(LookRig::head1))->held);
    EXPECT_EQ(h.store().fixture(idOf(LookRig::head1))->held->intensity, 0.7);
}

// Head 1 is captured at 0.7, then both heads go to 0.3 and are disabled together. Head 1 must keep
// 0.7, since a second capture would overwrite what it was first holding; head 2 is new to the list
// and takes 0.3.
TEST(Disabling, AlreadyDisabledFixturesKeepTheirFirstCapture) {
    LookRig h;
    h.store().setSelectionIntensity(LookRig::ids({LookRig::head1}), 0.7);
    h.store().setDisabled(true, LookRig::ids({LookRig::head1}));
    h.store().setSelectionIntensity(LookRig::ids({LookRig::head1, LookRig::head2}), 0.3);
    h.store().setDisabled(true, LookRig::ids({LookRig::head1, LookRig::head2}));
    EXPECT_EQ(h.store().fixture(idOf(LookRig::head1))->held->intensity, 0.7);
    EXPECT_EQ(h.store().fixture(idOf(LookRig::head2))->held->intensity, 0.3);
    // No look was changed by it.
    EXPECT_EQ(h.live(LookRig::head1).intensity, 0.3);

    const auto disabled = h.store().disabledFixtures();
    // A fatal check, because the next line indexes the list.
    ASSERT_EQ(disabled.size(), 2u);
    EXPECT_EQ(disabled[0].number, LookRig::head1);
    h.store().enableAll();
    EXPECT_TRUE(h.store().disabledFixtures().empty());
}

TEST(Disabling, NothingToDoChangesNothing) {
    LookRig h;
    // Made after the rig, so that only the calls below are counted.
    FieldLog log(h.store());
    h.store().setDisabled(true, {});
    h.store().setDisabled(false, LookRig::ids({LookRig::head1}));  // enabled already
    // No fixture is patched under 999, so the id is passed over instead of being recorded.
    h.store().setDisabled(true, {idOf(999)});
    h.store().enableAll();
    EXPECT_EQ(log.total(), 0);
    EXPECT_TRUE(h.store().disableChoices({}).empty());
}

TEST(Disabling, MenuChoicesNameOneFixtureOrCountSeveral) {
    LookRig h;
    ShowFile show = h.store().show();
    // The first fixture in the patch is head 1, whose number and new name both show up in the menu
    // title.
    show.fixtures[0].name = QStringLiteral("Spot");
    h.store().setShow(show);
    EXPECT_EQ(h.store().disableChoices(LookRig::ids({LookRig::head1})),
              (std::vector<DisableChoice>{{QStringLiteral("Disable 1 · Spot"), true, LookRig::ids({LookRig::head1})}}));
    // With the leader disabled beforehand, the selection below is mixed and splits into two
    // entries: the two enabled heads are only counted, while the single disabled one is named.
    // Each entry carries just the ids it acts on.
    h.store().setDisabled(true, LookRig::ids({LookRig::leader}));
    const auto choices = h.store().disableChoices(LookRig::ids({LookRig::head1, LookRig::head2, LookRig::leader}));
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices[0].title, QStringLiteral("Disable 2 Fixtures"));
    EXPECT_TRUE(choices[0].disables);
    EXPECT_EQ(choices[1].title, QStringLiteral("Enable 4 · Fixture 4"));
    EXPECT_EQ(choices[1].ids, LookRig::ids({LookRig::leader}));
}

// --- Defaults ---

TEST(Defaults, EverythingMakesAHomeOfAllSevenGroupsInOrder) {
    LookRig h;
    FixtureState s = lit(0.6, {1, 0, 0});
    // The state has both a plain colour and a gradient link. The home takes the colour but must
    // drop the link, as the last check shows.
    s.gradient = GradientLink{};
    h.putLive(LookRig::head1, s);
    h.store().setSelection(LookRig::ids({LookRig::head1}));
    const std::vector<FixtureAttribute> all{FixtureAttribute::intensity, FixtureAttribute::color, FixtureAttribute::position,
                                            FixtureAttribute::beam,      FixtureAttribute::strobe, FixtureAttribute::spins,
                                            FixtureAttribute::picks};
    h.store().makeDefault(all);
    const auto& home = h.store().fixture(idOf(LookRig::head1))->home;
    ASSERT_TRUE(home);
    EXPECT_EQ(home->attributes, all);
    EXPECT_EQ(home->state.intensity, 0.6);
    EXPECT_EQ(home->state.color, (RGB{1, 0, 0}));
    EXPECT_FALSE(home->state.gradient);
}

TEST(Defaults, MakingAGroupTwiceKeepsOneEntryAndTheLaterValues) {
    LookRig h;
    h.store().setSelection(LookRig::ids({LookRig::head1}));
    // Without ids the edit goes to the current selection, so the selection has to be set first.
    h.store().setSelectionIntensity(std::nullopt, 0.4);
    h.store().makeDefault({FixtureAttribute::intensity});
    h.store().setSelectionIntensity(std::nullopt, 0.9);
    h.store().makeDefault({FixtureAttribute::intensity});
    const auto& home = *h.store().fixture(idOf(LookRig::head1))->home;
    // The second call finds intensity already listed. It replaces the value, 0.4 by 0.9, and must
    // not append the group again.
    EXPECT_EQ(home.attributes, std::vector{FixtureAttribute::intensity});
    EXPECT_EQ(home.state.intensity, 0.9);
}

TEST(Defaults, Forgetting) {
    LookRig h;
    // This fixture's home keeps the beam group and nothing else, which is why forgetting colour
    // leaves the home in place and forgetting beam removes it.
    h.store().setSelection(LookRig::ids({LookRig::homed}));
    FieldLog log(h.store());
    // Counts from before the call. The checks ask only that they grow, so the number of pushes per
    // write is left open.
    const int screens = h.media->screensPushed;
    const int saves = h.media->preloads;
    // A group the home does not keep: the home stays, the fixture is still written back.
    h.store().forgetDefault(std::vector{FixtureAttribute::color});
    EXPECT_TRUE(h.store().fixture(idOf(LookRig::homed))->home);
    EXPECT_GT(h.media->screensPushed, screens);
    EXPECT_GT(h.media->preloads, saves);
    // The only group it keeps: the home goes.
    h.store().forgetDefault(std::vector{FixtureAttribute::beam});
    EXPECT_FALSE(h.store().fixture(idOf(LookRig::homed))->home);

    // No home anywhere: nothing is written.
    log.clear();
    // The fixture that had a home lost it above, so neither selected one has anything to forget.
    // The log is cleared after this line because changing the selection may itself be reported.
    h.store().setSelection(LookRig::ids({LookRig::head1, LookRig::homed}));
    log.clear();
    h.store().forgetDefault(std::nullopt);
    EXPECT_EQ(log.count(ShowStore::Field::show), 0);
}

TEST(Defaults, ResettingAGroupTheHomeDoesNotKeepGivesTheDarkDefault) {
    PatchedFixture f = patched(1, "par");
    // The home keeps only intensity, at 0.8. Resetting position therefore can't take pan and tilt
    // from it and falls back to 0, and the 0.3 stays because intensity was not asked for.
    f.home = FixtureHome{lit(0.8), {FixtureAttribute::intensity}};
    FixtureState s = lit(0.3);
    s.pan = 40;
    s.tilt = -20;
    // Cell 1 overrides only intensity, cell 2 both intensity and colour. That difference decides
    // which of them outlives the intensity reset below.
    s.cells[1] = CellState{0.5, std::nullopt};
    s.cells[2] = CellState{0.5, RGB{1, 0, 0}};
    ShowStore::resetToDefault(f, s, std::vector{FixtureAttribute::position});
    EXPECT_EQ(s.pan, 0);
    EXPECT_EQ(s.tilt, 0);
    EXPECT_EQ(s.intensity, 0.3);

    PatchedFixture bare = patched(2, "par");
    // Without a home, intensity goes to 0, and the cells' own intensities must go too, or they
    // would still override the dark value. Cell 2 stays for its colour.
    ShowStore::resetToDefault(bare, s, std::vector{FixtureAttribute::intensity});
    EXPECT_EQ(s.intensity, 0);
    EXPECT_FALSE(s.cells.contains(1));  // left with nothing
    EXPECT_EQ(s.cells.at(2), (CellState{std::nullopt, RGB{1, 0, 0}}));
}

// --- House lights ---

struct HouseRig : LookRig {
    // Three zones that cover the awkward cases: head 2 sits in both A and B, B also lists the
    // unpatched id 999, and the last has no fixtures. The closing flag says whether the zone
    // follows scenes: only B does.
    HouseRig() {
        ShowFile show = store().show();
        show.houseZones = {HouseZone{zoneA, QStringLiteral("A"), {idOf(head1), idOf(head2)}, false},
                           HouseZone{zoneB, QStringLiteral("B"), {idOf(head2), idOf(head3), idOf(999)}, true},
                           HouseZone{empty, QStringLiteral("Empty"), {}, false}};
        // The fade a house change takes when the caller gives none.
        show.houseFade = 4;
        store().setShow(std::move(show));
    }
    // Default member initialisers run before the constructor's body, so the ids already exist when
    // the zones are built from them.
    const QUuid zoneA = QUuid::createUuid(), zoneB = QUuid::createUuid(), empty = QUuid::createUuid();
};

TEST(HouseLights, ZoneLevelsAreClampedAndTheLaterZoneWins) {
    // Each row gives A's level, B's level and what head 1, which is only in A, should show: 1.4 is
    // cut to 1, -1 is raised to 0, and 0.3 passes unchanged.
    const std::vector<std::tuple<double, double, double>> cases{{1.4, 0.5, 1}, {-1, 0.5, 0}, {0.3, 0.8, 0.3}};
    for (const auto& [a, b, want1] : cases) {
        HouseRig h;
        h.store().setHouseLevels({{h.zoneA, a}, {h.zoneB, b}});
        EXPECT_EQ(h.live(LookRig::head1).intensity, want1);
        EXPECT_EQ(h.live(LookRig::head2).intensity, b);  // in both zones: B comes later
    }
    HouseRig h;
    // NaN fails every ordered comparison, so a clamp built on those alone could let it through to
    // the fixtures. It has to count as 0.
    h.store().setHouseLevels({{h.zoneA, std::numeric_limits<double>::quiet_NaN()}});
    EXPECT_EQ(h.live(LookRig::head1).intensity, 0);
}

TEST(HouseLights, TheyChangeLiveWithTheHouseFadeAndPutTheScopesBack) {
    struct Case {
        const char* name;
        std::optional<double> fade;
        std::optional<double> override;
        bool forced;
        double want;
    };
    // The last two rows also set a fade override, 7 and 2, yet expect 0: a house change uses its
    // own fade and ignores the override. Negative and NaN fades become 0 and don't fall back to
    // the house fade of 4.
    for (const Case& c : std::vector<Case>{{"house fade", std::nullopt, std::nullopt, false, 4},
                                           {"given fade", 1.5, std::nullopt, false, 1.5},
                                           {"negative fade", -2, 7.0, true, 0},
                                           {"not a number", std::numeric_limits<double>::quiet_NaN(), 2.0, false, 0}}) {
        SCOPED_TRACE(c.name);
        HouseRig h;
        h.store().enterBlind();
        // A copy, since the comparison after the change needs the look as it was before.
        const LookState blind = *h.store().blind();
        h.store().setFadeOverride(c.override);
        // Override and forced live are set before the log starts, and must read the same after the
        // house change as before it.
        h.store().setForcedLive(c.forced);
        FieldLog log(h.store());
        h.store().setHouseLevels({{h.zoneA, 0.5}}, c.fade);
        EXPECT_EQ(h.live(LookRig::head1).intensity, 0.5);
        EXPECT_EQ(*h.store().blind(), blind);
        EXPECT_EQ(h.media->sentFades.back(), c.want);
        // A fade of 0 may be kept as no fade at all, so a missing value counts as 0 here.
        EXPECT_EQ(h.intensityFade(LookRig::head1).value_or(0), c.want);
        EXPECT_EQ(h.store().fadeOverride(), c.override);
        EXPECT_EQ(h.store().forcedLive(), c.forced);
        EXPECT_TRUE(log.paired());
    }
}

// Zone A leaves scenes alone, zone B follows them; head 2 is in both, so scenes leave it alone.
TEST(HouseLights, ApplyingBlindKeepsTheHouseLevelsSetWhileItWasOpen) {
    HouseRig h;
    h.store().setHouseLevels({{h.zoneA, 0.8}, {h.zoneB, 0.8}}, 0.0);
    h.store().setSelectionIntensity(LookRig::ids({LookRig::leader}), 0.4);
    h.store().enterBlind();
    // With blind open these go to live alone. Head 2 is in both zones and ends at 0.3, from B.
    h.store().setHouseLevels({{h.zoneA, 0.2}, {h.zoneB, 0.3}}, 0.0);
    // Blind's own edits: a stage light, a zone that follows scenes and one that doesn't.
    h.store().setSelectionIntensity(LookRig::ids({LookRig::leader, LookRig::head3, LookRig::head1}), 0.6);

    // Head 1 keeps the live 0.2 despite blind's 0.6, because zone A ignores scenes. Head 3 is only
    // in B, which follows them, so blind's 0.6 replaces 0.3. Head 2 was not edited in blind, and
    // must not fall back to the 0.8 it had when blind was opened.
    h.store().applyBlind();
    EXPECT_EQ(h.live(LookRig::head1).intensity, 0.2);
    EXPECT_EQ(h.live(LookRig::head2).intensity, 0.3);
    EXPECT_EQ(h.live(LookRig::head3).intensity, 0.6);
    EXPECT_EQ(h.live(LookRig::leader).intensity, 0.6);
    // The target has to agree with the show's live look, or the output would go to the levels that
    // blind held.
    EXPECT_EQ(h.target().states.at(idOf(LookRig::head1)).intensity, 0.2);
    EXPECT_EQ(h.target().states.at(idOf(LookRig::leader)).intensity, 0.6);
}

TEST(HouseLights, ZonesWithoutFixturesChangeNothing) {
    HouseRig h;
    FieldLog log(h.store());
    // One zone exists but has no fixtures, the other id belongs to no zone. Neither may cause a
    // write.
    h.store().setHouseLevels({{h.empty, 1}, {QUuid::createUuid(), 1}});
    EXPECT_EQ(log.total(), 0);
}

TEST(HouseLights, ZoneLevelIsTheMeanOverPatchedFixtures) {
    HouseRig h;
    h.putLive(LookRig::head2, lit(0.2));
    h.putLive(LookRig::head3, lit(0.6));
    // Zone B averages (0.2 + 0.6) / 2 = 0.4. The unpatched 999 is left out of the count as well as
    // the sum; dividing by three would give about 0.27.
    EXPECT_DOUBLE_EQ(h.store().houseZoneLevel(h.store().show().houseZones[1]), 0.4);
    // An empty zone reads 0, so the mean must not divide by its count.
    EXPECT_EQ(h.store().houseZoneLevel(h.store().show().houseZones[2]), 0);
    EXPECT_EQ(h.store().houseLevel(idOf(LookRig::homed)), 0);  // its home keeps no intensity
    // No value, as opposed to 0, sets an unpatched fixture apart from a patched one that is dark.
    EXPECT_EQ(h.store().houseLevel(idOf(999)), std::nullopt);
}

TEST(HouseLights, HouseLooksRecallAndSave) {
    HouseRig h;
    h.putLive(LookRig::head3, lit(0.9));
    HousePreset look{QUuid::createUuid(), QStringLiteral("Walk in"), {{h.zoneA, 0.25}}, std::nullopt};
    ShowFile show = h.store().show();
    show.housePresets = {look};
    h.store().setShow(show);
    h.store().recallHousePreset(look.id);
    EXPECT_EQ(h.live(LookRig::head1).intensity, 0.25);
    EXPECT_EQ(h.live(LookRig::head3).intensity, 0.9);  // B has no level and there is no `all`

    show = h.store().show();
    // `all` fills in for zones the look gives no level. B now gets 0.5, which reaches head 3.
    show.housePresets[0].all = 0.5;
    h.store().setShow(show);
    h.store().recallHousePreset(look.id);
    EXPECT_EQ(h.live(LookRig::head3).intensity, 0.5);

    h.putLive(LookRig::head1, lit(0.333));
    h.putLive(LookRig::head2, lit(0.333));
    h.putLive(LookRig::head3, lit(0.125));
    h.store().saveHousePreset(QStringLiteral("Mine"));
    const HousePreset saved = h.store().show().housePresets.back();
    // Saved levels are rounded to hundredths: A's mean of 0.333 becomes 0.33.
    EXPECT_EQ(saved.levels.at(h.zoneA), 0.33);
    EXPECT_EQ(saved.levels.at(h.zoneB), 0.23);  // (0.333 + 0.125) / 2 = 0.229
    EXPECT_FALSE(saved.all);

    // Deleting a zone also takes its level out of every house look, both the recalled one and the
    // one just saved, so no look refers to a zone that is gone.
    h.store().deleteHouseZone(h.zoneA);
    EXPECT_FALSE(h.store().show().housePresets.front().levels.contains(h.zoneA));
    EXPECT_FALSE(h.store().show().housePresets.back().levels.contains(h.zoneA));
}

TEST(HouseLights, ZoneFromSelectionMovesFixturesAndStylesThem) {
    HouseRig h;
    ShowFile show = h.store().show();
    // Head 2 has a style before the zone is made and must keep it; head 1 has none and becomes a
    // can.
    show.fixtures[1].houseStyle = HouseStyle::sconce;
    h.store().setShow(show);
    // Head 2 is named first, yet the new zone lists head 1 first: its order doesn't come from this
    // argument.
    h.store().setSelection(LookRig::ids({LookRig::head2, LookRig::head1}));
    FieldLog log(h.store());
    h.store().makeHouseZone(QStringLiteral("Front"));
    // Leaving the old zones, joining the new one and taking a style arrive as a single change to
    // the show.
    EXPECT_EQ(log.count(ShowStore::Field::show), 1);
    const auto& zones = h.store().show().houseZones;
    ASSERT_EQ(zones.size(), 4u);
    EXPECT_TRUE(zones[0].fixtureIDs.empty());  // left empty, kept
    // Only the selected fixtures leave a zone. The unpatched 999 stays where it was.
    EXPECT_EQ(zones[1].fixtureIDs, (std::vector{idOf(LookRig::head3), idOf(999)}));
    EXPECT_EQ(zones[3].fixtureIDs, (std::vector{idOf(LookRig::head1), idOf(LookRig::head2)}));
    EXPECT_FALSE(zones[3].followsScenes);
    EXPECT_EQ(h.store().fixture(idOf(LookRig::head1))->houseStyle, HouseStyle::can);
    EXPECT_EQ(h.store().fixture(idOf(LookRig::head2))->houseStyle, HouseStyle::sconce);
    // The new zone doesn't follow scenes, so both of its fixtures count as left alone.
    EXPECT_EQ(h.store().fixturesScenesLeaveAlone(), LookRig::ids({LookRig::head1, LookRig::head2}));
}

TEST(HouseLights, StageLightTakesTheSelectionOutOfEveryZoneAndOffItsMount) {
    HouseRig h;
    ShowFile show = h.store().show();
    show.fixtures[1].mounting = PatchedFixture::Mounting::standing;
    show.fixtures[1].houseStyle = HouseStyle::cove;
    h.store().setShow(show);
    h.store().setSelection(LookRig::ids({LookRig::head2}));
    FieldLog log(h.store());
    // No style means a stage light. Style, mount and zone membership are cleared in one write,
    // while the standing position of the fixture is kept.
    h.store().setHouseStyle(std::nullopt);
    EXPECT_EQ(log.count(ShowStore::Field::show), 1);
    const PatchedFixture& f = *h.store().fixture(idOf(LookRig::head2));
    EXPECT_FALSE(f.houseStyle);
    EXPECT_FALSE(f.mount);
    EXPECT_EQ(f.mounting, PatchedFixture::Mounting::standing);
    for (const HouseZone& z : h.store().show().houseZones)
        EXPECT_EQ(std::count(z.fixtureIDs.begin(), z.fixtureIDs.end(), idOf(LookRig::head2)), 0);

    // Giving a style does set the mounting: a pendant hangs, so the standing fixture is turned
    // over.
    h.store().setHouseStyle(HouseStyle::pendant);
    EXPECT_EQ(h.store().fixture(idOf(LookRig::head2))->mounting, PatchedFixture::Mounting::hanging);
}

TEST(HouseLights, AddedHouseFixturesAreNamedPlacedAndFiledByStyle) {
    struct Case {
        HouseStyle style;
        std::optional<QString> name;
        QString expectedName, zone;
        PatchedFixture::Mounting mounting;
    };
    const Case cases[] = {
        {HouseStyle::can, std::nullopt, "Overhead can", "Overhead cans", PatchedFixture::Mounting::hanging},
        {HouseStyle::pendant, std::nullopt, "Pendant", "Pendants", PatchedFixture::Mounting::hanging},
        {HouseStyle::sconce, std::nullopt, "Wall sconce", "Sconces", PatchedFixture::Mounting::standing},
        {HouseStyle::cove, QStringLiteral("Balcony"), "Balcony", "Coves", PatchedFixture::Mounting::standing},
    };
    for (const Case& c : cases) {
        LookRig h;
        const size_t zonesBefore = h.store().show().houseZones.size();
        const AddedFixtures added = h.store().addHouseVazari(builtInDimmer(), builtInDimmer().modes.front().name, 3, 2,
                                                             std::nullopt, AddShortfall::addWhatFits, c.name, c.style);
        ASSERT_EQ(added.fixtures.size(), 3u) << c.zone.toStdString();
        // Worked out from the same stage, count and style as the call above, so the test follows
        // the placement rule and holds no coordinates of its own.
        const std::vector<HousePlacement> places = houseLightPositions(h.store().show().stage, 3, c.style);
        for (size_t i = 0; i < 3; ++i) {
            const PatchedFixture& f = *h.store().fixture(added.fixtures[i].id);
            // Only the start of the name is compared, which leaves room for a suffix on each of
            // the three.
            EXPECT_TRUE(f.name.startsWith(c.expectedName)) << f.name.toStdString();
            EXPECT_EQ(f.houseStyle, c.style);
            EXPECT_FALSE(f.mount);
            EXPECT_EQ(f.mounting, c.mounting);
            EXPECT_EQ(f.position, places[i].position);
            EXPECT_EQ(f.yaw, places[i].yaw);
            EXPECT_EQ(f.restPan, 0);
            EXPECT_EQ(f.restTilt, 0);
        }
        // A zone of the style's name is made, not following scenes, with the new fixtures in order.
        const std::vector<HouseZone>& zones = h.store().show().houseZones;
        ASSERT_EQ(zones.size(), zonesBefore + 1);
        EXPECT_EQ(zones.back().name, c.zone);
        EXPECT_FALSE(zones.back().followsScenes);
        EXPECT_EQ(zones.back().fixtureIDs,
                  (std::vector<QUuid>{added.fixtures[0].id, added.fixtures[1].id, added.fixtures[2].id}));
    }
}

TEST(HouseLights, MoreHouseFixturesJoinTheFirstZoneOfTheirStyle) {
    LookRig h;
    // Adds the given number of sconces without a name and returns them in the order they were
    // added.
    const auto add = [&](int count) {
        return h.store()
            .addHouseVazari(builtInDimmer(), builtInDimmer().modes.front().name, count, 2, std::nullopt,
                            AddShortfall::addWhatFits, std::nullopt, HouseStyle::sconce)
            .fixtures;
    };
    const auto first = add(2);
    const auto second = add(1);
    // Gathered after both additions, because a growing zone list may move its elements and leave
    // earlier pointers dangling.
    std::vector<const HouseZone*> sconces;
    for (const HouseZone& z : h.store().show().houseZones)
        if (z.name == u"Sconces") sconces.push_back(&z);
    ASSERT_EQ(sconces.size(), 1u);
    // The later fixture goes to the end, behind the first two.
    EXPECT_EQ(sconces[0]->fixtureIDs, (std::vector<QUuid>{first[0].id, first[1].id, second[0].id}));
    // Scenes leave them alone.
    EXPECT_TRUE(h.store().fixturesScenesLeaveAlone().contains(second[0].id));
}

// --- A scene's base preset ---

TEST(ScenesBase, TheSceneBuildsOnItsPresetElseTheFirstOfItsType) {
    LookRig h;
    LightPreset worship, speaking1, speaking2;
    worship.id = QUuid::createUuid();
    worship.types = {SceneType::worship};
    speaking1.id = QUuid::createUuid();
    // Speaking comes second in this preset's types, so a search that looked only at the first type
    // would wrongly pick the next preset.
    speaking1.types = {SceneType::video, SceneType::speaking};
    speaking2.id = QUuid::createUuid();
    speaking2.types = {SceneType::speaking};
    ShowFile show = h.store().show();
    show.presets = {worship, speaking1, speaking2};
    h.store().setShow(show);

    VazarIcene scene;
    scene.presetID = worship.id;
    EXPECT_EQ(h.store().preset(scene)->id, worship.id);
    // A scene with a parent gets no preset here, even though its preset id is still valid.
    scene.parentID = QUuid::createUuid();
    EXPECT_FALSE(h.store().preset(scene));
    scene.parentID.reset();
    // An id that matches no preset falls through to the scene type. Two presets serve speaking,
    // and the earlier in the list wins.
    scene.presetID = QUuid::createUuid();  // deleted
    scene.sceneType = SceneType::speaking;
    EXPECT_EQ(h.store().preset(scene)->id, speaking1.id);
    scene.sceneType.reset();
    EXPECT_FALSE(h.store().preset(scene));
}

}  // namespace

namespace {

// --- Giving parts back ---

struct GiveBackRig : LookRig {
    GiveBackRig() {
        scene.id = QUuid::createUuid();
        // The scene owns one group on each of two heads, and two backdrops. The full look below
        // covers only half of that: head 1 and the main screen, with nothing for head 2 or the
        // side target.
        scene.owned = OwnedAttributes{{idOf(head1), {FixtureAttribute::color}}, {idOf(head2), {FixtureAttribute::intensity}}};
        scene.ownedBackdrops = {screen, other};
        ShowFile show = store().show();
        show.scenes.push_back(scene);
        store().setShow(std::move(show));
        full.states[idOf(head1)] = lit(0.25, {0, 1, 0});
        Backdrop base;
        base.canvas = screen.canvas;
        full.backdrops.push_back(base);
        // The callback holds a pointer to this rig and reads `full` at each call, so the rig must
        // stay alive and in place while the store can ask for looks.
        store().setSceneLooks([this](const QUuid& id) -> std::optional<LookState> {
            if (id != scene.id) return std::nullopt;
            return full;
        });
    }
    // Reads the store's record, as `scene` is the copy from before any change. Scenes that a test
    // adds must go to the back, or this would return the wrong one.
    const VazarIcene& stored() const { return harness.store->show().scenes.front(); }

    VazarIcene scene;
    LookState full;
    const BackdropTarget screen{QStringLiteral("main"), std::nullopt};
    const BackdropTarget other{QStringLiteral("side"), std::nullopt};
};

TEST(GiveBack, ASceneNotShownChangesOnlyItsRecord) {
    GiveBackRig h;
    h.putLive(LookRig::head1, lit(1));
    const LookState live = h.store().show().live;
    // Head 3 is not owned by the scene, and naming it does no harm. Head 2 and the main screen
    // aren't named and stay owned.
    h.store().giveBack(h.scene.id, LookRig::ids({LookRig::head1, LookRig::head3}), {h.other});
    EXPECT_EQ(*h.stored().owned, (OwnedAttributes{{idOf(LookRig::head2), {FixtureAttribute::intensity}}}));
    EXPECT_EQ(h.stored().ownedBackdrops, std::vector{h.screen});
    EXPECT_EQ(h.store().show().live, live);
}

TEST(GiveBack, TheSceneShownTakesItsBasesStatesAndBackdrops) {
    GiveBackRig h;
    ShowFile show = h.store().show();
    // Being the active scene is what makes giving back reach the live look as well as the record.
    show.activeSceneID = h.scene.id;
    show.live.states[idOf(LookRig::head1)] = lit(1);
    show.live.states[idOf(LookRig::head2)] = lit(1);
    Backdrop mine;
    mine.canvas = h.other.canvas;
    show.live.backdrops.push_back(mine);
    h.store().setShow(show);
    h.store().giveBack(h.scene.id, LookRig::ids({LookRig::head1, LookRig::head2}), {h.other});
    // The whole state comes from the full look, intensity included, though the scene owned only
    // the colour.
    EXPECT_EQ(h.live(LookRig::head1), lit(0.25, {0, 1, 0}));
    EXPECT_FALSE(h.liveHolds(LookRig::head2));  // the full look has no state for it
    // The base sets no backdrop on that target: the look keeps none for it.
    EXPECT_TRUE(Backdrop::find(h.store().show().live.backdrops, h.other) == nullptr);
    // The show was set directly, which doesn't reach the engine, so giving back must itself send
    // the resulting look.
    EXPECT_EQ(h.target(), h.store().show().live);
}

TEST(GiveBack, AnUnknownOrWholeSceneChangesNothing) {
    GiveBackRig h;
    ShowFile show = h.store().show();
    // Its set of owned parts is never filled in, so there is no record to take parts out of.
    VazarIcene whole;
    whole.id = QUuid::createUuid();
    show.scenes.push_back(whole);
    h.store().setShow(show);
    FieldLog log(h.store());
    h.store().giveBack(QUuid::createUuid(), LookRig::ids({LookRig::head1}), {});
    h.store().giveBack(whole.id, LookRig::ids({LookRig::head1}), {});
    EXPECT_EQ(log.total(), 0);
}

}  // namespace
