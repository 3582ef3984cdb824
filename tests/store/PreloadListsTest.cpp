/*
 * Checks which media hashes the store asks the screens to preload and to keep, which local copies
 * it wants, and when an old version may be forgotten. Tests edit a show through PreloadStore, then
 * either ask the store for its lists at once or move the harness's task clock on, so that the
 * delayed pass runs and leaves its results in the recorders. Tests about holds and forgotten
 * hashes need that pass, so they settle before they look.
 */
#include <memory>

#include <QCryptographicHash>
#include <gtest/gtest.h>

#include "StoreHarness.h"
#include "support/RecordingScreens.h"

using namespace lumora;
using namespace lumora::test;

namespace {

// Hashes the single byte to 64 hex digits. The same letter gives the same hash, so a test can name
// a hash without building an item for it.
QString hashNamed(char c) {
    return QString::fromLatin1(QCryptographicHash::hash(QByteArray(1, c), QCryptographicHash::Sha256).toHex());
}

// An origin of nullopt and an empty list are different inputs: the wants test expects no want for
// the first and a want for the second. The extension goes into the file name with its case
// unchanged.
MediaItem mediaNamed(char c, double added, std::optional<QStringList> origin = std::nullopt, const char* ext = "jpg") {
    MediaItem m;
    m.sha256 = hashNamed(c);
    m.name = QString(QChar::fromLatin1(c));
    m.fileName = m.sha256 + "." + ext;
    m.added = Date{added};
    m.origin = std::move(origin);
    return m;
}

Backdrop assetBackdrop(const QString& canvas, const QString& hash) {
    Backdrop b;
    b.canvas = canvas;
    b.media = ScreenMedia::imageMedia(hash);
    return b;
}

VazarIcene sceneShowing(const QString& name, std::vector<Backdrop> backdrops) {
    VazarIcene s;
    s.id = QUuid::createUuid();
    s.name = name;
    s.look.backdrops = std::move(backdrops);
    return s;
}

LightPreset presetShowing(const QString& name, std::vector<Backdrop> backdrops) {
    LightPreset p;
    p.id = QUuid::createUuid();
    p.name = name;
    p.look.backdrops = std::move(backdrops);
    return p;
}

// A store whose preload pass reaches a recording screens link and local-copies service.
struct PreloadStore : StoreHarness {
    // Connecting the recorders may itself queue work, so one second, longer than the half-second
    // delay of the pass, is run off and the records are cleared. What a test then counts comes
    // from its own edits.
    explicit PreloadStore(bool screens = true, bool copies = true) {
        if (copies) hot = std::make_shared<HotMediaRecorder>();
        search = std::make_shared<MediaSearchRecorder>();
        store->setMediaSearch(search);
        if (screens) store->screenSender().setSink(sink);
        if (hot) store->setHotMedia(hot);
        tasks.advance(1);
        sink->log.clear();
        if (hot) hot->declared.clear();
    }
    // Pairs the edit with scheduleSave, the call that tests also use on its own to ask for another
    // pass after changing something outside the show file, such as Blind.
    void change(const std::function<void(ShowFile&)>& edit) {
        store->changeShow(edit);
        store->scheduleSave();
    }
    // Runs the pending pass.
    void settle() { tasks.advance(0.6); }

    // Created even when screens is false, so the constructor can clear its log unconditionally. By
    // contrast hot stays null without copies, and such a test must not dereference it.
    std::shared_ptr<ScreensSinkRecorder> sink = std::make_shared<ScreensSinkRecorder>();
    std::shared_ptr<HotMediaRecorder> hot;
    std::shared_ptr<MediaSearchRecorder> search;
};

}  // namespace

