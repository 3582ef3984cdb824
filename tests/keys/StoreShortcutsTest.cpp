/*
 * Checks the way from a key to an action on the show: lookups for walking and for the stage, the
 * hint texts made from the bindings, edits to a drawn outline, and the performer that passes an
 * action's id to the show store. The lookups take the key store as an argument, so a test can
 * rebind a key and see the answer follow. The performer tests run a ShowStore in memory whose
 * settings, clock and network belong to MemoryStore. The last test joins the parts: key events at
 * a window go through a KeyMonitor to the performer and change the store.
 */
#include <memory>
#include <optional>
#include <vector>

#include <QKeyEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "KeysTestSupport.h"
#include "engine/LightingEngine.h"
#include "fixtures/FixtureLibrary.h"
#include "keys/KeyMonitor.h"
#include "keys/StoreShortcuts.h"
#include "model/geometry/PlanShape.h"
#include "store/ShowStore.h"
#include "support/FakeNetwork.h"
#include "support/ManualClock.h"

using namespace lumora;
using namespace lumora::keys_test;
namespace ss = lumora::store_shortcuts;

namespace {

using S = LumoraShortcut;

// Takes away every key the action holds, defaults included.
void unbind(KeyShortcutStore& keys, S action) {
    for (const KeyCombo& c : keys.keys(id(action))) keys.removeKey(c, id(action));
}

// Clears the action first, so that combo is its only key afterwards whatever it held before.
void bindOnly(KeyShortcutStore& keys, S action, const KeyCombo& combo) {
    unbind(keys, action);
    keys.setKey(combo, id(action));
}

std::vector<PlanPoint> pts(std::initializer_list<PlanPoint> list) { return list; }

// A show store in memory on a hand-driven clock and a substitute network.
struct MemoryStore {
    // The store gets plain pointers to the settings, clock and network, so it must be declared
    // after them. Members are built in order and destroyed in reverse, which means the store
    // starts last and goes first, while what it points to is still there.
    QTemporaryDir folder;
    InMemorySettingsStore settings;
    ManualClock clock{100};
    FakeNetwork network;
    std::unique_ptr<ShowStore> store = open();

    std::unique_ptr<ShowStore> open() {
        ShowStore::Options options;
        // Profiles live in the temporary folder, which is deleted with this object, so a test
        // leaves nothing behind.
        options.library = std::make_unique<FixtureLibrary>(folder.path() + "/Profiles");
        ShowStore::Environment env;
        env.settings = &settings;
        env.uptime = &clock;
        env.network = &network;
        return std::make_unique<ShowStore>(std::move(options), std::move(env));
    }
};

}  // namespace

TEST(StoreShortcuts, WalkKeysIgnoreShiftAndControlOnly) {
    ConsoleKeys k;
    struct Case {
        KeyModifiers held;
        std::optional<S> expected;
    };
    // Shift and Control are dropped before the lookup, so W still walks while either is held.
    // Option and Command are kept, and adding Shift to Command doesn't help: the combo is still
    // not a walk key.
    const std::vector<Case> cases{
        {{}, S::walkForward},
        {kShf, S::walkForward},
        {kCtl, S::walkForward},
        {kShf | kCtl, S::walkForward},
        {kOpt, std::nullopt},
        {kCmd, std::nullopt},
        {kCmd | kShf, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ss::walkAction("w", c.held, *k.store), c.expected) << c.held.symbols().toStdString();
        // The key as a shifted event reports it, upper case, normalises alike.
        EXPECT_EQ(ss::walkAction("W", c.held, *k.store), c.expected) << c.held.symbols().toStdString();
    }
    EXPECT_EQ(ss::walkAction("space", {}, *k.store), S::walkUp);
    EXPECT_EQ(ss::walkAction("x", {}, *k.store), std::nullopt);
}

