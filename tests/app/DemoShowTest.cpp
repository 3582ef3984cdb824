// The demo show built on a fresh store in memory: its rig, patch, places, looks, scenes, zones,
// groups and output.
#include <algorithm>
#include <functional>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "QtPrinters.h"

#include "app/DemoShow.h"
#include "engine/LightingEngine.h"
#include "fixtures/FixtureLibrary.h"
#include "model/geometry/AimGeometry.h"
#include "model/show/SettingsStore.h"
#include "store/ShowStore.h"
#include "support/FakeNetwork.h"
#include "support/ManualClock.h"
#include "support/TestMain.h"

using namespace lumora;

namespace {

// The store's timed work, held until the test runs it.
class HeldTasks final : public TaskScheduler {
public:
    // The delay and the interval are both dropped. One-shot and repeating work is parked alike, so
    // no time passes in a test and a body runs only through `runAll`.
    StoreTaskHandle after(double, std::function<void()> body) override { return hold(std::move(body)); }
    StoreTaskHandle every(double, std::function<void()> body) override { return hold(std::move(body)); }
    // Runs every task once that is not cancelled.
    void runAll() {
        // Iterating over a copy lets a body schedule more work, which appends to `tasks` and could
        // otherwise invalidate the loop. Work added that way waits for the next call. The
        // cancelled flag is read at each task's turn, so a body can still stop one that comes
        // after it.
        const auto now = tasks;
        for (const auto& t : now)
            if (!t->cancelled) t->body();
    }

private:
    // Cancelling only sets a flag. The task and whatever its body captured stay in the list until
    // the scheduler itself is destroyed.
    struct Task final : StoreTask {
        void cancel() override { cancelled = true; }
        bool isCancelled() const override { return cancelled; }
        std::function<void()> body;
        bool cancelled = false;
    };
    // The returned handle and the list share one `Task`, which is how a cancel through the handle
    // becomes visible to `runAll`.
    StoreTaskHandle hold(std::function<void()> body) {
        auto t = std::make_shared<Task>();
        t->body = std::move(body);
        tasks.push_back(t);
        return t;
    }
    std::vector<std::shared_ptr<Task>> tasks;
};

// A fresh store without a show file, as a demo run makes it; `aimSpread` is the stored setting.
struct Demo {
    // `before` runs on the fresh store before the demo is built.
    explicit Demo(std::optional<QString> aimSpread = std::nullopt, const std::function<void(ShowStore&)>& before = {}) {
        // Written before the store exists and before the demo is built, so the setting is in place
        // whenever it is read. With no value given the key stays unset, which is a different case
        // from any stored text.
        if (aimSpread) settings.setValue(QString::fromLatin1(aimSpreadKey), *aimSpread);
        ShowStore::Options options;
        options.library = std::make_unique<FixtureLibrary>(folder.path() + "/Profiles");
        // The environment receives plain pointers to members of this object, so settings, clock,
        // tasks and network must outlive the store.
        ShowStore::Environment env;
        env.settings = &settings;
        env.uptime = &clock;
        env.tasks = &tasks;
        env.network = &network;
        store = std::make_unique<ShowStore>(std::move(options), std::move(env));
        if (before) before(*store);
        makeDemoShow(*store);
    }

    const ShowFile& show() const { return store->show(); }
    // Matches the bare name or the name followed by a space: "Wash" finds "Wash 1" to "Wash 4",
    // and "Uplight 1" would not find an "Uplight 10". Results keep the order of the patch, which
    // several tests rely on. The pointers lead into the show's own fixture list and hold only as
    // long as that list is unchanged.
    std::vector<const PatchedFixture*> named(const QString& base) const {
        std::vector<const PatchedFixture*> out;
        for (const PatchedFixture& f : show().fixtures)
            if (f.name == base || f.name.startsWith(base + QLatin1Char(' '))) out.push_back(&f);
        return out;
    }
    // The name must be one the show has. If two scenes share it, the first in the list is
    // returned, so tests with duplicate names go by position instead.
    const VazarIcene& scene(const QString& name) const {
        return *std::find_if(show().scenes.begin(), show().scenes.end(), [&](const VazarIcene& s) { return s.name == name; });
    }
    // A fixture the look does not mention reads as a default-constructed state, so callers need no
    // presence check. The result is a copy and does not depend on the look staying alive.
    static FixtureState stateIn(const LookState& look, const PatchedFixture* f) {
        const auto found = look.states.find(f->id);
        return found == look.states.end() ? FixtureState() : found->second;
    }