// The preload list takes hashes from scenes and presets, drops those without a show item, and
// sorts by date added, newest first, with equal dates in hash order. Here that gives 300, the two
// at 200, then 100. The item at 400 is the newest but is shown just by the live look, so it is
// missing from this list and appears in the keep list.
TEST(PreloadLists, PreloadIsWhatScenesAndPresetsShowNewestFirst) {
    PreloadStore s;
    const MediaItem old = mediaNamed('o', 100), fresh = mediaNamed('f', 300), twinA = mediaNamed('a', 200),
                    twinB = mediaNamed('b', 200), liveOnly = mediaNamed('l', 400);
    const QString ghost = hashNamed('g');  // shown by a scene, no show item
    // minmax returns references, which stay valid because both twins live until the end of the
    // test.
    const auto& [first, second] = std::minmax(twinA.sha256, twinB.sha256);
    s.change([&](ShowFile& show) {
        show.media = {old, twinB, liveOnly, fresh, twinA};
        show.scenes = {sceneShowing("Welcome", {assetBackdrop("main", old.sha256), assetBackdrop("side", ghost)}),
                       sceneShowing("Word", {assetBackdrop("main", twinB.sha256)})};
        show.presets = {presetShowing("Worship", {assetBackdrop("main", fresh.sha256), assetBackdrop("side", twinA.sha256)})};
        show.live.backdrops = {assetBackdrop("main", liveOnly.sha256)};
    });
    EXPECT_EQ(s.store->preloadList(), (QStringList{fresh.sha256, first, second, old.sha256}));
    const std::set<QString> keep = s.store->keepList();
    EXPECT_EQ(keep, (std::set<QString>{fresh.sha256, twinA.sha256, twinB.sha256, old.sha256, liveOnly.sha256}));
}

// None of these hashes has an entry in show.media, yet all three are kept, unlike the ghost hash
// of a scene in the test above. The hold's old version is shown nowhere and so is left out. Both
// lists are worked out on request, without a pass.
TEST(PreloadLists, KeepHoldsLiveBlindAndWaitingVersionsEvenWithoutScenes) {
    PreloadStore s;
    const QString live = hashNamed('1'), blind = hashNamed('2'), waiting = hashNamed('3');
    MediaHold hold;
    hold.old = mediaNamed('0', 1);
    hold.newHash = waiting;
    s.change([&](ShowFile& show) {
        show.live.backdrops = {assetBackdrop("main", live)};
        show.heldMedia = {hold};
    });
    LookState b;
    b.backdrops = {assetBackdrop("main", blind)};
    s.store->setBlind(b);
    EXPECT_TRUE(s.store->preloadList().isEmpty());
    EXPECT_EQ(s.store->keepList(), (std::set<QString>{live, blind, waiting}));
}

// Four items give a want or not for different reasons: copied is live but has no origin, unused
// has an origin but no look shows it, emptyOrigin gets its source from the search, and hold.old is
// found through its hold because show.media lacks it.
TEST(PreloadLists, WantsAreKeptShareItemsWithTheirSources) {
    PreloadStore s;
    const MediaItem share = mediaNamed('s', 1, QStringList{"/mnt/share/a.MOV", "/mnt/other/a.mov"}, "MOV");
    const MediaItem emptyOrigin = mediaNamed('e', 1, QStringList{});
    const MediaItem copied = mediaNamed('c', 1);
    const MediaItem unused = mediaNamed('u', 1, QStringList{"/mnt/share/u.jpg"});
    MediaHold hold;
    hold.old = mediaNamed('h', 1, QStringList{"/mnt/share/h.jpg"});
    hold.newHash = share.sha256;
    s.search->places[emptyOrigin.sha256] = {"/media/usb/e.jpg"};
    // One of these paths is also an origin of share. The expected sources list the origins first,
    // then what the search adds, with the repeated path once.
    s.search->places[share.sha256] = {"/mnt/other/a.mov", "/mnt/third/a.mov"};
    s.change([&](ShowFile& show) {
        show.media = {share, emptyOrigin, copied, unused};
        show.heldMedia = {hold};
        show.live.backdrops = {assetBackdrop("a", share.sha256), assetBackdrop("b", emptyOrigin.sha256), assetBackdrop("c", copied.sha256),
                               assetBackdrop("d", hold.old.sha256)};
    });
    const std::vector<ShowMediaWant> wants = s.store->localCopyWants();
    // The extension comes out in lower case, MOV as mov. The last value is share's first origin
    // path, while hold.old gets none although it has an origin.
    std::vector<ShowMediaWant> expected{
        {share.sha256, {"/mnt/share/a.MOV", "/mnt/other/a.mov", "/mnt/third/a.mov"}, "mov", QString("/mnt/share/a.MOV")},
        {emptyOrigin.sha256, {"/media/usb/e.jpg"}, "jpg", std::nullopt},
        {hold.old.sha256, {"/mnt/share/h.jpg"}, "jpg", std::nullopt},
    };
    // The wants come back in hash order, which the letters don't reveal, so the expected list is
    // sorted the same way before the vectors are compared.
    std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.sha256 < b.sha256; });
    EXPECT_EQ(wants, expected);
}

