/*
 * Exercises the media half of ShowStore: placing backdrops on screens, looking up, importing and
 * removing media, holding old versions while they are on air, and storing trims and crops. Each
 * test opens a MediaStore, a store on a real folder with a small set of screens, whose media
 * service is a MediaSide that records sends and answers imports from a table. Tests put media and
 * backdrops straight into the show, call one store method and compare the show, the recorded sends
 * and the files on disk. Items are told apart by one-letter hashes, so the same letter means the
 * same bytes.
 */
#include <functional>
#include <memory>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "RigBuilders.h"
#include "model/media/MediaThumbnail.h"

using namespace lumora;
using namespace lumora::test;
using namespace lumora::test::rig;

namespace {

// A well-formed hash named by a letter.
QString hashOf(char c) {
    // The same letter gives the same 64 hex digits on every call, so a test can name an item again
    // without keeping the first value.
    return QString::fromLatin1(QCryptographicHash::hash(QByteArray(1, c), QCryptographicHash::Sha256).toHex());
}

// The file name follows from the hash and the kind, so two items made from one letter share hash
// and file even when their names differ. The duplicate tests rely on this.
MediaItem itemOf(char c, const QString& name, MediaItem::Kind kind = MediaItem::Kind::image) {
    MediaItem m;
    m.sha256 = hashOf(c);
    m.name = name;
    m.kind = kind;
    m.fileName = m.sha256 + (kind == MediaItem::Kind::video ? ".mp4" : ".jpg");
    return m;
}

// The media is an image whatever kind of item the hash belongs to. That is enough for tests that
// only ask which hash a backdrop shows.
Backdrop showing(const QString& canvas, const QString& asset, std::optional<QString> area = std::nullopt) {
    Backdrop b;
    b.canvas = canvas;
    b.area = std::move(area);
    b.media = ScreenMedia::imageMedia(asset);
    return b;
}

// What the store asks of the media side: looks sent, and imports answered from a table by name.
class MediaSide final : public ShowMediaService {
public:
    void sendLook(ShowStore&, double fade) override { fades.push_back(fade); }
    // Calls done before returning, so a test can read the result straight after importMedia. The
    // table is keyed by the bare file name without its folder, and a name that isn't in it comes
    // back as a problem text instead of an item.
    void importFile(const QString& source, const QString& folder, std::function<void(Imported)> done) override {
        folders.push_back(folder);
        const QString name = QFileInfo(source).fileName();
        const auto found = answers.find(name);
        if (found == answers.end())
            done({std::nullopt, QStringLiteral("“%1” isn't a picture or an MP4 or MOV video.").arg(name)});
        else
            done({found->second, {}});
    }
    std::vector<double> fades;
    QStringList folders;
    std::map<QString, MediaItem> answers;
};

// Gives each test the same three kinds of target: “main” takes backdrops and has the area “left”,
// “led” is a canvas that takes none, and “proj” is an output. The media object stays reachable
// through side after the store has been given it.
struct MediaStore : FiledStore {
    MediaStore() {
        side = std::make_shared<MediaSide>();
        // Has to be set before open, so that the store is opened with this service in place.
        services.media = side;
        open(path(QStringLiteral("show.json")));
        ShowFile show = store->show();
        ScreenCanvas main;
        main.id = "main";
        main.name = "Main";
        main.backdrop = true;
        ScreenArea left;
        left.id = "left";
        left.name = "Left";
        main.areas = {left};
        ScreenCanvas led;
        led.id = "led";
        led.name = "LED";
        led.backdrop = false;
        ScreenOutput projector;
        projector.id = "proj";
        show.screens.canvases = {main, led};
        show.screens.outputs = {projector};
        store->setShow(std::move(show));
    }
    // Replaces the list directly, without the checks of addMediaIfNew, so tests can set up
    // duplicate hashes, padded names and file names that point outside the folder.
    void setMedia(std::vector<MediaItem> media) {
        store->changeShow([&](ShowFile& show) { show.media = std::move(media); });
    }
    void setLive(std::vector<Backdrop> backdrops) {
        store->changeShow([&](ShowFile& show) { show.live.backdrops = std::move(backdrops); });
    }
    std::shared_ptr<MediaSide> side;
};

}  // namespace

TEST(ShowStoreBackdropEditing, KnownTargets) {
    MediaStore s;
    // An output is addressed as “output:” followed by its id and has no areas. A canvas must exist
    // and take backdrops, and a named area must be one of its own, so “led” is refused with or
    // without an area.
    struct Case {
        BackdropTarget target;
        bool known;
    } cases[] = {
        {{"main", std::nullopt}, true},
        {{"main", QString("left")}, true},
        {{"main", QString("right")}, false},
        {{"led", std::nullopt}, false},
        {{"led", QString("left")}, false},
        {{"output:proj", std::nullopt}, true},
        {{"output:proj", QString("left")}, false},
        {{"output:other", std::nullopt}, false},
        {{"nowhere", std::nullopt}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.target.canvas + "/" + c.target.area.value_or("-")).toStdString());
        EXPECT_EQ(s.store->isKnownTarget(c.target), c.known);
    }
    ASSERT_EQ(s.store->backdropCanvases().size(), 1u);
    EXPECT_EQ(s.store->backdropCanvases()[0].id, "main");
}