    // Qt replaces the XXXXXX with a unique suffix and removes the folder along with this object,
    // so several demos can exist side by side.
    QTemporaryDir folder{lumora::test::sandboxFolder() + "/demo-XXXXXX"};
    InMemorySettingsStore settings;
    ManualClock clock{1000};
    HeldTasks tasks;
    FakeNetwork network;
    // Declared last and therefore destroyed first, while the members its environment points to
    // still exist.
    std::unique_ptr<ShowStore> store;
};

// One demo built for the tests that only read it.
class DemoShow : public ::testing::Test {
protected:
    // Runs once for the whole suite, so the cost of building is shared. The const reference from
    // `demo()` does not reach through the store pointer, so a test that ticks the engine or runs
    // the held tasks builds its own `Demo` to leave this one as the others expect it.
    static void SetUpTestSuite() { built = new Demo(); }
    static void TearDownTestSuite() {
        // Held by pointer so that the store is torn down here, while the test program is still
        // running, and not among the static objects at exit.
        delete built;
        built = nullptr;
    }
    static const Demo& demo() { return *built; }

private:
    static inline Demo* built = nullptr;
};

TEST_F(DemoShow, BuildsTheRigScenesZonesAndGroupsInOrder) {
    const Demo& d = demo();
    // The total is the sum of the rows: 18 stage fixtures (6 + 4 + 2 + 4 + 2), 8 cans, 6 sconces
    // and 2 hazers.
    EXPECT_EQ(d.show().fixtures.size(), 34u);
    EXPECT_EQ(d.show().trusses.size(), 3u);

    std::vector<QString> scenes;
    for (const VazarIcene& s : d.show().scenes) {
        scenes.push_back(s.name);
        EXPECT_FALSE(s.parentID) << s.name.toStdString();
    }
    EXPECT_EQ(scenes, (std::vector<QString>{"Worship", "Up-tempo", "Message"}));
    EXPECT_EQ(d.scene("Worship").links,
              (std::vector<QString>{QString::fromUtf8(demoSongTitles[0]), QString::fromUtf8(demoSongTitles[1])}));
    EXPECT_TRUE(d.scene("Up-tempo").links.empty());
    EXPECT_TRUE(d.show().presets.empty());

    ASSERT_EQ(d.show().houseZones.size(), 2u);
    const HouseZone& cans = d.show().houseZones[0];
    const HouseZone& sconces = d.show().houseZones[1];
    EXPECT_EQ(cans.name, "Overhead cans");
    EXPECT_EQ(sconces.name, "Sconces");
    EXPECT_FALSE(cans.followsScenes);
    EXPECT_FALSE(sconces.followsScenes);
    std::vector<QUuid> canIDs, sconceIDs;
    for (const PatchedFixture* f : d.named("Overhead can")) canIDs.push_back(f->id);
    for (const PatchedFixture* f : d.named("Wall sconce")) sconceIDs.push_back(f->id);
    // Compared as lists, so a zone must hold its fixtures in patch order and without repeats.
    EXPECT_EQ(cans.fixtureIDs, canIDs);
    EXPECT_EQ(sconces.fixtureIDs, sconceIDs);
    EXPECT_EQ(canIDs.size(), 8u);
    EXPECT_EQ(sconceIDs.size(), 6u);

    // The stage rig in one group, without house lights or hazers; the washes in another.
    ASSERT_EQ(d.show().groups.size(), 2u);
    EXPECT_EQ(d.show().groups[0].name, "Everything");
    EXPECT_EQ(d.show().groups[1].name, "Washes");
    std::set<QUuid> stageRig, washes;
    for (const char* base : {"Front par", "Wash", "Spot", "Uplight", "Pixel bar"})
        for (const PatchedFixture* f : d.named(QString::fromUtf8(base))) stageRig.insert(f->id);
    for (const PatchedFixture* f : d.named("Wash")) washes.insert(f->id);
    // Guards the lookup by name: 6 front pars, 4 washes, 2 spots, 4 uplights and 2 pixel bars. If
    // a base name stopped matching, the set comparison would otherwise run against a smaller rig.
    EXPECT_EQ(stageRig.size(), 18u);
    const auto& everything = d.show().groups[0].fixtureIDs;
    // Turned into a set first, so the order inside a group is left open, unlike that of the house
    // zones.
    EXPECT_EQ(std::set<QUuid>(everything.begin(), everything.end()), stageRig);
    const auto& washGroup = d.show().groups[1].fixtureIDs;
    EXPECT_EQ(std::set<QUuid>(washGroup.begin(), washGroup.end()), washes);

    std::vector<QString> hazers;
    for (const PatchedFixture& f : d.store->hazers()) hazers.push_back(f.name);
    EXPECT_EQ(hazers, (std::vector<QString>{"Hazer 4D", "Hazer 1DX"}));
}

TEST_F(DemoShow, PatchesEachRowAtItsAddressesWithTheBuiltInModes) {
    const Demo& d = demo();
    struct Row {
        const char* base;
        const char* profile;
        const char* mode;  // none: the profile's first
        int universe;
        // The steps between addresses equal the channel count of the mode: 7 for the front pars
        // (1, 8, 15), 12 for the washes (101, 113) and 36 for the pixel bars (401, 437). The
        // second bar ends at 437 + 36 − 1 = 472, below the hazer at 481.
        std::vector<int> addresses;
    } rows[] = {
        {"Front par", "builtin/rgbw-par", "7ch D RGBW S M", 1, {1, 8, 15, 22, 29, 36}},
        {"Wash", "builtin/moving-wash", "12ch", 1, {101, 113, 125, 137}},
        {"Spot", "builtin/moving-spot", "13ch", 1, {201, 214}},
        {"Uplight", "builtin/rgbawuv-par", "8ch D RGBWA+UV S", 1, {301, 309, 317, 325}},
        {"Pixel bar", "builtin/pixel-bar-12", "36ch · Red Green Blue", 1, {401, 437}},
        {"Overhead can", "builtin/dimmer", nullptr, 2, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"Wall sconce", "builtin/dimmer", nullptr, 2, {9, 10, 11, 12, 13, 14}},
        {"Hazer 4D", "builtin/chauvet-hurricane-haze-4d", "2ch", 1, {481}},
        {"Hazer 1DX", "builtin/chauvet-hurricane-haze-1dx", "1ch", 1, {483}},
    };
    // Kept outside the loop, so fixture numbers must rise across the rows as well as within one.
    // This makes the order of the table part of the test; a new row belongs where the demo patches
    // it.
    int number = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.base);
        const std::vector<const PatchedFixture*> fixtures = d.named(QString::fromUtf8(row.base));
        ASSERT_EQ(fixtures.size(), row.addresses.size());
        const auto profile = d.show().profiles.find(QString::fromUtf8(row.profile));
        ASSERT_NE(profile, d.show().profiles.end());
        const QString mode = row.mode ? QString::fromUtf8(row.mode) : profile->second.modes.front().name;
        // The mode is one the profile has, so its channel count spaces the addresses.
        ASSERT_TRUE(profile->second.mode(mode));
        for (size_t i = 0; i < fixtures.size(); ++i) {
            const PatchedFixture& f = *fixtures[i];
            // A fixture alone in its row carries the bare name, while several are counted from 1:
            // "Hazer 4D", but "Spot 1" and "Spot 2".
            EXPECT_EQ(f.name, fixtures.size() == 1 ? QString::fromUtf8(row.base)
                                                   : QString::fromUtf8(row.base) + QLatin1Char(' ') + QString::number(i + 1));
            EXPECT_EQ(f.profileID, profile->first);
            EXPECT_EQ(f.mode, mode);
            EXPECT_EQ(f.universe, row.universe);
            EXPECT_EQ(f.address, row.addresses[i]);
            EXPECT_GT(f.number, number);  // numbered in the order they were patched
            number = f.number;
        }
    }
}

