/*
 * Checks how the store swaps a media item for a newer file that has appeared under the same path
 * on a share. A test stages a show, registers an update and a local copy with the recording hot
 * media service, then calls followNewerVersions(). The store asks the prober about the new file,
 * and its callback finishes the swap: item, looks, thumbnails and search index change together. A
 * version still used by the live look is held, not replaced there. By default the prober answers
 * inside the call, so results can be read straight away; one test holds the answers back to make
 * edits in between.
 */
#include <memory>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "StoreHarness.h"
#include "support/RecordingScreens.h"

using namespace lumora;
using namespace lumora::test;

namespace {

// Hashes a single letter, which gives a well-formed lower-case SHA-256 name of 64 hex digits that
// differs from letter to letter and is the same in every run.
QString versionHash(char c) {
    return QString::fromLatin1(QCryptographicHash::hash(QByteArray(1, c), QCryptographicHash::Sha256).toHex());
}

// The size, length and byte count differ from what the prober and the update report (640 against
// 1920 wide, 60 against 30 seconds, 10 against 777 bytes), so a value that was not carried over
// shows up in the checks.
MediaItem shareItem(char c, MediaItem::Kind kind = MediaItem::Kind::video, const char* ext = "mov") {
    MediaItem m;
    m.sha256 = versionHash(c);
    m.name = "Walk";
    m.kind = kind;
    // An empty extension leaves the bare hash without a trailing dot. The picture case relies on
    // this to check that the swap adds no extension.
    m.fileName = ext[0] ? m.sha256 + "." + ext : m.sha256;
    m.width = 640;
    m.height = 360;
    if (kind == MediaItem::Kind::video) m.duration = 60;
    m.bytes = 10;
    m.origin = QStringList{"/mnt/share/Clips/Walk.mov"};
    return m;
}

Backdrop versionBackdrop(const QString& canvas, const QString& hash) {
    Backdrop b;
    b.canvas = canvas;
    // Built as an image and then switched to video, so the asset is set by the factory and only
    // the kind differs.
    b.media = ScreenMedia::imageMedia(hash);
    b.media.kind = ScreenMedia::Kind::video;
    return b;
}

// Probes answered from the test: at once, or held back until the test lets them go.
class VersionProber final : public ShowMediaService {
public:
    // Records the request before answering, so a test can check the arguments even while the
    // answer is held back. When it answers at once, done runs inside this call and the store must
    // cope with that.
    void probeNewVersion(const QString& localCopy, const MediaItem& item, const QString& newHash, const QString& thumbnail,
                         std::function<void(NewVersion)> done) override {
        asked.push_back({localCopy, item.sha256, newHash, thumbnail});
        if (holdBack) waiting.push_back(std::move(done));
        else done(answer);
    }
    void release() {
        // The callbacks are moved out first, because one of them may start another probe and push
        // into waiting while this loop runs. The clear() afterwards makes the moved-from vector
        // surely empty.
        auto pending = std::move(waiting);
        waiting.clear();
        for (auto& d : pending) d(answer);
    }
    struct Asked {
        QString localCopy, oldHash, newHash, thumbnail;
    };
    std::vector<Asked> asked;
    // The default answer is a successful probe of a 1920 by 1080 file lasting 30 seconds. Tests
    // that need another result replace it before calling followNewerVersions().
    NewVersion answer{1920, 1080, 30.0, true, std::nullopt};
    bool holdBack = false;
    std::vector<std::function<void(NewVersion)>> waiting;
};

// The three recorders are members with default initializers, so they already exist when the
// constructor body hands them over. The prober goes into services before open(), the other two are
// given to the opened store.
struct VersionStore : StoreHarness {
    VersionStore() {
        services.media = prober;
        open(path("show.json"));
        store->setMediaSearch(search);
        store->setHotMedia(hot);
        tasks.advance(1);
    }
    // The share now holds `to` in place of `from`; its copy is on this computer.
    void replaceOnShare(const QString& from, const QString& to, const QString& path = "/mnt/share/Clips/Walk.mov") {
        // The date 5000 and the size 777 must turn up later as the item's updated and bytes
        // values, since they come from the update and not from the probe.
        hot->updates[from] = HotMediaService::Update{from, to, path, Date{5000}, 777};
        // Only a path is registered and no file is written there. That is enough because the
        // prober never opens it.
        hot->copies[to] = folder.path() + "/copy-" + to.left(8) + ".mov";
    }
    void stage(const std::function<void(ShowFile&)>& edit) { store->changeShow(edit); }
    // The content is a dummy, since the tests ask only whether the file exists. The folder has to
    // be made first or the file could not be written.
    void thumbnail(const QString& hash) {
        QDir().mkpath(store->mediaFolder() + "/Thumbnails");
        putFile(store->thumbnailPath(hash), "jpg");
    }
    bool hasThumbnail(const QString& hash) { return QFileInfo::exists(store->thumbnailPath(hash)); }