TEST(ShowStoreBackdropEditing, SetBackdropReportsOnlyChanges) {
    MediaStore s;
    const Backdrop main = showing("main", hashOf('a'));
    EXPECT_FALSE(s.store->setBackdrop(showing("led", hashOf('a')), {"led", std::nullopt}));
    EXPECT_TRUE(s.store->show().live.backdrops.empty());
    EXPECT_TRUE(s.store->setBackdrop(main, {"main", std::nullopt}));
    ASSERT_EQ(s.store->show().live.backdrops.size(), 1u);
    // The return value says that the target was accepted, not that something changed: setting an
    // equal backdrop again also returns true. Whether there was a change shows in the number of
    // sends, so the count is taken here.
    const size_t sent = s.side->fades.size();
    EXPECT_TRUE(s.store->setBackdrop(main, {"main", std::nullopt}));
    EXPECT_EQ(s.side->fades.size(), sent) << "an equal backdrop is no change";
    // Removing is accepted for a canvas the show doesn't know, while setting a backdrop on a
    // target that isn't known is refused, as with “led” above.
    EXPECT_TRUE(s.store->setBackdrop(std::nullopt, {"gone", std::nullopt}));
    EXPECT_EQ(s.side->fades.size(), sent) << "removing nothing is no change";
    // A canvas that no longer exists can still lose its backdrop.
    s.setLive({showing("gone", hashOf('b'))});
    EXPECT_TRUE(s.store->setBackdrop(std::nullopt, {"gone", std::nullopt}));
    EXPECT_TRUE(s.store->show().live.backdrops.empty());
}

TEST(ShowStoreBackdropEditing, PutMediaKeepsWhatTheBackdropWas) {
    const MediaItem video = itemOf('v', "Clip", MediaItem::Kind::video);
    const MediaItem picture = itemOf('p', "Still");
    Backdrop colour;
    colour.canvas = "main";
    colour.media = ScreenMedia::colorMedia({1, 0, 0, 1});
    colour.opacity = 0.5;
    colour.fit = ScreenFit::fit;
    // Built from the colour backdrop, so opacity 0.5 and the fit stay the same in every starting
    // backdrop and a lost value would show in any case.
    Backdrop onceVideo = colour;
    onceVideo.media.kind = ScreenMedia::Kind::video;
    onceVideo.media.color.reset();
    onceVideo.media.asset = "old";
    onceVideo.media.playback = ScreenMedia::Playback::once;
    Backdrop gradientFollow = colour;
    gradientFollow.follow = BackdropFollow{BackdropFollow::Mode::gradient, std::nullopt, 0.5};
    Backdrop tintFollow = colour;
    tintFollow.follow = BackdropFollow{BackdropFollow::Mode::tint, std::nullopt, 0.5};

    ScreenMedia loopVideo;
    loopVideo.kind = ScreenMedia::Kind::video;
    loopVideo.asset = video.sha256;
    loopVideo.playback = ScreenMedia::Playback::loop;
    // Differs from loopVideo only in the playback, so the two video cases prove where it comes
    // from: the video already there keeps its own, and a colour has none to hand on, so the new
    // video loops.
    ScreenMedia keptOnce = loopVideo;
    keptOnce.playback = ScreenMedia::Playback::once;

    // The fields from media on are what the backdrop must hold after putMedia. Only the media is
    // replaced; opacity and fit carry over, and of the two follow modes tried, tint survives and
    // gradient is dropped. With nothing there before, opacity 1 and fill apply.
    struct Case {
        const char* name;
        std::optional<Backdrop> before;
        MediaItem item;
        ScreenMedia media;
        std::optional<BackdropFollow> follow;
        double opacity;
        ScreenFit fit;
    } cases[] = {
        {"video over a colour loops", colour, video, loopVideo, std::nullopt, 0.5, ScreenFit::fit},
        {"video over a video keeps its playback", onceVideo, video, keptOnce, std::nullopt, 0.5, ScreenFit::fit},
        {"picture drops the playback", onceVideo, picture, ScreenMedia::imageMedia(picture.sha256), std::nullopt, 0.5,
         ScreenFit::fit},
        {"a gradient follow goes", gradientFollow, picture, ScreenMedia::imageMedia(picture.sha256), std::nullopt, 0.5,
         ScreenFit::fit},
        {"a tint follow stays", tintFollow, picture, ScreenMedia::imageMedia(picture.sha256), tintFollow.follow, 0.5,
         ScreenFit::fit},
        {"no backdrop takes the default's", std::nullopt, picture, ScreenMedia::imageMedia(picture.sha256),
         std::nullopt, 1, ScreenFit::fill},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaStore s;
        // Without a starting backdrop the live look stays empty, so putMedia has to create one.
        if (c.before) s.setLive({*c.before});
        s.store->putMedia(c.item, {"main", std::nullopt});
        const Backdrop* now = Backdrop::find(s.store->show().live.backdrops, {"main", std::nullopt});
        // Stops the test here when nothing was placed, since the lines below read through the
        // pointer.
        ASSERT_TRUE(now);
        EXPECT_EQ(now->media, c.media);
        EXPECT_EQ(now->follow, c.follow);
        EXPECT_EQ(now->opacity, c.opacity);
        EXPECT_EQ(now->fit, c.fit);
        EXPECT_EQ(now->blend, ScreenLayer::Blend::normal);
    }
    MediaStore s;
    s.store->putMedia(picture, {"led", std::nullopt});
    EXPECT_TRUE(s.store->show().live.backdrops.empty()) << "a canvas without backdrops is refused";
}