TEST_F(DemoShow, PlacesAndRestsTheFixturesAsStated) {
    const Demo& d = demo();
    using M = PatchedFixture::Mounting;
    // Each entry is the full name of one fixture, so the lookup has to return exactly one match
    // before it is read.
    struct Place {
        const char* name;
        Vec3 position;
        M mounting;
        double restPan, restTilt;
    } places[] = {
        {"Uplight 1", {-4.5, 0.2, -3.6}, M::standing, 180, 12},
        {"Uplight 2", {-1.5, 0.2, -3.6}, M::standing, 180, 12},
        {"Uplight 3", {1.5, 0.2, -3.6}, M::standing, 180, 12},
        {"Uplight 4", {4.5, 0.2, -3.6}, M::standing, 180, 12},
        {"Pixel bar 1", {-2.2, 0.15, -3.1}, M::standing, 180, 10},
        {"Pixel bar 2", {2.2, 0.15, -3.1}, M::standing, 180, 10},
        {"Hazer 4D", {-5.4, 0.15, -3.5}, M::standing, 0, 0},  // rest as patched: not checked
        {"Hazer 1DX", {5.4, 0.15, -3.5}, M::standing, 0, 0},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        const std::vector<const PatchedFixture*> found = d.named(QString::fromUtf8(p.name));
        ASSERT_EQ(found.size(), 1u);
        EXPECT_NEAR(found[0]->position.x, p.position.x, 1e-9);
        EXPECT_NEAR(found[0]->position.y, p.position.y, 1e-9);
        EXPECT_NEAR(found[0]->position.z, p.position.z, 1e-9);
        EXPECT_EQ(found[0]->mounting, p.mounting);
        EXPECT_FALSE(found[0]->houseStyle);
        // Searching backwards from position 0 can only match at the start, which makes this a test
        // for names beginning with "Hazer". Their rest angles in the table are fillers.
        if (std::string(p.name).rfind("Hazer", 0) != 0) {
            EXPECT_EQ(found[0]->restPan, p.restPan);
            EXPECT_EQ(found[0]->restTilt, p.restTilt);
        }
    }

    // The hung fixtures sit just under their trusses: the front pars at x −5 ... 5 under the
    // front-of-house truss, the washes and spots under the overhead and upstage ones.
    const double trussHeight = 6 - 0.2;
    // Height is checked as a range because it is only known to lie a little below the truss: 6 −
    // 0.2 = 5.8 at the top and 5.8 − 0.6 = 5.2 at the bottom. The positions across and in depth
    // are checked exactly, in patch order from left to right.
    struct Hung {
        const char* base;
        std::vector<double> xs;
        double z;
    } hung[] = {{"Front par", {-5, -3, -1, 1, 3, 5}, 5.5}, {"Wash", {-4.5, -1.5, 1.5, 4.5}, -0.8}, {"Spot", {-3, 3}, -3.04}};
    for (const Hung& h : hung) {
        SCOPED_TRACE(h.base);
        const std::vector<const PatchedFixture*> fixtures = d.named(QString::fromUtf8(h.base));
        ASSERT_EQ(fixtures.size(), h.xs.size());
        for (size_t i = 0; i < fixtures.size(); ++i) {
            EXPECT_NEAR(fixtures[i]->position.x, h.xs[i], 1e-9);
            EXPECT_NEAR(fixtures[i]->position.z, h.z, 1e-9);
            EXPECT_LT(fixtures[i]->position.y, trussHeight);
            EXPECT_GT(fixtures[i]->position.y, trussHeight - 0.6);
            EXPECT_EQ(fixtures[i]->mounting, M::hanging);
        }
    }
    for (const PatchedFixture* f : d.named("Front par")) {
        EXPECT_EQ(f->restPan, 180);
        EXPECT_EQ(f->restTilt, 38);
    }

    // House lights: cans hang under the ceiling facing the house, sconces stand on the side walls.
    for (const PatchedFixture* f : d.named("Overhead can")) {
        EXPECT_EQ(f->houseStyle, HouseStyle::can);
        EXPECT_EQ(f->mounting, M::hanging);
        EXPECT_NEAR(f->position.y, 6.95, 1e-9);
        EXPECT_GT(f->position.z, 4);  // over the house, past the deck's front
        EXPECT_EQ(f->yaw, 0);
        EXPECT_EQ(f->restTilt, 0);
        EXPECT_FALSE(f->mount);
    }
    for (const PatchedFixture* f : d.named("Wall sconce")) {
        EXPECT_EQ(f->houseStyle, HouseStyle::sconce);
        EXPECT_EQ(f->mounting, M::standing);
        // The absolute value covers both walls with one check. The sign of x then decides the
        // turn: a sconce at −8.92 has yaw 90 and one at 8.92 has yaw 270, half a turn apart.
        EXPECT_NEAR(std::abs(f->position.x), 8.92, 1e-9);
        EXPECT_EQ(f->yaw, f->position.x < 0 ? 90 : 270);
    }
}

