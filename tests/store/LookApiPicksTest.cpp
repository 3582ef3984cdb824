// The control API's gobo and prism setters: which wheel slot a word picks, on which channel, and
// which fixtures count.
#include <gtest/gtest.h>

#include "LookRig.h"
#include "engine/RigBuilders.h"

using namespace lumora;
using namespace lumora::test;

namespace {

// Fixture 1: two gobo wheels (a fine channel between them) and a prism; 2: a prism channel
// without a prism slot; 3: a profile the show lacks; 4: a plain par.
struct PickRig : LookHarness {
    PickRig() {
        FixtureProfile spot = profileOf(
            {channel("dim", F::intensity),
             channel("Gobo 1", F::gobo,
                     {capability(0, 9, Kind::open, "Open"), capability(10, 19, Kind::gobo, "Stars big"),
                      capability(20, 29, Kind::gobo, "Star"), capability(30, 39, Kind::goboShake, "Star shake")}),
             fine("Gobo 1 fine", "Gobo 1", F::gobo),
             channel("Gobo 2", F::gobo, {capability(0, 9, Kind::open, "Open"), capability(40, 49, Kind::gobo, "Leaves"),
                                         capability(50, 59, Kind::gobo, "Stars small")}),
             channel("Prism", F::prism, {capability(0, 127, Kind::open, "Out"), capability(128, 255, Kind::prism, "3-facet")})});
        spot.id = QStringLiteral("spot");
        FixtureProfile flat = profileOf({channel("dim", F::intensity), channel("Prism", F::prism, {capability(0, 255, Kind::open, "Out")})});
        flat.id = QStringLiteral("flat");
        ShowFile show = store().show();
        show.profiles[spot.id] = spot;
        show.profiles[flat.id] = flat;
        show.profiles[parProfile().id] = parProfile();
        show.fixtures = {patched(1, "spot", 1, 1), patched(2, "flat", 1, 20), patched(3, "missing", 1, 30), patched(4, "par", 1, 40)};
        FixtureState set;
        set.picks = {{QStringLiteral("Gobo 1"), 20}, {QStringLiteral("Gobo 2"), 40}, {QStringLiteral("Prism"), 128}};
        for (int n : {1, 2, 3}) show.live.states[idOf(n)] = set;
        store().setShow(std::move(show));
        store().pushRig();
    }
    std::map<QString, int> picks(int n) { return store().show().live.states.at(idOf(n)).picks; }
};

using Picks = std::map<QString, int>;

TEST(ApiPicks, AGoboByItsWord) {
    struct Case {
        const char* word;
        Picks spot;
        int given;
    };
    const Case cases[] = {
        {"Star", {{"Gobo 1", 20}, {"Gobo 2", 40}, {"Prism", 128}}, 1},      // the label as said, before one holding it
        {"STARS", {{"Gobo 1", 10}, {"Gobo 2", 40}, {"Prism", 128}}, 1},     // the first label holding it, any case
        {"leaves", {{"Gobo 1", 20}, {"Gobo 2", 40}, {"Prism", 128}}, 1},    // the second wheel when the first has none
        {"small", {{"Gobo 1", 20}, {"Gobo 2", 50}, {"Prism", 128}}, 1},
        {"shake", {{"Gobo 1", 20}, {"Gobo 2", 40}, {"Prism", 128}}, 0},     // not a gobo slot
        {"moon", {{"Gobo 1", 20}, {"Gobo 2", 40}, {"Prism", 128}}, 0},
        {"open", {{"Prism", 128}}, 0},                                       // every wheel opens
        {"No Gobo", {{"Prism", 128}}, 0},
        {"NONE", {{"Prism", 128}}, 0},
        {"off", {{"Prism", 128}}, 0},
    };
    for (const Case& c : cases) {
        PickRig h;
        int given = 0;
        h.store().applyAPIGobo(std::nullopt, QString::fromUtf8(c.word), given);  // nothing selected: no change
        EXPECT_EQ(given, 0) << c.word;
        h.store().setSelection(LookRig::ids({1, 2, 3, 4}));
        h.store().applyAPIGobo(std::nullopt, QString::fromUtf8(c.word), given);
        EXPECT_EQ(given, c.given) << c.word;
        EXPECT_EQ(h.picks(1), c.spot) << c.word;
        // No gobo wheel, no profile: left as they were.
        EXPECT_EQ(h.picks(2), (Picks{{"Gobo 1", 20}, {"Gobo 2", 40}, {"Prism", 128}})) << c.word;
        EXPECT_EQ(h.picks(3), (Picks{{"Gobo 1", 20}, {"Gobo 2", 40}, {"Prism", 128}})) << c.word;
        EXPECT_TRUE(h.picks(4).empty()) << c.word;
    }
}

TEST(ApiPicks, APrismInOrOut) {
    PickRig h;
    ShowFile show = h.store().show();
    show.live.states[idOf(1)].picks.erase(QStringLiteral("Prism"));
    h.store().setShow(show);
    h.store().applyAPIPrism(LookRig::ids({1, 2, 3}), true);
    EXPECT_EQ(h.picks(1).at(QStringLiteral("Prism")), 128);
    EXPECT_FALSE(h.picks(2).contains(QStringLiteral("Prism"))) << "a prism channel without a prism slot goes out";
    EXPECT_EQ(h.picks(3).at(QStringLiteral("Prism")), 128) << "no profile: left alone";
    h.store().applyAPIPrism(LookRig::ids({1}), false);
    EXPECT_EQ(h.picks(1), (Picks{{"Gobo 1", 20}, {"Gobo 2", 40}}));
}

}  // namespace

namespace {

// A busking mapping's paints: the weighted layers that reach a fixture are summed onto it, and a
// dark fixture comes up only when asked to and the amount is above 0.
TEST(PaintMapped, SumsTheLayersThatReachEachFixture) {
    struct Case {
        bool raiseDark;
        double amount;
        double intensity;
    };
    for (const Case& c : {Case{true, 0.5, 1}, Case{true, 0, 0}, Case{false, 1, 0}}) {
        LookRig h;
        const std::map<QUuid, Painted> reds{{idOf(LookRig::head1), Painted{{1, 0, 0}, std::nullopt, {}, std::nullopt}}};
        const std::map<QUuid, Painted> greens{{idOf(LookRig::head1), Painted{{0, 1, 0}, std::nullopt, {}, std::nullopt}},
                                              {idOf(LookRig::leader), Painted{{0, 1, 0}, std::nullopt, {}, std::nullopt}}};
        h.store().paintMapped(LookRig::ids({LookRig::head1, LookRig::follower1}), {{0.5, reds}, {0.5, greens}}, c.raiseDark, c.amount);
        EXPECT_EQ(h.live(LookRig::head1).color, (RGB{0.5, 0.5, 0})) << c.raiseDark << " " << c.amount;
        EXPECT_EQ(h.live(LookRig::head1).intensity, c.intensity) << c.raiseDark << " " << c.amount;
        // The follow group comes along; a fixture no layer reaches is painted with none: black.
        EXPECT_EQ(h.live(LookRig::leader).color, (RGB{0, 0.5, 0}));
        for (int n : {LookRig::follower1, LookRig::follower2}) EXPECT_EQ(h.live(n).color, (RGB{0, 0, 0})) << n;
        EXPECT_FALSE(h.liveHolds(LookRig::head2));
    }
}

}  // namespace