TEST(ShowStoreBackdropEditing, EditsLandInBlindWhileItIsOn) {
    MediaStore s;
    s.store->enterBlind();
    s.store->putMedia(itemOf('p', "Still"), {"main", QString("left")});
    // The live look must stay untouched while blind is open; the picture may appear in the blind
    // look only.
    EXPECT_TRUE(s.store->show().live.backdrops.empty());
    ASSERT_TRUE(s.store->blind());
    EXPECT_TRUE(Backdrop::usesAsset(s.store->blind()->backdrops, hashOf('p')));
}

TEST(ShowStoreBackdropEditing, PickingAScreenGoesCanvasAreaCanvas) {
    MediaStore s;
    s.store->setSelection({rigID(1)});
    const BackdropTarget canvas{"main", std::nullopt}, area{"main", QString("left")};
    s.store->pickScreen(canvas, false);
    EXPECT_EQ(s.store->pickedScreen(), canvas);
    EXPECT_TRUE(s.store->screenSelected());
    EXPECT_TRUE(s.store->selection().empty());
    // The second argument makes a repeated pick step back: with true, picking “left” selects the
    // area, and picking it again returns to the canvas around it.
    s.store->pickScreen(area, true);
    EXPECT_EQ(s.store->pickedScreen(), area);
    s.store->pickScreen(area, true);
    EXPECT_EQ(s.store->pickedScreen(), canvas);
    s.store->pickScreen({"main", QString("nowhere")}, true);
    EXPECT_EQ(s.store->pickedScreen(), canvas) << "an unknown area falls back to the canvas";
    // Selects a fixture again, so the refused pick below can be seen to leave both the selection
    // and the remembered screen alone. An accepted pick would have emptied the selection, as the
    // first one did.
    s.store->setSelection({rigID(1)});
    s.store->pickScreen({"led", std::nullopt}, false);
    EXPECT_EQ(s.store->pickedScreen(), canvas) << "an unknown canvas is ignored";
    EXPECT_FALSE(s.store->selection().empty());
}

TEST(ShowStoreBackdropEditing, ColourFromScreenTouchesOnlyWhatDiffers) {
    MediaStore s;
    const FixtureProfile type = typeOf(3);
    s.store->changeShow([&](ShowFile& show) {
        addType(show, type);
        show.fixtures = {fixtureOn(1, type, 1, 1), fixtureOn(2, type, 1, 10), fixtureOn(3, type, 1, 20)};
        // The three fixtures cover the three stored states: fixture 1 is unset, fixture 2 holds an
        // explicit no and fixture 3 an explicit yes.
        show.fixtures[1].colorFromScreen = false;
        show.fixtures[2].colorFromScreen = true;
    });
    // Created after the set-up, so only changes made by the calls below are counted.
    FieldLog log(*s.store);
    s.store->setColorFromScreen(false, {rigID(2)});
    EXPECT_EQ(log.count(ShowStore::Field::show), 0) << "an explicit no stays as it is";
    s.store->setColorFromScreen(true, {rigID(1), rigID(2), rigID(3)});
    EXPECT_EQ(s.store->show().fixtures[0].colorFromScreen, std::optional(true));
    EXPECT_EQ(s.store->show().fixtures[1].colorFromScreen, std::optional(true));
    // Turning the setting off removes the value instead of storing false. An explicit no therefore
    // only stays where it already was, and a yes goes back to unset.
    s.store->setColorFromScreen(false, {rigID(1), rigID(3)});
    EXPECT_EQ(s.store->show().fixtures[0].colorFromScreen, std::nullopt);
    EXPECT_EQ(s.store->show().fixtures[2].colorFromScreen, std::nullopt);
}