TEST_F(DemoShow, LooksOfTheThreeScenes) {
    const Demo& d = demo();
    const LookState& worship = d.scene("Worship").look;
    const LookState& upTempo = d.scene("Up-tempo").look;
    const LookState& message = d.scene("Message").look;
    struct Colour {
        const char* base;
        // Points into the shared demo. The address also tells the scenes apart when the failure
        // message is put together, so two looks with equal contents would still be named
        // correctly.
        const LookState* look;
        double intensity;
        std::optional<RGB> color;  // none: not checked
    } colours[] = {
        {"Front par", &worship, 0.7, RGB{1.0, 0.85, 0.7}},
        {"Spot", &worship, 1, RGB{1, 1, 1}},
        {"Uplight", &worship, 1, RGB{0.25, 0.0, 1.0}},
        {"Pixel bar", &worship, 0.9, std::nullopt},
        {"Wash", &worship, 1, std::nullopt},
        {"Front par", &upTempo, 0.7, RGB{1.0, 0.85, 0.7}},
        {"Front par", &message, 1, RGB{1.0, 0.8, 0.6}},
        {"Wash", &message, 0, std::nullopt},
        {"Spot", &message, 0, std::nullopt},
        {"Uplight", &message, 0, std::nullopt},
    };
    for (const Colour& c : colours) {
        SCOPED_TRACE(std::string(c.base) + (c.look == &worship ? " in Worship" : c.look == &upTempo ? " in Up-tempo" : " in Message"));
        for (const PatchedFixture* f : d.named(QString::fromUtf8(c.base))) {
            const FixtureState s = Demo::stateIn(*c.look, f);
            EXPECT_EQ(s.intensity, c.intensity);
            if (c.color) {
                EXPECT_EQ(s.color, *c.color);
            }
        }
    }

    // The washes and the pixel bars each carry one gradient, running left to right.
    const auto washes = d.named("Wash");
    // Front and back are the leftmost and rightmost wash, because the washes are patched from left
    // to right. Their colours are therefore the two ends of the gradient.
    const FixtureState first = Demo::stateIn(worship, washes.front()), last = Demo::stateIn(worship, washes.back());
    ASSERT_TRUE(first.gradient);
    EXPECT_EQ(first.color, (RGB{1.0, 0.0, 0.5}));
    EXPECT_EQ(last.color, (RGB{0.0, 0.6, 1.0}));
    // Each wash must carry an equal gradient, the same one as the first, and not one of its own.
    for (const PatchedFixture* f : washes) EXPECT_EQ(Demo::stateIn(worship, f).gradient, first.gradient);
    const auto bars = d.named("Pixel bar");
    const FixtureState bar = Demo::stateIn(worship, bars.front());
    ASSERT_TRUE(bar.gradient);
    // Different ids keep the two gradients separate, so the bars do not continue the run of the
    // washes.
    EXPECT_NE(bar.gradient->id, first.gradient->id);
    // Cells count from 1. Cell 1 of the first bar and cell 12 of the last are the outer ends of
    // the 24 cells, which shows that one gradient spans both bars instead of starting again on the
    // second. `at` throws when a cell is absent, and the test then fails.
    EXPECT_EQ(bar.cells.at(1).color, (RGB{1.0, 0.0, 0.4}));
    EXPECT_EQ(Demo::stateIn(worship, bars.back()).cells.at(12).color, (RGB{0.0, 0.7, 1.0}));

    for (const PatchedFixture* f : d.named("Spot")) {
        const FixtureState s = Demo::stateIn(worship, f);
        EXPECT_EQ(s.picks.at("Gobo"), 16);
        EXPECT_EQ(s.goboSpin, 0.3);
    }

    // The washes move in a figure eight in Worship and still in Up-tempo; Up-tempo adds its own.
    ASSERT_EQ(worship.effects.size(), 1u);
    // Bound only after the size has been asserted, as the reference would otherwise lead to no
    // element.
    const LightEffect& eight = worship.effects[0];
    EXPECT_EQ(eight.kind, LightEffect::Kind::position);
    EXPECT_EQ(eight.pattern, PositionPattern::figureEight);
    EXPECT_EQ(eight.beats, 16);
    ASSERT_TRUE(eight.boxes);
    // One box for each of the four washes.
    EXPECT_EQ(eight.boxes->size(), 4u);
    for (const auto& [id, box] : *eight.boxes) {
        // Only the size of each box is checked, 24 in pan and 12 in tilt, and not where it lies.
        EXPECT_NEAR(box.panMax - box.panMin, 24, 1e-9);
        EXPECT_NEAR(box.tiltMax - box.tiltMin, 12, 1e-9);
    }
    std::vector<LightEffect::Kind> kinds;
    for (const LightEffect& e : upTempo.effects) kinds.push_back(e.kind);
    // The order counts as well as the kinds: the position effect comes first, which the check of
    // its id below depends on.
    EXPECT_EQ(kinds, (std::vector<LightEffect::Kind>{LightEffect::Kind::position, LightEffect::Kind::dimmer,
                                                     LightEffect::Kind::colorFade}));
    // The same id shows that Up-tempo carries on the very effect Worship has, not a second one
    // that looks like it.
    EXPECT_EQ(upTempo.effects[0].id, eight.id);
    EXPECT_TRUE(message.effects.empty());

    // No haze value is a state of its own, distinct from the explicit off that Message has.
    // Worship must hold none at all.
    EXPECT_FALSE(d.scene("Worship").haze);
    EXPECT_EQ(d.scene("Up-tempo").haze, SceneHaze::at(0.35));
    EXPECT_EQ(d.scene("Message").haze, SceneHaze::off());
}

