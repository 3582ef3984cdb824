/*
 * Checks when the store tells its observers about a field and what it does besides telling them.
 * FieldLog listens to a store and counts the notifications of each field, and its paired check
 * makes sure that every start of a change is matched by an end. Some setters compare first and
 * stay silent for an equal value, others announce each write, and effects on settings or the
 * engine can happen even without an announcement. Later tests cover the picking order of the
 * selection, services plugged in while the store runs, and an edit that throws.
 */
#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "engine/LightingEngine.h"
#include "store/ShowStore.h"
#include "StoreHarness.h"
#include "support/Expect.h"

using namespace lumora;
using lumora::test::FieldLog;
using lumora::test::StoreHarness;
using lumora::test::notANumber;
using Field = ShowStore::Field;

namespace {

// Uses a fixed fixture id so that two looks made with the same intensity are equal; a random id
// would make the second write look like a change.
LookState lookWith(double intensity) {
    LookState l;
    l.states[QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-000000000001}"))].intensity = intensity;
    return l;
}

ShowStore::Cue cueNamed(const QString& name) {
    ShowStore::Cue c;
    c.name = name;
    return c;
}

PatchedFixture fixtureNumbered(int number) {
    PatchedFixture f;
    f.id = QUuid::createUuid();
    f.number = number;
    return f;
}

}  // namespace

