// Colouring the look from a palette: units, colours, the recorded change and loading colours.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include "LookRig.h"
#include "store/ShowStore.h"

using namespace lumora;
using namespace lumora::test;

namespace {

const RGB red{1, 0, 0}, green{0, 1, 0}, blue{0, 0, 1};

// The mixed rig in five groups A to E of 3, 3, 2, 1 and 1 fixtures; the heads carry a colour
// wheel, and D's fixture has no profile, so it takes no colour and makes no unit.
struct PaletteRig : LookRig {
    // The wheel is added both to the profile's channels and to its first mode, since a mode lists
    // its channels by name. The profile is edited inside the copied show before that copy is moved
    // into the store.
    PaletteRig() {
        ShowFile show = store().show();
        FixtureProfile& head = show.profiles.at("head");
        head.channels["wheel"] = channel("wheel", F::colorWheel);
        head.modes.front().channels.push_back(QStringLiteral("wheel"));
        const auto group = [](const char* name, std::initializer_list<int> ns) {
            FixtureGroup g;
            g.id = QUuid::createUuid();
            g.name = QString::fromUtf8(name);
            for (int n : ns) g.fixtureIDs.push_back(idOf(n));
            return g;
        };
        show.groups = {group("A", {head1, head2, head3}), group("B", {leader, follower1, follower2}),
                       group("C", {bar, strip}), group("D", {ghost}), group("E", {homed})};
        store().setShow(std::move(show));
    }
    // Lists the units in the order in which they are given colours, so tests can check the ranking
    // by name alone.
    std::vector<QString> unitNames(const std::vector<RGB>& colors) {
        std::vector<QString> names;
        for (const PaletteAssignment& a : store().paletteUnits(colors, PaletteTarget{})) names.push_back(a.unit.name);
        return names;
    }
};

// Unit k takes colour k modulo the number of colours. With three colours and four units, A, B and
// C take red, green and blue, and E starts again with red. D is passed over without using up a
// colour.
TEST(Palette, ColoursGoToTheUnitsInTurnAndRepeat) {
    PaletteRig h;
    const auto assignments = h.store().paletteUnits({red, green, blue}, PaletteTarget{});
    ASSERT_EQ(assignments.size(), 4u);
    const std::vector<RGB> want{red, green, blue, red};
    for (size_t k = 0; k < 4; ++k) EXPECT_EQ(assignments[k].color, want[k]) << k;
    EXPECT_EQ(h.unitNames({red}), (std::vector<QString>{"A", "B", "C", "E"}));

    // Noted beforehand because the check is that the palette leaves this as it was, whichever it
    // was.
    const bool ghostBefore = h.liveHolds(LookRig::ghost);
    const auto change = h.store().applyPalette({red, green, blue}, QStringLiteral("Sunrise"), PaletteTarget{});
    ASSERT_TRUE(change);
    // With four units the message names the first two and counts the rest.
    EXPECT_EQ(change->message, QStringLiteral("Coloured live from “Sunrise” (A, B and 2 more)."));
    // The colours are live already, so there is no further step to offer.
    EXPECT_FALSE(change->liveStep);
    EXPECT_EQ(h.liveHolds(LookRig::ghost), ghostBefore) << "a fixture without its profile takes no colour";
    EXPECT_EQ(h.live(LookRig::homed).color, red);
    // A dark fixture stays dark with its new colour ready.
    EXPECT_EQ(h.live(LookRig::head1).intensity, 0);
    EXPECT_EQ(h.store().lastLookChange(), change);
    // Colouring leaves the intensities alone, so the engine has no fade of intensity to run.
    EXPECT_EQ(h.intensityFade(LookRig::head1), std::nullopt);
}

// C and E are both lit, C with a level of only 0.011, so the lit ones are ranked by size and not
// by brightness: two fixtures come before one. A and B are dark and equal in size, and keep the
// order of their groups.
TEST(Palette, LitUnitsComeFirstThenLargerOnes) {
    PaletteRig h;
    h.putLive(LookRig::homed, lit(0.5));
    h.putLive(LookRig::bar, lit(0.011));
    EXPECT_EQ(h.unitNames({red}), (std::vector<QString>{"C", "E", "A", "B"}));
}

// Groups D and E are cut off and their fixtures moved into C, because a colour fixture outside the
// groups would make a fourth unit. The fixture without a profile does no harm inside a group that
// has others.
TEST(Palette, ThreeUnitsAreAllNamed) {
    PaletteRig h;
    ShowFile show = h.store().show();
    show.groups.resize(3);
    show.groups[2].fixtureIDs = {idOf(LookRig::bar), idOf(LookRig::strip), idOf(LookRig::ghost), idOf(LookRig::homed)};
    h.store().setShow(show);
    const auto change = h.store().applyPalette({red}, QStringLiteral("Waves"), PaletteTarget{});
    ASSERT_TRUE(change);
    EXPECT_EQ(change->message, QStringLiteral("Coloured live from “Waves” (A, B, C)."));
}

TEST(Palette, InBlindOnlyBlindIsColouredAndTheChangeCanGoLive) {
    PaletteRig h;
    h.store().enterBlind();
    // A copy of the whole live look, so the comparison below covers more than colours.
    const LookState live = h.store().show().live;
    const auto change = h.store().applyPalette({red, blue}, QStringLiteral("Sunrise"), PaletteTarget{});
    ASSERT_TRUE(change);
    EXPECT_EQ(h.store().show().live, live);
    EXPECT_EQ(change->message, QStringLiteral("Coloured in Blind from “Sunrise” — take it live when ready (A, B and 2 more)."));
    ASSERT_TRUE(change->liveStep);
    const auto& colors = std::get<LookChange::ColorsStep>(*change->liveStep).colors;
    // Groups A, B, C and E give 3 + 3 + 2 + 1 = 9 fixtures; the one in D has no colour to take
    // live.
    EXPECT_EQ(colors.size(), 9u);
    EXPECT_EQ(colors.at(idOf(LookRig::head1)), red);
    const auto& undo = std::get<LookChange::UndoBlind>(change->undo);
    // Blind was open before the palette was applied, so undoing the change must not close it.
    EXPECT_FALSE(undo.entered);
    // The undo keeps each fixture's state from before the colouring. For this fixture, the last in
    // the show, that is its resting state.
    EXPECT_EQ(undo.states.at(idOf(LookRig::homed)), h.store().show().fixtures.back().restingState());
}

// The four reasons to refuse are tried in turn: a locked store, no colours and a target that does
// not exist. Each returns no change, and no last change is recorded.
TEST(Palette, NothingIsColouredWhenLockedOrWithoutColoursOrUnits) {
    PaletteRig h;
    FieldLog log(h.store());
    h.store().setLocked(true);
    EXPECT_FALSE(h.store().applyPalette({red}, QStringLiteral("x"), PaletteTarget{}));
    h.store().setLocked(false);
    // Locking and unlocking may be reported themselves, so the log is emptied here and covers only
    // the two calls that follow.
    log.clear();
    EXPECT_FALSE(h.store().applyPalette({}, QStringLiteral("x"), PaletteTarget{}));
    EXPECT_FALSE(h.store().applyPalette({red}, QStringLiteral("x"), PaletteTarget{PaletteTarget::Scene{QUuid::createUuid()}}));
    EXPECT_EQ(log.total(), 0);
    EXPECT_FALSE(h.store().lastLookChange());
}

TEST(Palette, TargetAndSourceNames) {
    PaletteRig h;
    VazarIcene scene;
    scene.id = QUuid::createUuid();
    scene.name = QStringLiteral("Welcome");
    ShowFile show = h.store().show();
    show.scenes.push_back(scene);
    ScreenCanvas canvas;
    canvas.id = QStringLiteral("main");
    canvas.name = QStringLiteral("Main Screen");
    show.screens.canvases.push_back(canvas);
    MediaItem item;
    // A SHA-256 digest written in hex has 64 digits, so a repeated letter makes a well-formed hash
    // that is easy to tell from another.
    item.sha256 = QString(64, QLatin1Char('c'));
    item.name = QStringLiteral("Sunrise");
    show.media.push_back(item);
    h.store().setShow(show);
    EXPECT_EQ(h.store().paletteTargetName(PaletteTarget{PaletteTarget::Scene{scene.id}}), QStringLiteral("the “Welcome” scene"));
    // The preset's id is not in the show, so a question mark takes the place of its name.
    EXPECT_EQ(h.store().paletteTargetName(PaletteTarget{PaletteTarget::Preset{QUuid::createUuid()}}), QStringLiteral("the “?” preset"));
    EXPECT_EQ(h.store().paletteTargetName(PaletteTarget{}), QStringLiteral("live"));
    h.store().enterBlind();
    // The same empty target as two lines up now reads differently, because it means whichever look
    // is being edited.
    EXPECT_EQ(h.store().paletteTargetName(PaletteTarget{}), QStringLiteral("Blind"));

    Backdrop b;
    b.canvas = QStringLiteral("main");
    EXPECT_EQ(h.store().paletteSourceName(b), QStringLiteral("the Main Screen’s colour"));
    b.media = ScreenMedia::gradientMedia({{1, 0, 0, 1}, {0, 0, 1, 1}}, 0);
    EXPECT_EQ(h.store().paletteSourceName(b), QStringLiteral("the Main Screen’s gradient"));
    // A picture is named after the media item that carries its hash. The next hash belongs to no
    // item, so the name falls back to a general one.
    b.media = ScreenMedia::imageMedia(item.sha256);
    EXPECT_EQ(h.store().paletteSourceName(b), QStringLiteral("Sunrise"));
    b.media = ScreenMedia::imageMedia(QString(64, QLatin1Char('d')));
    EXPECT_EQ(h.store().paletteSourceName(b), QStringLiteral("the backdrop"));
}

// A partial preset "Warm" over the rig with two scenes on it: "Welcome" sets head 1's intensity
// (to the dark the preset gives it too) and lights fixture E, "Sermon" sets head 1's colour.
struct StoredRig : PaletteRig {
    // A scene's owned map says which attributes it sets itself; the rest come from the preset
    // below it. The maps start present but empty, which makes the preset and the scenes partial
    // ones.
    StoredRig() {
        ShowFile show = store().show();
        preset.id = QUuid::createUuid();
        preset.name = QStringLiteral("Warm");
        preset.owned = OwnedAttributes{};
        // The lambda reads the preset's id through a reference, so the preset has to have its id
        // before a scene is made.
        const auto onWarm = [&](const char* name) {
            VazarIcene s;
            s.id = QUuid::createUuid();
            s.name = QString::fromUtf8(name);
            s.presetID = preset.id;
            s.owned = OwnedAttributes{};
            return s;
        };
        welcome = onWarm("Welcome");
        // The state also carries a colour, but only the intensity is listed as owned, so the
        // colour still comes from the preset.
        welcome.look.states[idOf(LookRig::head1)] = lit(0);
        welcome.look.states[idOf(LookRig::homed)] = lit(0.5);
        (*welcome.owned)[idOf(LookRig::head1)] = {FixtureAttribute::intensity};
        (*welcome.owned)[idOf(LookRig::homed)] = {FixtureAttribute::intensity};
        sermon = onWarm("Sermon");
        sermon.look.states[idOf(LookRig::head1)] = lit(0, {0, 1, 1});
        (*sermon.owned)[idOf(LookRig::head1)] = {FixtureAttribute::color};
        show.presets.push_back(preset);
        show.scenes = {welcome, sermon};
        store().setShow(std::move(show));
    }
    // Both the look and the fixture's entry must exist: an empty look may not be dereferenced, and
    // at() throws for a fixture that is not there.
    RGB colorIn(const std::optional<LookState>& look, int n) const { return look->states.at(idOf(n)).color; }

