/*
 * Runs the store's keyboard actions by their text ids through performShortcut and checks the
 * reply, the effect and the fields announced. KeysHarness opens a store on three heads and four
 * trusses and keeps the trusses as they stood; turns() compares them with the store's present
 * ones, so a turn is read from the show itself. A table gives the preparation, the expected reply
 * and the check for an action, and one test runs it with the lock off and on. A FieldLog is made
 * after the preparation, so that it counts the action's own changes. Engine values are read under
 * the engine's lock.
 */
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "LookHarness.h"

using namespace lumora;
using namespace lumora::test;

namespace {

// Fixed ids let the tables below name a truss before any harness exists.
const QUuid beamID = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-0000000000b1}"));
const QUuid postID = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-0000000000b2}"));
// The beam's mirror images across the centre line and across the stage.
const QUuid twinXID = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-0000000000b3}"));
const QUuid twinZID = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-0000000000b4}"));

// A turn of the beam as the show tells it afterwards: its plan turn to the nearest 0.001°, and
// the mirror line whose twin of the beam turned with it.
struct Turn {
    QUuid truss;
    // Empty when neither twin moved with the beam.
    std::optional<MirrorLine> mirror;
    // Positive for a turn to the left, negative for one to the right.
    double degrees = 0;
};

// Three heads, a beam across the stage with its two mirror twins, and an upright post.
struct KeysHarness {
    // Opens without a show file, so nothing on disk plays a part, then puts the rig in through
    // setShow.
    KeysHarness() {
        harness.open(std::nullopt);
        ShowFile show = store().show();
        show.profiles[headProfile().id] = headProfile();
        // The last argument runs 1, 4, 7, which keeps the three heads 3 apart.
        for (int i = 1; i <= 3; ++i) show.fixtures.push_back(patched(i, "head", 1, 1 + 3 * (i - 1)));
        const auto member = [](const QUuid& id, Vec3 start, Vec3 end) {
            Truss t;
            t.id = id;
            t.start = start;
            t.end = end;
            return t;
        };
        // The beam runs from x 1 to 3 at z 1. Negating x gives -3 to -1 for the first twin, and
        // negating z gives z -1 for the second. The post's ends differ in height alone, so it has
        // no direction in plan.
        show.trusses = {member(beamID, {1, 5, 1}, {3, 5, 1}), member(postID, {4, 0, 0}, {4, 4, 0}),
                        member(twinXID, {-3, 5, 1}, {-1, 5, 1}), member(twinZID, {1, 5, -1}, {3, 5, -1})};
        store().setShow(std::move(show));
        // Taken back from the store and not from the local show, which has been moved from by now.
        // It is the state turns() measures against, so it has to be copied before any action runs.
        atStart = store().show().trusses;
    }
    ShowStore& store() { return *harness.store; }
    // Works out from the trusses what was turned: nothing when the beam stands as it did,
    // otherwise one entry for the beam. The twins are looked at only after the beam has changed.
    // The beam and both twins must still be in the show, because the lookups are dereferenced
    // unchecked.
    std::vector<Turn> turns() const {
        const auto now = [&](const QUuid& id) { return *harness.store->truss(id); };
        const auto was = [&](const QUuid& id) {
            for (const Truss& t : atStart)
                if (t.id == id) return t;
            return Truss{};
        };
        // Compares the whole truss, so a shifted end counts as a change as well as a turn.
        if (now(beamID) == was(beamID)) return {};
        std::optional<MirrorLine> mirror;
        // A twin that differs from its start tells which mirror line was in force: the one with x
        // negated stands for the centre line, the one with z negated for the line across the
        // stage.
        if (!(now(twinXID) == was(twinXID))) mirror = MirrorLine{MirrorLine::Axis::centerLine, 0};
        if (!(now(twinZID) == was(twinZID))) mirror = MirrorLine{MirrorLine::Axis::acrossStage, 0};
        // Rounding takes out the small error left by turning the end points: 14.99996 becomes
        // 14999.96, then 15000, then 15, so tests can compare with == instead of a tolerance.
        return {{beamID, mirror, std::round(was(beamID).planTurn(now(beamID)) * 1000) / 1000}};
    }
    // Empty unless exactly one turn was found, so comparing the result with 15 also fails when
    // nothing moved.
    std::optional<double> onlyTurn() const {
        const std::vector<Turn> all = turns();
        if (all.size() != 1) return std::nullopt;
        return all.front().degrees;
    }