// Distance from a point to the beam's line.
double missBy(const PatchedFixture& f, const FixtureState& s, const Vec3& target) {
    // `beamDirection` has to give a vector of length 1, since the dot product below is taken as
    // the distance along the beam.
    const Vec3 d = beamDirection(f, s.pan, s.tilt);
    const Vec3 v = target - f.position;
    const double along = v.dot(d);
    // A target behind the head counts with its full distance. Without this case a beam pointing
    // exactly away from a target 5 units off would lie on the same line and score a miss of 0.
    return along < 0 ? v.length() : (v - d * along).length();
}

TEST_F(DemoShow, HeadsAimAtTheirPointsWithTheStoredSpread) {
    const Demo& d = demo();
    const LookState& worship = d.scene("Worship").look;
    // All four washes share one target point, and the two spots share another half a unit nearer
    // in z. Heads that fan out would miss by more than the tolerance.
    for (const PatchedFixture* f : d.named("Wash")) EXPECT_LT(missBy(*f, Demo::stateIn(worship, f), {0, 0, 1}), 0.05);
    for (const PatchedFixture* f : d.named("Spot")) EXPECT_LT(missBy(*f, Demo::stateIn(worship, f), {0, 0, 0.5}), 0.05);

    // Gathers pan and tilt for the four washes and then the two spots. The fixed order makes two
    // demos comparable pair by pair, and the values are copied, so a temporary `Demo` may end with
    // its statement.
    const auto aims = [](const Demo& demo) {
        std::vector<std::pair<double, double>> out;
        for (const char* base : {"Wash", "Spot"})
            for (const PatchedFixture* f : demo.named(QString::fromUtf8(base))) {
                const FixtureState s = Demo::stateIn(demo.scene("Worship").look, f);
                out.emplace_back(s.pan, s.tilt);
            }
        return out;
    };
    // Comes from the demo with no stored setting, so the comparisons below also establish that
    // "together" is the default.
    const auto together = aims(d);
    EXPECT_EQ(aims(Demo(QStringLiteral("together"))), together);
    EXPECT_EQ(aims(Demo(QStringLiteral("sideways"))), together);  // names no spread
    // One differing pair among the six is enough here. How far apart the spaced heads aim is not
    // pinned down.
    EXPECT_NE(aims(Demo(QStringLiteral("spaced"))), together);
}