// Each edit restarts the half-second wait, so 25 edits 0.2 s apart hold the pass off for 5 s. The
// item needs no local copy, but a pass still declares its empty list, which makes the size of
// declared a count of passes.
TEST(PreloadLists, ABurstOfEditsGivesOnePassHalfASecondAfterTheLast) {
    PreloadStore s;
    std::vector<double> passes;
    for (int i = 0; i < 25; ++i) {
        s.change([&](ShowFile& show) { show.media = {mediaNamed('a', i)}; });
        s.tasks.advance(0.2);
        EXPECT_TRUE(s.hot->declared.empty()) << "after edit " << i;
    }
    // The loop advanced 0.2 s after its last edit. Another 0.29 s makes 0.49, just short of the
    // delay, and 0.02 more makes 0.51, just past it.
    const double lastEdit = s.clock.uptime() - 0.2;
    s.tasks.advance(0.29);
    EXPECT_TRUE(s.hot->declared.empty());
    s.tasks.advance(0.02);
    EXPECT_EQ(s.hot->declared.size(), 1u);
    EXPECT_NEAR(s.clock.uptime() - lastEdit, 0.51, 1e-9);
    s.tasks.advance(10);
    EXPECT_EQ(s.hot->declared.size(), 1u);
}

// With neither screens nor a copies service connected, an edit must leave the number of pending
// tasks as it was.
TEST(PreloadLists, NobodyListeningStartsNoPass) {
    PreloadStore s(false, false);
    const size_t before = s.tasks.pending();
    s.change([&](ShowFile& show) { show.media = {mediaNamed('a', 1)}; });
    EXPECT_EQ(s.tasks.pending(), before);
}

TEST(PreloadLists, ThePassSendsListsAndDeclaresWants) {
    PreloadStore s;
    const MediaItem a = mediaNamed('a', 1, QStringList{"/mnt/s/a.jpg"});
    s.change([&](ShowFile& show) {
        show.media = {a};
        show.scenes = {sceneShowing("One", {assetBackdrop("main", a.sha256)})};
    });
    s.settle();
    // The order matters too: the preload list is sent before the keep list.
    EXPECT_EQ(s.sink->log, (QStringList{"preload", "keep"}));
    EXPECT_EQ(s.sink->preloads.back(), QStringList{a.sha256});
    EXPECT_EQ(s.sink->keeps.back(), QStringList{a.sha256});
    ASSERT_EQ(s.hot->declared.size(), 1u);
    EXPECT_EQ(s.hot->declared[0].size(), 1u);
    // The sender passes an unchanged list on no more.
    s.store->scheduleSave();
    s.settle();
    EXPECT_EQ(s.sink->log, (QStringList{"preload", "keep"}));
}