    std::vector<Truss> atStart;
    StoreHarness harness;
};

// One row of the table: how to prepare the store, what performShortcut should answer, and how to
// check the effect.
struct ActionCase {
    const char* id;
    // Empty when the action needs no preparation. Its own announcements are not counted, because
    // the log starts after it.
    std::function<void(KeysHarness&)> before;
    bool handled;
    // Checks the effect; empty: nothing the store holds changed.
    std::function<void(KeysHarness&)> after;
};

// Built once and shared by the calls. The functions in it keep no state and get the harness passed
// in, so a row can run again on a fresh one.
const std::vector<ActionCase>& actionCases() {
    static const std::vector<ActionCase> cases{
        {"vazari.tapTempo", {}, true,
         [](KeysHarness& k) {
             // The taps belong to the engine, so they are read with its lock held. The size is
             // asserted first because back() on an empty list is undefined. An ASSERT in here
             // leaves only this function, not the test around it.
             std::lock_guard guard(k.store().engine().lock);
             const auto& taps = k.store().engine().clock.taps;
             ASSERT_EQ(taps.size(), 1u);
             EXPECT_EQ(taps.back(), k.harness.clock.uptime());
         }},
        {"vazari.blackout", {}, true,
         [](KeysHarness& k) {
             EXPECT_TRUE(k.store().blackout());
             std::lock_guard guard(k.store().engine().lock);
             EXPECT_TRUE(k.store().engine().blackout);
         }},
        {"vazari.selectAll", {}, true,
         [](KeysHarness& k) { EXPECT_EQ(k.store().selection(), (std::set{idOf(1), idOf(2), idOf(3)})); }},
        {"vazari.clearSelection",
         [](KeysHarness& k) {
             // Sets three separate kinds of pick, so the check shows that one action clears them
             // all.
             k.store().setSelection({idOf(2)});
             k.store().setScreenSelected(true);
             k.store().setPickedTruss(beamID);
         },
         true,
         [](KeysHarness& k) {
             EXPECT_TRUE(k.store().selection().empty());
             EXPECT_FALSE(k.store().screenSelected());
             EXPECT_FALSE(k.store().pickedTruss());
         }},
        {"vazari.busking", {}, false, {}},
        {"edit.pasteAttribute", {}, false, {}},
        {"edit.pasteAgain", {}, false, {}},
        {"edit.find", {}, true,
         [](KeysHarness& k) {
             EXPECT_TRUE(k.store().drawer().shown());
             EXPECT_TRUE(k.store().drawer().wantsKeyboard());
             // focus() goes up by one with a find and stays put when the drawer is merely opened,
             // so a repeated find can be told from the first.
             EXPECT_EQ(k.store().drawer().focus(), 1);
         }},
        {"view.libraryDrawer", {}, true,
         [](KeysHarness& k) {
             EXPECT_TRUE(k.store().drawer().shown());
             EXPECT_FALSE(k.store().drawer().wantsKeyboard());
             EXPECT_EQ(k.store().drawer().focus(), 0);
         }},
        // The lock's own effect is checked by the loop: it flips whichever way it stood.
        {"window.lock", {}, true, [](KeysHarness&) {}},
        {"window.editLayout", {}, false, {}},
        {"stage.clearSelection", [](KeysHarness& k) { k.store().setSelection({idOf(1), idOf(3)}); }, true,
         [](KeysHarness& k) { EXPECT_TRUE(k.store().selection().empty()); }},
        {"stage.next", [](KeysHarness& k) { k.store().setSelection({idOf(1)}); }, true,
         [](KeysHarness& k) { EXPECT_EQ(k.store().selection(), std::set{idOf(2)}); }},
        {"stage.previous", [](KeysHarness& k) { k.store().setSelection({idOf(2)}); }, true,
         [](KeysHarness& k) { EXPECT_EQ(k.store().selection(), std::set{idOf(1)}); }},
        {"stage.addNext", [](KeysHarness& k) { k.store().setSelection({idOf(1)}); }, true,
         [](KeysHarness& k) { EXPECT_EQ(k.store().selection(), (std::set{idOf(1), idOf(2)})); }},
        {"stage.addPrevious", [](KeysHarness& k) { k.store().setSelection({idOf(3)}); }, true,
         [](KeysHarness& k) { EXPECT_EQ(k.store().selection(), (std::set{idOf(2), idOf(3)})); }},
        {"stage.turnTrussLeft", [](KeysHarness& k) { k.store().setPickedTruss(beamID); }, true,
         [](KeysHarness& k) { EXPECT_EQ(k.onlyTurn(), 15); }},
        {"stage.turnTrussRight", [](KeysHarness& k) { k.store().setPickedTruss(beamID); }, true,
         [](KeysHarness& k) { EXPECT_EQ(k.onlyTurn(), -15); }},
        {"walk.forward", {}, false, {}},
        {"walk.back", {}, false, {}},
        {"walk.left", {}, false, {}},
        {"walk.right", {}, false, {}},
        {"walk.down", {}, false, {}},
        {"walk.up", {}, false, {}},
        {"roomDrawing.close", {}, false, {}},
        {"roomDrawing.removeLast", {}, false, {}},
    };
    return cases;
}

}  // namespace

