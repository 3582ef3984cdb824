/*
 * Checks where SubscriptionBrowser sends downloads and what it tells the user about that, using
 * real folders in a scratch directory. A test makes folders through FolderRig, lists some as media
 * folders, builds the browser and sets a destination. It then changes the lists or the disk and
 * asks again, since the answers follow the present state. Later tests cover broad folders, the
 * notes on what is searched and the narrowing of a search. The last one covers the labels for the
 * screens a version fills.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "media/subscriptions/SubscriptionBrowser.h"

namespace lumora {
namespace {

// The names matter as well as the ids: each site's downloads go in a folder of that name below the
// destination, such as "ZivEredida".
std::vector<MediaSite> folderTestSites() {
    return {MediaSite::make("ziveredida", "ZivEredida", MediaSite::Kind::zivEredida, QUrl("https://app.ziveredida.test/")),
            MediaSite::make("motionworship", "Motion Worship", MediaSite::Kind::motionWorship,
                            QUrl("https://www.motionworship.test/"))};
}

// A library over real folders in a scratch home: the folder operations look at the disk.
struct FolderRig {
    QTemporaryDir dir;
    // Built from dir, so it must stay declared after it.
    QString home = dir.filePath("home");
    MemorySubscriptionSettings store;
    std::vector<SubscriptionLibrary::Folder> folders;
    std::optional<SubscriptionLibrary::Folder> fallback;
    std::vector<QString> indexed;
    std::vector<QString> removed;
    bool canRemove = true;
    std::vector<MediaScreenTarget> screens;
    std::unique_ptr<SubscriptionBrowser> browser;

    // Creates the folder before resolving it, because Qt gives an empty canonical path for one
    // that doesn't exist. The result can be compared directly with normalised paths.
    QString made(const QString& relative) {
        const QString p = dir.filePath(relative);
        QDir().mkpath(p);
        return QFileInfo(p).canonicalFilePath();
    }

    // Set canRemove before calling this, as it decides whether the library has a removeFolder
    // callback. Folders, fallback and screens are read at each call and may change later.
    SubscriptionBrowser& make() {
        QDir().mkpath(home);
        SubscriptionLibrary lib;
        lib.folders = [this] { return folders; };
        lib.fallback = [this] { return fallback; };
        lib.ensureIndexed = [this](const QString& f) {
            // The record is normalised for comparison, while the folder list below keeps the path
            // as it was handed over.
            indexed.push_back(normalisedPath(f));
            folders.push_back({QDir(f).dirName(), f});
        };
        if (canRemove)
            lib.removeFolder = [this](const QString& f) {
                removed.push_back(normalisedPath(f));
                std::erase_if(folders, [&](const auto& x) { return normalisedPath(x.path) == normalisedPath(f); });
            };
        lib.filed = [](const MediaDownloadFiling::Filed&) {};
        lib.screens = [this] { return screens; };
        // Both factories return null, so tests on this rig must not open a tab or use a data
        // store.
        browser = std::make_unique<SubscriptionBrowser>(
            lib, store, [](const MediaSite&) -> std::shared_ptr<SubscriptionDataStore> { return nullptr; },
            [](const MediaSite&, SubscriptionDataStore&) -> std::unique_ptr<SubscriptionTab> { return nullptr; },
            folderTestSites());
        // Points the browser at the scratch home, so that the rules about home folders don't
        // depend on the account running the tests. Home must exist by now or its canonical path
        // would be empty.
        browser->homeFolder = QFileInfo(home).canonicalFilePath();
        return *browser;
    }
};

// Joins name and normalised path, so one comparison covers both along with the order.
QStringList pathsOf(const std::vector<SubscriptionLibrary::Folder>& folders) {
    QStringList out;
    for (const auto& f : folders) out.append(f.name + "=" + normalisedPath(f.path));
    return out;
}

TEST(SubscriptionDownloadFolder, NothingChosenTakesTheFirstOfferedFolder) {
    FolderRig rig;
    auto& b = rig.make();
    EXPECT_TRUE(b.folderChoices().empty());
    EXPECT_EQ(b.destinationFolder(), std::nullopt);
    // The fallback is used while there are no media folders, and is returned even though it isn't
    // on disk.
    rig.fallback = SubscriptionLibrary::Folder{"Fallback", rig.dir.filePath("fallback-missing")};
    EXPECT_EQ(b.destinationFolder(), rig.fallback);
    // With media folders present the first one wins over the fallback.
    rig.folders = {{"Gone", rig.dir.filePath("gone")}, {"Media", rig.made("media")}};
    EXPECT_EQ(pathsOf(b.folderChoices()).size(), 2);
    EXPECT_EQ(b.destinationFolder()->name, "Gone");  // existence plays no part
    // Away and in use both describe a chosen folder, so without a choice both are false, even
    // though "Gone" doesn't exist.
    EXPECT_FALSE(b.destinationIsAway());
    EXPECT_FALSE(b.destinationIsInUse());
    EXPECT_EQ(b.destinationNote(), std::nullopt);
}

TEST(SubscriptionDownloadFolder, AChosenFolderOutsideTheMediaFoldersComesLast) {
    FolderRig rig;
    const QString media = rig.made("media");
    const QString own = rig.made("own folder");
    // The same folder twice, differing only in the slash: it is offered once, under the first
    // name.
    rig.folders = {{"Media", media}, {"Media again", media + "/"}};
    auto& b = rig.make();
    int told = 0;
    QObject::connect(&b, &SubscriptionBrowser::foldersRevisionChanged, [&] { ++told; });
    b.setDestination(own + "/");
    // Saved without the trailing slash that was passed in.
    EXPECT_EQ(rig.store.load().destinationPath, own);
    // The chosen folder isn't a media folder, so it is added at the end and takes its name from
    // the last part of its path.
    EXPECT_EQ(pathsOf(b.folderChoices()), (QStringList{"Media=" + media, "own folder=" + own}));
    EXPECT_EQ(b.destinationFolder()->name, "own folder");
    EXPECT_TRUE(b.destinationIsInUse());
    EXPECT_EQ(b.foldersRevision(), 1);
    b.clearDestination();
    EXPECT_EQ(rig.store.load().destinationPath, std::nullopt);
    EXPECT_EQ(b.foldersRevision(), 2);
    // Setting and clearing each raise the revision by one and send one signal.
    EXPECT_EQ(told, 2);
}

TEST(SubscriptionDownloadFolder, AnAwayShareSendsDownloadsElsewhereAndSaysSo) {
    FolderRig rig;
    const QString share = rig.made("share/Worship");
    const QString gone = rig.dir.filePath("gone");
    const QString media = rig.made("media");
    rig.folders = {{"Gone", gone}, {"Worship", share}, {"Media", media}};
    auto& b = rig.make();
    b.setDestination(share);
    ASSERT_TRUE(QDir(share).removeRecursively());  // the share goes away
    EXPECT_TRUE(b.destinationIsAway());
    EXPECT_FALSE(b.destinationIsInUse());
    EXPECT_EQ(b.destinationFolder()->name, "Media");
    // Names the folder of the selected site, here the first one by default, whereas awayNote()
    // below names the site passed to it.
    EXPECT_EQ(b.destinationNote(),
              QStringLiteral("“Worship” isn’t there now (a share that’s away?), so downloads go to “Media” ▸ ZivEredida. "
                             "They’ll go back to “Worship” when it’s back."));
    EXPECT_EQ(b.awayNote(b.sites()[1]),
              QStringLiteral("“Worship” isn’t there now, so this went to “Media” ▸ Motion Worship; "
                             "it’ll go back to “Worship” when it’s back."));

    // Neither remaining folder is on disk, so there is no destination at all. The note changes
    // from redirected to waiting, and awayNote() has nothing to say because nothing went
    // elsewhere.
    rig.folders = {{"Gone", gone}, {"Worship", share}};
    EXPECT_EQ(b.destinationFolder(), std::nullopt);
    EXPECT_EQ(b.destinationNote(),
              QStringLiteral("“Worship” isn’t there now (a share that’s away?), and there’s no other folder for downloads, "
                             "so they wait for it. Connect it, or choose another folder."));
    EXPECT_EQ(b.awayNote(b.sites()[0]), std::nullopt);

    QDir().mkpath(share);  // back again: downloads go to it with no change of state
    EXPECT_FALSE(b.destinationIsAway());
    EXPECT_EQ(normalisedPath(b.destinationFolder()->path), share);
}

TEST(SubscriptionDownloadFolder, SiteFoldersAreTakenInAndOfferedAsTheirParentOnce) {
    FolderRig rig;
    const QString downloads = rig.made("downloads");
    const QString ziv = rig.made("downloads/ZivEredida");
    const QString mw = rig.made("downloads/Motion Worship");
    auto& b = rig.make();
    // Choosing a folder also takes in the site folders already inside it, in site order, and saves
    // them as added folders.
    b.setDestination(downloads);
    EXPECT_EQ(rig.indexed, (std::vector<QString>{ziv, mw}));
    EXPECT_EQ(rig.store.load().addedFolders, (QStringList{ziv, mw}));
    // Both site folders are media folders now, yet they are offered as the one parent they share.
    // Choosing a site folder itself would nest a second folder of the same name in it.
    EXPECT_EQ(pathsOf(b.folderChoices()), (QStringList{"downloads=" + downloads}));
    b.takeInSiteFolder(ziv);  // in the media folders already
    EXPECT_EQ(rig.indexed.size(), 2u);
}

TEST(SubscriptionDownloadFolder, BroadFoldersAreWholeHomesVolumesAndTheirMainFolders) {
    FolderRig rig;
    const QString home = QFileInfo(rig.made("home")).canonicalFilePath();
    // Broad covers the root, the home, the folder holding it, and the home's main folders in any
    // letter case. It also covers the place where a volume is mounted, such as /mnt/share or
    // /media/operator/USB DISK. One level further down is narrow again, as with
    // /mnt/share/Worship. Only home is created here, so its subfolders are judged by path without
    // having to exist.
    struct Case {
        QString folder;
        bool broad;
    } cases[] = {
        {"/", true},
        {home, true},
        {home + "/", true},
        {QFileInfo(home).path(), true},
        {home + "/Movies", true},
        {home + "/videos", true},
        {home + "/PICTURES", true},
        {home + "/Desktop", true},
        {home + "/Movies/Worship", false},
        {home + "/Projects", false},
        {"/media/operator/USB DISK", true},
        {"/run/media/operator/SHARE", true},
        {"/mnt/share", true},
        {"/mnt/share/Worship", false},
        {"/proc", true},  // a file system's root
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        EXPECT_EQ(SubscriptionBrowser::isBroadFolder(c.folder, home), c.broad);
    }
}

TEST(SubscriptionDownloadFolder, SearchScopeNotesFollowWhereTheFolderLies) {
    // A note appears only for a broad folder. Its flag says whether the search can be narrowed,
    // which takes two things: the folder is itself a media folder, and the library can remove
    // folders. When it merely lies inside one, as Movies does in home, removing it would change
    // nothing, since home would still cover it.
    struct Case {
        const char* name;
        bool moviesIsMediaFolder;
        bool homeIsMediaFolder;
        bool canRemove;
        const char* chosen;
        std::optional<SubscriptionBrowser::DestinationNote> note;
    } cases[] = {
        {"itself", true, false, true, "home/Movies",
         SubscriptionBrowser::DestinationNote{"All of “Movies” is searched: it’s one of the media folders. "
                                              "Downloads only need “Movies” ▸ ZivEredida.",
                                              true}},
        {"itself, no removing", true, false, false, "home/Movies",
         SubscriptionBrowser::DestinationNote{"All of “Movies” is searched: it’s one of the media folders. "
                                              "Downloads only need “Movies” ▸ ZivEredida.",
                                              false}},
        {"inside", false, true, true, "home/Movies",
         SubscriptionBrowser::DestinationNote{"All of “Movies” is searched: it’s in the media folders. "
                                              "Downloads only need “Movies” ▸ ZivEredida.",
                                              false}},
        {"outside", false, false, true, "home/Movies",
         SubscriptionBrowser::DestinationNote{"Downloads go in “Movies” ▸ ZivEredida; only that folder is searched, "
                                              "not the rest of “Movies”.",
                                              false}},
        {"not broad", true, false, true, "home/Movies/Worship", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FolderRig rig;
        rig.canRemove = c.canRemove;
        // Made in each case, even where the choice lies deeper or Movies isn't listed as a media
        // folder.
        const QString movies = rig.made("home/Movies");
        const QString chosen = rig.made(c.chosen);
        if (c.moviesIsMediaFolder) rig.folders.push_back({"Movies", movies});
        if (c.homeIsMediaFolder) rig.folders.push_back({"home", rig.made("home")});
        auto& b = rig.make();
        // Worship lies in the searched folder Movies, but it isn't broad, so the last case expects
        // no note.
        b.setDestination(chosen);
        EXPECT_EQ(b.searchScopeNote(), c.note);
    }
}

TEST(SubscriptionDownloadFolder, NarrowingSwapsABroadFolderForItsSiteFolders) {
    FolderRig rig;
    const QString movies = rig.made("home/Movies");
    const QString ziv = rig.made("home/Movies/ZivEredida");
    rig.folders = {{"Movies", movies}};
    auto& b = rig.make();
    b.setDestination(movies);
    EXPECT_TRUE(rig.indexed.empty());  // inside a media folder already
    // Takes Movies out of the media folders and adds the site folders inside it instead. Only
    // ZivEredida exists on disk, so it is the only one indexed and saved.
    b.narrowSearch();
    EXPECT_EQ(rig.removed, (std::vector<QString>{movies}));
    EXPECT_EQ(rig.indexed, (std::vector<QString>{ziv}));
    EXPECT_EQ(rig.store.load().addedFolders, (QStringList{ziv}));
    // Movies is no longer a media folder but is still offered, as the parent of its site folder
    // and as the chosen destination.
    EXPECT_EQ(pathsOf(b.folderChoices()), (QStringList{"Movies=" + movies}));
    // One step for choosing the folder and one for narrowing.
    EXPECT_EQ(b.foldersRevision(), 2);
}

TEST(SubscriptionDownloadFolder, NarrowingAFolderOnlyInsideAMediaFolderDoesNothing) {
    FolderRig rig;
    rig.folders = {{"home", rig.made("home")}};
    const QString movies = rig.made("home/Movies");
    auto& b = rig.make();
    b.setDestination(movies);
    // The library can remove folders here, so what stops the narrowing is that Movies isn't a
    // media folder itself. Removing home instead would take far more out of the search than was
    // asked.
    b.narrowSearch();
    EXPECT_TRUE(rig.removed.empty());
    // The single step comes from setDestination(); a narrowing that does nothing leaves the
    // revision alone.
    EXPECT_EQ(b.foldersRevision(), 1);
}

TEST(SubscriptionVariantLabel, NamesTheScreensAVersionFills) {
    // The other two screens are 16:9, as 1920 / 1080 and 1280 / 720 are both about 1.78. This one
    // is twice as wide for its height, at about 3.56.
    const MediaScreenTarget wide{"wide", "side wall", {3840, 1080}};
    const MediaScreenTarget hd{"hd", "centre screen", {1920, 1080}};
    const MediaScreenTarget led{"led", "LED wall", {1280, 720}};
    // With no screens set up, a plain 16:9 screen is assumed. A version whose name gives no size
    // gets no label, and neither does one that would have to be enlarged too far. Screens are
    // listed in their given order and a repeated one is named again, with commas before the final
    // "and".
    struct Case {
        const char* name;
        std::vector<MediaScreenTarget> screens;
        std::optional<MediaVariant> variant;
        std::optional<QString> label;
    } cases[] = {
        {"none", {}, std::nullopt, std::nullopt},
        {"default HD", {}, MediaVariant{"HD 1080p"}, QStringLiteral("fills the 16:9 screen (16:9), scaled to fill")},
        {"default 4K", {}, MediaVariant{"4K"}, QStringLiteral("fills the 16:9 screen (16:9), scaled to fill")},
        {"720p enlarged", {}, MediaVariant{"720p"}, std::nullopt},
        {"no size", {}, MediaVariant{"Original"}, std::nullopt},
        {"two", {hd, led}, MediaVariant{"HD 1080p"},
         QStringLiteral("fills the centre screen (16:9) and the LED wall (16:9), scaled to fill")},
        {"three", {hd, led, hd}, MediaVariant{"4K"},
         QStringLiteral("fills the centre screen (16:9), the LED wall (16:9) and the centre screen (16:9), scaled to fill")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FolderRig rig;
        rig.screens = c.screens;
        EXPECT_EQ(rig.make().variantLabel(c.variant), c.label);
    }
    FolderRig rig;
    // Covering 3840 by 1080 from 1920 by 1080 needs a factor of 2 across and 1 down, and the
    // larger one decides.
    rig.screens = {wide};
    EXPECT_EQ(rig.make().variantLabel(MediaVariant{"HD 1080p"}), std::nullopt);  // 2x enlarged to cover
}

}  // namespace
}  // namespace lumora