TEST(StoreShortcuts, StageKeysFallBackFromOptionToThePlainBinding) {
    ConsoleKeys k;
    EXPECT_EQ(ss::stageAction("]", {}, *k.store), S::turnTrussRight);
    // Option+] has no binding of its own, so the lookup tries again without Option and finds plain
    // ]. Only Option is dropped: with Shift+Option+Right the second try is Shift+Right, which adds
    // the next item instead of moving to it.
    EXPECT_EQ(ss::stageAction("]", kOpt, *k.store), S::turnTrussRight);
    EXPECT_EQ(ss::stageAction("right", kShf, *k.store), S::stageAddNext);
    EXPECT_EQ(ss::stageAction("right", kShf | kOpt, *k.store), S::stageAddNext);
    // Option with command or control is taken as it is: nothing is bound there.
    EXPECT_EQ(ss::stageAction("]", kOpt | kCmd, *k.store), std::nullopt);
    EXPECT_EQ(ss::stageAction("]", kOpt | kCtl, *k.store), std::nullopt);
    // Window and walk keys are not the stage's.
    EXPECT_EQ(ss::stageAction("w", {}, *k.store), std::nullopt);
    EXPECT_EQ(ss::stageAction("t", kCmd, *k.store), std::nullopt);

    // A stage key bound with option wins over the plain one.
    const KeyCombo optBracket("]", kOpt);
    // Makes sure the catalogue accepts the combo before it is bound, so the lookup below tests a
    // key a user could really choose.
    ASSERT_FALSE(k.store->propose(optBracket, id(S::stageNext)).refusal);
    k.store->setKey(optBracket, id(S::stageNext));
    EXPECT_EQ(ss::stageAction("]", kOpt, *k.store), S::stageNext);
    EXPECT_EQ(ss::stageAction("]", {}, *k.store), S::turnTrussRight);
}

TEST(StoreShortcuts, HintLabels) {
    ConsoleKeys k;
    EXPECT_EQ(ss::hintKeyLabel(S::walkForward, *k.store), "W");
    EXPECT_EQ(ss::hintKeyLabel(S::closeShape, *k.store), "Return");
    EXPECT_EQ(ss::hintKeyLabel(S::turnTrussLeft, *k.store), "[");
    EXPECT_EQ(ss::hintKeyLabel(S::blackout, *k.store), "Ctrl+Shift+B");
    EXPECT_EQ(ss::hintKeyLabel(S::stageAddNext, *k.store), "Shift+Right");
    unbind(*k.store, S::busking);
    // An action without keys gives an empty label, not a missing value.
    EXPECT_EQ(ss::hintKeyLabel(S::busking, *k.store), "");
}

TEST(StoreShortcuts, StageHint) {
    ConsoleKeys k;
    // The move keys are joined without spaces in the order forward, left, back, right, then come
    // up, down and the fixed note for running.
    EXPECT_EQ(ss::stageHintKeys(*k.store), "WASD move, Q up, E down, Super run");

    // The hint names the keys in use, so swapping the two swaps the letters while up stays before
    // down.
    bindOnly(*k.store, S::walkUp, KeyCombo("e"));
    bindOnly(*k.store, S::walkDown, KeyCombo("q"));
    EXPECT_EQ(ss::stageHintKeys(*k.store), "WASD move, E up, Q down, Super run");

    bindOnly(*k.store, S::walkUp, KeyCombo("space"));
    EXPECT_EQ(ss::stageHintKeys(*k.store), "WASD move, Space up, Q down, Super run");

    // A move key missing leaves the others; without any move key only up and down are named.
    unbind(*k.store, S::walkLeft);
    EXPECT_EQ(ss::stageHintKeys(*k.store), "WSD move, Space up, Q down, Super run");
    for (S a : {S::walkForward, S::walkBack, S::walkRight}) unbind(*k.store, a);
    EXPECT_EQ(ss::stageHintKeys(*k.store), "Space up, Q down, Super run");

    // With no key left for moving, up or down, there is no hint at all; the note for running
    // doesn't stand alone.
    unbind(*k.store, S::walkUp);
    unbind(*k.store, S::walkDown);
    EXPECT_EQ(ss::stageHintKeys(*k.store), std::nullopt);
}