TEST(ShowStoreMedia, LooksUpRenamesAndFinds) {
    MediaStore s;
    MediaItem sunrise = itemOf('a', " Sunrise ");
    MediaItem second = itemOf('a', "Second");
    MediaItem other = itemOf('b', "Other");
    // Eight known digits and 56 zeros make a full-length hash of 64, whose prefix the lookups
    // below can spell out.
    other.sha256 = "abcdef12" + QString(56, QLatin1Char('0'));
    s.setMedia({sunrise, second, other});
    // Two items share this hash, and the first in the list is the one returned, with its name
    // exactly as stored.
    EXPECT_EQ(s.store->mediaItem(hashOf('a'))->name, " Sunrise ");
    EXPECT_FALSE(s.store->mediaItem(hashOf('z')));

    // A reference is trimmed and compared without regard to case, and the stored name is trimmed
    // too, so “  SUNRISE” finds “ Sunrise ”. A hash prefix counts from eight digits on: “abcdef1”
    // finds nothing, “abcdef12” does. A blank reference matches nothing, though it is a prefix of
    // every hash.
    struct Find {
        const char* reference;
        std::optional<QString> name;
    } finds[] = {
        {"  SUNRISE\n", QString(" Sunrise ")},
        {"abcdef1", std::nullopt},
        {"abcdef12", QString("Other")},
        {"AbCdEf12", QString("Other")},
        {"", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const Find& f : finds) {
        SCOPED_TRACE(f.reference);
        const std::optional<MediaItem> found = s.store->findMedia(f.reference);
        EXPECT_EQ(found ? std::optional(found->name) : std::nullopt, f.name);
    }
    // A name wins over a hash prefix.
    MediaItem named = itemOf('c', other.sha256.left(8));
    // The item that matches by hash stands first, so list order can't explain the result: names
    // are tried on the whole list before prefixes.
    s.setMedia({other, named});
    EXPECT_EQ(s.store->findMedia(other.sha256.left(8))->name, named.name);

    s.setMedia({sunrise, second});
    // The new name is stored trimmed, and only the first item with the hash is renamed.
    s.store->renameMedia(hashOf('a'), "\n  Dawn \t");
    EXPECT_EQ(s.store->show().media[0].name, "Dawn");
    EXPECT_EQ(s.store->show().media[1].name, "Second");
    // Nothing is left of this name after trimming, so the old one has to stay.
    s.store->renameMedia(hashOf('a'), " \n ");
    EXPECT_EQ(s.store->show().media[0].name, "Dawn");
}

TEST(ShowStoreMedia, AddsOnlyNewHashes) {
    MediaStore s;
    s.store->addMediaIfNew(itemOf('a', "First"));
    s.store->addMediaIfNew(itemOf('a', "Again"));
    s.store->addMediaIfNew(itemOf('b', "Second"));
    ASSERT_EQ(s.store->show().media.size(), 2u);
    EXPECT_EQ(s.store->show().media[0].name, "First");
    // Two additions changed the show, yet one save is waiting, because a later change takes over
    // the pending save.
    EXPECT_EQ(s.tasks.pending(), 1u) << "the save is scheduled";
}

TEST(ShowStoreMedia, ImportKeepsFileOrderAndReusesKnownBytes) {
    MediaStore s;
    s.setMedia({itemOf('a', "Already")});
    // This answer has the same hash as “Already”, so the import has to hand back the item in the
    // show and not this one.
    s.side->answers["one.jpg"] = itemOf('a', "one");
    s.side->answers["three.mp4"] = itemOf('c', "three", MediaItem::Kind::video);
    std::vector<MediaItem> items;
    QStringList problems;
    bool finished = false;
    s.store->importMedia({"/in/one.jpg", "/in/Song.mp3", "/in/three.mp4"}, [&](std::vector<MediaItem> i, QStringList p) {
        items = std::move(i);
        problems = std::move(p);
        finished = true;
    });
    // A callback that didn't run would leave the lists empty, so this is checked before their
    // contents.
    ASSERT_TRUE(finished);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].name, "Already") << "bytes already in the show give the existing item";
    EXPECT_EQ(items[1].name, "three");
    EXPECT_EQ(problems, QStringList{"“Song.mp3” isn't a picture or an MP4 or MOV video."});
    ASSERT_EQ(s.store->show().media.size(), 2u);
    EXPECT_EQ(s.side->folders.value(0), s.store->mediaFolder());

    bool empty = false;
    // With nothing to import the callback must still run, or a caller waiting for it would hang.
    s.store->importMedia({}, [&](std::vector<MediaItem> i, QStringList p) { empty = i.empty() && p.isEmpty(); });
    EXPECT_TRUE(empty);
}