// Every action does the same with the lock on as off (the windows hold keys back, not the store);
// only the lock action touches the lock.
TEST(ShowStoreKeys, EveryActionRunsWithTheLockOnAndOff) {
    // Guards the table's length: a row dropped or added by accident fails here before any action
    // runs.
    ASSERT_EQ(actionCases().size(), 26u);
    for (const bool locked : {false, true}) {
        for (const ActionCase& c : actionCases()) {
            SCOPED_TRACE(std::string(c.id) + (locked ? " locked" : " unlocked"));
            // A fresh harness for each row keeps one action's selection, drawer or lock from
            // leaking into the next.
            KeysHarness k;
            k.store().setLocked(locked);
            if (c.before) c.before(k);
            // Made after the lock and the preparation are set; made earlier, it would count their
            // changes and the checks for zero would fail.
            FieldLog log(k.store());
            const bool drawerShown = k.store().drawer().shown();

            EXPECT_EQ(k.store().performShortcut(QString::fromLatin1(c.id)), c.handled);

            // For this one action the expected lock is the opposite of where it started; for the
            // others it must be unchanged.
            const bool isLock = QLatin1String(c.id) == QLatin1String("window.lock");
            EXPECT_EQ(k.store().locked(), isLock ? !locked : locked);
            // The setting has to follow the lock. A key that was not written reads as false, which
            // fits an unlocked store too.
            EXPECT_EQ(k.harness.settings.value("locked").toBool(), k.store().locked());
            EXPECT_TRUE(log.paired());
            // The lock's row has a function that does nothing, which counts as set and so skips
            // the no-change checks; a row with {} has an empty one and gets them.
            if (c.after) {
                c.after(k);
            } else {
                EXPECT_EQ(log.total(), 0);
                EXPECT_EQ(k.store().drawer().shown(), drawerShown);
                EXPECT_TRUE(k.turns().empty());
            }
        }
    }
}

TEST(ShowStoreKeys, UnknownIdsAreNotHandled) {
    KeysHarness k;
    FieldLog log(k.store());
    // Near misses of real ids: a trailing space, capitals, a group name without its action, and
    // the common beginning of two ids. None may match, so ids are compared whole and by case.
    for (const char* id : {"", "vazari.tapTempo ", "VAZARI.BLACKOUT", "window", "stage.turnTruss"})
        EXPECT_FALSE(k.store().performShortcut(QString::fromLatin1(id))) << id;
    EXPECT_EQ(log.total(), 0);
}

// Tries both starting states, since two toggles must lead back to either one.
TEST(ShowStoreKeys, LockTwiceComesBackAndTheDefaultFollows) {
    for (const bool start : {false, true}) {
        KeysHarness k;
        k.store().setLocked(start);
        // Begins after setLocked, so the count of 2 below is the two toggles alone.
        FieldLog log(k.store());
        ASSERT_TRUE(k.store().performShortcut("window.lock"));
        EXPECT_EQ(k.harness.settings.value("locked").toBool(), !start);
        ASSERT_TRUE(k.store().performShortcut("window.lock"));
        EXPECT_EQ(k.store().locked(), start);
        EXPECT_EQ(k.harness.settings.value("locked").toBool(), start);
        EXPECT_EQ(log.count(ShowStore::Field::locked), 2);
        // A new run starts locked as the last toggle left it.
        k.harness.open(std::nullopt);
        EXPECT_EQ(k.store().locked(), start);
    }
}