TEST_F(DemoShow, EndsWithWorshipLiveNothingSelectedAndTheHouseAtSixty) {
    const Demo& d = demo();
    EXPECT_EQ(d.store->currentSceneID(), d.scene("Worship").id);
    EXPECT_TRUE(d.store->selection().empty());
    const LookState& live = d.show().live;
    for (const PatchedFixture* f : d.named("Front par")) EXPECT_EQ(Demo::stateIn(live, f).intensity, 0.7);
    // Front pars at 0.7 would fit Up-tempo too. A single effect fits only Worship, since Up-tempo
    // has three and Message none.
    EXPECT_EQ(live.effects.size(), 1u);
    // Scenes leave the house lights alone, so they keep the level set before Worship came up.
    for (const char* base : {"Overhead can", "Wall sconce"})
        for (const PatchedFixture* f : d.named(QString::fromUtf8(base))) EXPECT_EQ(Demo::stateIn(live, f).intensity, 0.6);
}

// The demo's MIDI input has something to play: the busking demonstration, aimed at "Washes".
TEST_F(DemoShow, MapsTheBuskingDemonstrationOnTheWashes) {
    const Demo& d = demo();
    const auto washes = std::find_if(d.show().groups.begin(), d.show().groups.end(),
                                     [](const FixtureGroup& g) { return g.name == "Washes"; });
    ASSERT_NE(washes, d.show().groups.end());
    const std::vector<BuskMapping>& mappings = d.show().buskMappings;
    ASSERT_FALSE(mappings.empty());
    const MidiMessage first{MidiMessage::Kind::note, 0, 48};
    EXPECT_EQ(mappings.front().message, first);
    // The mapping refers to its group by id and not by name, which is why the group is looked up
    // first.
    EXPECT_EQ(mappings.front().target, (BuskTarget{BuskTarget::Group{washes->id}}));
    // Nothing is played in this test, so the message on record must have been left by building the
    // demo.
    ASSERT_TRUE(d.store->lastMidi().has_value());
    EXPECT_EQ(d.store->lastMidi()->did, "Amber on Washes");
}

