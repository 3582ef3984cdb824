/*
 * Checks how screens take their colours from the stage lights. Fixtures are first filtered to
 * those that can give a colour; the resulting lights, together with the fixture states, then yield
 * a mean colour, a gradient along an axis or a short list of main colours. Resolve applies these
 * to the backdrops of a look that follow the lights and leaves the rest alone. The helpers build
 * fixtures, profiles and states with numbered ids, so a light and its state are matched by number.
 */
#include "model/screens/LumoraPalette.h"

#include <gtest/gtest.h>

using namespace lumora;
namespace LP = lumora::LumoraPalette;

namespace {

// The same number gives the same id each time, which links fixtures, lights and states. The fixed
// second field keeps the id for 0 from being null.
QUuid lightID(int n) { return QUuid(uint(n), 0xc010, 0, 0, 0, 0, 0, 0, 0, 0, 0); }

// Builds a profile with a single mode and one channel per function, named c1, c2 and so on. The
// mode is called "Standard" because the fixture helper asks for that name.
FixtureProfile profileWith(const QString& id, std::vector<ChannelFunction> functions,
                           FixtureKind kind = FixtureKind::par) {
    FixtureProfile p;
    p.id = id;
    p.model = id;
    p.kind = kind;
    FixtureProfile::ModeDef mode{QStringLiteral("Standard"), {}};
    int n = 0;
    for (ChannelFunction f : functions) {
        const QString name = QStringLiteral("c%1").arg(++n);
        ChannelDef def;
        def.name = name;
        def.function = f;
        p.channels[name] = def;
        mode.channels.push_back(name);
    }
    // Adds an empty slot and a channel name that has no definition. The filter has to get past
    // both in any profile built here.
    mode.channels.push_back(std::nullopt);
    mode.channels.push_back(QStringLiteral("nowhere"));
    p.modes.push_back(mode);
    return p;
}

PatchedFixture fixture(int n, const QString& profile, Vec3 at = {}) {
    PatchedFixture f;
    f.id = lightID(n);
    f.number = n;
    f.profileID = profile;
    f.mode = QStringLiteral("Standard");
    f.position = at;
    return f;
}

FixtureState paletteLit(double intensity, RGB color) {
    FixtureState s;
    s.intensity = intensity;
    s.color = color;
    return s;
}

// Compares within a small tolerance, as means and interpolated stops are not exact in binary.
void expectRGB(const RGB& got, const RGB& want) {
    EXPECT_NEAR(got.r, want.r, 1e-9);
    EXPECT_NEAR(got.g, want.g, 1e-9);
    EXPECT_NEAR(got.b, want.b, 1e-9);
}

std::map<QString, FixtureProfile> profiles() {
    // Red and green without blue are enough to count, and so is a colour wheel. The others must
    // drop out: "dim" has no colour channel, "fog" has red but is a haze machine, and "bare" has
    // no modes at all.
    return {{"rgb", profileWith("rgb", {ChannelFunction::intensity, ChannelFunction::red, ChannelFunction::green})},
            {"wheel", profileWith("wheel", {ChannelFunction::colorWheel})},
            {"dim", profileWith("dim", {ChannelFunction::intensity, ChannelFunction::pan, ChannelFunction::tilt})},
            {"fog", profileWith("fog", {ChannelFunction::red}, FixtureKind::haze)},
            {"bare", FixtureProfile{}}};
}

// The stored colour differs from what the lights in these tests produce, so a rewritten backdrop
// can be told from an untouched one. The 0.6 turns up again as the amount of a new tint.
Backdrop following(BackdropFollow::Mode mode, const QString& canvas = "main") {
    Backdrop b;
    b.canvas = canvas;
    b.media = ScreenMedia::colorMedia({0.2, 0.3, 0.4, 1});
    b.follow = BackdropFollow{mode, std::nullopt, 0.6};
    return b;
}

}  // namespace