TEST(ShowStoreKeys, BlackoutTogglesAndKeepsTheEngineInStep) {
    KeysHarness k;
    FieldLog log(k.store());
    // A new store starts with blackout off, so the first press turns it on and the second turns it
    // off again. The engine's own flag is checked after both presses.
    for (const bool expected : {true, false}) {
        ASSERT_TRUE(k.store().performShortcut("vazari.blackout"));
        EXPECT_EQ(k.store().blackout(), expected);
        std::lock_guard guard(k.store().engine().lock);
        EXPECT_EQ(k.store().engine().blackout, expected);
    }
    EXPECT_EQ(log.count(ShowStore::Field::blackout), 2);
    // Unlike the lock, blackout leaves no trace in the settings, so it is not carried into the
    // next run.
    EXPECT_FALSE(k.harness.settings.contains("blackout"));
}

// The two clearing actions differ in their reply: the stage's answers false when there is nothing
// to clear, which leaves the key unhandled. One picked truss or a selected screen is already
// enough to make it answer true.
TEST(ShowStoreKeys, StageDeselectNeedsSomethingToClear) {
    KeysHarness k;
    FieldLog log(k.store());
    EXPECT_FALSE(k.store().performShortcut("stage.clearSelection"));
    EXPECT_EQ(log.total(), 0);
    // The window's clear reports handled all the same.
    EXPECT_TRUE(k.store().performShortcut("vazari.clearSelection"));

    k.store().setPickedTruss(beamID);
    // Drops the announcement made by setPickedTruss, so the counts below belong to the shortcut.
    log.clear();
    EXPECT_TRUE(k.store().performShortcut("stage.clearSelection"));
    EXPECT_FALSE(k.store().pickedTruss());
    // Only what changed is announced.
    EXPECT_EQ(log.count(ShowStore::Field::pickedTruss), 1);
    EXPECT_EQ(log.count(ShowStore::Field::screenSelected), 0);

    k.store().setScreenSelected(true);
    EXPECT_TRUE(k.store().performShortcut("stage.clearSelection"));
    EXPECT_FALSE(k.store().screenSelected());
}

