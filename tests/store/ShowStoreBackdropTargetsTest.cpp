/*
 * Checks that dropping or renaming an output, and renaming a canvas, an area or an input, is
 * carried through to the backdrops stored in a show. One list of backdrops is written to the live
 * look, a scene, a preset and, on the second pass, Blind; a single store call then rewrites them.
 * The looks are expected back sorted by target, while the lists of owned targets keep their old
 * order, so the two are compared with separate expectations.
 */
#include <gtest/gtest.h>

#include "RigBuilders.h"

using namespace lumora;
using namespace lumora::test;
using namespace lumora::test::rig;

namespace {

Backdrop on(const QString& canvas, std::optional<QString> area = std::nullopt) {
    Backdrop b;
    b.canvas = canvas;
    b.area = std::move(area);
    return b;
}

// Keeps the order of the list, so a comparison of the result also shows whether a rewrite sorted
// the backdrops.
std::vector<BackdropTarget> targetsOf(const std::vector<Backdrop>& list) {
    std::vector<BackdropTarget> out;
    for (const Backdrop& b : list) out.push_back(b.target());
    return out;
}

// Every look holds the same backdrops and every scene and preset owns the same targets.
void fill(ShowStore& store, const std::vector<Backdrop>& backdrops, bool blind) {
    ShowFile show = store.show();
    show.live.backdrops = backdrops;
    VazarIcene scene;
    scene.look.backdrops = backdrops;
    scene.ownedBackdrops = targetsOf(backdrops);
    show.scenes = {scene};
    LightPreset preset;
    preset.look.backdrops = backdrops;
    preset.ownedBackdrops = targetsOf(backdrops);
    show.presets = {preset};
    store.setShow(std::move(show));
    // Blind opens with a copy of the live look, so this has to come after setShow for Blind to
    // hold the backdrops too.
    if (blind) store.enterBlind();
}

}  // namespace

TEST(ShowStoreBackdropTargets, RenamesReachEveryLook) {
    using T = BackdropTarget;
    using Targets = std::vector<T>;
    // The names are picked to catch loose matching. Dropping "proj" takes "output:proj" but leaves
    // "output:projector", the plain canvas "proj" and the area "a" of the dropped output. Renaming
    // the canvas "wall" moves its area "left" along with it and leaves "output:wall" alone.
    struct Case {
        const char* name;
        std::vector<Backdrop> backdrops;
        std::function<void(ShowStore&)> rename;
        Targets sorted;  // every look's backdrops afterwards
        Targets owned;   // every owned list afterwards, in its old order
    } cases[] = {
        {"drop an output",
         {on("output:proj"), on("output:projector"), on("proj"), on("output:proj", "a")},
         [](ShowStore& s) { s.dropOutputBackdrops("proj"); },
         {T{"output:proj", "a"}, T{"output:projector", std::nullopt}, T{"proj", std::nullopt}},
         {T{"output:projector", std::nullopt}, T{"proj", std::nullopt}, T{"output:proj", "a"}}},
        {"rename a canvas",
         {on("main"), on("wall"), on("wall", "left"), on("output:wall")},
         [](ShowStore& s) { s.rewriteRenamedCanvasBackdrops("wall", "led"); },
         {T{"led", std::nullopt}, T{"led", "left"}, T{"main", std::nullopt}, T{"output:wall", std::nullopt}},
         {T{"main", std::nullopt}, T{"led", std::nullopt}, T{"led", "left"}, T{"output:wall", std::nullopt}}},
        {"rename an area",
         {on("wall"), on("wall", "main"), on("other", "main")},
         [](ShowStore& s) { s.rewriteRenamedAreaBackdrops("wall", "main", "centre"); },
         {T{"other", "main"}, T{"wall", std::nullopt}, T{"wall", "centre"}},
         {T{"wall", std::nullopt}, T{"wall", "centre"}, T{"other", "main"}}},
        {"rename an output over one that was dropped",
         {on("output:a"), on("output:b")},
         [](ShowStore& s) {
             ScreenOutput b;
             b.id = "b";
             // Output "b" gives up its backdrop first, so renaming "a" to "b" ends with one
             // "output:b" target and not two.
             s.dropOutputBackdrops("b");
             s.rewriteRenamedOutputBackdrops("a", b);
         },
         {T{"output:b", std::nullopt}},
         {T{"output:b", std::nullopt}}},
    };
    for (const Case& c : cases) {
        for (bool blind : {false, true}) {
            StoreHarness h;
            fill(*h.store, c.backdrops, blind);
            // Created after fill, so the log counts the changes made by the rename and not those
            // of the setup.
            FieldLog log(*h.store);
            c.rename(*h.store);
            const ShowFile& show = h.store->show();
            EXPECT_EQ(targetsOf(show.live.backdrops), c.sorted) << c.name;
            EXPECT_EQ(targetsOf(show.scenes[0].look.backdrops), c.sorted) << c.name;
            EXPECT_EQ(targetsOf(show.presets[0].look.backdrops), c.sorted) << c.name;
            EXPECT_EQ(show.scenes[0].ownedBackdrops, c.owned) << c.name;
            EXPECT_EQ(show.presets[0].ownedBackdrops, c.owned) << c.name;
            if (blind) {
                EXPECT_EQ(targetsOf(h.store->blind()->backdrops), c.sorted) << c.name;
            } else {
                // With Blind closed there is nothing in it to rewrite, so the rename must not
                // announce a change of that field.
                EXPECT_EQ(log.count(ShowStore::Field::blind), 0) << c.name;
            }
        }
    }
}

TEST(ShowStoreBackdropTargets, AnInputsNewIDReachesEveryLookShowingIt) {
    auto showing = [](const char* input) {
        Backdrop b = on("wall");
        b.media = ScreenMedia::inputMedia(input);
        return b;
    };
    auto inputsOf = [](const std::vector<Backdrop>& list) {
        QStringList ids;
        // A backdrop without an input still gets an entry, "-", so the size of the result equals
        // the number of backdrops.
        for (const Backdrop& b : list) ids << b.media.input.value_or("-");
        return ids;
    };
    Backdrop colour = on("side");
    for (bool blind : {false, true}) {
        SCOPED_TRACE(blind);
        StoreHarness h;
        fill(*h.store, {showing("camera"), colour, showing("camera-2")}, blind);
        h.store->rewriteRenamedInputBackdrops("camera", "pulpit");
        const ShowFile& show = h.store->show();
        // The live order is not fixed here: the checks ask for three entries with "pulpit" among
        // them and "camera" gone. The other looks must then match this list exactly, order
        // included.
        QStringList live = inputsOf(show.live.backdrops);
        EXPECT_EQ(live.size(), 3);
        EXPECT_TRUE(live.contains("pulpit"));
        EXPECT_FALSE(live.contains("camera"));
        EXPECT_EQ(inputsOf(show.scenes[0].look.backdrops), live);
        EXPECT_EQ(inputsOf(show.presets[0].look.backdrops), live);
        if (blind) EXPECT_EQ(inputsOf(h.store->blind()->backdrops), live);
    }
}