TEST_F(DemoShow, TheEngineRendersWorshipAndTheHouseLevels) {
    Demo d;
    LightingEngine& engine = d.store->engine();
    // Later than the clock, which stands still in this test; the engine is simply handed the time
    // to render.
    const double t = d.clock.uptime() + 1;
    // The lambda captures by reference and the result is read right afterwards, so the test relies
    // on `sync` returning only once the tick has run.
    engine.queue().sync([&] { engine.tick(t); });
    std::map<int, Bytes> universes;
    {
        // The lock is held just long enough to copy the frame. The checks then work on the copy.
        std::lock_guard guard(engine.lock);
        universes = engine.latest().universes;
    }
    // Asserted before indexing, because `operator[]` would add an empty universe for a key that is
    // not there. The expected dimmer value is 0.7 × 255 = 178.5, and the tolerance of 1 admits
    // rounding either way.
    ASSERT_TRUE(universes.contains(1));
    ASSERT_TRUE(universes.contains(2));
    // Each front par's first channel is its dimmer, at 0.7.
    for (int address : {1, 8, 15, 22, 29, 36}) EXPECT_NEAR(universes[1][size_t(address - 1)], 0.7 * 255, 1) << address;
    // The cans and sconces, one dimmer channel each, at 0.6; nothing after them.
    for (int address = 1; address <= 14; ++address) EXPECT_NEAR(universes[2][size_t(address - 1)], 0.6 * 255, 1) << address;
    // Addresses count from 1 and bytes from 0, so index 14 is address 15, the first one after the
    // last sconce.
    EXPECT_EQ(universes[2][14], 0);
}

