// Look changes: taking a Blind step live, putting changes back, and the sentences that refuse.
#include <random>

#include <gtest/gtest.h>

#include "LookRig.h"
#include "store/ShowStore.h"

using namespace lumora;
using namespace lumora::test;

namespace {

// Both strings have the 64 characters of a SHA-256 written in hex, and their letters are hex
// digits.
const QString pictureHash = QString(64, QLatin1Char('a'));
const QString otherHash = QString(64, QLatin1Char('b'));

// The mixed rig with a screen (a canvas with one area), an output and two pictures.
struct ChangeRig : LookRig {
    ChangeRig() {
        ShowFile show = store().show();
        ScreenCanvas canvas;
        canvas.id = QStringLiteral("main");
        canvas.name = QStringLiteral("Main Screen");
        ScreenArea left;
        left.id = QStringLiteral("left");
        left.name = QStringLiteral("Left");
        canvas.areas.push_back(left);
        show.screens.canvases.push_back(canvas);
        ScreenCanvas words;
        words.id = QStringLiteral("words");
        words.name = QStringLiteral("Lyrics");
        // This canvas exists to be refused as a backdrop target; the other one takes backdrops.
        words.backdrop = false;
        show.screens.canvases.push_back(words);
        ScreenOutput output;
        output.id = QStringLiteral("o1");
        output.name = QStringLiteral("Stream");
        show.screens.outputs.push_back(output);
        for (const auto& [hash, name] : {std::pair{pictureHash, "Sunrise"}, std::pair{otherHash, "Waves"}}) {
            MediaItem item;
            item.sha256 = hash;
            item.name = QString::fromUtf8(name);
            item.fileName = hash + QStringLiteral(".jpg");
            show.media.push_back(item);
        }
        store().setShow(std::move(show));
        // Head 3 is left out, so tests can raise it later as an edit that is easy to tell from the
        // rest.
        store().setSelectionIntensity(ids({head1, head2, leader}), 0.8);
    }
    // Returns a copy, so the item stays usable after a test replaces the show. An unknown hash
    // gives an empty item.
    MediaItem item(const QString& hash) const {
        for (const MediaItem& m : harness.store->show().media)
            if (m.sha256 == hash) return m;
        return {};
    }
    // Without an area the target is the whole canvas; a second value such as “left” would name one
    // area on it.
    const BackdropTarget screen{QStringLiteral("main"), std::nullopt};
};

TEST(LookChanges, ABlindColouringTakenLiveAndPutBack) {
    ChangeRig h;
    h.store().enterBlind();
    const LookState liveBefore = h.store().show().live;
    // With Blind open the palette goes into Blind only. The live look stays as it was, and the
    // change carries a live step that can be taken later.
    const auto coloured = h.store().applyPalette({{1, 0, 0}, {0, 0, 1}}, QStringLiteral("Sunrise"), PaletteTarget{});
    ASSERT_TRUE(coloured);
    EXPECT_TRUE(coloured->liveStep);
    EXPECT_EQ(h.store().show().live, liveBefore);
    const LookState blindAfter = *h.store().blind();
    EXPECT_EQ(h.store().liveStepRefusal(*coloured), std::nullopt);

    const auto live = h.store().takeLiveStep(*coloured);
    ASSERT_TRUE(live);
    EXPECT_EQ(live->message, QStringLiteral("Set live: the lights coloured from “Sunrise”."));
    EXPECT_EQ(h.store().lastLookChange(), live);
    // The live change keeps the one it replaced as the latest. That is how undoing it can make the
    // Blind colouring the latest change again further down.
    ASSERT_EQ(live->earlier.size(), 1u);
    EXPECT_EQ(live->earlier.front(), *coloured);
    // Blind was open before the colouring: it stays open.
    EXPECT_TRUE(h.store().blind());
    // The live step can be one of several kinds, and std::get throws if this one is not a colour
    // step, which fails the test. Every fixture in the step must show its colour in the live look.
    for (const auto& [id, rgb] : std::get<LookChange::ColorsStep>(*coloured->liveStep).colors)
        EXPECT_EQ(h.store().show().live.states.at(id).color, rgb);
    EXPECT_EQ(h.target(), h.store().show().live);

    h.store().undoLookChange(*live);
    EXPECT_EQ(h.store().show().live, liveBefore);
    // Putting the live step back touches only the live side: Blind keeps the colours it had when
    // the step was taken.
    EXPECT_EQ(h.store().blind(), blindAfter);
    EXPECT_EQ(h.store().lastLookChange(), coloured);
    EXPECT_EQ(h.target(), liveBefore);

    // The Blind colouring put back: colours back, the intensities as they are now.
    h.store().setSelectionIntensity(LookRig::ids({LookRig::head1}), 0.3);
    // Blind no longer matches what the colouring left, because head 1 now stands at 0.3. The undo
    // is still allowed and puts back only the colours.
    h.store().undoLookChange(*coloured);
    // Blind was opened on the live look, so the colour it had before the palette is the one in
    // `liveBefore`.
    EXPECT_EQ(h.store().blind()->states.at(idOf(LookRig::head1)).color, liveBefore.states.at(idOf(LookRig::head1)).color);
    EXPECT_EQ(h.store().blind()->states.at(idOf(LookRig::head1)).intensity, 0.3);
    EXPECT_FALSE(h.store().lastLookChange());
}

TEST(LookChanges, PuttingBackALiveColouringLeavesALaterHazeChangeAlone) {
    ChangeRig h;
    const LookState liveBefore = h.store().show().live;
    // Blind is closed here, so the palette lands in the live look at once.
    const auto coloured = h.store().applyPalette({{1, 0, 0}, {0, 0, 1}}, QStringLiteral("Sunrise"), PaletteTarget{});
    ASSERT_TRUE(coloured);
    ASSERT_NE(h.store().show().live, liveBefore);

    // Haze settings belong to the show, not to the live look. Changing them must neither make the
    // undo refuse nor be reverted by it, although the show as a whole differs from the one the
    // colouring left.
    h.store().setHazeTiming(20.0, 120.0);
    h.store().setHazeMode(HazeMode::interval);
    const AtmosphereSettings atmosphere = h.store().show().atmosphere;
    ASSERT_EQ(h.store().undoRefusal(*coloured), std::nullopt);
    h.store().undoLookChange(*coloured);

    EXPECT_EQ(h.store().show().live, liveBefore);
    EXPECT_EQ(h.target(), liveBefore);
    EXPECT_EQ(h.store().show().atmosphere, atmosphere);
    EXPECT_EQ(h.store().atmosphereStatus().mode, HazeMode::interval);
}

TEST(LookChanges, ABackdropSetInBlindOpensBlindAndPuttingItBackClosesIt) {
    ChangeRig h;
    // No Blind is open yet; the call opens one itself, and the change has to remember that so its
    // undo can close it again.
    const auto change = h.store().setBackdropInBlind(h.item(pictureHash), h.screen);
    ASSERT_TRUE(change);
    EXPECT_EQ(change->message, QStringLiteral("Set in Blind — take it live when ready (“Sunrise” on the Main Screen)."));
    ASSERT_TRUE(h.store().blind());
    EXPECT_EQ(Backdrop::find(h.store().blind()->backdrops, h.screen)->media.asset, pictureHash);
    // `find` gives a null pointer when the list holds nothing for the target, which here shows
    // that the live look was not touched.
    EXPECT_TRUE(Backdrop::find(h.store().show().live.backdrops, h.screen) == nullptr);
    h.store().undoLookChange(*change);
    EXPECT_FALSE(h.store().blind());
    EXPECT_FALSE(h.preview());
    EXPECT_FALSE(h.store().lastLookChange());
}

TEST(LookChanges, AfterAnotherBlindEditPuttingABackdropBackOnlyRestoresTheTarget) {
    ChangeRig h;
    const auto first = h.store().setBackdropInBlind(h.item(otherHash), h.screen);
    const auto second = h.store().setBackdropInBlind(h.item(pictureHash), h.screen);
    ASSERT_TRUE(first && second);
    // This later edit is what decides the undo: closing Blind or putting its whole look back would
    // lose head 3's 0.9, so only the backdrop of the target may change.
    h.store().setSelectionIntensity(LookRig::ids({LookRig::head3}), 0.9);
    h.store().undoLookChange(*second);
    ASSERT_TRUE(h.store().blind());
    EXPECT_EQ(Backdrop::find(h.store().blind()->backdrops, h.screen)->media.asset, otherHash);
    EXPECT_EQ(h.store().blind()->states.at(idOf(LookRig::head3)).intensity, 0.9);

    // The first change: the target had no backdrop before it, so the backdrop goes.
    ChangeRig g;
    const auto only = g.store().setBackdropInBlind(g.item(pictureHash), g.screen);
    g.store().setSelectionIntensity(LookRig::ids({LookRig::head3}), 0.9);
    g.store().undoLookChange(*only);
    // Blind was opened by this very change, yet it stays open, because head 3 has been edited in
    // it since.
    ASSERT_TRUE(g.store().blind());
    EXPECT_TRUE(Backdrop::find(g.store().blind()->backdrops, g.screen) == nullptr);
}

TEST(LookChanges, AMediaStepTakenLiveClosesBlindOpenedForItAndItsUndoReopensIt) {
    ChangeRig h;
    const LookState liveBefore = h.store().show().live;
    const auto change = h.store().setBackdropInBlind(h.item(pictureHash), h.screen);
    ASSERT_TRUE(change);
    // Kept from before the live step, to show that the undo brings back Blind as it was and not
    // merely some open Blind.
    const auto memo = h.store().blindMemo();
    const auto live = h.store().takeLiveStep(*change);
    ASSERT_TRUE(live);
    EXPECT_EQ(live->message, QStringLiteral("Set live: “Sunrise” on the Main Screen."));
    // Blind was opened only for this backdrop, so taking it live leaves nothing to keep open. In
    // the colouring test Blind was open beforehand and stays.
    EXPECT_FALSE(h.store().blind());
    EXPECT_EQ(Backdrop::find(h.store().show().live.backdrops, h.screen)->media.asset, pictureHash);

    EXPECT_EQ(h.store().undoRefusal(*live), std::nullopt);
    h.store().undoLookChange(*live);
    EXPECT_EQ(h.store().show().live, liveBefore);
    EXPECT_EQ(h.store().blindMemo(), memo);
    EXPECT_EQ(h.store().lastLookChange(), change);
    // Once the live step is put back, the Blind change is the latest again and could be taken live
    // a second time.
    EXPECT_EQ(h.store().liveStepRefusal(*change), std::nullopt);
}

TEST(LookChanges, AMediaStepWhoseItemLeftTheShowDoesNothing) {
    ChangeRig h;
    const auto change = h.store().setBackdropInBlind(h.item(pictureHash), h.screen);
    ShowFile show = h.store().show();
    // The step needs the item in the show's media. With the list emptied the call returns nothing
    // and leaves the live look and the latest change alone.
    show.media.clear();
    h.store().setShow(std::move(show));
    const LookState live = h.store().show().live;
    EXPECT_FALSE(h.store().takeLiveStep(*change));
    EXPECT_EQ(h.store().show().live, live);
    EXPECT_EQ(h.store().lastLookChange(), change);
}

// Each refusal in its own words; the action refused changes nothing.
struct RefusalCase {
    const char* name;
    std::function<LookChange(ChangeRig&)> arrange;  // returns the change asked about
    // In both fields a sentence is the refusal expected, and nullopt means the action is allowed.
    std::optional<QString> liveStep;
    std::optional<QString> undo;
};

// The result is dereferenced unchecked, so call this only where the rig accepts a colouring; the
// locked case therefore locks after it.
LookChange blindColouring(ChangeRig& h) {
    h.store().enterBlind();
    return *h.store().applyPalette({{1, 0, 0}}, QStringLiteral("Sunrise"), PaletteTarget{});
}

TEST(LookChanges, RefusalsSayWhyInTheOperatorsWords) {
    const std::vector<RefusalCase> cases{
        {"locked", [](ChangeRig& h) {
             const LookChange c = blindColouring(h);
             h.store().setLocked(true);
             return c;
         }, QStringLiteral("Lumora is locked."), QStringLiteral("Lumora is locked.")},
        {"a live change has no live step", [](ChangeRig& h) {
             return *h.store().applyPalette({{1, 0, 0}}, QStringLiteral("Sunrise"), PaletteTarget{});
         }, QStringLiteral("It has no live step."), std::nullopt},
        {"Blind discarded", [](ChangeRig& h) {
             const LookChange c = blindColouring(h);
             h.store().discardBlind();
             return c;
         }, QStringLiteral("It isn’t in Blind any more (applied or discarded there)."),
         QStringLiteral("It can’t be put back now: what it changed has changed since.")},
        {"Blind reopened for another scene", [](ChangeRig& h) {
             const LookChange c = blindColouring(h);
             h.store().discardBlind();
             h.store().enterBlind();
             // Some Blind is open again at this point, but for a scene. An open Blind alone is
             // therefore not enough for the change to count as still there.
             h.store().setBlindSceneID(QUuid::createUuid());
             return c;
         }, QStringLiteral("It isn’t in Blind any more (applied or discarded there)."),
         QStringLiteral("It can’t be put back now: what it changed has changed since.")},
        {"a newer change", [](ChangeRig& h) {
             const LookChange c = blindColouring(h);
             // The second palette becomes the latest change, so the first is refused both ways,
             // with sentences of its own that differ from those for a discarded Blind.
             h.store().applyPalette({{0, 1, 0}}, QStringLiteral("Waves"), PaletteTarget{});
             return c;
         }, QStringLiteral("Something else has changed since: take Blind live with Apply."),
         QStringLiteral("Something else has changed since, so it can’t be put back from here.")},
        {"colours changed in Blind by hand", [](ChangeRig& h) {
             const LookChange c = blindColouring(h);
             // One colour set by hand is enough to refuse the live step. The undo stays allowed,
             // since in Blind it can restore the colours without needing the rest unchanged.
             h.store().setSelectionColor(LookRig::ids({LookRig::leader}), {0, 1, 0});
             return c;
         }, QStringLiteral("The lights' colours in Blind have changed since."), std::nullopt},
        {"a fixture of the map gone from Blind", [](ChangeRig& h) {
             const LookChange c = blindColouring(h);
             LookState look = *h.store().blind();
             // The bar is part of the colouring's map. A fixture missing from Blind counts as a
             // changed colour and is not skipped.
             look.states.erase(idOf(LookRig::bar));
             h.store().setLook(look);
             return c;
         }, QStringLiteral("The lights' colours in Blind have changed since."), std::nullopt},
        {"Blind shows something else on the target", [](ChangeRig& h) {
             const LookChange c = *h.store().setBackdropInBlind(h.item(pictureHash), h.screen);
             LookState look = *h.store().blind();
             // Passing nullopt takes the backdrop off the target, and an empty target counts as
             // showing something else.
             Backdrop::setting(look.backdrops, std::nullopt, h.screen);
             h.store().setLook(look);
             return c;
         }, QStringLiteral("Blind shows something else there now."), std::nullopt},
        {"the live look changed after a live colouring", [](ChangeRig& h) {
             const LookChange c = *h.store().applyPalette({{1, 0, 0}}, QStringLiteral("Sunrise"), PaletteTarget{});
             // A live colouring is stricter than one in Blind: changing only the intensity of head
             // 1 already stops it from being put back.
             h.store().setSelectionIntensity(LookRig::ids({LookRig::head1}), 0.1);
             return c;
         }, QStringLiteral("It has no live step."), QStringLiteral("It can’t be put back now: what it changed has changed since.")},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        ChangeRig h;
        const LookChange change = c.arrange(h);
        EXPECT_EQ(h.store().liveStepRefusal(change), c.liveStep);
        EXPECT_EQ(h.store().undoRefusal(change), c.undo);
        // The show, Blind and the latest change are copied before the refused calls, because a
        // refused call must leave all three equal to what they were.
        const ShowFile show = h.store().show();
        const auto blind = h.store().blindMemo();
        const auto latest = h.store().lastLookChange();
        if (c.liveStep) {
            EXPECT_FALSE(h.store().takeLiveStep(change));
            EXPECT_EQ(h.store().show(), show);
            EXPECT_EQ(h.store().blindMemo(), blind);
            EXPECT_EQ(h.store().lastLookChange(), latest);
        }
        // Where the undo is allowed it is not carried out here; these cases test only the answers
        // and the refusals.
        if (c.undo) {
            h.store().undoLookChange(change);
            EXPECT_EQ(h.store().show(), show);
            EXPECT_EQ(h.store().blindMemo(), blind);
            EXPECT_EQ(h.store().lastLookChange(), latest);
        }
    }
}

TEST(LookChanges, BackdropRefusals) {
    ChangeRig h;
    EXPECT_EQ(h.store().backdropRefusal(std::nullopt),
              QStringLiteral("There’s no screen for a backdrop yet: add one in Edit Layout ▸ Screens."));
    EXPECT_EQ(h.store().backdropRefusal(h.screen), std::nullopt);
    // An area the canvas has is accepted, and so is an output, which is addressed by its id behind
    // the prefix “output:”.
    EXPECT_EQ(h.store().backdropRefusal(BackdropTarget{QStringLiteral("main"), QStringLiteral("left")}), std::nullopt);
    EXPECT_EQ(h.store().backdropRefusal(BackdropTarget{QStringLiteral("output:o1"), std::nullopt}), std::nullopt);
    EXPECT_EQ(h.store().backdropRefusal(BackdropTarget{QStringLiteral("words"), std::nullopt}),
              QStringLiteral("Lyrics doesn’t take a backdrop."));
    // The sentence uses the names it can find: the canvas is known, so its name appears, while the
    // unknown area shows its raw id. For an unknown canvas the id stands alone.
    EXPECT_EQ(h.store().backdropRefusal(BackdropTarget{QStringLiteral("main"), QStringLiteral("gone")}),
              QStringLiteral("Main Screen · gone doesn’t take a backdrop."));
    EXPECT_EQ(h.store().backdropRefusal(BackdropTarget{QStringLiteral("nowhere"), std::nullopt}),
              QStringLiteral("nowhere doesn’t take a backdrop."));
    // The target was accepted above, so the refusal now comes from the lock alone. The setter must
    // then not open Blind either.
    h.store().setLocked(true);
    EXPECT_EQ(h.store().backdropRefusal(h.screen), QStringLiteral("Lumora is locked: unlock it to change the look."));
    EXPECT_FALSE(h.store().setBackdropInBlind(h.item(pictureHash), h.screen));
    EXPECT_FALSE(h.store().blind());
}

TEST(LookChanges, PuttingBackAPasteClearsItAndLeavesTheLatestChange) {
    ChangeRig h;
    const LookState before = h.store().currentLook();
    const auto latest = h.store().applyPalette({{1, 0, 0}}, QStringLiteral("Sunrise"), PaletteTarget{});
    const LookState afterColouring = h.store().currentLook();
    h.store().setSelectionIntensity(LookRig::ids({LookRig::head3}), 1);
    LookChange paste;
    paste.id = QUuid::createUuid();
    // The undo holds the look before, the look after and whether it was made in Blind. The look
    // after has to equal the current one, or the paste would be refused as changed since.
    paste.undo = LookChange::UndoLook{afterColouring, h.store().currentLook(), false};
    paste.lasts = 8;
    h.store().setLastPaste(paste);
    EXPECT_EQ(h.store().undoRefusal(paste), std::nullopt);
    h.store().undoLookChange(paste);
    EXPECT_EQ(h.store().currentLook(), afterColouring);
    EXPECT_FALSE(h.store().lastPaste());
    // The paste is kept apart from the latest change, so putting it back clears the paste and
    // leaves the colouring as the change on offer.
    EXPECT_EQ(h.store().lastLookChange(), latest);
    EXPECT_NE(before, afterColouring);

    // A paste made in Blind cannot be put back live.
    LookChange blindPaste = paste;
    // The look after matches the current one again, so only the Blind flag can cause the refusal
    // below.
    blindPaste.undo = LookChange::UndoLook{before, h.store().currentLook(), true};
    h.store().setLastPaste(blindPaste);
    EXPECT_EQ(h.store().undoRefusal(blindPaste), QStringLiteral("It can’t be put back now: what it changed has changed since."));
}

TEST(LookChanges, SceneAndPresetChangesPutTheStoredRecordBack) {
    ChangeRig h;
    VazarIcene scene;
    scene.id = QUuid::createUuid();
    scene.name = QStringLiteral("Welcome");
    LightPreset preset;
    preset.id = QUuid::createUuid();
    preset.name = QStringLiteral("Warm");
    // Both versions of a record share one id, by which it is found in the show. The show is given
    // the later version, as if the change had just been made.
    VazarIcene sceneAfter = scene;
    sceneAfter.look.states[idOf(LookRig::head1)] = lit(1, {1, 0, 0});
    LightPreset presetAfter = preset;
    presetAfter.look.states[idOf(LookRig::head1)] = lit(1, {0, 0, 1});
    ShowFile show = h.store().show();
    show.scenes.push_back(sceneAfter);
    show.presets.push_back(presetAfter);
    h.store().setShow(std::move(show));

    LookChange sceneChange;
    sceneChange.id = QUuid::createUuid();
    sceneChange.place = LookChange::Scene{scene.id};
    sceneChange.undo = LookChange::UndoScene{scene, sceneAfter};
    h.store().setLastLookChange(sceneChange);
    EXPECT_EQ(h.store().undoRefusal(sceneChange), std::nullopt);
    h.store().undoLookChange(sceneChange);
    EXPECT_EQ(h.store().show().scenes.front(), scene);
    // This change carries no earlier one, so after its undo there is no latest change at all.
    EXPECT_FALSE(h.store().lastLookChange());

    LookChange presetChange;
    presetChange.id = QUuid::createUuid();
    presetChange.undo = LookChange::UndoPreset{preset, presetAfter};
    h.store().setLastLookChange(presetChange);
    // The preset changed again since: refused.
    ShowFile edited = h.store().show();
    // The name alone is changed and the look is not: the whole stored record is compared, not just
    // its look.
    edited.presets.front().name = QStringLiteral("Warmer");
    h.store().setShow(edited);
    EXPECT_EQ(h.store().undoRefusal(presetChange), QStringLiteral("It can’t be put back now: what it changed has changed since."));
    // With the record equal to the later version again the undo works, so the check goes by
    // content and not by whether the preset was touched in between.
    edited.presets.front() = presetAfter;
    h.store().setShow(edited);
    h.store().undoLookChange(presetChange);
    EXPECT_EQ(h.store().show().presets.front(), preset);
}

// After any run of setter calls in Blind, a colouring and a backdrop taken live step by step and
// then put back step by step give back the live look exactly, and Blind as it was.
TEST(LookChanges, TakingEveryStepLiveThenPuttingEveryStepBackRestoresTheLiveLook) {
    // The fixed seed makes a failing round repeat with the same build. Another standard library or
    // compiler may give other values, since the distributions and the order in which arguments are
    // evaluated are left to them.
    std::mt19937 random(20261216);
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    // The range goes past both ends of 0 to 1 so that the setters also get values they have to
    // deal with at the limits.
    const auto level = [&] { return std::uniform_real_distribution<double>(-0.2, 1.2)(random); };
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        ChangeRig h;
        h.store().setLiveFadeSeconds(pick(3));
        const LookState liveBefore = h.store().show().live;
        h.store().enterBlind();
        const auto someFixtures = [&] {
            // Each of the ten fixtures is taken with a chance of one in three, so now and then the
            // set is empty and the setters run on no fixture.
            std::set<QUuid> ids;
            for (int n = 1; n <= 10; ++n)
                if (pick(3) == 0) ids.insert(idOf(n));
            return ids;
        };
        std::vector<LookChange> taken;
        // The number of steps, 1 to 3, is drawn once before the loop. Each step is preceded by 0
        // to 5 edits in Blind, so a change may also come with no edit before it.
        for (int step = 0, steps = 1 + pick(3); step < steps; ++step) {
            for (int edit = 0, edits = pick(6); edit < edits; ++edit) {
                switch (pick(6)) {
                case 0: h.store().setSelectionIntensity(someFixtures(), level()); break;
                case 1: h.store().setSelectionColor(someFixtures(), {level(), level(), level()}); break;
                case 2: h.store().nudgePosition(someFixtures(), 40 * level(), 40 * level()); break;
                case 3: h.store().setSelectionPick(someFixtures(), pick(255), QStringLiteral("Color Wheel")); break;
                case 4: h.store().setCellColor(LookRig::ids({LookRig::strip}), {{idOf(LookRig::strip), {1 + pick(8)}}}, {0, 1, 0}); break;
                default: h.store().setSelectionColorTemperature(someFixtures(), {1, 0.9, 0.8}, 3000 + pick(4000)); break;
                }
            }
            std::optional<LookChange> change =
                pick(2) ? h.store().applyPalette({{level(), level(), level()}, {0, 0, 1}}, QStringLiteral("Palette"), PaletteTarget{})
                        : h.store().setBackdropInBlind(h.item(pick(2) ? pictureHash : otherHash), h.screen);
            ASSERT_TRUE(change);
            if (!h.store().blind()) h.store().enterBlind();
            const auto live = h.store().takeLiveStep(*change);
            ASSERT_TRUE(live) << h.store().liveStepRefusal(*change).value_or(QString()).toStdString();
            // The live change is kept, not the Blind change it came from, because the loop below
            // undoes what was done to the live look.
            taken.push_back(*live);
            // The next change is made in Blind again, as the operator would.
            if (!h.store().blind()) h.store().enterBlind();
        }
        // Put back, newest first: only the newest is offered, so the others are put back by
        // their own snapshots through the chain of latest changes.
        for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
            // Only the latest change can be put back, and after an undo the latest is the Blind
            // change of that same step, so each live change is made the latest by hand first.
            h.store().setLastLookChange(*it);
            // Newest first is the order that works: undoing step 3 gives the live look step 2 had
            // left, which is what the undo of step 2 needs to find.
            ASSERT_EQ(h.store().undoRefusal(*it), std::nullopt);
            h.store().undoLookChange(*it);
        }
        EXPECT_EQ(h.store().show().live, liveBefore);
        EXPECT_EQ(h.target(), liveBefore);
    }
}

}  // namespace