TEST(LumoraPalette, OnlyFixturesThatCanGiveAColourCount) {
    auto f = [](int n, const char* profile) { return fixture(n, profile); };
    PatchedFixture house = f(3, "rgb");
    house.houseStyle = HouseStyle::can;
    PatchedFixture fromScreen = f(4, "rgb");
    fromScreen.colorFromScreen = true;
    PatchedFixture notFromScreen = f(5, "rgb");
    // An explicit false must act like an unset value, so this fixture stays in.
    notFromScreen.colorFromScreen = false;
    PatchedFixture held = f(6, "rgb");
    held.held = FixtureState{};
    PatchedFixture otherMode = f(11, "wheel");
    otherMode.mode = "missing";  // falls back to the first mode
    // Fixture 10 names a profile that is not in the map. Numbers 3, 4, 7, 8, 9 and 10 are out in
    // both cases, and 6 depends on the flag because it is held.
    const std::vector<PatchedFixture> fixtures{
        f(1, "rgb"), f(2, "wheel"), house, fromScreen, notFromScreen, held, f(7, "dim"), f(8, "fog"), f(9, "bare"),
        f(10, "unknown"), otherMode};
    struct Case {
        const char* name;
        bool includeHeld;
        std::vector<int> kept;
    } cases[] = {
        {"held left out", false, {1, 2, 5, 11}},
        {"held counted", true, {1, 2, 5, 6, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QUuid> ids;
        for (const LP::Light& l : LP::vazari(fixtures, profiles(), c.includeHeld)) ids.push_back(l.id);
        std::vector<QUuid> want;
        for (int n : c.kept) want.push_back(lightID(n));
        // Compares in order as well, so the filter must keep the order of the fixtures.
        EXPECT_EQ(ids, want);
    }
    // Without profiles there is nothing to show that a fixture has colour, so none is kept.
    EXPECT_TRUE(LP::vazari(fixtures, {}, true).empty());
}

TEST(LumoraPalette, ColoursAndTheirMeanFollowLevels) {
    // All three lights stand at the origin, as position plays no part in the mean.
    const std::vector<LP::Light> lights{{lightID(1), {}}, {lightID(2), {}}, {lightID(3), {}}};
    // A light gives its colour times its intensity, and its level is the largest channel of that.
    // The sum is scaled so that its largest channel is 1: red at 0.75 plus blue at 0.25 is (0.75,
    // 0, 0.25), which becomes (1, 0, 1/3). A level must be above 0.02 to count, so 0.04 × 0.5 is
    // left out. Intensity and channels are clamped to 0 to 1 first.
    struct Case {
        const char* name;
        std::map<QUuid, FixtureState> states;
        std::optional<RGB> color;
        size_t colours;
    } cases[] = {
        {"half orange at full", {{lightID(1), paletteLit(1, {0.5, 0.25, 0})}}, RGB{1, 0.5, 0}, 1},
        {"level exactly 0.02 left out", {{lightID(1), paletteLit(0.04, {0.5, 0, 0})}}, std::nullopt, 0},
        {"red 0.75 and blue 0.25",
         {{lightID(1), paletteLit(0.75, {1, 0, 0})}, {lightID(2), paletteLit(0.25, {0, 0, 1})}},
         RGB{1, 0, 1.0 / 3},
         2},
        {"all dark", {{lightID(1), paletteLit(0, {1, 0, 0})}, {lightID(2), paletteLit(1, {0, 0, 0})}}, std::nullopt, 0},
        {"out of range clamped", {{lightID(3), paletteLit(7, {2, -1, 0.5})}}, RGB{1, 0, 0.5}, 1},
        {"no states", {}, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LP::colors(lights, c.states).size(), c.colours);
        const std::optional<RGB> got = LP::color(lights, c.states);
        // Fatal because the next line dereferences both when a colour was found.
        ASSERT_EQ(got.has_value(), c.color.has_value());
        if (got) expectRGB(*got, *c.color);
    }
    const auto one = LP::colors(lights, {{lightID(1), paletteLit(1, {0.5, 0.25, 0})}});
    ASSERT_EQ(one.size(), 1u);
    // Full intensity with a largest channel of 0.5 gives level 0.5, so a dim colour weighs less
    // even at full.
    EXPECT_DOUBLE_EQ(one[0].level, 0.5);
}

TEST(LumoraPalette, GradientRunsAlongTheAxis) {
    const RGB red{1, 0, 0}, blue{0, 0, 1}, green{0, 1, 0};
    // Lights close together along the axis form one run, which gives one stop. At 0, 0.2 and 0.4
    // the neighbours are equally near, yet green starts a new run; closeness to the previous light
    // alone must not chain them all together. Red and blue merge to (1, 0, 1). A gap of 0.25 still
    // merges, while 0.3 splits. A single run gives its colour twice, so a gradient has two ends.
    struct Case {
        const char* name;
        std::vector<std::pair<double, RGB>> lights;  // x and colour, each at full
        std::vector<RGB> stops;
    } cases[] = {
        {"0, 0.25, 0.5 make two runs", {{0, red}, {0.25, blue}, {0.5, green}}, {{1, 0, 1}, green}},
        {"0, 0.2, 0.4 make two runs", {{0, red}, {0.2, blue}, {0.4, green}}, {{1, 0, 1}, green}},
        {"0 and 0.3 make two runs", {{0, red}, {0.3, blue}}, {red, blue}},
        {"one light gives two equal stops", {{5, green}}, {green, green}},
        {"sorted by key", {{2, blue}, {-1, red}}, {red, blue}},
        {"none lit", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<LP::Light> lights;
        std::map<QUuid, FixtureState> states;
        int n = 0;
        for (const auto& [x, rgb] : c.lights) {
            // The number goes up here and is used again below, so the light and its state get the
            // same id.
            lights.push_back({lightID(++n), {x, 0, 0}});
            states[lightID(n)] = paletteLit(1, rgb);
        }
        // Eight is the largest number of stops; these cases stay below it, so their runs come back
        // without resampling.
        const std::vector<RGB> got = LP::gradient(lights, states, 8, {1, 0, 0});
        ASSERT_EQ(got.size(), c.stops.size());
        for (size_t i = 0; i < got.size(); ++i) expectRGB(got[i], c.stops[i]);
    }
}

TEST(LumoraPalette, TwelveLightsResampleToEightStops) {
    std::vector<LP::Light> lights;
    std::map<QUuid, FixtureState> states;
    // The lights stand 1 apart, too far to merge, so there are twelve runs for eight stops. Green
    // rises evenly from 0 to 1, which makes a stop's position readable from its green value.
    for (int i = 0; i < 12; ++i) {
        lights.push_back({lightID(i), {double(i), 0, 0}});
        states[lightID(i)] = paletteLit(1, {1, double(i) / 11, 0});
    }
    // Stops are spread evenly from the first run to the last, 11/7 apart, so both ends match a
    // light exactly. Green grows by 1/11 per run, so it is 1/7 at stop 1.
    const std::vector<RGB> stops = LP::gradient(lights, states, 8, {1, 0, 0});
    ASSERT_EQ(stops.size(), 8u);
    expectRGB(stops.front(), {1, 0, 0});
    expectRGB(stops.back(), {1, 1, 0});
    // Stop 1 lies at h = 11/7 between runs 1 and 2.
    expectRGB(stops[1], {1, (1 + 4.0 / 7) / 11, 0});
}

TEST(LumoraPalette, LightsAtOneKeyMergeAndTheAxisSetsTheDirection) {
    // The first two lights share a position and so must give one mixed stop, whichever way the
    // axis points.
    const std::vector<LP::Light> lights{{lightID(1), {1, 0, 0}}, {lightID(2), {1, 0, 0}}, {lightID(3), {5, 0, 0}}};
    const std::map<QUuid, FixtureState> states{
        {lightID(1), paletteLit(1, {1, 0, 0})}, {lightID(2), paletteLit(1, {0, 0, 1})}, {lightID(3), paletteLit(1, {0, 1, 0})}};
    const std::vector<RGB> forward = LP::gradient(lights, states, 8, {1, 0, 0});
    // Turning the axis round negates the keys, so the light at x = 5 now comes first.
    const std::vector<RGB> backward = LP::gradient(lights, states, 8, {-1, 0, 0});
    ASSERT_EQ(forward.size(), 2u);
    expectRGB(forward[0], {1, 0, 1});
    expectRGB(forward[1], {0, 1, 0});
    expectRGB(backward[0], {0, 1, 0});
}

TEST(LumoraPalette, GradientAxisComesFromWhereTheScreenHangs) {
    // This canvas has no placement, so it has no direction in the room and the axis falls back to
    // x.
    ScreenCanvas plain;
    plain.id = "plain";
    ScreenCanvas turned;
    turned.id = "turned";
    turned.placement = ScreenPlacement{{0, 3, -4}, 6, 90};
    ScreenArea side;
    side.id = "side";
    side.placement = ScreenAreaPlacement{{0, 3, -4}, 1, 1, 90, 0, 0};
    ScreenArea flat;
    flat.id = "flat";
    // The areas are copied here, and the canvas is copied again into the list below, so both must
    // be complete before that point.
    turned.areas = {side, flat};
    const std::vector<ScreenCanvas> canvases{plain, turned};
    // The axis is the screen's own horizontal direction: turning x by 90° of yaw gives (0, 0, -1).
    // A placed area supplies its own yaw. An unplaced or unknown area uses the canvas, and an
    // unknown or unplaced canvas gives plain x.
    struct Case {
        const char* name;
        QString canvas;
        std::optional<QString> area;
        Vec3 axis;
    } cases[] = {
        {"no canvas (an output)", "output:x", std::nullopt, {1, 0, 0}},
        {"canvas not in the room", "plain", std::nullopt, {1, 0, 0}},
        {"canvas turned 90°", "turned", std::nullopt, {0, 0, -1}},
        {"area placed at yaw 90°", "turned", QString("side"), {0, 0, -1}},
        {"unplaced area takes its canvas", "turned", QString("flat"), {0, 0, -1}},
        {"unknown area takes its canvas", "turned", QString("gone"), {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Backdrop b;
        b.canvas = c.canvas;
        b.area = c.area;
        const Vec3 axis = LP::gradientAxis(b, canvases);
        // The cosine of 90° is not exactly 0 in floating point, so the axis is compared with a
        // tolerance.
        EXPECT_NEAR(axis.x, c.axis.x, 1e-12);
        EXPECT_NEAR(axis.y, c.axis.y, 1e-12);
        EXPECT_NEAR(axis.z, c.axis.z, 1e-12);
    }
}

TEST(LumoraPalette, ResolveRewritesEachFollowingBackdrop) {
    // The lights are 2 apart, so the gradient keeps red and blue as separate stops, while the mean
    // of both at full is (1, 0, 1).
    const std::vector<LP::Light> lights{{lightID(1), {0, 0, 0}}, {lightID(2), {2, 0, 0}}};
    const std::map<QUuid, FixtureState> litStates{{lightID(1), paletteLit(1, {1, 0, 0})}, {lightID(2), paletteLit(1, {0, 0, 1})}};
    const std::map<QUuid, FixtureState> darkStates{{lightID(1), paletteLit(0, {1, 0, 0})}};
    FixtureGroup onlyFirst{QUuid::createUuid(), "First", {lightID(1)}, std::nullopt};
    // This group exists but its one member is not among the lights. It must be told from an
    // unknown group: here no light is left and the stored colour stays, while an unknown group
    // falls back to all lights.
    FixtureGroup darkOnes{QUuid::createUuid(), "Dark", {lightID(7)}, std::nullopt};

    ScreenEffect blur{ScreenEffect::Kind::blur, 0.3, std::nullopt, std::nullopt};
    ScreenEffect oldTint{ScreenEffect::Kind::tint, 0.9, ScreenColor{0, 1, 0, 1}, std::nullopt};
    Backdrop tinted = following(BackdropFollow::Mode::tint);
    tinted.media = ScreenMedia::imageMedia("abc");
    // An old tint on either side of the blur shows that tints are removed wherever they stand and
    // that other effects keep their place.
    tinted.effects = {oldTint, blur, oldTint};
    ScreenEffect newTint{ScreenEffect::Kind::tint, 0.6, ScreenColor{0.5, 0, 0.5, 1}, std::nullopt};
    newTint.color = ScreenColor{1, 0, 1, 1};

    // Takes the backdrop by value, so the shared one stays unchanged for the other rows. It must
    // already follow something, as the optional is dereferenced without a test.
    auto inGroup = [](Backdrop b, const FixtureGroup& g) {
        b.follow->group = g.id;
        return b;
    };
    auto withMedia = [](Backdrop b, ScreenMedia m) {
        b.media = std::move(m);
        return b;
    };
    auto withEffects = [](Backdrop b, std::vector<ScreenEffect> e) {
        b.effects = std::move(e);
        return b;
    };
    const Backdrop color = following(BackdropFollow::Mode::color);
    const Backdrop gradient = following(BackdropFollow::Mode::gradient);
    Backdrop still;
    still.canvas = "still";
    still.media = ScreenMedia::colorMedia({0.1, 0.1, 0.1, 1});

    // Expected results are built from the input, so a field that resolve should not touch is
    // compared too. In the dark, colour and gradient keep their stored media, but a tint is
    // removed, since an old tint would be out of date. Tinting leaves the media alone.
    struct Case {
        const char* name;
        Backdrop in;
        std::map<QUuid, FixtureState> states;
        Backdrop out;
    } cases[] = {
        {"colour: the mean of the lights", color, litStates, withMedia(color, ScreenMedia::colorMedia({1, 0, 1, 1}))},
        {"colour: a group counts alone", inGroup(color, onlyFirst), litStates,
         withMedia(inGroup(color, onlyFirst), ScreenMedia::colorMedia({1, 0, 0, 1}))},
        {"colour: an unknown group takes every light", inGroup(color, FixtureGroup{QUuid::createUuid(), "", {}, {}}),
         litStates, withMedia(inGroup(color, FixtureGroup{}), ScreenMedia::colorMedia({1, 0, 1, 1}))},
        {"colour: a dark group keeps the stored colour", inGroup(color, darkOnes), litStates, inGroup(color, darkOnes)},
        {"colour: dark keeps the stored colour", color, darkStates, color},
        {"gradient: stops at angle 0", gradient, litStates,
         withMedia(gradient, ScreenMedia::gradientMedia({{1, 0, 0, 1}, {0, 0, 1, 1}}, 0))},
        {"gradient: dark keeps its media", gradient, darkStates, gradient},
        {"tint: old tints go, one new at the end", tinted, litStates, withEffects(tinted, {blur, newTint})},
        {"tint: dark leaves no tint", tinted, darkStates, withEffects(tinted, {blur})},
        {"no follow: untouched", still, litStates, still},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LookState look;
        look.states = c.states;
        look.backdrops = {c.in};
        Backdrop want = c.out;
        // The unknown group case compares the group id it was given.
        if (c.in.follow && c.out.follow) want.follow = c.in.follow;
        // No canvases are passed, so the gradient runs along x, and light 1 at x = 0 gives the
        // first stop.
        const LookState got = LP::resolve(look, lights, {onlyFirst, darkOnes}, {});
        ASSERT_EQ(got.backdrops.size(), 1u);
        EXPECT_EQ(got.backdrops[0], want);
        // Resolve may change only the backdrops; the light states must come back as they went in.
        EXPECT_EQ(got.states, look.states);
    }
}

TEST(LumoraPalette, MainColoursMergeNearOnesAndPutTheHeaviestFirst) {
    std::vector<LP::Light> lights;
    // The lights are the same in all cases, and the states decide which of them count. Light 5 has
    // no state in any case, so lights without one are skipped throughout.
    for (int n = 1; n <= 5; ++n) lights.push_back({lightID(n), {}});
    // A group weighs the sum of its levels. In the third case the two reds add up to 0.5 + 0.3 =
    // 0.8, ahead of green at 0.5 and blue at 0.3, although blue comes first in the list. With a
    // limit of 3, white at 0.7 is the lightest of four and is cut. For the merged reds the light
    // adds up to (1.9, 0.2, 0), which scales to (1, 0.105, 0).
    struct Case {
        const char* name;
        std::map<QUuid, FixtureState> states;
        int limit;
        std::vector<RGB> want;
    } cases[] = {
        {"all dark", {{lightID(1), paletteLit(0, {1, 0, 0})}}, 3, {}},
        // (0.9, 0.2, 0) is (1, 0.22, 0) at 0.9: 0.59·0.22² = 0.029, so one group, the mean by level.
        {"near reds merge",
         {{lightID(1), paletteLit(1, {1, 0, 0})}, {lightID(2), paletteLit(1, {0.9, 0.2, 0})}},
         3,
         {RGB{1, 0.2 / 1.9, 0}}},
        {"heaviest first, equal weights keep their order",
         {{lightID(1), paletteLit(0.3, {0, 0, 1})},
          {lightID(2), paletteLit(0.5, {1, 0, 0})},
          {lightID(3), paletteLit(0.5, {0, 1, 0})},
          {lightID(4), paletteLit(0.3, {1, 0, 0})}},
         3,
         {RGB{1, 0, 0}, RGB{0, 1, 0}, RGB{0, 0, 1}}},
        {"the limit cuts the lightest",
         {{lightID(1), paletteLit(1, {1, 0, 0})},
          {lightID(2), paletteLit(0.9, {0, 1, 0})},
          {lightID(3), paletteLit(0.8, {0, 0, 1})},
          {lightID(4), paletteLit(0.7, {1, 1, 1})}},
         3,
         {RGB{1, 0, 0}, RGB{0, 1, 0}, RGB{0, 0, 1}}},
        {"a light without a state is skipped", {{lightID(9), paletteLit(1, {1, 0, 0})}}, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<RGB> got = LP::mainColors(lights, c.states, c.limit);
        // Fatal because the loop indexes the expected colours by the size of the result.
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t i = 0; i < got.size(); ++i) expectRGB(got[i], c.want[i]);
    }
}