TEST(ShowStoreMedia, UsesNameEveryLookThatShowsTheItem) {
    MediaStore s;
    const QString used = hashOf('u'), sub = hashOf('s'), held = hashOf('h'), preset = hashOf('r');
    VazarIcene parent;
    parent.id = rigID(100);
    parent.name = "Parent";
    parent.look.backdrops = {showing("main", used)};
    VazarIcene first;
    first.id = rigID(101);
    first.name = "First";
    first.parentID = parent.id;
    // This scene owns only the backdrop on “left”. What it shows on “main” comes from its parent,
    // which is why a search for the parent's hash must name this scene too.
    first.owned = OwnedAttributes{};
    first.look.backdrops = {showing("main", sub, QString("left"))};
    first.ownedBackdrops = {{"main", QString("left")}};
    VazarIcene second = first;
    second.id = rigID(102);
    second.name = "Second";
    second.look.backdrops = {};
    second.ownedBackdrops = {};
    LightPreset base;
    base.id = rigID(200);
    base.name = "Base";
    base.look.backdrops = {showing("main", preset)};
    s.store->changeShow([&](ShowFile& show) {
        show.live.backdrops = {showing("main", used), showing("output:proj", held)};
        show.scenes = {parent, first, second};
        show.presets = {base};
        // The output still shows the old item “h” while “n” is its newer version. Asking for “n”
        // must therefore answer that it is on the screens, although no backdrop names that hash.
        show.heldMedia = {MediaHold{itemOf('h', "Old"), hashOf('n'), {}}};
    });
    // The texts come in a fixed order: the live look, then the scenes as the show lists them, with
    // presets named in the same list of uses.
    struct Case {
        QString hash;
        QStringList uses;
    } cases[] = {
        {used, {"on the screens now", "the “Parent” scene", "the “First” scene", "the “Second” scene"}},
        {sub, {"the “First” scene", "the “Second” scene"}},
        {hashOf('n'), {"on the screens now"}},
        {preset, {"the “Base” preset"}},
        {hashOf('z'), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hash.left(1).toStdString());
        EXPECT_EQ(s.store->mediaUses(c.hash), c.uses);
    }
    s.store->enterBlind();
    // The blind look takes the place right after the live one and moves the scenes down by one.
    EXPECT_EQ(s.store->mediaUses(used).value(1), "the blind look");
}

TEST(ShowStoreMedia, RemovingSendsTheFilesToTheTrashOnlyWhenUnused) {
    MediaStore s;
    const MediaItem shown = itemOf('s', "Shown");
    const MediaItem idle = itemOf('i', "Idle");
    // The idle item is listed twice, so removing it has to clear every entry with that hash and
    // not just the first.
    s.setMedia({shown, idle, idle});
    s.setLive({showing("main", shown.sha256)});
    const QString folder = s.store->mediaFolder();
    QDir().mkpath(folder + "/Thumbnails");
    for (const MediaItem& m : {shown, idle}) {
        putFile(folder + "/" + m.fileName, "bytes");
        putFile(*mediaThumbnailPath(folder, m.sha256), "jpeg");
    }
    // A list with entries means the removal was refused. The item, its file and its entry in the
    // show all stay.
    EXPECT_EQ(s.store->removeMedia(shown.sha256), QStringList{"on the screens now"});
    EXPECT_EQ(s.store->show().media.size(), 3u);
    EXPECT_TRUE(QFileInfo::exists(folder + "/" + shown.fileName));

    EXPECT_TRUE(s.store->removeMedia(idle.sha256).isEmpty());
    ASSERT_EQ(s.store->show().media.size(), 1u) << "every item of the hash goes";
    EXPECT_FALSE(QFileInfo::exists(folder + "/" + idle.fileName));
    EXPECT_FALSE(QFileInfo::exists(*mediaThumbnailPath(folder, idle.sha256)));
    // The only copy can be had back from the trash, which the tests keep in their own data folder.
    const QString trash = QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath("Trash/files/" + idle.fileName);
    EXPECT_EQ(fileBytes(trash), "bytes");

    // An unknown hash also gives an empty list, so an empty answer means that nothing stood in the
    // way, not that something was removed.
    EXPECT_TRUE(s.store->removeMedia(hashOf('z')).isEmpty());
    // A file name from the show file that would leave the folder deletes nothing.
    MediaItem escaping = itemOf('e', "Escaping");
    escaping.fileName = "../show.json";
    putFile(s.path("show.json"), "{}");
    s.setMedia({escaping});
    // The removal isn't refused, but the file it names lies outside the media folder and has to
    // survive.
    EXPECT_TRUE(s.store->removeMedia(escaping.sha256).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(s.path("show.json")));
}