TEST(StoreShortcuts, RoomDrawingKeys) {
    // A shape is its corners and a flag for closed. The names give the number of corners and the
    // state, so closed3 is what closing open3 must yield.
    const PlanShape open3{pts({{0, 0}, {2, 0}, {2, 1}}), false};
    const PlanShape open2{pts({{0, 0}, {2, 0}}), false};
    const PlanShape closed3{open3.points, true};
    const PlanShape empty{};
    // Half a room right of the centre line, from the line out and back to it.
    const PlanShape half{pts({{0, 0}, {2, 0}, {2, 3}, {0, 3}}), false};
    // Every corner on the centre line: its mirror image has no width.
    const PlanShape onLine{pts({{0, 0}, {0, 1}, {0.0000001, 2}}), false};
    // Mirrors across x = 0, so a corner at (2, 3) has its image at (-2, 3).
    const MirrorLine centre{MirrorLine::Axis::centerLine, 0};
    const KeyCombo close("return"), takeBack("delete"), other("x");

    struct Case {
        const char* name;
        KeyCombo key;
        PlanShape shape;
        std::optional<MirrorLine> mirror;
        bool handled;
        PlanShape after;  // the shape when handled
    };
    // Closing needs three corners unless a mirror line supplies the rest. In the half room, (2, 3)
    // and (2, 0) are mirrored in reverse order to carry on the outline, and the two corners on the
    // line aren't doubled: four become six. Across y = 5, corners at y = 0 land at y = 10, so two
    // make a rectangle. An x of 0.0000001 counts as on the line. A closed outline accepts neither
    // key.
    const std::vector<Case> cases{
        {"take back a corner", takeBack, open3, std::nullopt, true, {pts({{0, 0}, {2, 0}}), false}},
        {"take back from a closed outline", takeBack, closed3, std::nullopt, false, {}},
        {"take back from nothing", takeBack, empty, std::nullopt, false, {}},
        {"close three corners", close, open3, std::nullopt, true, closed3},
        {"close two corners", close, open2, std::nullopt, false, {}},
        {"close a closed outline", close, closed3, std::nullopt, false, {}},
        {"close by mirroring", close, half, centre, true,
         {pts({{0, 0}, {2, 0}, {2, 3}, {0, 3}, {-2, 3}, {-2, 0}}), true}},
        {"mirroring with no width", close, onLine, centre, false, {}},
        {"mirroring a closed outline", close, closed3, centre, false, {}},
        {"mirroring two corners off the line", close, open2, MirrorLine{MirrorLine::Axis::acrossStage, 5}, true,
         {pts({{0, 0}, {2, 0}, {2, 10}, {0, 10}}), true}},
        {"an unbound key", other, open3, std::nullopt, false, {}},
        {"a key of another scope", KeyCombo("w"), open3, std::nullopt, false, {}},
    };
    ConsoleKeys k;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The call edits the shape in place, so each row works on a copy and c.shape stays as the
        // reference.
        PlanShape shape = c.shape;
        int calls = 0;
        const bool handled = ss::roomDrawingShortcut(
            c.key, *k.store, c.mirror,
            [&] {
                ++calls;
                // Runs before the change, so the caller records the outline as it was.
                EXPECT_EQ(shape, c.shape);
            },
            shape);
        EXPECT_EQ(handled, c.handled);
        // The callback runs once for a real change and not at all otherwise, so an ignored key
        // adds no undo step and leaves the outline as it was.
        EXPECT_EQ(calls, c.handled ? 1 : 0);
        EXPECT_EQ(shape, c.handled ? c.after : c.shape);
    }
}

TEST(StoreShortcuts, PlainPasteIsOnlyCtrlAltShiftV) {
    ConsoleKeys k;
    const auto press = [](Qt::KeyboardModifiers mods, QEvent::Type type = QEvent::KeyPress) {
        return QKeyEvent(type, Qt::Key_V, mods, QStringLiteral("v"));
    };
    // The exact set that counts: the cases below show that leaving out Alt and Shift, or adding
    // Super, makes it another key.
    const Qt::KeyboardModifiers all = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;
    {
        const QKeyEvent e = press(Qt::ControlModifier);
        EXPECT_FALSE(ss::isPasteAgainKey(&e, *k.store));
    }
    {
        const QKeyEvent e = press(Qt::ControlModifier | Qt::AltModifier);
        EXPECT_FALSE(ss::isPasteAgainKey(&e, *k.store));
    }
    {
        const QKeyEvent e = press(all | Qt::MetaModifier);
        EXPECT_FALSE(ss::isPasteAgainKey(&e, *k.store));
    }
    {
        const QKeyEvent e = press(all);
        EXPECT_TRUE(ss::isPasteAgainKey(&e, *k.store));
    }
    // The key event wins over the menu key even when paste-again has another key.
    bindOnly(*k.store, S::pasteAgain, KeyCombo("p", kCmd | kShf));
    {
        const QKeyEvent e = press(all);
        EXPECT_TRUE(ss::isPasteAgainKey(&e, *k.store));
    }

    // Without a key press the menu key of paste-again answers.
    ConsoleKeys fresh;
    // Without an event only the binding can answer: true while paste-again has its default key,
    // false once it has moved to Ctrl+Shift+P or has no key.
    EXPECT_TRUE(ss::isPasteAgainKey(nullptr, *fresh.store));
    // A release isn't a press, so it is treated like no event, though its key and modifiers would
    // match.
    const QKeyEvent release = press(all, QEvent::KeyRelease);
    EXPECT_TRUE(ss::isPasteAgainKey(&release, *fresh.store));
    EXPECT_FALSE(ss::isPasteAgainKey(nullptr, *k.store));
    unbind(*k.store, S::pasteAgain);
    EXPECT_FALSE(ss::isPasteAgainKey(nullptr, *k.store));
}

