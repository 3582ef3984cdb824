/*
 * Checks how a downloaded media file becomes a screen's backdrop, and what the subscription page
 * is told about screens and folders. HostRig makes a real ShowStore on a fake network, clock and
 * settings, and HostSearch stands in for the media search. Its use helper starts useAsBackdrop and
 * runs the event loop until the outcome arrives, since the import works on another thread. The
 * outcome carries actions such as live and undo, which the run helper sets off by id.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>

#include "app/SubscriptionHost.h"
#include "fixtures/FixtureLibrary.h"
#include "media/show/MediaImportService.h"
#include "model/show/SettingsStore.h"
#include "store/ShowStore.h"
#include "support/FakeNetwork.h"
#include "support/ManualClock.h"
#include "support/ManualScheduler.h"
#include "support/TestMain.h"

namespace lumora::subhost {

// The media search as the host sees it: folders and found files set by the test.
struct HostSearch : SubscriptionHostSearch {
    std::vector<MediaFolder> list;
    std::optional<QString> desk;
    std::map<QString, IndexedMedia> indexed;
    QStringList added, removed, reindexed;
    // Work handed in while busy is set; a test runs it by hand to play the end of an index run.
    std::vector<std::function<void()>> waiting;
    bool busy = false;

    std::vector<MediaFolder> folders() const override { return list; }
    std::optional<QString> desktop() const override { return desk; }
    void addFolders(const QStringList& paths) override { added += paths; }
    void removeFolder(const QString& id) override { removed.append(id); }
    void reindex(const QStringList& folders) override { reindexed += folders; }
    // When not busy, the callback runs before this returns, so the code under test must cope with
    // an answer inside its own call.
    void whenIdle(std::function<void()> done) override {
        if (busy) return waiting.push_back(std::move(done));
        done();
    }
    void item(const QString& path, std::function<void(std::optional<IndexedMedia>)> done) override {
        const auto it = indexed.find(path);
        done(it == indexed.end() ? std::nullopt : std::optional(it->second));
    }
};

// The store gets plain pointers to the settings, clock and network, so these are declared before
// it: members are destroyed in reverse order, and the store goes first.
struct HostRig {
    QTemporaryDir folder{test::sandboxFolder() + "/subhost-XXXXXX"};
    InMemorySettingsStore settings;
    ManualClock clock{1000};
    ManualScheduler tasks{clock};
    FakeNetwork network;
    std::unique_ptr<ShowStore> store;
    std::shared_ptr<HostSearch> search = std::make_shared<HostSearch>();

    // Without a screen the show has no canvas added here, which is the case for the refusal.
    // Otherwise it gets two, and the one that takes no backdrop comes first, so code that just
    // picks the first canvas is found out.
    explicit HostRig(bool withScreen = true) {
        ShowStore::Options options;
        options.library = std::make_unique<FixtureLibrary>(folder.path() + "/Profiles");
        ShowStore::Environment env;
        env.settings = &settings;
        env.uptime = &clock;
        env.network = &network;
        env.services.media = std::make_shared<MediaImportService>();
        store = std::make_unique<ShowStore>(std::move(options), std::move(env));
        if (!withScreen) return;
        ShowFile show = store->show();
        ScreenCanvas words;
        words.id = "words";
        words.name = "Lyrics";
        words.backdrop = false;
        show.screens.canvases.push_back(words);
        ScreenCanvas main;
        main.id = "main";
        main.name = "Main Screen";
        show.screens.canvases.push_back(main);
        store->setShow(std::move(show));
    }
    // Writes a real image file, as the import reads and decodes it; the name's ending chooses the
    // format.
    QString picture(const QString& name) {
        const QString path = folder.path() + "/" + name;
        QImage image(64, 36, QImage::Format_RGB32);
        image.fill(Qt::darkBlue);
        image.save(path);
        return path;
    }
    // The import reads the file on a worker and answers on this thread: a bounded wait for it.
    static void settle(const std::function<bool()>& done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Gives nothing if no answer came within the ten seconds settle allows, so tests check that
    // before looking inside.
    std::optional<SubscriptionUseOutcome> use(const QString& file, const std::optional<QString>& title) {
        std::optional<SubscriptionUseOutcome> out;
        useAsBackdrop(*store, search, file, title, [&](SubscriptionUseOutcome o) { out = std::move(o); });
        settle([&] { return out.has_value(); });
        return out;
    }
    // Does not run the event loop: only an answer given during the call is seen. An id that isn't
    // among the actions also gives nothing.
    std::optional<SubscriptionUseOutcome> run(const SubscriptionUseOutcome& o, const QString& id) {
        std::optional<SubscriptionUseOutcome> out;
        for (const auto& a : o.actions)
            if (a.id == id) a.run([&](std::optional<SubscriptionUseOutcome> r) { out = std::move(r); });
        return out;
    }
};

QStringList actionIDs(const SubscriptionUseOutcome& o) {
    QStringList ids;
    for (const auto& a : o.actions) ids.append(a.id);
    return ids;
}

// Canvases come before outputs, and the first of each shape is kept. Here hd is 16:9 like wide,
// and nearly, at 1930 by 1080, is 1.787 against 1.778, close enough to count as the same. Left out
// as well are the canvas that takes no backdrop, the one with no width and the output that is
// switched off, so the square shape comes from the enabled output.
TEST(SubscriptionHost, ScreenTargetsTakeEachShapeOnce) {
    const auto canvas = [](QString id, qint64 w, qint64 h, bool backdrop = true) {
        ScreenCanvas c;
        c.id = id;
        c.name = id + " name";
        c.size = {w, h};
        c.backdrop = backdrop;
        return c;
    };
    const auto output = [](QString id, qint64 w, qint64 h, bool enabled = true) {
        ScreenOutput o;
        o.id = id;
        o.name = id + " name";
        o.size = {w, h};
        o.enabled = enabled;
        return o;
    };
    const auto targets = screenTargets({canvas("wide", 1920, 1080), canvas("lyrics", 1024, 768, false), canvas("hd", 1280, 720),
                                        canvas("empty", 0, 1080)},
                                       {output("tall", 1080, 1920), output("off", 800, 800, false), output("square", 800, 800),
                                        output("nearly", 1930, 1080)});
    QStringList ids;
    for (const auto& t : targets) ids.append(t.id);
    EXPECT_EQ(ids, (QStringList{"wide", "tall", "square"}));
    EXPECT_EQ(targets[0], (MediaScreenTarget{"wide", "wide name", {1920, 1080}}));
    EXPECT_TRUE(screenTargets({}, {}).empty());
}

// The lyrics canvas stands first in the show but takes no backdrop, so the texts name the Main
// Screen. With no such screen the title falls back to plain words.
TEST(SubscriptionHost, TextsNameTheFirstBackdropScreenElseSayScreen) {
    HostRig rig;
    const SubscriptionLibrary lib = makeSubscriptionLibrary(*rig.store, rig.search);
    EXPECT_EQ(lib.use->title(), "Set as the Main Screen’s backdrop");
    EXPECT_EQ(lib.use->pageTitle, "Use as backdrop");
    EXPECT_EQ(lib.use->help(), "Puts it on the Main Screen in Blind first: the screens keep showing live until it’s taken "
                               "live (Apply in Blind, or Set Live Now).");
    EXPECT_TRUE(lib.appName.startsWith("Lumora "));
    HostRig bare(false);
    EXPECT_EQ(makeSubscriptionLibrary(*bare.store, bare.search).use->title(), "Set as the screen’s backdrop");

    struct Case {
        const char* file;
        bool accepted;
    };
    // The ending decides, in capitals or not; archives, data files and names without an ending are
    // turned away.
    for (const Case& c : {Case{"/m/a.JPG", true}, Case{"/m/a.mp4", true}, Case{"/m/a.mov", true}, Case{"/m/a.zip", false},
                          Case{"/m/a.json", false}, Case{"/m/noext", false}}) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(lib.use->accepts(c.file), c.accepted);
    }
}

TEST(SubscriptionHost, FoldersFollowTheMediaSearch) {
    HostRig rig;
    const SubscriptionLibrary lib = makeSubscriptionLibrary(*rig.store, rig.search);
    // The desktop is offered only while the search has no folder of its own; the list set below
    // makes the offer go away.
    rig.search->desk = "/home/v/Desktop";
    ASSERT_TRUE(lib.fallback());
    EXPECT_EQ(*lib.fallback(), (SubscriptionLibrary::Folder{"Desktop", "/home/v/Desktop"}));
    // One folder listed twice, once with a slash at the end. Removing it by path has to drop both
    // ids, or it would stay in the search.
    rig.search->list = {{"folder-1", "/srv/media", "Media"}, {"folder-2", "/srv/media/", "Twice"}};
    EXPECT_FALSE(lib.fallback());
    EXPECT_EQ(lib.folders(), (std::vector<SubscriptionLibrary::Folder>{{"Media", "/srv/media"}, {"Twice", "/srv/media/"}}));
    lib.removeFolder("/srv/media");
    EXPECT_EQ(rig.search->removed, (QStringList{"folder-1", "folder-2"}));
    lib.ensureIndexed("/srv/new");
    EXPECT_EQ(rig.search->added, QStringList{"/srv/new"});
    // Only the folder the file was put in is indexed again, not the whole media folder above it.
    lib.filed({"/srv/media/ZivEredida/a.mp4", std::nullopt, "/srv/media/ZivEredida", {}, {}, std::nullopt});
    EXPECT_EQ(rig.search->reindexed, QStringList{"/srv/media/ZivEredida"});
}

TEST(SubscriptionHost, RefusesWithoutAScreenForABackdrop) {
    HostRig rig(false);
    const auto o = rig.use(rig.picture("a.png"), std::nullopt);
    ASSERT_TRUE(o);
    EXPECT_FALSE(o->ok);
    EXPECT_TRUE(o->actions.empty());
    EXPECT_FALSE(o->message.isEmpty());
    // The store's own reason is passed on when it has one; the fixed sentence is for when it has
    // none.
    EXPECT_EQ(o->message, rig.store->backdropRefusal(std::nullopt).value_or("There’s no screen for a backdrop."));
}

TEST(SubscriptionHost, AFreshFileIsBroughtInRenamedAndPutOnInBlindThenUndone) {
    HostRig rig;
    const auto o = rig.use(rig.picture("dawn-4k.png"), QString("Dawn Over Water"));
    ASSERT_TRUE(o);
    ASSERT_TRUE(o->ok) << o->message.toStdString();
    // The picture now goes by its title, so the message adds the file's name for whoever looks for
    // it on disk.
    EXPECT_TRUE(o->message.endsWith(" From dawn-4k.png.")) << o->message.toStdString();
    ASSERT_EQ(rig.store->show().media.size(), 1u);
    EXPECT_EQ(rig.store->show().media[0].name, "Dawn Over Water");
    // The backdrop is put on in Blind, so the live screens don't change until the live action is
    // used.
    EXPECT_TRUE(rig.store->blind());
    EXPECT_EQ(actionIDs(*o), (QStringList{"live", "undo"}));
    EXPECT_EQ(o->actions[0].title, "Set Live Now");
    EXPECT_EQ(o->actions[1].help, "Put it back as it was");

    const auto back = rig.run(*o, "undo");
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->ok);
    // The wording depends on whether the store recorded a look change, so both forms are accepted.
    if (rig.store->lastLookChange())
        EXPECT_TRUE(back->message.startsWith("Put back. "));
    else
        EXPECT_EQ(back->message, "Put back.");
}

TEST(SubscriptionHost, ANameOfItsOwnOrAnEmptyTitleIsKept) {
    // No title, an empty one, and one equal to the file's name without its ending all leave the
    // media called sunrise. Each has a rig of its own, so the count of one holds.
    for (const std::optional<QString>& title : {std::optional<QString>(), std::optional<QString>(""), std::optional<QString>("sunrise")}) {
        HostRig rig;
        const auto o = rig.use(rig.picture("sunrise.png"), title);
        ASSERT_TRUE(o && o->ok);
        ASSERT_EQ(rig.store->show().media.size(), 1u);
        EXPECT_EQ(rig.store->show().media[0].name, "sunrise");
    }
}

TEST(SubscriptionHost, AFileThatCannotBeBroughtInSaysSo) {
    HostRig rig;
    // The name looks like a picture's and only the contents are wrong. The outcome must carry a
    // message, and no half-made entry may stay in the show.
    const QString junk = rig.folder.path() + "/broken.png";
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    const auto o = rig.use(junk, QString("Broken"));
    ASSERT_TRUE(o);
    EXPECT_FALSE(o->ok);
    EXPECT_FALSE(o->message.isEmpty());
    EXPECT_TRUE(rig.store->show().media.empty());
}

TEST(SubscriptionHost, WaitsForTheIndexRunBeforeLookingTheFileUp) {
    HostRig rig;
    rig.search->busy = true;
    std::optional<SubscriptionUseOutcome> out;
    // Called directly and not through the use helper, which would wait its full ten seconds here,
    // as nothing answers while the search is busy.
    useAsBackdrop(*rig.store, rig.search, rig.picture("late.png"), std::nullopt, [&](SubscriptionUseOutcome o) { out = o; });
    EXPECT_FALSE(out);
    ASSERT_EQ(rig.search->waiting.size(), 1u);
    // The run ends: the waiting work is handed over, as the search lets go of it once it has run.
    const auto waiting = std::move(rig.search->waiting[0]);
    rig.search->waiting.clear();
    waiting();
    // Running the waiting work only starts the import; its answer still comes through the event
    // loop.
    rig.settle([&] { return out.has_value(); });
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->ok) << out->message.toStdString();
}

}  // namespace lumora::subhost