TEST(ShowStoreMedia, FileAndHotStateOfLibraryItems) {
    // Knows a local file for one hash only, and reports copying at one half for whatever it is
    // asked, so that state in a result proves the service was consulted.
    struct Hot final : HotMediaService {
        std::optional<QString> localURL(const QString& sha256) const override {
            return sha256 == hashOf('l') ? std::optional<QString>("/cache/local.mp4") : std::nullopt;
        }
        MediaHotState state(const QString&, MediaLocality) const override { return MediaHotState::copying(0.5); }
    };
    struct Search final : MediaSearchService {
        void setLibraryFolder(const QString&, const std::vector<MediaItem>&) override {}
        std::optional<MediaLocality> locality(const QString& sha256) const override {
            if (sha256 == hashOf('w')) return MediaLocality::away;
            return std::nullopt;
        }
    };
    MediaStore s;
    MediaItem own = itemOf('o', "Own");
    MediaItem library = itemOf('w', "Away", MediaItem::Kind::video);
    // The origin paths are what make this a library item. An item without an origin, such as own,
    // is taken to be in the show's folder.
    library.origin = QStringList{"/share/a.mp4", "/share/b.mp4"};
    MediaItem cached = library;
    cached.sha256 = hashOf('l');
    MediaItem remote = library;
    remote.sha256 = hashOf('r');
    MediaItem noPaths = library;
    noPaths.origin = QStringList{};
    // The variants made from library keep its file name, so this one path stands for all of them.
    // The file doesn't exist until the end of the test.
    const QString copy = QDir(s.store->mediaFolder()).filePath(library.fileName);

    EXPECT_EQ(s.store->fileURL(own), QDir(s.store->mediaFolder()).filePath(own.fileName));
    EXPECT_EQ(s.store->fileURL(library), "/share/a.mp4") << "neither copy exists";
    // fileURL gives a path even when no file is there: the first origin path, or the folder path
    // when the origin is empty. mediaFileURL answers nothing in that case, as checked below for
    // library.
    EXPECT_EQ(s.store->fileURL(noPaths), copy);
    EXPECT_EQ(s.store->hotState(own).kind, MediaHotState::Kind::onThisComputer);
    EXPECT_EQ(s.store->hotState(remote).kind, MediaHotState::Kind::remoteOnly);
    EXPECT_FALSE(s.store->mediaFileURL(library));

    s.store->setMediaSearch(std::make_shared<Search>());
    // The search service reports “w” as away, which makes it unavailable. It knows nothing of “r”,
    // so that item stays remote only.
    EXPECT_EQ(s.store->hotState(library).kind, MediaHotState::Kind::unavailable);
    EXPECT_EQ(s.store->hotState(remote).kind, MediaHotState::Kind::remoteOnly);
    s.store->setHotMedia(std::make_shared<Hot>());
    EXPECT_EQ(s.store->fileURL(cached), "/cache/local.mp4");
    EXPECT_EQ(s.store->mediaFileURL(cached), std::optional<QString>("/cache/local.mp4"));
    // Once the hot service is set, its state replaces the unavailable one that the search gave for
    // the same item.
    EXPECT_EQ(s.store->hotState(library), MediaHotState::copying(0.5));
    EXPECT_EQ(s.store->hotState(own).kind, MediaHotState::Kind::onThisComputer);

    QDir().mkpath(s.store->mediaFolder());
    putFile(copy, "bytes");
    // A copy in the show's folder goes before the origin paths, so the answer changes from the
    // share as soon as the file exists.
    EXPECT_EQ(s.store->fileURL(library), copy);
    EXPECT_EQ(s.store->mediaFileURL(library), std::optional(copy));
}

