/*
 * Opens stores on a file, on a folder in its place or on nothing, and checks what the store, its
 * engine and the disk hold afterwards. Files and settings are put in place before
 * StoreHarness::open, because the store takes them up while opening. Several tests then make a
 * change, advance the harness's tasks until the delayed save falls due, and wait for the writing
 * before they look at the folder. Copies of a damaged file carry the harness's time in their
 * names, so the tests can name them exactly.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "engine/LightingEngine.h"
#include "fixtures/BuiltInProfiles.h"
#include "model/show/ShowReadInPlace.h"
#include "store/ShowStore.h"
#include "support/SampleShow.h"
#include "StoreHarness.h"

using namespace lumora;
using lumora::test::StoreHarness;
using lumora::test::fileBytes;
using lumora::test::putFile;

namespace {

// Names of the plain files, sorted, so lists can be compared directly. Folders don't appear, so a
// media folder beside the show would not upset the counts.
QStringList siblings(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Every value that has to survive the way through the file differs from an empty show: a profile,
// a fixture, a live level and a tempo. The fixture's id is new on each call, so a test must keep
// the returned show to compare against it.
ShowFile showWithOneFixture() {
    ShowFile show = ShowFile::empty();
    FixtureProfile par = builtInRGBPar();
    show.profiles.emplace(par.id, par);
    PatchedFixture f;
    f.id = QUuid::createUuid();
    f.name = "Front";
    f.number = 4;
    f.profileID = par.id;
    f.mode = par.modes.front().name;
    show.fixtures.push_back(f);
    show.live.states[f.id].intensity = 0.75;
    show.beat.bpm = 96;
    return show;
}

}  // namespace

TEST(ShowStoreLoading, WithoutAShowFileNothingIsReadAndTheSettingsOfAShowDoNotApply) {
    StoreHarness h;
    // Both settings are the opposite of what the store is expected to show below, so reading them
    // by mistake would be noticed.
    h.settings.setValue("followOrvaneScenes", false);
    h.settings.setValue("mediaDrawerShown", true);
    h.open(std::nullopt);
    ShowStore& s = *h.store;
    EXPECT_TRUE(lumora::test::isNewShow(s.show()));
    EXPECT_TRUE(s.followsOrvane());
    EXPECT_FALSE(s.drawer().keepsDefaults());
    EXPECT_FALSE(s.drawer().shown());
    EXPECT_TRUE(QFileInfo(s.mediaFolder()).fileName().startsWith("Lumora-media-"));
    EXPECT_FALSE(QFileInfo::exists(s.mediaFolder()));
    EXPECT_EQ(s.fileProblem(), std::nullopt);
    s.scheduleSave();
    // With no file to write to, asking for a save leaves neither a task of the store's nor one
    // waiting in the harness.
    EXPECT_EQ(s.saveTask(), nullptr);
    EXPECT_EQ(h.tasks.pending(), 0u);
    // Its media folder is its own, and goes with it.
    const QString media = s.mediaFolder();
    // A subfolder and a file make the folder non-empty, so its removal has to take the contents
    // along.
    ASSERT_TRUE(QDir().mkpath(media + "/Thumbnails"));
    QFile picture(media + "/a.jpg");
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.close();
    h.store.reset();
    EXPECT_FALSE(QFileInfo::exists(media));
}

TEST(ShowStoreLoading, ReadsTheUserDefaultsOfAShowAndStartsFromTheFileAndTheEngineGetsRigAndLook) {
    StoreHarness h;
    const QString file = h.path("show.json");
    const ShowFile saved = showWithOneFixture();
    // The file must exist before open, and saved is kept to compare with the store and the engine.
    putFile(file, writeShow(saved));
    h.settings.setValue("followOrvaneScenes", false);
    h.settings.setValue("liveFadeSeconds", 2.5);
    h.settings.setValue("locked", true);
    h.settings.setValue("mediaDrawerShown", true);
    h.open(file);
    ShowStore& s = *h.store;
    EXPECT_EQ(s.show(), saved);
    EXPECT_FALSE(s.followsOrvane());
    EXPECT_EQ(s.liveFadeSeconds(), 2.5);
    EXPECT_TRUE(s.locked());
    EXPECT_TRUE(s.drawer().keepsDefaults());
    EXPECT_TRUE(s.drawer().shown());
    EXPECT_EQ(s.mediaFolder(), h.path("Media"));
    EXPECT_TRUE(s.lossReport().isEmpty());

    std::lock_guard guard(s.engine().lock);
    EXPECT_EQ(s.engine().rig().fixtures, saved.fixtures);
    // The look has already reached the engine when open returns; no task has to be advanced first.
    EXPECT_EQ(s.engine().target().states, saved.live.states);
    EXPECT_EQ(s.engine().clock.bpm, 96);  // the engine the store made starts at the show's tempo
}

TEST(ShowStoreLoading, AMissingFileIsANewShowWithNoCopyAndSavingOn) {
    StoreHarness h;
    h.open(h.path("show.json"));
    ShowStore& s = *h.store;
    EXPECT_TRUE(lumora::test::isNewShow(s.show()));
    EXPECT_TRUE(s.followsOrvane());
    EXPECT_TRUE(s.savingEnabled());
    EXPECT_EQ(s.fileProblem(), std::nullopt);
    // Opening alone writes nothing: the new show exists in memory until something is saved.
    EXPECT_TRUE(siblings(h.folder.path()).isEmpty());
}

TEST(ShowStoreLoading, AFileThatIsNotAShowIsKeptAsAVerifiedCopyAndTheStoreStartsEmpty) {
    StoreHarness h;
    const QString file = h.path("show.json");
    const QByteArray garbage = "{\"fixtures\": [unfinished";
    putFile(file, garbage);
    // The fraction is cut off and not rounded: 1765432109.9 gives 1765432109 in the copy's name,
    // not 1765432110.
    h.unixNow = 1'765'432'109.9;
    h.open(file);
    ShowStore& s = *h.store;
    EXPECT_TRUE(lumora::test::isNewShow(s.show()));
    EXPECT_EQ(siblings(h.folder.path()), QStringList({"show.json", "show.unreadable-1765432109.json"}));
    EXPECT_EQ(fileBytes(h.path("show.unreadable-1765432109.json")), garbage);
    // The unreadable file is copied, not moved, so its bytes are still in place too.
    EXPECT_EQ(fileBytes(file), garbage);
    ASSERT_EQ(s.lossReport().size(), 1);
    EXPECT_TRUE(s.lossReport()[0].contains("“show.unreadable-1765432109.json”")) << s.lossReport()[0].toStdString();
    // Saving may stay on because the bytes are kept in the copy, and a later save over show.json
    // loses nothing.
    EXPECT_TRUE(s.savingEnabled());

    // A second opening in the same second keeps a second copy rather than none.
    h.open(file);
    EXPECT_TRUE(QFile::exists(h.path("show.unreadable-1765432109-2.json")));
}

TEST(ShowStoreLoading, AFileThatCannotBeReadOpensEmptyWithSavingOffAndIsNeverWrittenOver) {
    StoreHarness h;
    const QString file = h.path("show.json");
    QDir().mkpath(file);  // a folder where the show should be: reading it fails, and not as "missing"
    h.open(file);
    ShowStore& s = *h.store;
    EXPECT_TRUE(lumora::test::isNewShow(s.show()));
    EXPECT_FALSE(s.savingEnabled());
    ASSERT_TRUE(s.fileProblem());
    EXPECT_TRUE(s.fileProblem()->startsWith("Lumora couldn’t read show.json (")) << s.fileProblem()->toStdString();
    // Gives the store a change that would be worth saving, so the absence of a write comes from
    // saving being off.
    s.setTrusses({Truss{}});
    s.scheduleSave();
    h.tasks.advance(1);
    // Even a direct save answers with the reading problem instead of writing.
    EXPECT_EQ(s.saveAndWait(), s.fileProblem());
    EXPECT_TRUE(QFileInfo(file).isDir());
    EXPECT_EQ(s.savesWritten(), 0);
}

TEST(ShowStoreLoading, ALossyReadKeepsTheOriginalOnceBeforeTheFirstSaveAndReportsWhatWasLost) {
    StoreHarness h;
    const QString file = h.path("show.json");
    QJsonObject root = QJsonDocument::fromJson(writeShow(showWithOneFixture())).object();
    // Replaces one value in otherwise good JSON: the file still parses, so the fixture is kept and
    // the report has one entry.
    root["houseZones"] = 42;  // not a list of zones: dropped, and reported
    const QByteArray original = QJsonDocument(root).toJson();
    putFile(file, original);
    h.open(file);
    ShowStore& s = *h.store;
    EXPECT_EQ(s.show().fixtures.size(), 1u);
    ASSERT_EQ(s.lossReport().size(), 1);
    EXPECT_TRUE(siblings(h.folder.path()) == QStringList{"show.json"});  // nothing copied until a save

    // Setting even an empty feedback asks for a save. The 0.4 s advance makes it due, and
    // waitForSaves lets the writing finish before the files are read.
    s.setMidiFeedback({});
    h.tasks.advance(0.4);
    s.waitForSaves();
    // This test leaves unixNow alone, so the name carries the harness's starting time.
    const QString copy = h.path("show.before-repair-1765000000.json");
    EXPECT_EQ(fileBytes(copy), original);
    // The saved file now holds the repaired show, while the copy holds the bytes from before the
    // repair.
    EXPECT_EQ(readShow(fileBytes(file)).show, s.show());

    s.setMidiFeedback({});
    h.tasks.advance(0.4);
    s.waitForSaves();
    // show.json and the one copy: the second save must neither add a copy nor write over the first
    // with repaired contents.
    EXPECT_EQ(siblings(h.folder.path()).size(), 2) << "one copy per opening";
    EXPECT_EQ(fileBytes(copy), original);
}

// A large show read in pieces on several threads opens as written, whatever its size against
// the pieces.
TEST(ShowStoreLoading, ALargeShowReadInPiecesOpensAsWritten) {
    StoreHarness h;
    const QString file = h.path("show.json");
    // Two sizes, so the borders between the pieces fall at different places in the text.
    for (const int scenes : {46, 71}) {
        const ShowFile show = test::sampleShow(300, scenes);
        const QByteArray bytes = writeShow(show);
        SCOPED_TRACE(bytes.size());
        // 16 << 20 is 16777216 bytes. A smaller sample might not be split at all, and the test
        // would pass without trying the threads.
        ASSERT_GT(bytes.size(), qsizetype(16) << 20) << "pieces for several threads";
        putFile(file, bytes);
        h.open(file);
        EXPECT_EQ(h.store->show().scenes, show.scenes);
        EXPECT_EQ(h.store->show().live, show.live);
        EXPECT_TRUE(h.store->lossReport().isEmpty());
    }
}

// A large show (read in pieces on several threads) whose fast read gives up near its end, its
// text given back by then: the file is read again for Qt's reader, and the show opens whole with
// nothing reported lost.
TEST(ShowStoreLoading, ALargeShowOnlyQtReadsOpensWholeFromTheFileReadAgain) {
    StoreHarness h;
    const QString file = h.path("show.json");
    QByteArray bytes = writeShow(test::sampleShow(300, 60));
    // A lone surrogate escape in the last name: Qt keeps it, the fast reader refuses it.
    bytes.insert(bytes.lastIndexOf("\"name\": \"") + 9, "\\ud800");
    // Makes sure the fast reader really refuses this text; if it took it, the second reading would
    // go untested. It is given a copy, as bytes is still needed for the file.
    ASSERT_FALSE(readShowInPlace(QByteArray(bytes)));
    ASSERT_GT(bytes.size(), qsizetype(16) << 20) << "pieces for several threads";
    putFile(file, bytes);
    h.open(file);
    // Compared with a plain read of the same bytes and not with the sample, whose last name lacks
    // the added escape.
    const ShowRead expected = readShow(bytes);
    EXPECT_EQ(h.store->show(), expected.show);
    EXPECT_EQ(h.store->show().scenes.size(), 60u);
    EXPECT_TRUE(h.store->lossReport().isEmpty());
    EXPECT_FALSE(h.store->fileProblem());
}

TEST(ShowStoreLoading, StaleBuiltInProfilesAreReplacedAndMissingOnesAreNotAdded) {
    StoreHarness h;
    const QString file = h.path("show.json");
    ShowFile saved = showWithOneFixture();
    const FixtureProfile current = builtInRGBPar();
    // Changes the model but keeps the id, which is what ties the saved profile to the built-in
    // one.
    saved.profiles[current.id].model = "An old name";
    putFile(file, writeShow(saved));
    h.open(file);
    // Still one profile: the refresh replaces what the show has and doesn't bring in other
    // built-in ones.
    EXPECT_EQ(h.store->show().profiles.size(), 1u);
    EXPECT_EQ(h.store->show().profiles.at(current.id), current);
    std::lock_guard guard(h.store->engine().lock);
    EXPECT_EQ(h.store->engine().rig().profiles.at(current.id), current) << "refreshed before the rig went out";
}

TEST(ShowStoreLoading, TheControllersListIsMirroredLastOnceTheEngineHasTheShowsLook) {
    struct Orvane : OrvaneListService {
        Restored restoreOrvaneList(const SettingsStore& defaults) const override {
            return {SharedSceneList::fromNames(defaults.value("orvaneSceneList").toStringList()), Date{5}};
        }
        void firstMirror(ShowStore& store, const SharedSceneList& list, Date) override {
            mirrored = list;
            followed = store.followsOrvane();
            // Takes the engine's lock itself to read the look, as the tests do elsewhere.
            std::lock_guard guard(store.engine().lock);
            lookInEngine = store.engine().target().states;
        }
        // Stays empty until firstMirror is called, which is how the test tells whether it was.
        std::optional<SharedSceneList> mirrored;
        // Starts as true, so a false later can only come from the store having read its setting
        // before the call.
        bool followed = true;
        std::map<QUuid, FixtureState> lookInEngine;
    };
    StoreHarness h;
    // Shared with the harness, so the test can still read the notes after the store has been
    // opened.
    auto orvane = std::make_shared<Orvane>();
    h.services.orvane = orvane;
    h.settings.setValue("orvaneSceneList", QStringList{"Welcome"});
    h.settings.setValue("followOrvaneScenes", false);

    h.open(std::nullopt);
    EXPECT_FALSE(orvane->mirrored) << "without a show file nothing is restored";

    const ShowFile saved = showWithOneFixture();
    putFile(h.path("show.json"), writeShow(saved));
    h.open(h.path("show.json"));
    ASSERT_TRUE(orvane->mirrored);
    EXPECT_EQ(*orvane->mirrored, SharedSceneList::fromNames({"Welcome"}));
    // The date handed back by restoreOrvaneList arrives in the store along with the list.
    EXPECT_EQ(h.store->orvaneListAt(), Date{5});
    EXPECT_FALSE(orvane->followed);
    EXPECT_EQ(orvane->lookInEngine, saved.live.states);
}

TEST(ShowStoreLoading, TheApplicationSupportFolderLiesInTheUsersDataFolderAndIsMadeWhenAskedFor) {
    const QString expected = lumora::test::sandboxFolder() + "/xdg_data_home/com.orvane.lumora";
    // Cleared first, so that finding the folder afterwards proves the call made it.
    QDir(expected).removeRecursively();
    EXPECT_EQ(ShowStore::appSupportFolder(), expected);
    EXPECT_TRUE(QDir(expected).exists());
}

TEST(ShowStoreLoading, AStoreMadeWithNothingGivenStandsOnTheRealWorldAndGoesAwayCleanly) {
    auto store = std::make_unique<ShowStore>();
    EXPECT_TRUE(lumora::test::isNewShow(store->show()));
    EXPECT_GT(store->uptime().uptime(), 0);
    // Written through to the user defaults, where the next store picks it up.
    store->setLiveFadeSeconds(1.5);
    store.reset();
    // A second, temporary store made the same way reads the value back after the first has been
    // destroyed.
    EXPECT_EQ(ShowStore().liveFadeSeconds(), 1.5) << "the user defaults outlive the store";
}
