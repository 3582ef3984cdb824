/*
 * Checks what the engine works out when a rig is pushed: its tables by fixture id, and the fades
 * that begin when a fixture is disabled or enabled. A fixture counts as disabled while it has a
 * held state, so the fade tests push a rig twice, changing `held` in between, and the engine finds
 * the change by comparing the two. The last two arguments of pushRig are the change time in
 * seconds and the moment of the change. Results are read inside h.locked().
 */
#include <gtest/gtest.h>

#include "EngineHarness.h"
#include "EngineRigs.h"

using namespace lumora;
using namespace lumora::test;

namespace {

using Group = FixtureAttribute;

TEST(EngineRigIntake, DerivesItsTablesFromTheProfiles) {
    PatchedFixture follower = patched(6, "par");
    follower.follows = idOf(5);
    PatchedFixture secondFollower = patched(7, "par");
    // A chain: 7 follows 6, which follows 5. The leaders table must name the end of the chain, so
    // 7 maps to 5 and not to 6.
    secondFollower.follows = idOf(6);
    EngineHarness h;
    h.pushRig(rigOf({patched(1, "hazer"), patched(2, "smoke"), patched(3, "bar"), patched(4, "missing"),
                     patched(5, "par"), follower, secondFollower},
                    {hazerProfile(), smokeProfile(), barProfile(), parProfile()}));
    h.locked([](LightingEngine& e) {
        EXPECT_EQ(e.lightless(), (std::set<QUuid>{idOf(1)}));
        // A smoke machine with a fan channel is a hazer but gives light.
        EXPECT_EQ(e.hazers(), (std::set<QUuid>{idOf(1), idOf(2)}));
        // Fixture 4 has no profile and so gets no entry, which is different from the 0 of a
        // fixture whose profile has no cells.
        EXPECT_EQ(e.cellCounts(), (std::map<QUuid, int>{{idOf(1), 0}, {idOf(2), 0}, {idOf(3), 3}, {idOf(5), 0},
                                                        {idOf(6), 0}, {idOf(7), 0}}));
        EXPECT_EQ(e.leaders(), (std::map<QUuid, QUuid>{{idOf(6), idOf(5)}, {idOf(7), idOf(5)}}));
        // Defaults do not depend on a profile: all seven fixtures have them, the one with the
        // missing profile included.
        EXPECT_EQ(e.defaults().size(), 7u);
        ASSERT_NE(e.fixture(idOf(4)), nullptr);
        EXPECT_EQ(e.fixture(idOf(4))->profileID, "missing");
    });
}

// The tables are built in id order without searching them; they must hold what one insert per
// fixture would: the first fixture of an id, the last cell count of an id with a profile, an id
// lightless or a hazer when any of its fixtures is, in QUuid's own order across its variants.
TEST(EngineRigIntake, TablesOfShuffledDuplicatedIdsOfEveryVariant) {
    const QUuid ids[] = {
        QUuid(),                                                           // null
        QUuid(0x10, 0, 0, 0x00, 0, 0, 0, 0, 0, 0, 0),                      // NCS
        QUuid(0x10, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0),                      // DCE
        QUuid(0x05, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0),                      // Microsoft
        QUuid(0x01, 0, 0, 0xE0, 0, 0, 0, 0, 0, 0, 0),                      // reserved
        QUuid::fromString(QStringLiteral("{6f1a2c3e-1111-4a2b-9c3d-0123456789ab}")),
        QUuid::fromString(QStringLiteral("{6f1a2c3e-1111-4a2b-9c3d-0123456789aa}")),
    };
    const char* profiles[] = {"bar", "hazer", "missing", "par", "smoke"};
    std::vector<PatchedFixture> rig;
    // The steps 3 and 5 share no factor with the lengths 5 and 7, so an id meets a different
    // profile each time it returns. The null id gets fixtures 0, 7 and 14 with "bar", "hazer" and
    // "missing": the first fixture is 0, the cell count is the hazer's 0 and not the bar's 3, and
    // the id is both lightless and a hazer.
    for (int i = 0; i < 20; ++i) {
        PatchedFixture f = patched(i + 1, profiles[(i * 3) % 5]);
        f.id = ids[(i * 5) % 7];
        // The name is the position in the patch, which tells later which of several fixtures with
        // one id was kept.
        f.name = QString::number(i);
        rig.push_back(f);
    }
    const LightingEngine::Rig pushed = rigOf(rig, {hazerProfile(), smokeProfile(), barProfile(), parProfile()});
    // One insert per fixture, as a plain reading of the rules.
    std::map<QUuid, const PatchedFixture*> first;
    std::map<QUuid, int> cells;
    std::set<QUuid> lightless, hazers;
    for (const PatchedFixture& f : pushed.fixtures) {
        // emplace leaves an existing entry alone, so the first fixture wins. The pointer refers
        // into `pushed`, which must outlive the map.
        first.emplace(f.id, &f);
        const auto p = pushed.profiles.find(f.profileID);
        // Without a profile a fixture adds nothing to the tables below, and it does not wipe what
        // an earlier fixture of the same id put there.
        if (p == pushed.profiles.end()) continue;
        // Assignment overwrites, so here the last fixture with a profile wins, the opposite of
        // `first`.
        cells[f.id] = p->second.highestCell(f.mode);
        const auto functions = p->second.functions(f.mode);
        if (p->second.kind == FixtureKind::haze) lightless.insert(f.id);
        // Haze is recognised by the kind of the profile or by its channels, so a smoke machine is
        // a hazer without being lightless.
        if (p->second.kind == FixtureKind::haze || functions.count(ChannelFunction::haze) ||
            functions.count(ChannelFunction::fan))
            hazers.insert(f.id);
    }
    EngineHarness h;
    h.pushRig(pushed);
    h.locked([&](LightingEngine& e) {
        EXPECT_EQ(e.cellCounts(), cells);
        EXPECT_EQ(e.lightless(), lightless);
        EXPECT_EQ(e.hazers(), hazers);
        // Equal sizes together with the lookups below rule out both missing and extra ids.
        ASSERT_EQ(e.defaults().size(), first.size());
        for (const auto& [id, f] : first) {
            ASSERT_NE(e.fixture(id), nullptr);
            EXPECT_EQ(e.fixture(id)->name, f->name);
        }
    });
}

TEST(EngineRigIntake, DisablingFadesAlsoWhenThePatchWasReordered) {
    PatchedFixture a = patched(1, "par"), b = patched(2, "par");
    EngineHarness h;
    h.pushRig(rigOf({a, b}, {parProfile()}), 2, 100);
    b.held = lit(0.8);
    // The order is swapped in the same push that disables b. Comparing by position would pair b
    // with a, so the old and new fixtures must be matched by id.
    h.pushRig(rigOf({b, a}, {parProfile()}), 2, 100);
    h.locked([](LightingEngine& e) {
        EXPECT_EQ(e.disabling().count(idOf(2)), 1u);
        EXPECT_EQ(e.disabling().count(idOf(1)), 0u);
    });
}

TEST(EngineRigIntake, DefaultsCarryTheHomeAttributesOnly) {
    PatchedFixture homed = patched(1, "par");
    FixtureState home = lit(0.6, {0, 1, 0});
    home.pan = 20;
    home.zoom = 0.2;
    // Only the colour and position groups are named, so the intensity of 0.6 and the zoom of 0.2
    // must not reach the defaults.
    homed.home = FixtureHome{home, {Group::color, Group::position}};
    EngineHarness h;
    h.pushRig(rigOf({homed, patched(2, "par")}, {parProfile()}));
    FixtureState expected;
    expected.color = {0, 1, 0};
    expected.pan = 20;
    h.locked([&](LightingEngine& e) {
        EXPECT_EQ(e.defaults().at(idOf(1)), expected);
        EXPECT_EQ(e.defaults().at(idOf(2)), FixtureState{});
    });
}

TEST(EngineRigIntake, ANewHomeShowsAtOnceWhereTheLookHasNoState) {
    PatchedFixture homed = patched(1, "par");
    EngineHarness h;
    h.pushRig(rigOf({homed}, {parProfile()}));
    homed.home = FixtureHome{lit(0.4), {Group::intensity}};
    // The change time of 3 s is there to be ignored: a new home is not a change of the look and
    // starts no fade.
    h.pushRig(rigOf({homed}, {parProfile()}), 3, 10);
    h.locked([&](LightingEngine& e) {
        EXPECT_EQ(e.state(idOf(1), 10).intensity, 0.4);
        EXPECT_TRUE(e.fades().empty());
    });
}

TEST(EngineRigIntake, DisablingAndEnablingFadeTheIntensity) {
    struct Case {
        const char* name;
        double changeTime;
        double enableAt;  // seconds after disabling
        double startLevel;  // of the held intensity 0.8
    };
    // The start level is the held 0.8 times what is left of the fade-out. One second into two, the
    // easing is at a half, giving 0.4; at 0 s nothing is lost yet; once the time has passed, or
    // with no change time at all, it is 0.
    const Case cases[] = {
        {"enabled half way through the fade-out", 2, 1, 0.4},
        {"enabled before the fade-out began", 2, 0, 0.8},
        {"enabled after the fade-out ended", 2, 5, 0},
        {"a change time of 0", 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineHarness h;
        PatchedFixture f = patched(1, "par");
        // Pushed enabled first, since only a fixture that was there before can start a fade-out.
        h.pushRig(rigOf({f}, {parProfile()}), c.changeTime, 100);
        f.held = lit(0.8, {1, 0, 0});
        h.pushRig(rigOf({f}, {parProfile()}), c.changeTime, 100);
        h.locked([&](LightingEngine& e) {
            const auto& disabling = e.disabling();
            ASSERT_EQ(disabling.count(idOf(1)), 1u);
            EXPECT_EQ(disabling.at(idOf(1)), (LightingEngine::Fade{std::make_shared<const FixtureState>(*f.held), 100, c.changeTime, false}));
            // The fade-out ends at 102, so a frame at 105 removes it. Enabling then finds no entry
            // and must take the level as 0, not as the full 0.8.
            if (c.enableAt >= 5) e.advanceFades(100 + c.enableAt);  // a frame drops the finished fade
        });
        f.held.reset();
        h.pushRig(rigOf({f}, {parProfile()}), c.changeTime, 100 + c.enableAt);
        h.locked([&](LightingEngine& e) {
            EXPECT_EQ(e.disabling().count(idOf(1)), 0u);
            const auto& fade = e.fades().at(idOf(1)).at(Group::intensity);
            EXPECT_DOUBLE_EQ(fade.from->intensity, c.startLevel);
            // The fade starts from the held state with its level lowered, so the colour is kept.
            EXPECT_EQ(fade.from->color, (RGB{1, 0, 0}));
            EXPECT_EQ(fade.start, 100 + c.enableAt);
            // With a change time of 0 there is still an entry, one of no length.
            EXPECT_EQ(fade.duration, c.changeTime);
            // Only intensity fades back in.
            EXPECT_EQ(e.fades().at(idOf(1)).size(), 1u);
        });
    }
}

TEST(EngineRigIntake, AFixtureAddedDisabledGetsNoFade) {
    PatchedFixture f = patched(2, "par");
    f.held = lit(1);
    EngineHarness h;
    h.pushRig(rigOf({patched(1, "par")}, {parProfile()}));
    // Fixture 2 was not in the rig before, so there is no light to fade from.
    h.pushRig(rigOf({patched(1, "par"), f}, {parProfile()}), 2, 10);
    h.locked([](LightingEngine& e) {
        EXPECT_TRUE(e.disabling().empty());
        EXPECT_TRUE(e.fades().empty());
    });
}

TEST(EngineRigIntake, AChangedHeldStateIsNotTouched) {
    PatchedFixture f = patched(1, "par");
    f.held = lit(1);
    EngineHarness h;
    h.pushRig(rigOf({patched(1, "par")}, {parProfile()}));
    h.pushRig(rigOf({f}, {parProfile()}), 2, 10);
    f.held = lit(0.5);
    // Already disabled, so this is no new disabling: the fade keeps its start at 10 and its level
    // of 1. Starting again at 11 would make the light jump.
    h.pushRig(rigOf({f}, {parProfile()}), 2, 11);
    h.locked([](LightingEngine& e) {
        EXPECT_EQ(e.disabling().at(idOf(1)).start, 10);
        EXPECT_EQ(*e.disabling().at(idOf(1)).from, lit(1));
    });
}

TEST(EngineRigIntake, ReplacesTheTablesButNotTheLookOrItsFades) {
    EngineHarness h;
    h.pushRig(rigOf({patched(1, "hazer"), patched(2, "par")}, {hazerProfile(), parProfile()}));
    LookState look;
    look.states[idOf(2)] = lit(1);
    h.setLook(look, 4, 10);
    // The hazer leaves the rig while the par's four-second fade is still in progress.
    h.pushRig(rigOf({patched(2, "par")}, {parProfile()}));
    h.locked([&](LightingEngine& e) {
        EXPECT_TRUE(e.hazers().empty());
        EXPECT_TRUE(e.lightless().empty());
        EXPECT_EQ(e.fixture(idOf(1)), nullptr);
        EXPECT_EQ(e.target(), look);
        EXPECT_EQ(e.fades().count(idOf(2)), 1u);
    });
}

TEST(EngineRigIntake, DisablingLevelFollowsTheEasedFadeOut) {
    struct Case {
        double at;
        double level;
    };
    // The fade-out runs from 100 to 102 and is eased by 3t² - 2t³. At 100.5, t is 0.25 and the
    // ease 0.1875 - 0.03125 = 0.15625, which is taken from 1. Times before the start give the full
    // level and times after the end give 0.
    const Case cases[] = {{99, 1}, {100, 1}, {100.5, 1 - 0.15625}, {101, 0.5}, {102, 0}, {110, 0}};
    EngineHarness h;
    PatchedFixture f = patched(1, "par");
    h.pushRig(rigOf({f}, {parProfile()}));
    f.held = lit(1);
    h.pushRig(rigOf({f}, {parProfile()}), 2, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        h.locked([&](LightingEngine& e) {
            EXPECT_DOUBLE_EQ(e.disablingLevel(idOf(1), 1, c.at), c.level);
        });
    }
    h.locked([&](LightingEngine& e) {
        // A fixture without a fade-out is dark, whatever level is passed in.
        EXPECT_EQ(e.disablingLevel(idOf(9), 1, 100), 0);
    });
}

}  // namespace