TEST_F(DemoShow, ScenesAlreadyInTheStoreAreNeitherTakenNorHazed) {
    // One scene with a name of its own and one that shares its name with a demo scene, so that a
    // lookup by name could pick the wrong one.
    VazarIcene opening, oldMessage;
    opening.id = QUuid::createUuid();
    opening.name = QStringLiteral("Opening");
    oldMessage.id = QUuid::createUuid();
    oldMessage.name = QStringLiteral("Message");
    const Demo d(std::nullopt, [&](ShowStore& store) {
        ShowFile show = store.show();
        // The show is changed as a copy and handed back through `setShow`, before the demo adds
        // its scenes.
        show.scenes = {opening, oldMessage};
        store.setShow(std::move(show));
    });

    ASSERT_EQ(d.show().scenes.size(), 5u);
    // The scenes are compared whole, so any haze, link or look added to an older scene would show
    // up here.
    EXPECT_EQ(d.show().scenes[0], opening);
    EXPECT_EQ(d.show().scenes[1], oldMessage);
    EXPECT_EQ(d.store->currentSceneID(), d.show().scenes[2].id);
    EXPECT_EQ(d.show().scenes[2].name, "Worship");
    // Read by position, since a search for "Message" would stop at the older scene at index 1. The
    // demo's three scenes follow the two existing ones, at 2, 3 and 4.
    EXPECT_EQ(d.show().scenes[4].name, "Message");
    EXPECT_EQ(d.show().scenes[4].haze, SceneHaze::off());
}

TEST_F(DemoShow, SendsBothUniversesAndWritesNothing) {
    Demo d;
    // Runs the work the store has put off, so that a save waiting there would have happened before
    // the checks.
    d.tasks.runAll();
    EXPECT_FALSE(d.store->fileURL());
    EXPECT_EQ(d.store->savesWritten(), 0);
    // Lists plain files at the top of the folder only; a subfolder such as the one for profiles
    // would not count.
    EXPECT_TRUE(QDir(d.folder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());

    const OutputSettings& output = d.show().output;
    EXPECT_TRUE(output.enabled);
    std::set<int> artNet;
    for (const UniverseRoute& r : output.universes)
        if (r.artNet) artNet.insert(r.universe);
    // The set must match exactly: an Art-Net route for a further universe fails the test just as
    // the lack of one does.
    EXPECT_EQ(artNet, (std::set<int>{1, 2}));
}

}  // namespace
