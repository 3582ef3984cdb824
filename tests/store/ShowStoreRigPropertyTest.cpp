/*
 * Runs long random sequences of rig edits and checks after each step that two rules still hold:
 * fixtures that lead do not share a channel, and no look, group, zone or mapping names a fixture
 * that is not patched. One helper picks random fixtures, another records them in many places of
 * the show, so that later removals and undos have references to clean up. The two checks return an
 * assertion result with a sentence, which lets a failure say what was broken and where.
 */
#include <gtest/gtest.h>

#include <random>

#include "RigBuilders.h"
#include "store/UndoRegistrar.h"

using namespace lumora;
using namespace lumora::test;
using namespace lumora::test::rig;

namespace {

// Whether every fixture id a look names is patched.
::testing::AssertionResult namesOnly(const LookState& look, const std::set<QUuid>& patched, const char* where) {
    // States are keyed by fixture id, while effects hold lists of ids, so a look has two places to
    // search.
    for (const auto& [id, state] : look.states)
        if (!patched.contains(id)) return ::testing::AssertionFailure() << where << " keeps a state of a removed fixture";
    for (const LightEffect& e : look.effects)
        for (const QUuid& id : e.fixtureIDs)
            if (!patched.contains(id)) return ::testing::AssertionFailure() << where << " runs an effect on a removed fixture";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult noDanglingReferences(const ShowStore& store) {
    const ShowFile& show = store.show();
    // Gathered once from the patch; the checks below look ids up in this set, and a miss is a
    // dangling reference.
    std::set<QUuid> patched;
    for (const PatchedFixture& f : show.fixtures) patched.insert(f.id);
    if (auto r = namesOnly(show.live, patched, "the live look"); !r) return r;
    // The blind look is held by the store and not by the show, and it exists only while Blind is
    // on.
    if (store.blind())
        if (auto r = namesOnly(*store.blind(), patched, "Blind"); !r) return r;
    for (const VazarIcene& s : show.scenes) {
        if (auto r = namesOnly(s.look, patched, "a scene"); !r) return r;
        if (s.owned)
            for (const auto& [id, groups] : *s.owned)
                if (!patched.contains(id)) return ::testing::AssertionFailure() << "a scene owns a removed fixture";
    }
    for (const LightPreset& p : show.presets)
        if (auto r = namesOnly(p.look, patched, "a preset"); !r) return r;
    for (const FixtureGroup& g : show.groups)
        for (const QUuid& id : g.fixtureIDs)
            if (!patched.contains(id)) return ::testing::AssertionFailure() << "a group names a removed fixture";
    for (const HouseZone& z : show.houseZones)
        for (const QUuid& id : z.fixtureIDs)
            if (!patched.contains(id)) return ::testing::AssertionFailure() << "a zone names a removed fixture";
    // Only mappings that target a single fixture can dangle this way; the other kinds of target
    // are passed over.
    for (const BuskMapping& m : show.buskMappings)
        if (const auto* one = std::get_if<BuskTarget::Fixture>(&m.target.value); one && !patched.contains(one->id))
            return ::testing::AssertionFailure() << "a mapping acts on a removed fixture";
    return ::testing::AssertionSuccess();
}

// Fixtures that lead (follow nobody, or whose chain is broken) never share a channel.
::testing::AssertionResult leadersApart(const ShowStore& store) {
    const std::vector<PatchedFixture>& fixtures = store.show().fixtures;
    std::map<int, std::vector<const PatchedFixture*>> owner;
    for (const PatchedFixture& f : fixtures) {
        // Followers share their leader's channels on purpose, so they are left out here.
        if (f.leader(fixtures)) continue;
        std::vector<const PatchedFixture*>& channels = owner[f.universe];
        // Indexed by channel number, with slot 0 unused. For a universe seen before, the size is
        // already 513 and the owners found so far stay.
        channels.resize(513, nullptr);
        for (int c = f.address; c < f.address + store.footprint(f); ++c) {
            // Tested before the lookup, which keeps the index inside the list: 8 channels at 506
            // reach 513 and fail here.
            if (c < 1 || c > 512) return ::testing::AssertionFailure() << f.name.toStdString() << " runs past channel 512";
            if (channels[size_t(c)])
                return ::testing::AssertionFailure() << f.name.toStdString() << " overlaps "
                                                     << channels[size_t(c)]->name.toStdString() << " at " << f.universe << "/" << c;
            channels[size_t(c)] = &f;
        }
    }
    return ::testing::AssertionSuccess();
}

// Returns at most that many ids. The same fixture can be drawn twice and the set keeps it once, so
// there may be fewer.
std::set<QUuid> someOf(const ShowStore& store, std::mt19937& random, int most) {
    std::set<QUuid> ids;
    const auto& fixtures = store.show().fixtures;
    // Without this the upper bound size() - 1 would wrap round to a huge index.
    if (fixtures.empty()) return ids;
    const int n = std::uniform_int_distribution(1, most)(random);
    for (int i = 0; i < n; ++i) ids.insert(fixtures[std::uniform_int_distribution<size_t>(0, fixtures.size() - 1)(random)].id);
    return ids;
}

// The operator records the fixtures in every kind of place that can name them.
void nameEverywhere(ShowStore& store, const std::set<QUuid>& ids) {
    FixtureState lit;
    lit.intensity = 1;
    // One change for all the places inside the show. Entries are made only when missing, so
    // repeated calls pile more names onto the same scene, preset, group and zone.
    store.changeShow([&](ShowFile& show) {
        LightEffect effect;
        effect.fixtureIDs.assign(ids.begin(), ids.end());
        if (show.scenes.empty()) show.scenes.emplace_back().owned = OwnedAttributes{};
        if (show.presets.empty()) show.presets.emplace_back();
        if (show.groups.empty()) show.groups.emplace_back();
        if (show.houseZones.empty()) show.houseZones.emplace_back();
        for (const QUuid& id : ids) {
            show.live.states[id] = lit;
            show.scenes[0].look.states[id] = lit;
            (*show.scenes[0].owned)[id] = {FixtureAttribute::intensity};
            show.presets[0].look.states[id] = lit;
            show.groups[0].fixtureIDs.push_back(id);
            show.houseZones[0].fixtureIDs.push_back(id);
            BuskMapping m;
            m.id = QUuid::createUuid();
            m.target.value = BuskTarget::Fixture{id};
            show.buskMappings.push_back(m);
        }
        show.live.effects.push_back(effect);
        show.scenes[0].look.effects.push_back(effect);
        show.presets[0].look.effects.push_back(effect);
    });
    // Blind lies outside the show, so it is written separately: a copy is changed and set back.
    // Once entered here it stays on for the rest of the run.
    if (!store.blind()) store.enterBlind();
    LookState blind = *store.blind();
    for (const QUuid& id : ids) blind.states[id] = lit;
    store.setBlind(std::move(blind));
}

}  // namespace

// A reference or channel clash often shows only after several edits, such as a record, a removal
// and then an undo, which is why the edits run in sequence on one store.
TEST(ShowStoreRigProperty, RandomEditsKeepLeadersApartAndReferencesWhole) {
    // Footprints that fill a universe unevenly: two of 200 leave 112 channels over, and 73 of 7
    // leave one.
    const FixtureProfile types[] = {typeOf(1, "one"), typeOf(7, "seven"), typeOf(16, "sixteen"), typeOf(200, "wide")};
    // Fixed seeds start the generator alike in each run, and a failure prints the seed and step
    // where it happened.
    for (unsigned seed = 1; seed <= 12; ++seed) {
        StoreHarness h;
        ShowStore& store = *h.store;
        std::mt19937 random(seed);
        auto undo = std::make_shared<UndoRegistrar>();
        for (int step = 0; step < 60; ++step) {
            const int op = std::uniform_int_distribution(0, 7)(random);
            std::string did;
            switch (op) {
            case 0: {
                const FixtureProfile& type = types[std::uniform_int_distribution(0, 3)(random)];
                const int universe = std::uniform_int_distribution(1, 3)(random);
                // The count may be 0, so adds that place nothing are mixed in too.
                store.addFixtures(type, "Standard", std::uniform_int_distribution(0, 12)(random), universe);
                did = "add";
                break;
            }
            case 1:
                store.removeFixtures(someOf(store, random, 4));
                did = "remove";
                break;
            case 2:
                store.makeDuplicates(someOf(store, random, 4), std::bernoulli_distribution(0.3)(random), undo);
                did = "duplicate";
                break;
            case 3:
                store.putOnOneAddress(someOf(store, random, 3));
                did = "one address";
                break;
            case 4:
                store.giveOwnAddress(someOf(store, random, 3));
                did = "own address";
                break;
            case 5: {
                const std::set<QUuid> ids = someOf(store, random, 3);
                // The target index is drawn from -1 to one past the size, so positions beyond both
                // ends are tried as well.
                store.moveInNumbering({ids.begin(), ids.end()},
                                      std::uniform_int_distribution(-1, int(store.show().fixtures.size()) + 1)(random), undo);
                did = "renumber";
                break;
            }
            case 6:
                nameEverywhere(store, someOf(store, random, 5));
                did = "record";
                break;
            case 7:
                // Either can be drawn with nothing to undo or redo, as on the first step, and must
                // then leave the show whole.
                if (std::bernoulli_distribution(0.5)(random))
                    undo->undo();
                else
                    undo->redo();
                did = "undo or redo";
                break;
            }
            // Edits without an undo of their own end the history: a redo past them would put copies
            // back on channels taken since.
            if (op == 0 || op == 1 || op == 3 || op == 4 || op == 6) undo->clear();
            // Checked after each edit and not only at the end, so the message names the very edit
            // that broke the rule.
            ASSERT_TRUE(leadersApart(store)) << "seed " << seed << " step " << step << " after " << did;
            ASSERT_TRUE(noDanglingReferences(store)) << "seed " << seed << " step " << step << " after " << did;
        }
    }
}