// The pass first moves Blind and the scene from the old hash to the newer one. Then nothing names
// the old hash, so the same pass can drop the hold and tell the screens to forget it.
TEST(PreloadLists, OldVersionsAreForgottenOnceNothingNamesThem) {
    PreloadStore s;
    const MediaItem oldItem = mediaNamed('o', 1);
    const QString newer = hashNamed('n');
    MediaHold hold{oldItem, newer, Date{1}};
    LookState b;
    b.backdrops = {assetBackdrop("main", oldItem.sha256)};
    s.store->setBlind(b);
    s.change([&](ShowFile& show) {
        show.heldMedia = {hold};
        show.scenes = {sceneShowing("Old", {assetBackdrop("main", oldItem.sha256)})};
    });
    s.settle();
    // Off the live look, the hold goes; Blind and the scene move to the newer version.
    EXPECT_TRUE(s.store->show().heldMedia.empty());
    EXPECT_EQ(s.store->show().scenes[0].look.backdrops[0].media.asset, newer);
    EXPECT_EQ(s.store->blind()->backdrops[0].media.asset, newer);
    EXPECT_EQ(s.sink->forgotten, QStringList{oldItem.sha256});
    EXPECT_TRUE(s.store->hashesToForget().empty());
}

TEST(PreloadLists, AHashBlindStillShowsIsForgottenAfterBlindLetsGo) {
    PreloadStore s;
    const MediaItem oldItem = mediaNamed('o', 1);
    const QString newer = hashNamed('n');
    s.change([&](ShowFile& show) { show.heldMedia = {MediaHold{oldItem, newer, Date{1}}}; });
    s.settle();
    ASSERT_EQ(s.sink->forgotten, QStringList{oldItem.sha256});
    // A second old hash, still shown by Blind once its hold is gone.
    const MediaItem second = mediaNamed('p', 1);
    s.change([&](ShowFile& show) { show.heldMedia = {MediaHold{second, newer, Date{1}}}; });
    // The hold is released by hand before Blind shows the old hash. Were it still there, the pass
    // would move Blind to the newer version, as in the test above, and nothing would keep the hash
    // in use.
    s.store->releaseHeld(s.store->show().heldMedia[0]);
    LookState b;
    b.backdrops = {assetBackdrop("main", second.sha256)};
    s.store->setBlind(b);
    s.store->scheduleSave();
    s.settle();
    EXPECT_EQ(s.sink->forgotten, QStringList{oldItem.sha256});
    // The hash stays queued while Blind shows it, and the next pass after Blind is cleared sends
    // it.
    EXPECT_TRUE(s.store->hashesToForget().contains(second.sha256));
    s.store->setBlind(std::nullopt);
    s.store->scheduleSave();
    s.settle();
    EXPECT_EQ(s.sink->forgotten, (QStringList{oldItem.sha256, second.sha256}));
}

// A version on air must not be swapped under the audience, so live keeps the old hash and the hold
// stays, while the scene moves on in the same pass. Once live shows the new item, the next pass
// removes the hold and forgets the old hash.
TEST(PreloadLists, AHoldOnAirMovesOtherLooksAndStaysUntilLiveLetsGo) {
    PreloadStore s;
    const MediaItem oldItem = mediaNamed('o', 1);
    const MediaItem newItem = mediaNamed('n', 2);
    s.change([&](ShowFile& show) {
        show.media = {newItem};
        show.heldMedia = {MediaHold{oldItem, newItem.sha256, Date{1}}};
        show.live.backdrops = {assetBackdrop("main", oldItem.sha256)};
        show.scenes = {sceneShowing("Copied from live", {assetBackdrop("main", oldItem.sha256)})};
    });
    s.settle();
    ASSERT_EQ(s.store->show().heldMedia.size(), 1u);
    EXPECT_EQ(s.store->show().live.backdrops[0].media.asset, oldItem.sha256);
    EXPECT_EQ(s.store->show().scenes[0].look.backdrops[0].media.asset, newItem.sha256);
    EXPECT_TRUE(s.sink->forgotten.isEmpty());
    s.change([&](ShowFile& show) { show.live.backdrops = {assetBackdrop("main", newItem.sha256)}; });
    s.settle();
    EXPECT_TRUE(s.store->show().heldMedia.empty());
    EXPECT_EQ(s.sink->forgotten, QStringList{oldItem.sha256});
}