TEST(ShowStoreHeldMedia, HoldsAreFoundAndReleasedOffTheScreens) {
    MediaStore s;
    const MediaItem old = itemOf('o', "Chorus");
    const MediaItem fresh = itemOf('n', "Chorus");
    const MediaItem other = itemOf('x', "Other");
    s.store->changeShow([&](ShowFile& show) {
        show.media = {fresh, other};
        // Each hold pairs an old item with the hash of its newer version. The second old item is
        // also in the show's own media, which later decides whether its thumbnail may go.
        show.heldMedia = {MediaHold{old, fresh.sha256, {}}, MediaHold{other, hashOf('y'), {}}};
        show.live.backdrops = {showing("main", old.sha256), showing("main", other.sha256, QString("left"))};
        VazarIcene scene;
        scene.name = "Picked up";
        scene.look.backdrops = {showing("main", old.sha256)};
        show.scenes = {scene};
    });
    const QString folder = s.store->mediaFolder();
    QDir().mkpath(folder + "/Thumbnails");
    putFile(*mediaThumbnailPath(folder, old.sha256), "jpeg");
    putFile(*mediaThumbnailPath(folder, other.sha256), "jpeg");

    EXPECT_EQ(s.store->mediaOrHeld(old.sha256), std::optional(old));
    EXPECT_EQ(s.store->mediaOrHeld(other.sha256), std::optional(other)) << "the show's own item first";
    EXPECT_EQ(s.store->heldMediaNewer(fresh.sha256)->old, old);
    EXPECT_EQ(s.store->heldNotice(fresh), std::optional<QString>("A newer version is waiting until this is off air"));
    // The notice belongs to the newer item that waits, not to the old one still showing.
    EXPECT_FALSE(s.store->heldNotice(old));

    s.store->releaseHeldOffScreens();
    EXPECT_EQ(s.store->show().heldMedia.size(), 2u) << "both old versions are still on the screens";

    // Takes both old versions off the live look. The scene still names the first one, but only the
    // screens keep a hold alive.
    s.setLive({showing("main", fresh.sha256)});
    s.store->releaseHeldOffScreens();
    EXPECT_TRUE(s.store->show().heldMedia.empty());
    EXPECT_FALSE(s.store->mediaOrHeld(old.sha256));
    EXPECT_FALSE(s.store->heldNotice(fresh));
    // Both released hashes are collected here, including the one whose item the show still has.
    EXPECT_EQ(s.store->hashesToForget(), (std::set<QString>{old.sha256, other.sha256}));
    EXPECT_FALSE(QFileInfo::exists(*mediaThumbnailPath(folder, old.sha256)));
    EXPECT_TRUE(QFileInfo::exists(*mediaThumbnailPath(folder, other.sha256))) << "the show still has that item";
    // Releasing also rewrites the scene to the newer hash; otherwise it would point at an item
    // that can no longer be found.
    EXPECT_EQ(*s.store->show().scenes[0].look.backdrops[0].media.asset, fresh.sha256);
}