// Covers the fallbacks: a missing, zero or negative step gives 15 degrees, a number stored as text
// is converted, and mirroring without an axis uses the centre line.
TEST(ShowStoreKeys, TurnStepAndMirrorComeFromTheDrawingSettings) {
    struct Case {
        const char* name;
        // An invalid QVariant, written {} in the rows, means that the key is not set at all.
        QVariant step;
        QVariant mirror;
        QVariant axis;
        // The size of the turn; its sign comes from the direction tried.
        double degrees;
        std::optional<MirrorLine> line;
    };
    const std::vector<Case> cases{
        {"no step set", {}, {}, {}, 15, std::nullopt},
        {"step 0", 0.0, {}, {}, 15, std::nullopt},
        {"negative step", -5.0, {}, {}, 15, std::nullopt},
        {"step as text", QStringLiteral("7.5"), false, {}, 7.5, std::nullopt},
        {"step 5, mirroring across", 5.0, true, QStringLiteral("acrossStage"), 5,
         MirrorLine{MirrorLine::Axis::acrossStage, 0}},
        {"mirroring, no axis", 5.0, true, {}, 5, MirrorLine{MirrorLine::Axis::centerLine, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool left : {true, false}) {
            KeysHarness k;
            // The key is left absent instead of being stored with an empty value, since absence is
            // the case the row is about.
            if (c.step.isValid()) k.harness.settings.setValue("drawingAngleStep", c.step);
            if (c.mirror.isValid()) k.harness.settings.setValue("drawingMirror", c.mirror);
            if (c.axis.isValid()) k.harness.settings.setValue("drawingMirrorAxis", c.axis);
            k.store().setPickedTruss(beamID);
            ASSERT_TRUE(k.store().performShortcut(left ? "stage.turnTrussLeft" : "stage.turnTrussRight"));
            const std::vector<Turn> turns = k.turns();
            // Stops here if nothing turned, as the lines below index the first entry.
            ASSERT_EQ(turns.size(), 1u);
            EXPECT_EQ(turns[0].truss, beamID);
            // The same step serves both ways: a step of 7.5 gives 7.5 to the left and -7.5 to the
            // right.
            EXPECT_EQ(turns[0].degrees, left ? c.degrees : -c.degrees);
            EXPECT_EQ(turns[0].mirror, c.line);
        }
    }
}

// Three reasons to refuse: no pick, a truss without a direction in plan, and an id the show
// doesn't hold. The shortcut must answer false and leave the show as it was.
TEST(ShowStoreKeys, NothingTurnsWithoutATurnableTruss) {
    const std::vector<std::pair<const char*, std::optional<QUuid>>> picks{
        {"nothing picked", std::nullopt},
        {"an upright post", postID},
        {"a truss no longer in the show", QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-0000000000b9}"))},
    };
    for (const auto& [name, pick] : picks) {
        SCOPED_TRACE(name);
        KeysHarness k;
        k.store().setPickedTruss(pick);
        // A full copy, so the comparison after both tries covers the whole show and not just the
        // trusses.
        const ShowFile before = k.store().show();
        EXPECT_FALSE(k.store().performShortcut("stage.turnTrussLeft"));
        EXPECT_FALSE(k.store().performShortcut("stage.turnTrussRight"));
        EXPECT_TRUE(k.turns().empty());
        EXPECT_EQ(k.store().show(), before);
    }
}

// Reads the angle from the store directly, without the comparison in KeysHarness. The beam lies
// along x, so one step of 15 to the left brings its plan angle from 0 to 15; the tolerance allows
// for rounding in the end points.
TEST(ShowStoreKeys, TheStoreTurnsThePickedBeamItself) {
    StoreHarness h;
    ShowFile show = h.store->show();
    Truss beam;
    beam.id = beamID;
    beam.start = Vec3{-2, 5, 0};
    beam.end = Vec3{2, 5, 0};
    show.trusses = {beam};
    h.store->setShow(std::move(show));
    h.store->setPickedTruss(beamID);
    EXPECT_TRUE(h.store->performShortcut("stage.turnTrussLeft"));
    EXPECT_NEAR(*h.store->truss(beamID)->planAngle(), 15, 1e-4);
}

TEST(ShowStoreKeys, LibraryDrawerClosesWithItsSearchEmptied) {
    KeysHarness k;
    ASSERT_TRUE(k.store().performShortcut("edit.find"));
    // Gives the search some text, so that finding it empty after closing means something.
    k.store().drawer().setSearchText("hymn");
    // The same action opens and closes: the drawer is open from the find, so this press closes it.
    ASSERT_TRUE(k.store().performShortcut("view.libraryDrawer"));
    EXPECT_FALSE(k.store().drawer().shown());
    EXPECT_TRUE(k.store().drawer().searchText().isEmpty());
    // Opening again does not take the keyboard the search asked for before.
    ASSERT_TRUE(k.store().performShortcut("view.libraryDrawer"));
    EXPECT_TRUE(k.store().drawer().shown());
    EXPECT_FALSE(k.store().drawer().wantsKeyboard());
    // Find on an open drawer asks for the keyboard again.
    ASSERT_TRUE(k.store().performShortcut("edit.find"));
    // The first find made it 1, the two presses of the drawer action added nothing, and this find
    // makes it 2.
    EXPECT_EQ(k.store().drawer().focus(), 2);
}

// Four taps half a second apart leave three gaps of 0.5 s, and 60 / 0.5 gives 120 beats a minute.
// The clock moves only when advanced here, so the tempo doesn't depend on how fast the test runs.
TEST(ShowStoreKeys, TapsFollowTheUptimeClock) {
    KeysHarness k;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(k.store().performShortcut("vazari.tapTempo"));
        k.harness.clock.advance(0.5);
    }
    std::lock_guard guard(k.store().engine().lock);
    EXPECT_NEAR(k.store().engine().clock.bpm, 120, 1e-9);
    EXPECT_EQ(k.store().engine().clock.source, BeatClock::Source::tap);
}