TEST(StoreShortcuts, ThePerformerReachesTheStoreWhileItLives) {
    MemoryStore m;
    // A reference to the owning pointer, so the reset further down destroys the store inside m.
    auto& store = m.store;
    const auto perform = ss::performer(*store);
    EXPECT_TRUE(perform(id(S::lock)));
    EXPECT_TRUE(store->locked());
    // False means that nothing was done. Walking isn't carried out by the performer, and an
    // unknown id is turned down in the same way.
    EXPECT_FALSE(perform(id(S::walkForward)));
    EXPECT_FALSE(perform("vazari.nothing"));
    EXPECT_TRUE(ss::perform(*store, S::blackout));
    EXPECT_TRUE(store->blackout());

    // The performer outlives the store here. It must notice that the store is gone and return
    // false instead of reaching into freed memory.
    store.reset();
    EXPECT_FALSE(perform(id(S::lock)));
}

TEST(StoreShortcuts, ThePerformerHoldsTheWindowsKeysBackWhileLocked) {
    struct Case {
        S action;
        bool heldBack;
    };
    // Locking holds back keys for windows, editing and the stage, but not the lock itself, or
    // nobody could unlock by key. Blackout and tap tempo stay live too. The answer depends on the
    // action alone, so no store is needed.
    const std::vector<Case> cases{
        {S::find, true},        {S::libraryDrawer, true}, {S::busking, true},    {S::editLayout, true},
        {S::pasteAttribute, true}, {S::stageNext, true},  {S::turnTrussLeft, true}, {S::stageDeselect, true},
        {S::lock, false},       {S::blackout, false},     {S::tapTempo, false},  {S::selectAll, false},
        {S::clearSelection, false}, {S::walkForward, false}, {S::closeShape, false},
    };
    for (const Case& c : cases) EXPECT_EQ(ss::heldBackWhileLocked(c.action), c.heldBack) << id(c.action).toStdString();

    MemoryStore m;
    const auto perform = ss::performer(*m.store);
    ASSERT_TRUE(perform(id(S::lock)));
    // Both the result and the drawer are checked, as a held-back action must report false and also
    // leave the store unchanged.
    EXPECT_FALSE(perform(id(S::find)));
    EXPECT_FALSE(perform(id(S::libraryDrawer)));
    EXPECT_FALSE(m.store->drawer().shown());
    EXPECT_TRUE(perform(id(S::blackout)));
    // The same action toggles, so this second call unlocks, and the drawer that was refused before
    // now opens.
    EXPECT_TRUE(perform(id(S::lock)));
    EXPECT_TRUE(perform(id(S::libraryDrawer)));
    EXPECT_TRUE(m.store->drawer().shown());
}

// Keys pressed at a window reach the store once, however long they are held.
TEST(StoreShortcuts, HeldKeysToggleAndTapOnce) {
    MemoryStore m;
    ConsoleKeys k;
    k.store->setKey(KeyCombo("f5"), id(S::lock));
    k.store->setKey(KeyCombo("f6"), id(S::tapTempo));
    k.store->setKey(KeyCombo("f7"), id(S::blackout));
    TestWindow window;
    KeyMonitor monitor;
    monitor.start(k.store.get(), ss::performer(*m.store));
    ASSERT_TRUE(monitor.isInstalled());

    // One real press followed by three auto-repeats. If repeats counted, four toggles would leave
    // the lock and the blackout off again, and the tempo would have four taps.
    for (const bool repeat : {false, true, true, true}) {
        pressKey(window.window, Qt::Key_F5, Qt::NoModifier, {}, repeat);
        pressKey(window.window, Qt::Key_F6, Qt::NoModifier, {}, repeat);
        pressKey(window.window, Qt::Key_F7, Qt::NoModifier, {}, repeat);
        // Moves time on between passes, so that repeats would come as separate taps and not at one
        // instant.
        m.clock.advance(0.1);
    }
    EXPECT_TRUE(m.store->locked());
    // The lock is also written to the settings, and both must agree after each toggle.
    EXPECT_TRUE(m.settings.value("locked").toBool());
    EXPECT_TRUE(m.store->blackout());
    {
        // The engine's clock is read under the engine's lock, which is let go at the end of this
        // block, before the next key press reaches the store.
        std::lock_guard guard(m.store->engine().lock);
        EXPECT_EQ(m.store->engine().clock.taps.size(), 1u);
    }
    // The lock key works while locked.
    pressKey(window.window, Qt::Key_F5);
    EXPECT_FALSE(m.store->locked());
    EXPECT_FALSE(m.settings.value("locked").toBool());
    monitor.stop();
}