TEST(ShowStoreClips, SavedTrimsAndCropsTakeTheirStoredForms) {
    using Trim = ScreenVideoTrim;
    // With a clip of 30, an end at 40 is dropped and a start at 29.95 goes back to 0. A trim left
    // with no values is stored as none, so the extra 1 is what keeps one such trim. Without a
    // duration there is nothing to check against. For crops, a single edge of 2 comes down to 0.5,
    // while two facing edges of 0.9 become 0.45 each and so leave a tenth of the picture.
    struct Case {
        const char* name;
        MediaItem::Kind kind;
        std::optional<double> duration;
        std::optional<Trim> trim;
        std::optional<CropEdges> crop;
        std::optional<Trim> storedTrim;
        std::optional<CropEdges> storedCrop;
    } cases[] = {
        {"a picture stores no trim", MediaItem::Kind::image, std::nullopt, Trim{1, 2, 0, 0}, std::nullopt, std::nullopt,
         std::nullopt},
        {"the whole clip is no trim", MediaItem::Kind::video, 30.0, Trim{}, std::nullopt, std::nullopt, std::nullopt},
        {"an end past the clip goes", MediaItem::Kind::video, 30.0, Trim{5, 40, 0, 0}, std::nullopt,
         Trim{5, std::nullopt, 0, 0}, std::nullopt},
        {"a start at the end goes back to 0", MediaItem::Kind::video, 30.0, Trim{29.95, std::nullopt, 1, 0},
         std::nullopt, Trim{0, std::nullopt, 1, 0}, std::nullopt},
        {"a start at the end with nothing else is dropped", MediaItem::Kind::video, 30.0,
         Trim{29.95, std::nullopt, 0, 0}, std::nullopt, std::nullopt, std::nullopt},
        {"no duration keeps the trim", MediaItem::Kind::video, std::nullopt, Trim{50, 60, 0, 0}, std::nullopt,
         Trim{50, 60, 0, 0}, std::nullopt},
        {"four zeros are no crop", MediaItem::Kind::video, 30.0, std::nullopt, CropEdges{0, -0.0, 0, 0}, std::nullopt,
         std::nullopt},
        {"a crop that leaves nothing is held to the limits", MediaItem::Kind::image, std::nullopt, std::nullopt,
         CropEdges{0.9, 0, 0.9, 2}, std::nullopt, CropEdges{0.45, 0, 0.45, 0.5}},
        {"NaN edges count as none", MediaItem::Kind::image, std::nullopt, std::nullopt,
         CropEdges{std::nan(""), 0.1, 0, 0}, std::nullopt, CropEdges{0, 0.1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaStore s;
        MediaItem item = itemOf('a', "Clip", c.kind);
        item.duration = c.duration;
        s.setMedia({item});
        s.store->setClip(c.trim, c.crop, false, item.sha256);
        const MediaItem& now = s.store->show().media[0];
        EXPECT_EQ(now.trim, c.storedTrim);
        EXPECT_EQ(now.crop, c.storedCrop);
    }
}

TEST(ShowStoreClips, OnlyAChangedClipOnAirIsSentAgain) {
    MediaStore s;
    MediaItem live = itemOf('l', "Live", MediaItem::Kind::video);
    live.duration = 30;
    MediaItem blindOnly = itemOf('b', "Blind", MediaItem::Kind::video);
    // These bars carry the item's own hash and aren't dismissed yet, so the flag has something to
    // change below.
    blindOnly.bars = FoundBars{{0, 0.1, 0, 0.1}, blindOnly.sha256, false};
    s.setMedia({live, blindOnly});
    s.setLive({showing("main", live.sha256)});
    const size_t saves = s.tasks.pending();

    // The true asks to dismiss found bars. This item has none, so the call equals the stored state
    // and must neither send nor schedule a save.
    s.store->setClip(std::nullopt, std::nullopt, true, live.sha256);
    EXPECT_TRUE(s.side->fades.empty()) << "the same values change nothing";
    EXPECT_EQ(s.tasks.pending(), saves);

    s.store->setClip(ScreenVideoTrim{2, std::nullopt, 0, 0}, std::nullopt, false, live.sha256);
    EXPECT_EQ(s.side->fades, std::vector<double>{1});

    // This item is on no live backdrop: the crop and the dismissed flag are stored, but the
    // screens have nothing to be told.
    s.store->setClip(std::nullopt, CropEdges{0.1, 0, 0, 0}, true, blindOnly.sha256);
    EXPECT_EQ(s.side->fades.size(), 1u) << "a clip off the screens is not sent";
    EXPECT_TRUE(s.store->show().media[1].bars->dismissed);
    // An unknown hash has no item to change; getting past this call is the whole check.
    s.store->setClip(std::nullopt, std::nullopt, false, hashOf('z'));
}

TEST(ShowStoreClips, CropToFoundBarsOnlyWhenWorthIt) {
    const CropEdges bars{0, 0.125, 0, 0.125};
    struct Case {
        const char* name;
        // Alters an item that would otherwise be cropped, so each case isolates one reason against
        // it. In the 0.004 case the edges differ from the bars by 0.003 at most, and the crop
        // already there is kept to the digit.
        std::function<void(MediaItem&)> setUp;
        std::optional<CropEdges> crop;
    } cases[] = {
        {"crops and keeps the trim", [](MediaItem&) {}, bars},
        {"bars of an older file", [](MediaItem& m) { m.bars->sha256 = QString(64, QLatin1Char('0')); },
         std::nullopt},
        {"dismissed", [](MediaItem& m) { m.bars->dismissed = true; }, std::nullopt},
        {"all zero", [](MediaItem& m) { m.bars->edges = {}; }, std::nullopt},
        {"already within 0.004", [](MediaItem& m) { m.crop = CropEdges{0.003, 0.122, 0, 0.128}; },
         CropEdges{0.003, 0.122, 0, 0.128}},
        {"no bars", [](MediaItem& m) { m.bars.reset(); }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaStore s;
        MediaItem item = itemOf('a', "Clip", MediaItem::Kind::video);
        item.trim = ScreenVideoTrim{3, std::nullopt, 0, 0};
        item.bars = FoundBars{bars, item.sha256, false};
        c.setUp(item);
        s.setMedia({item});
        s.store->cropFoundBars(item.sha256);
        EXPECT_EQ(s.store->show().media[0].crop, c.crop);
        // The trim must come through in every case, whether or not the crop was changed.
        EXPECT_EQ(s.store->show().media[0].trim, item.trim);
    }
}

TEST(ShowStoreClips, CurrentVersionFollowsTheOrigin) {
    MediaStore s;
    MediaItem opened = itemOf('o', "Old", MediaItem::Kind::video);
    opened.origin = QStringList{"/share/a.mp4"};
    MediaItem picture = itemOf('p', "Picture");
    picture.origin = opened.origin;
    MediaItem replacing = itemOf('n', "New", MediaItem::Kind::video);
    replacing.origin = opened.origin;
    s.setMedia({picture, replacing});
    // The opened item isn't in the show, so its successor is found by the shared origin. The
    // picture stands first with the same origin but is passed over, because the kind must match
    // too.
    EXPECT_EQ(s.store->currentVersion(opened), std::optional(replacing));
    EXPECT_EQ(s.store->currentVersion(picture), std::optional(picture));
    MediaItem own = itemOf('z', "Own");
    // This item is not in the show and has no origin to follow, so there is no answer.
    EXPECT_FALSE(s.store->currentVersion(own));
    s.setMedia({picture});
    EXPECT_FALSE(s.store->currentVersion(opened)) << "another kind is not taken";
}