// Two writes in a row: the first from the starting value, the second the same again.
TEST(ShowStoreObservation, AWriteNotifiesOnlyWhenTheValueChangesByTheFieldsComparison) {
    // The second count separates the fields: 0 means equal values are dropped, 1 means the write
    // is announced regardless. NaN belongs to the second kind even in a compared field, since NaN
    // is not equal to itself.
    struct Case {
        const char* name;
        Field field;
        std::function<void(ShowStore&)> write;
        int first, second;  // notifications of each write
    };
    // Made once and captured by value, so both writes of a row pass the same id.
    const QUuid id = QUuid::createUuid();
    const std::vector<Case> cases = {
        {"blind to an equal look", Field::blind, [](ShowStore& s) { s.setBlind(lookWith(0.5)); }, 1, 0},
        {"blind none over none", Field::blind, [](ShowStore& s) { s.setBlind(std::nullopt); }, 0, 0},
        {"live fade to the same", Field::liveFadeSeconds, [](ShowStore& s) { s.setLiveFadeSeconds(3); }, 1, 0},
        {"live fade NaN", Field::liveFadeSeconds, [](ShowStore& s) { s.setLiveFadeSeconds(notANumber); }, 1, 1},
        {"grand master NaN", Field::grandMaster, [](ShowStore& s) { s.setGrandMaster(notANumber); }, 1, 1},
        {"fade override NaN", Field::fadeOverride, [](ShowStore& s) { s.setFadeOverride(notANumber); }, 1, 1},
        {"fade override 0", Field::fadeOverride, [](ShowStore& s) { s.setFadeOverride(0.0); }, 1, 0},
        {"follows Orvane false", Field::followsOrvane, [](ShowStore& s) { s.setFollowsOrvane(false); }, 1, 0},
        {"blackout on", Field::blackout, [](ShowStore& s) { s.setBlackout(true); }, 1, 0},
        {"locked", Field::locked, [](ShowStore& s) { s.setLocked(true); }, 1, 0},
        {"naming truss", Field::namingTruss, [id](ShowStore& s) { s.setNamingTruss(id); }, 1, 0},
        {"selection", Field::selection, [id](ShowStore& s) { s.setSelection({id}); }, 1, 0},
        {"next snapshot", Field::nextSnapshot, [](ShowStore& s) { s.setNextSnapshot(4); }, 1, 0},
        {"cue", Field::lastCue, [](ShowStore& s) { s.setLastCue(cueNamed("Welcome")); }, 1, 0},
        {"cue with a NaN tempo", Field::lastCue,
         [](ShowStore& s) {
             ShowStore::Cue c = cueNamed("Welcome");
             // One NaN member is enough to make the whole cue unequal to its own copy, so the
             // repeated write is announced.
             c.bpm = notANumber;
             s.setLastCue(c);
         },
         1, 1},
        {"the show, by setShow", Field::show, [](ShowStore& s) { s.setShow(s.show()); }, 1, 1},
        {"the show, edited in place", Field::show, [](ShowStore& s) { s.changeShow([](ShowFile&) {}); }, 1, 1},
        {"snapshots", Field::snapshots, [](ShowStore& s) { s.setSnapshots({}); }, 1, 1},
        {"copied look", Field::copied, [](ShowStore& s) { s.setCopied(std::nullopt); }, 1, 1},
        {"last MIDI", Field::lastMidi, [](ShowStore& s) { s.setLastMidi(std::nullopt); }, 1, 1},
        {"drawing trace", Field::drawingTrace, [](ShowStore& s) { s.setDrawingTrace(std::nullopt); }, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreHarness h;
        // Attached after the store is set up, so the counts start at zero for the write under
        // test.
        FieldLog log(*h.store);
        c.write(*h.store);
        EXPECT_EQ(log.count(c.field), c.first);
        c.write(*h.store);
        // The log keeps adding up, so the second check expects the sum of both writes.
        EXPECT_EQ(log.count(c.field), c.first + c.second);
        EXPECT_TRUE(log.paired());
    }
}

TEST(ShowStoreObservation, SideEffectsRunOnEveryWriteEvenWhenNobodyIsTold) {
    StoreHarness h;
    h.open(h.path("show.json"));
    ShowStore& s = *h.store;
    int settingsWrites = 0;
    // Connected after open, so writes made while opening are not counted.
    QObject::connect(&h.settings, &SettingsStore::changed, [&](const QString&) { ++settingsWrites; });

    s.setLiveFadeSeconds(0);  // its current value: silent, but the default is written
    EXPECT_EQ(settingsWrites, 1);
    EXPECT_EQ(h.settings.value("liveFadeSeconds").toDouble(), 0);

    s.setGrandMaster(1.7);
    // The store keeps the number as given, while the engine receives it limited: 1.7 arrives as
    // 1.0.
    EXPECT_EQ(s.grandMaster(), 1.7);
    {
        // Held in its own block, so the lock is released before the next setter, which writes to
        // the engine too.
        std::lock_guard guard(s.engine().lock);
        EXPECT_EQ(s.engine().grandMaster, 1.0);
    }
    s.setGrandMaster(notANumber);
    {
        std::lock_guard guard(s.engine().lock);
        // NaN turns into 0, so no undefined level reaches the engine.
        EXPECT_EQ(s.engine().grandMaster, 0.0);
    }

    // The engine's flag follows the store even when the store already held the value.
    {
        std::lock_guard guard(s.engine().lock);
        // Changed behind the store's back. The store already holds false, so a setter that
        // returned early on an equal value would leave the engine dark.
        s.engine().blackout = true;
    }
    s.setBlackout(false);
    {
        std::lock_guard guard(s.engine().lock);
        EXPECT_FALSE(s.engine().blackout);
    }
}

// Two equal writes give one settings write with a show file and none without.
TEST(ShowStoreObservation, FollowingOrvaneIsStoredAndLoggedOnlyWhenItChangesAndOnlyWithAShowFile) {
    for (bool withFile : {true, false}) {
        SCOPED_TRACE(withFile);
        StoreHarness h;
        h.open(withFile ? std::optional(h.path("show.json")) : std::nullopt);
        int writes = 0;
        QObject::connect(&h.settings, &SettingsStore::changed, [&](const QString& key) {
            // Filters by key, so other settings do not disturb the count.
            if (key == "followOrvaneScenes") ++writes;
        });
        h.store->setFollowsOrvane(false);
        h.store->setFollowsOrvane(false);
        EXPECT_EQ(writes, withFile ? 1 : 0);
    }
}

// The field is a shared pointer and is compared as one: the same object is silent, while a new
// object is announced without looking at its contents.
TEST(ShowStoreObservation, TheKeysCompareByObjectNotByWhatTheyHold) {
    StoreHarness h;
    FieldLog log(*h.store);
    h.store->setKeys(h.store->keys());
    EXPECT_EQ(log.count(Field::keys), 0);
    h.store->setKeys(std::make_shared<KeyShortcuts>());
    EXPECT_EQ(log.count(Field::keys), 1);
}

// Fixtures picked together join in order of their number: 12, 3 and 7 become 3, 7, 12. A later
// pick goes to the end, so 5 follows 12 despite its lower number. Dropping 7 closes the gap and
// leaves the rest in place.
TEST(ShowStoreObservation, TheSelectionKeepsItsPickingOrderAndDropsCellsOfFixturesNoLongerSelected) {
    StoreHarness h;
    ShowStore& s = *h.store;
    const PatchedFixture f12 = fixtureNumbered(12), f3 = fixtureNumbered(3), f7 = fixtureNumbered(7),
                         f5 = fixtureNumbered(5);
    s.changeShow([&](ShowFile& show) { show.fixtures = {f12, f3, f7, f5}; });
    // An id without a fixture has no number to sort by and goes after those that have one.
    const QUuid stranger = QUuid::createUuid();

    s.setSelection({f12.id, f3.id, f7.id, stranger});
    EXPECT_EQ(s.selectionOrder(), (std::vector<QUuid>{f3.id, f7.id, f12.id, stranger}));
    s.setCellSelection({{f7.id, 1}, {f12.id, 2}});
    s.setSelection({f12.id, f3.id, f7.id, f5.id});
    EXPECT_EQ(s.selectionOrder(), (std::vector<QUuid>{f3.id, f7.id, f12.id, f5.id}));
    std::vector<QUuid> orderSeen;
    QObject::connect(&s, &ShowStore::fieldChanged, [&](ShowStore::Field f) {
        // Reads the order inside the notification, which would show the old one if it were updated
        // after the announcement.
        if (f == Field::selection) orderSeen = s.selectionOrder();
    });
    s.setSelection({f12.id, f3.id, f5.id});
    EXPECT_EQ(s.selectionOrder(), (std::vector<QUuid>{f3.id, f12.id, f5.id}));
    EXPECT_EQ(orderSeen, s.selectionOrder()) << "observers find the picking order already in step";
    // The cell of fixture 7 went with the fixture; the cell of 12 stays.
    EXPECT_EQ(s.cellSelection(), (std::set<CellRef>{{f12.id, 2}}));
}

TEST(ShowStoreObservation, NewServicesAreWiredInWhenSet) {
    struct Search : MediaSearchService {
        void setLibraryFolder(const QString& folder, const std::vector<MediaItem>&) override { folders.push_back(folder); }
        std::vector<QString> folders;
    };
    struct Media : ShowMediaService {
        void schedulePreload(ShowStore&) override { ++preloads; }
        void followNewerVersions(ShowStore&) override { ++follows; }
        int preloads = 0, follows = 0;
    };
    StoreHarness h;
    auto media = std::make_shared<Media>();
    // Has to be set before open, which builds the store with these services.
    h.services.media = media;
    h.open(std::nullopt);
    auto search = std::make_shared<Search>();
    h.store->setMediaSearch(search);
    EXPECT_EQ(search->folders, std::vector<QString>{h.store->mediaFolder()});

    auto hot = std::make_shared<HotMediaService>();
    h.store->setHotMedia(hot);
    EXPECT_EQ(media->preloads, 1);
    EXPECT_EQ(media->follows, 1);
    // Works because setHotMedia installed the callback. A change in the hot media looks for newer
    // versions again but does not restart the preload, as the later count of 2 shows.
    hot->onChange();
    EXPECT_EQ(media->follows, 2);
    // Removing the service is a change as well, so the preload is scheduled again.
    h.store->setHotMedia(nullptr);
    EXPECT_EQ(media->preloads, 2);

    std::set<MidiMessage> heard;
    h.store->changeShow([](ShowFile& s) { s.midiTriggers.push_back({QUuid::createUuid(), {MidiMessage::Kind::note, 0, 60}, {MidiTrigger::Action::Tap{}}}); });
    // The trigger was added before there was a listener, so the set can only come from the call
    // made on registration.
    h.store->setMidiConfigChanged([&](const std::set<MidiMessage>& m, bool, bool) { heard = m; });
    EXPECT_EQ(heard, (std::set<MidiMessage>{{MidiMessage::Kind::note, 0, 60}}));

    // A store without a show file still restarts the preload on every edit.
    h.store->scheduleSave();
    // One more than after the hot media was removed: the restart comes from scheduleSave, as the
    // changeShow above added none.
    EXPECT_EQ(media->preloads, 3);
}

// The exception has to reach the caller, yet the end of the change must still be announced.
// Otherwise an observer that was told of the start would wait for an end that does not come.
TEST(ShowStoreObservation, AnEditOfTheShowThatThrowsStillTellsObserversItEnded) {
    StoreHarness h;
    FieldLog log(*h.store);
    EXPECT_THROW(h.store->changeShow([](ShowFile& s) {
        s.beat.bpm = 90;
        throw std::runtime_error("refused half way");
    }),
                 std::runtime_error);
    EXPECT_EQ(log.count(Field::show), 1);
    EXPECT_TRUE(log.paired());
}