    std::shared_ptr<VersionProber> prober = std::make_shared<VersionProber>();
    std::shared_ptr<HotMediaRecorder> hot = std::make_shared<HotMediaRecorder>();
    std::shared_ptr<MediaSearchRecorder> search = std::make_shared<MediaSearchRecorder>();
};

}  // namespace

TEST(NewerVersions, ItemsWithoutAnythingToFollowAreLeftAlone) {
    struct Case {
        const char* name;
        std::function<void(VersionStore&, const MediaItem&)> setUp;
    };
    const QString b = versionHash('b');
    // Each row spoils one condition for a swap: an origin, a hash that differs, a local copy, a
    // cache, or a well-formed hash. The hash becomes part of the item's file name, so a value with
    // path separators must be refused, and upper-case hex does not count as well-formed either.
    const std::vector<Case> cases{
        {"no origin", [&](VersionStore& s, const MediaItem& a) {
             s.stage([&](ShowFile& show) { show.media[0].origin.reset(); });
             s.replaceOnShare(a.sha256, b);
         }},
        {"an update to its own hash", [&](VersionStore& s, const MediaItem& a) { s.replaceOnShare(a.sha256, a.sha256); }},
        {"no local copy yet", [&](VersionStore& s, const MediaItem& a) {
             s.replaceOnShare(a.sha256, b);
             s.hot->copies.clear();
         }},
        {"no cache", [&](VersionStore& s, const MediaItem& a) {
             s.replaceOnShare(a.sha256, b);
             s.hot->cache = false;
         }},
        {"a new hash that is no media hash", [&](VersionStore& s, const MediaItem& a) { s.replaceOnShare(a.sha256, "../../etc/passwd"); }},
        {"upper-case hex", [&](VersionStore& s, const MediaItem& a) { s.replaceOnShare(a.sha256, b.toUpper()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VersionStore s;
        const MediaItem a = shareItem('a');
        s.stage([&](ShowFile& show) { show.media = {a}; });
        c.setUp(s, s.store->show().media[0]);
        // Copied after setUp, because the first row edits the item itself and that edit must not
        // be taken for a change made by following.
        const std::vector<MediaItem> before = s.store->show().media;
        s.store->followNewerVersions();
        EXPECT_EQ(s.store->show().media, before);
        // The item is turned down before any probe is asked for, not after a useless one.
        EXPECT_TRUE(s.prober->asked.empty());
    }
}

TEST(NewerVersions, AVersionOffAirReplacesTheItemEverywhere) {
    VersionStore s;
    const MediaItem a = shareItem('a');
    const QString b = versionHash('b');
    // The old thumbnail has to exist beforehand, or the check that it was removed would pass
    // without proving anything.
    s.thumbnail(a.sha256);
    LookState blind;
    blind.backdrops = {versionBackdrop("main", a.sha256)};
    // The blind look is not on air, so using the old version there causes no hold and its backdrop
    // is moved to the new hash at once.
    s.store->setBlind(blind);
    s.stage([&](ShowFile& show) { show.media = {a}; });
    // The path is deliberately untidy. The search row keeps it as given, while the folder to index
    // again comes out cleaned as /mnt/share/Clips.
    s.replaceOnShare(a.sha256, b, "/mnt/share/Clips/./Walk.mov/");
    // The modification time for the search row comes from this stamp, half second included, and
    // not from the update's date.
    s.hot->stamps[b] = {777, 1'700'000'000.5};
    s.store->followNewerVersions();
    ASSERT_EQ(s.prober->asked.size(), 1u);
    EXPECT_EQ(s.prober->asked[0].thumbnail, s.store->thumbnailPath(b));
    EXPECT_EQ(s.prober->asked[0].localCopy, s.hot->copies[b]);
    ASSERT_EQ(s.store->show().media.size(), 1u);
    const MediaItem& now = s.store->show().media[0];
    EXPECT_EQ(now.sha256, b);
    EXPECT_EQ(now.fileName, b + ".mov");
    // What the user sees as the item, its name and origin, stays. The hash, file name, size and
    // length are those of the new file.
    EXPECT_EQ(now.name, "Walk");
    EXPECT_EQ(now.origin, a.origin);
    EXPECT_EQ(now.width, 1920);
    EXPECT_EQ(now.duration, 30.0);
    EXPECT_EQ(now.bytes, 777);
    EXPECT_EQ(now.updated, Date{5000});
    EXPECT_TRUE(s.store->show().heldMedia.empty());
    EXPECT_EQ(s.store->blind()->backdrops[0].media.asset, b);
    EXPECT_FALSE(s.hasThumbnail(a.sha256));
    EXPECT_TRUE(s.store->hashesToForget().contains(a.sha256));
    EXPECT_TRUE(s.store->mediaBeingFollowed().empty());
    ASSERT_EQ(s.search->remembered.size(), 1u);
    EXPECT_EQ(s.search->remembered[0], (MediaSearchRecorder::Row{"/mnt/share/Clips/./Walk.mov/", 777, 1'700'000'000.5, b}));
    EXPECT_EQ(s.search->reindexed, QStringList{"/mnt/share/Clips"});
    // Blind shows the new version now: it is the file kept, followed on the share.
    ASSERT_FALSE(s.hot->declared.empty());
    ASSERT_EQ(s.hot->declared.back().size(), 1u);
    EXPECT_EQ(s.hot->declared.back()[0].sha256, b);
    EXPECT_EQ(s.hot->declared.back()[0].follows, a.origin->first());
}

TEST(NewerVersions, AVersionOnAirIsHeldThenFollowsOnAndBack) {
    VersionStore s;
    const MediaItem a = shareItem('a');
    const QString b = versionHash('b'), c = versionHash('c');
    s.thumbnail(a.sha256);
    // The same item is used on air and in a stored scene, so one swap has to treat the two uses
    // differently. Across the steps below the live look stays on A, while the scene goes from A to
    // B to C and back to A.
    s.stage([&](ShowFile& show) {
        show.media = {a};
        show.live.backdrops = {versionBackdrop("main", a.sha256)};
        VazarIcene scene;
        scene.id = QUuid::createUuid();
        scene.look.backdrops = {versionBackdrop("main", a.sha256)};
        show.scenes = {scene};
    });
    // A held, B in the show.
    s.replaceOnShare(a.sha256, b);
    s.store->followNewerVersions();
    EXPECT_EQ(s.store->show().live.backdrops[0].media.asset, a.sha256);
    EXPECT_EQ(s.store->show().scenes[0].look.backdrops[0].media.asset, b);
    ASSERT_EQ(s.store->show().heldMedia.size(), 1u);
    EXPECT_EQ(s.store->show().heldMedia[0].old, a);
    EXPECT_EQ(s.store->show().heldMedia[0].newHash, b);
    EXPECT_EQ(s.store->show().heldMedia[0].since, Date::fromUnix(s.unixNow));
    // The thumbnail and the record of A must survive while it is on air. The media list no longer
    // holds A, so mediaOrHeld() has to find it among the holds.
    EXPECT_TRUE(s.hasThumbnail(a.sha256));
    EXPECT_EQ(s.store->mediaOrHeld(a.sha256), a);
    // C replaces B while A is still on air: one hold, waiting for C.
    s.thumbnail(b);
    s.replaceOnShare(b, c);
    s.store->followNewerVersions();
    ASSERT_EQ(s.store->show().heldMedia.size(), 1u);
    EXPECT_EQ(s.store->show().heldMedia[0].old.sha256, a.sha256);
    // The hold keeps its first old item and only moves its target, from A waiting for B to A
    // waiting for C. B was never on air, so it gets no hold and its thumbnail goes.
    EXPECT_EQ(s.store->show().heldMedia[0].newHash, c);
    EXPECT_EQ(s.store->show().media[0].sha256, c);
    EXPECT_FALSE(s.hasThumbnail(b));
    // The share goes back to A: the item is A again and no hold is left.
    s.thumbnail(c);
    // The new version now equals the held one. Keeping the hold would make A wait for itself, so
    // it is dropped.
    s.replaceOnShare(c, a.sha256);
    s.store->followNewerVersions();
    EXPECT_EQ(s.store->show().media[0].sha256, a.sha256);
    EXPECT_TRUE(s.store->show().heldMedia.empty());
    EXPECT_FALSE(s.hasThumbnail(c));
    EXPECT_TRUE(s.store->hashesToForget().contains(c));
    EXPECT_EQ(s.store->show().scenes[0].look.backdrops[0].media.asset, a.sha256);
}

TEST(NewerVersions, TheShowAlreadyHoldingTheNewVersionLosesTheOld) {
    VersionStore s;
    const MediaItem a = shareItem('a');
    MediaItem b = shareItem('b');
    // The different name tells the item already in the show from a rewritten A. The existing entry
    // wins unchanged, and the hash is not listed twice.
    b.name = "Walk (new)";
    s.stage([&](ShowFile& show) { show.media = {a, b}; });
    s.replaceOnShare(a.sha256, b.sha256);
    s.store->followNewerVersions();
    EXPECT_EQ(s.store->show().media, std::vector<MediaItem>{b});
}

TEST(NewerVersions, ProbedValuesFitTheItem) {
    struct Case {
        const char* name;
        MediaItem::Kind kind;
        const char* ext;
        std::optional<ScreenVideoTrim> trim;
        ShowMediaService::NewVersion probe;
        std::optional<ScreenVideoTrim> trimAfter;
        std::optional<double> duration;
        qint64 width;
        const char* fileEnd;
    };
    using K = MediaItem::Kind;
    const ShowMediaService::NewVersion thirty{1920, 1080, 30.0, true, std::nullopt};
    const ShowMediaService::NewVersion failed{};
    // With 30 seconds left, a trim from 10 to 50 loses its end and keeps the start at 10. A trim
    // from 0 to 50 would then cover the whole file, so it is removed. After a failed probe the old
    // 60 seconds, 640 width and trim stay, yet the hash still moves on. The picture ignores the 30
    // seconds in the answer.
    const std::vector<Case> cases{
        {"a trim past the new end keeps its start", K::video, "mov", ScreenVideoTrim{10, 50.0, 0, 0}, thirty,
         ScreenVideoTrim{10, std::nullopt, 0, 0}, 30.0, 1920, ".mov"},
        {"a trim that fits to nothing goes", K::video, "mov", ScreenVideoTrim{0, 50.0, 0, 0}, thirty, std::nullopt, 30.0, 1920, ".mov"},
        {"a failed probe keeps what the item had", K::video, "mov", ScreenVideoTrim{10, 50.0, 0, 0}, failed,
         ScreenVideoTrim{10, 50.0, 0, 0}, 60.0, 640, ".mov"},
        {"a picture gets no duration", K::image, "", std::nullopt, thirty, std::nullopt, std::nullopt, 1920, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VersionStore s;
        MediaItem a = shareItem('a', c.kind, c.ext);
        a.trim = c.trim;
        // Has to be set before following starts, because this prober answers inside that call.
        s.prober->answer = c.probe;
        s.stage([&](ShowFile& show) { show.media = {a}; });
        s.replaceOnShare(a.sha256, versionHash('b'));
        s.store->followNewerVersions();
        const MediaItem& now = s.store->show().media[0];
        EXPECT_EQ(now.sha256, versionHash('b'));
        EXPECT_EQ(now.trim, c.trimAfter);
        EXPECT_EQ(now.duration, c.duration);
        EXPECT_EQ(now.width, c.width);
        EXPECT_EQ(now.fileName, versionHash('b') + QString::fromUtf8(c.fileEnd));
    }
}

TEST(NewerVersions, EditsDuringTheProbeCarryOverAndAGoneItemIsLeft) {
    VersionStore s;
    // Held answers keep both swaps half done, which opens the gap in which a user could edit the
    // show.
    s.prober->holdBack = true;
    const MediaItem a = shareItem('a');
    const MediaItem other = shareItem('o');
    s.stage([&](ShowFile& show) { show.media = {a, other}; });
    s.replaceOnShare(a.sha256, versionHash('b'));
    s.replaceOnShare(other.sha256, versionHash('p'));
    s.store->followNewerVersions();
    ASSERT_EQ(s.prober->waiting.size(), 2u);
    EXPECT_EQ(s.store->mediaBeingFollowed().size(), 2u);
    // A second change of the local copies starts no second swap of the same items.
    s.store->followNewerVersions();
    EXPECT_EQ(s.prober->waiting.size(), 2u);
    // The rename lands after the probe has started, so finishing the swap must change the item as
    // it is then. Writing back a copy taken at the start would bring the old name back.
    s.store->renameMedia(a.sha256, "Walk, renamed");
    s.stage([&](ShowFile& show) { std::erase_if(show.media, [&](const MediaItem& m) { return m.sha256 == other.sha256; }); });
    s.prober->release();
    ASSERT_EQ(s.store->show().media.size(), 1u);
    EXPECT_EQ(s.store->show().media[0].sha256, versionHash('b'));
    EXPECT_EQ(s.store->show().media[0].name, "Walk, renamed");
    // Both items leave the set, including the one deleted meanwhile. A leftover entry would count
    // as a swap still under way.
    EXPECT_TRUE(s.store->mediaBeingFollowed().empty());
    EXPECT_FALSE(s.store->hashesToForget().contains(other.sha256)) << "the gone item's swap changed nothing";
}