    // These copies stay as they were put into the show, so tests can compare them with what the
    // store holds after a change or an undo.
    LightPreset preset;
    VazarIcene welcome, sermon;
};

// Only the preset is rewritten. Head 1 turns red in "Welcome", which owns just its intensity, and
// stays {0, 1, 1} in "Sermon", which owns its colour.
TEST(Palette, AStoredPresetIsColouredInPlaceAndTheScenesOnItFollow) {
    StoredRig h;
    const LookState live = h.store().show().live;
    // The engine's target is kept beside the live look, so a change that reached the stage without
    // being stored would show as well.
    const LookState engineTarget = h.target();
    const auto change = h.store().applyPalette({red, green, blue}, QStringLiteral("Sunrise"),
                                               PaletteTarget{PaletteTarget::Preset{h.preset.id}});
    ASSERT_TRUE(change);
    EXPECT_EQ(change->message, QStringLiteral("Coloured the “Warm” preset from “Sunrise” (A, B and 2 more). Scenes building on "
                                              "it follow, where they don't set their own colours."));
    EXPECT_EQ(change->place, LookChange::Place(LookChange::Preset{h.preset.id}));
    EXPECT_EQ(h.store().lastLookChange(), change);
    const auto& undo = std::get<LookChange::UndoPreset>(change->undo);
    EXPECT_EQ(undo.before, h.preset);
    EXPECT_EQ(undo.after, *h.store().preset(h.preset.id));
    // Neither the stage nor the live look moves.
    EXPECT_EQ(h.store().show().live, live);
    EXPECT_EQ(h.target(), engineTarget);

    EXPECT_EQ(h.colorIn(h.store().presetLook(h.preset.id), LookRig::head1), red);
    // E is the fourth unit, so with three colours it takes the first again.
    EXPECT_EQ(h.colorIn(h.store().presetLook(h.preset.id), LookRig::homed), red);
    EXPECT_EQ(h.colorIn(h.store().sceneLook(h.welcome.id), LookRig::head1), red) << "it sets no colour of its own";
    EXPECT_EQ(h.colorIn(h.store().sceneLook(h.sermon.id), LookRig::head1), (RGB{0, 1, 1})) << "its own colour stays";

    // The undo puts back the stored preset as a whole, including what it owned.
    h.store().undoLookChange(*change);
    EXPECT_EQ(*h.store().preset(h.preset.id), h.preset);
}

// Units are ranked on the look of the target, not on the live one. E is lit in this scene and
// comes first, so with two colours E takes red, A green, B red and C green.
TEST(Palette, AStoredSceneKeepsWhatItSetAndTakesTheColours) {
    StoredRig h;
    // The units of the scene's own look: E is lit there, not live.
    EXPECT_EQ(h.unitNames({red}).front(), QStringLiteral("A"));
    const PaletteTarget target{PaletteTarget::Scene{h.welcome.id}};
    EXPECT_EQ(h.store().paletteUnits({red}, target).front().unit.name, QStringLiteral("E"));

    const auto change = h.store().applyPalette({red, green}, QStringLiteral("Sunrise"), target);
    ASSERT_TRUE(change);
    EXPECT_EQ(change->message,
              QStringLiteral("Coloured the “Welcome” scene from “Sunrise” (E, A and 2 more). It shows when the scene comes up."));
    // The undo holds the scene both before and after, which lets it be compared with the stored
    // scene at either end.
    const auto& undo = std::get<LookChange::UndoScene>(change->undo);
    EXPECT_EQ(undo.before, h.welcome);
    const VazarIcene& after = *h.store().scene(h.welcome.id);
    EXPECT_EQ(undo.after, after);
    const std::optional<LookState> look = h.store().sceneLook(h.welcome.id);
    EXPECT_EQ(h.colorIn(look, LookRig::homed), red);
    EXPECT_EQ(h.colorIn(look, LookRig::head1), green);
    EXPECT_EQ(look->states.at(idOf(LookRig::homed)).intensity, 0.5);
    // It now sets the colours it took and still the intensities it set, also one its base gives too.
    EXPECT_EQ(after.owned->at(idOf(LookRig::head1)), (std::vector{FixtureAttribute::intensity, FixtureAttribute::color}));
    EXPECT_EQ(after.presetID, h.preset.id);
    EXPECT_EQ(*h.store().preset(h.preset.id), h.preset);
    // The other scene on the same preset does not change, because the colours were written to this
    // scene and not to the preset they share.
    EXPECT_EQ(h.colorIn(h.store().sceneLook(h.sermon.id), LookRig::head1), (RGB{0, 1, 1}));

    h.store().undoLookChange(*change);
    EXPECT_EQ(*h.store().scene(h.welcome.id), h.welcome);
}

// A scene or preset is coloured where it is shown: in the look being edited, live or in Blind.
TEST(Palette, TheTargetForASceneOrPresetIsTheLookEditedWhileItIsShown) {
    // The cases run in order, each building on the look the one before has left.
    StoredRig h;
    const PaletteTarget editing{};
    const PaletteTarget welcome{PaletteTarget::Scene{h.welcome.id}};
    const PaletteTarget warm{PaletteTarget::Preset{h.preset.id}};
    EXPECT_EQ(h.store().paletteTargetForScene(h.welcome.id), welcome);
    EXPECT_EQ(h.store().paletteTargetForPreset(h.preset.id), warm);
    // Once the scene is live it is what the editor changes, so colouring it means colouring the
    // current look. The scene that is not shown keeps its stored target.
    h.store().takeScene(h.welcome.id, 0);
    EXPECT_EQ(h.store().paletteTargetForScene(h.welcome.id), editing);
    EXPECT_EQ(h.store().paletteTargetForScene(h.sermon.id), (PaletteTarget{PaletteTarget::Scene{h.sermon.id}}));
    h.store().enterBlind();
    // In Blind, taking a scene brings it up there. "Welcome" is still the live scene, but it is
    // not in the look being edited, so it goes back to its stored target.
    h.store().takeScene(h.sermon.id, 0);
    EXPECT_EQ(h.store().paletteTargetForScene(h.sermon.id), editing) << "Blind's scene";
    EXPECT_EQ(h.store().paletteTargetForScene(h.welcome.id), welcome);
    h.store().discardBlind();
    // With Blind gone the preset goes live in place of "Welcome", which is why the scene's own
    // target is expected again.
    h.store().applyPreset(h.preset.id, 0);
    EXPECT_EQ(h.store().paletteTargetForPreset(h.preset.id), editing);
    EXPECT_EQ(h.store().paletteTargetForScene(h.welcome.id), welcome);
}

TEST(Palette, TheBackdropOfferedForColouring) {
    // Builds a backdrop that follows nothing unless a mode is given, so each one below differs in
    // just what its case is about.
    const auto backdrop = [](const char* canvas, std::optional<QString> area, ScreenMedia media,
                             std::optional<BackdropFollow::Mode> follow = std::nullopt) {
        Backdrop b;
        b.canvas = QString::fromUtf8(canvas);
        b.area = std::move(area);
        b.media = std::move(media);
        if (follow) b.follow = BackdropFollow{*follow, std::nullopt, 0.5};
        return b;
    };
    const QString hash(64, QLatin1Char('e'));
    const Backdrop output = backdrop("output:o1", std::nullopt, ScreenMedia::colorMedia({1, 0, 0, 1}));
    const Backdrop following = backdrop("a", std::nullopt, ScreenMedia::imageMedia(hash), BackdropFollow::Mode::color);
    const Backdrop tinted = backdrop("b", std::nullopt, ScreenMedia::imageMedia(hash), BackdropFollow::Mode::tint);
    const Backdrop input = backdrop("a", QStringLiteral("x"), ScreenMedia::inputMedia(QStringLiteral("cam")));
    const Backdrop colour = backdrop("c", std::nullopt, ScreenMedia::colorMedia({0, 1, 0, 1}));
    // The choice does not go by position in the list: the plain colour stands first, yet the
    // tinted picture is taken. The next check shows that an output canvas, a live input and a
    // backdrop that follows in colour mode are never offered.
    EXPECT_EQ(ShowStore::backdropForColouring({colour, tinted, input, following, output}), tinted);
    EXPECT_EQ(ShowStore::backdropForColouring({output, following, input}), std::nullopt);
    EXPECT_EQ(ShowStore::backdropSwatches(colour), (std::vector<PaletteSwatch>{{{0, 1, 0}, 1}}));
    // A picture gives no swatches here, since its colours have to be loaded from the media itself.
    EXPECT_TRUE(ShowStore::backdropSwatches(tinted).empty());
}

// Each colour is scaled until its largest part is 1, so {0, 0.5, 0.25} becomes {0, 1, 0.5}, and
// the results are sorted by weight. Near colours are merged before that: red with 3 and almost red
// with 2 make 5, which puts red ahead of green with 4.
TEST(Palette, ColoursFromSwatches) {
    struct Case {
        const char* name;
        std::vector<PaletteSwatch> swatches;
        int count;
        std::vector<RGB> want;
    };
    // White is dropped when colour holds 1 part in 11 of the weight and kept when it holds 1 in
    // 101. A swatch whose largest part is 0.1 is too dark to use, even with the greatest weight.
    const std::vector<Case> cases{
        {"brought to full brightness, heaviest first", {{{0.25, 0, 0}, 1}, {{0, 0.5, 0.25}, 3}}, 5, {{0, 1, 0.5}, {1, 0, 0}}},
        {"dark and weightless dropped", {{{0.1, 0.05, 0}, 5}, {{1, 0, 0}, 0}, {{0, 0, 1}, 1}}, 5, {{0, 0, 1}}},
        {"near colours merge their weight", {{{1, 0, 0}, 3}, {{0, 1, 0}, 4}, {{0.95, 0.05, 0}, 2}}, 5, {{1, 0, 0}, {0, 1, 0}}},
        {"whites go when there is colour enough", {{{1, 1, 1}, 10}, {{1, 0, 0}, 1}}, 5, {{1, 0, 0}}},
        {"whites stay when there is too little colour", {{{1, 1, 1}, 100}, {{1, 0, 0}, 1}}, 5, {{1, 1, 1}, {1, 0, 0}}},
        {"cut to the count", {{{1, 0, 0}, 3}, {{0, 1, 0}, 2}, {{0, 0, 1}, 1}}, 2, {{1, 0, 0}, {0, 1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(paletteColors(c.swatches, c.count), c.want);
    }
}

// A palette source that records what it is asked and runs its work on a thread of its own.
class FakePaletteSource final : public PaletteSource {
public:
    // With no value set there is no answer from the index, and the loader goes on to try files.
    std::optional<std::vector<PaletteSwatch>> indexedColors(const QString&) const override { return indexed; }
    std::vector<QString> indexedPaths(const QString&) const override { return paths; }
    // Only a path with the chosen ending yields colours. Any other returns an empty list, which
    // sends the loader to its next file, so the list of tries shows the order.
    std::vector<PaletteSwatch> analyse(const QString& path, bool video) const override {
        std::lock_guard guard(mutex);
        tried.push_back({path, video});
        return path.endsWith(QLatin1String(answerFor)) ? answer : std::vector<PaletteSwatch>{};
    }
    // Nobody waits for the thread. It is deleted through its finished signal, so the job may still
    // be running when the caller has moved on.
    void runInBackground(std::function<void()> job) const override {
        QThread* worker = QThread::create(std::move(job));
        QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
        worker->start();
    }
    // Copied under the mutex, because the worker thread may be adding to the list.
    std::vector<std::pair<QString, bool>> triedFiles() const {
        std::lock_guard guard(mutex);
        return tried;
    }

    std::optional<std::vector<PaletteSwatch>> indexed;
    std::vector<QString> paths;
    // The default matches the thumbnail but not the clip files, so a load has to work through
    // those before it gets an answer.
    const char* answerFor = ".jpg";
    std::vector<PaletteSwatch> answer{{{1, 0, 0}, 1}};
    mutable std::mutex mutex;
    mutable std::vector<std::pair<QString, bool>> tried;
};

// Runs the main thread's events until the answer comes, a few seconds at most.
std::optional<std::vector<PaletteSwatch>> loaded(ShowStore& store, const QString& hash) {
    std::optional<std::vector<PaletteSwatch>> result;
    store.loadPalette(hash, [&](std::vector<PaletteSwatch> s) { result = std::move(s); });
    QElapsedTimer timer;
    timer.start();
    while (!result && timer.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // No value means that no answer came in time. An empty list is an answer too, saying that no
    // colours were found.
    return result;
}

// Adds one clip to the palette rig, with a source that the test can steer and question.
struct LoadRig : PaletteRig {
    // The hash and the source are declared below but are ready here, since member initialisers run
    // before the constructor's body.
    LoadRig() {
        store().setPaletteSource(source);
        ShowFile show = store().show();
        MediaItem item;
        item.sha256 = hash;
        item.name = QStringLiteral("Clip");
        item.fileName = hash + QStringLiteral(".mov");
        show.media.push_back(item);
        store().setShow(std::move(show));
    }
    const QString hash = QString(64, QLatin1Char('f'));
    std::shared_ptr<FakePaletteSource> source = std::make_shared<FakePaletteSource>();
};

// The source would answer from a file as well, so the empty list of tries is what proves that the
// index was enough.
TEST(PaletteLoading, TheIndexsColoursComeWithoutReadingAFile) {
    LoadRig h;
    h.source->indexed = std::vector<PaletteSwatch>{{{0, 0, 1}, 2}};
    EXPECT_EQ(loaded(h.store(), h.hash), h.source->indexed);
    EXPECT_TRUE(h.source->triedFiles().empty());
}

// The first two files give nothing under the ".jpg" rule, so all three are tried in order. The
// text file among the indexed paths is skipped. The flag is true for the clips and false for the
// thumbnail, which is read as a picture.
TEST(PaletteLoading, TheShowsFileThenTheIndexsThenTheThumbnail) {
    LoadRig h;
    h.source->paths = {QStringLiteral("/shares/clip.mp4"), QStringLiteral("/shares/notes.txt")};
    EXPECT_EQ(loaded(h.store(), h.hash), h.source->answer);
    const QString media = QDir::cleanPath(h.store().mediaFolder());
    const std::vector<std::pair<QString, bool>> want{{media + "/" + h.hash + ".mov", true},
                                                      {QStringLiteral("/shares/clip.mp4"), true},
                                                      {media + "/Thumbnails/" + h.hash + ".jpg", false}};
    EXPECT_EQ(h.source->triedFiles(), want);

    // When no file yields colours, the caller still hears back, with an empty list.
    h.source->answerFor = ".none";
    EXPECT_EQ(loaded(h.store(), h.hash), std::vector<PaletteSwatch>{});
}

// The names cover climbing out, an absolute path, climbing out from within a subfolder, an empty
// name, the bare parent and a plain subfolder. A name may also give no file at all, which passes
// too.
TEST(PaletteLoading, NamesFromTheShowNeverReachOutsideTheMediaFolder) {
    for (const char* name : {"../escape.jpg", "/etc/passwd.jpg", "a/../../b.jpg", "", "..", "sub/clip.jpg"}) {
        SCOPED_TRACE(name);
        LoadRig h;
        ShowFile show = h.store().show();
        show.media.back().fileName = QString::fromUtf8(name);
        h.store().setShow(show);
        const QString media = QDir::cleanPath(h.store().mediaFolder());
        // The slash after the folder matters: without it, a neighbouring folder whose name merely
        // begins the same would pass.
        for (const QString& file : h.store().paletteFiles(h.hash)) EXPECT_TRUE(file.startsWith(media + "/")) << file.toStdString();
    }
    // An item whose hash is not a hash gets no file of the show's at all.
    LoadRig h;
    // The thumbnail's path is built from the hash, so a hash that holds a path must be turned away
    // just as a file name is.
    ShowFile show = h.store().show();
    show.media.back().sha256 = QStringLiteral("../../x");
    h.store().setShow(show);
    EXPECT_TRUE(h.store().paletteFiles(QStringLiteral("../../x")).empty());
}

// The rig, and with it the store, is destroyed at the end of the inner block while the job may
// still be running. The flag lives outside that block, so a late callback would have somewhere to
// write.
TEST(PaletteLoading, AStoreGoneBeforeTheAnswerHearsNothing) {
    bool heard = false;
    {
        LoadRig h;
        h.store().loadPalette(h.hash, [&](std::vector<PaletteSwatch>) { heard = true; });
    }
    // Events are handled for 300 ms more, giving an answer already on its way the chance to arrive
    // and be noticed.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(heard);
}

}  // namespace

namespace {

// The two modes have the same channels, so fixtures in different modes differ in nothing else, and
// a split between them can only come from the mode. Channels are named after the number of their
// function, so a function may be listed only once.
FixtureProfile paletteProfile(const char* id, const char* model, std::vector<ChannelFunction> functions,
                              FixtureKind kind = FixtureKind::par) {
    FixtureProfile p;
    p.id = id;
    p.model = model;
    p.kind = kind;
    FixtureProfile::ModeDef one{"One", {}}, two{"Two", {}};
    for (ChannelFunction f : functions) {
        ChannelDef d;
        d.name = QString::number(int(f));
        d.function = f;
        p.channels[d.name] = d;
        one.channels.push_back(d.name);
        two.channels.push_back(d.name);
    }
    p.modes = {one, two};
    return p;
}

}  // namespace

// Units hold only fixtures that can take a colour, in fixture-number order; the rest gather by
// type and mode, ordered by their first fixture's number.
TEST(Palette, UnitsAreColourCapableFixturesInNumberOrder) {
    StoreHarness h;
    ShowFile show = h.store->show();
    // The hazer has a red channel, so only its kind can keep it out of the units. The dimmer is
    // left out for having no colour channel.
    for (const FixtureProfile& p : {paletteProfile("rgb", "Par", {ChannelFunction::red, ChannelFunction::green}),
                                    paletteProfile("dim", "Dimmer", {ChannelFunction::intensity}),
                                    paletteProfile("fog", "Hazer", {ChannelFunction::red}, FixtureKind::haze)})
        show.profiles[p.id] = p;
    const auto fixture = [](int n, const char* profile, const char* mode = "One") {
        PatchedFixture f;
        // The number is built into the id, so the helper below can work out the same id without
        // looking up the fixture. Both must use the same formula.
        f.id = QUuid(uint(n), 0xa, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        f.number = n;
        f.name = QStringLiteral("F%1").arg(n);
        f.profileID = profile;
        f.mode = mode;
        return f;
    };
    // House fixtures and those that take their colour from a screen are left out even though their
    // profile has colour. A held fixture still counts, as number 3 shows by having a unit.
    PatchedFixture house = fixture(6, "rgb");
    house.houseStyle = HouseStyle::pendant;
    PatchedFixture screen = fixture(7, "rgb");
    screen.colorFromScreen = true;
    PatchedFixture held = fixture(3, "rgb");
    held.held = FixtureState{};
    show.fixtures = {fixture(9, "rgb"), fixture(4, "rgb"), held,          fixture(8, "rgb", "Two"), fixture(5, "dim"),
                     house,             screen,            fixture(10, "fog"), fixture(2, "rgb", "Two"), fixture(11, "gone")};
    const auto id = [](int n) { return QUuid(uint(n), 0xa, 0, 0, 0, 0, 0, 0, 0, 0, 0); };
    // "Front" loses the dimmer 5 and the house fixture 6 and is put in number order. "Again" makes
    // no unit, because both of its fixtures already belong to "Front".
    show.groups = {FixtureGroup{QUuid::createUuid(), "Front", {id(9), id(5), id(6), id(4)}, std::nullopt},
                   FixtureGroup{QUuid::createUuid(), "Again", {id(4), id(9)}, std::nullopt}};
    h.store->setShow(std::move(show));
    std::vector<std::pair<QString, std::vector<QUuid>>> got;
    for (const PaletteAssignment& a : h.store->paletteUnits({{1, 0, 0}}, PaletteTarget{}))
        got.emplace_back(a.unit.name, a.unit.fixtureIDs);
    // Fixtures 2 and 8 share mode "Two" and so form one unit, apart from 3 in mode "One". Number
    // 11 has no profile in the show and appears nowhere.
    const std::vector<std::pair<QString, std::vector<QUuid>>> want{
        {"Front", {id(4), id(9)}}, {"Par", {id(2), id(8)}}, {"Par", {id(3)}}};
    EXPECT_EQ(got, want);
}

// A gradient's stops share a weight of 1 equally, so four stops get 0.25 each. Parts above 1 are
// cut, which turns the green of 2 into 1.
TEST(Palette, BackdropSwatchesWeighTheirStops) {
    Backdrop gradient;
    gradient.media = ScreenMedia::gradientMedia({{1, 0, 0, 1}, {0, 2, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}}, 0);
    const std::vector<PaletteSwatch> stops = ShowStore::backdropSwatches(gradient);
    ASSERT_EQ(stops.size(), 4u);
    EXPECT_EQ(stops[1], (PaletteSwatch{{0, 1, 0}, 0.25}));
    Backdrop following = gradient;
    // A gradient that itself follows the light offers no colours of its own. With a tint, its
    // stops count again, as the next check shows.
    following.follow = BackdropFollow{BackdropFollow::Mode::gradient, std::nullopt, 0.5};
    EXPECT_TRUE(ShowStore::backdropSwatches(following).empty());
    following.follow->mode = BackdropFollow::Mode::tint;
    EXPECT_EQ(ShowStore::backdropSwatches(following).size(), 4u);
    Backdrop text;
    text.media.kind = ScreenMedia::Kind::text;
    text.media.color = ScreenColor{0.5, 0.25, 0, 1};
    EXPECT_EQ(ShowStore::backdropSwatches(text), (std::vector<PaletteSwatch>{{{0.5, 0.25, 0}, 1}}));
    // The swatch keeps the text's colour as it is; the brightening comes only here, where doubling
    // {0.5, 0.25, 0} gives {1, 0.5, 0}.
    EXPECT_EQ(paletteColors(ShowStore::backdropSwatches(text), 5), (std::vector<RGB>{{1, 0.5, 0}}));
    Backdrop picture;
    picture.media = ScreenMedia::imageMedia("abc");
    EXPECT_TRUE(ShowStore::backdropSwatches(picture).empty());
}
