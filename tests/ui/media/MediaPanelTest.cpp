/*
 * Checks the media panel of the inspector: its texts, tiles, imports, item menus and the search
 * that opens inside it. PanelRig builds a store with a small show and records what the menus ask
 * for, so tests trigger real actions and then read the store or the records. Panels are built over
 * a shared MediaPanelState, which carries running imports, problems and the open search from one
 * panel to the next. Imports and index runs take real time and are waited for with a limit. Later
 * tests place the panel inside the whole inspector and check the menus of folder and show tiles.
 */
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "UiTestSupport.h"
#include "media/show/MediaImportService.h"
#include "store/ShowStore.h"
#include "support/QuietStore.h"
#include "ui/kit/PictureCache.h"
#include "ui/media/MediaImportChooser.h"
#include "ui/media/MediaPanel.h"
#include "MediaFolderRig.h"
#include "ui/media/MediaTileMenus.h"

namespace lumora::mediapanel {

// As long as a SHA-256 in hex but made of one character, so a test can name an item by a letter.
// 'z' is no hex digit and serves as the hash of a file no item has.
QString panelHash(char digit) { return QString(64, QLatin1Char(digit)); }

// Makes an item as the show lists it, with no file behind it. A video gets 90 s, which its tile
// shows as 1:30; a picture has no duration at all.
MediaItem panelItem(char digit, const QString& name, MediaItem::Kind kind) {
    MediaItem item;
    item.sha256 = panelHash(digit);
    item.name = name;
    item.kind = kind;
    item.fileName = item.sha256 + (kind == MediaItem::Kind::video ? QStringLiteral(".mp4") : QStringLiteral(".png"));
    item.width = 1920;
    item.height = 1080;
    if (kind == MediaItem::Kind::video) item.duration = 90;
    return item;
}

// A show with a screen of two areas (unless told otherwise) and a picture and a video; what the
// item menus ask for is written down instead of shown.
struct PanelRig {
    // Without a screen the show still has its two media items, which gives the menus a layout
    // where nothing can take a backdrop.
    explicit PanelRig(bool withScreen = true) {
        ShowFile show = q.store->show();
        if (withScreen) {
            ScreenCanvas canvas;
            canvas.id = "main";
            canvas.name = "Main Screen";
            for (const auto& [id, name] : {std::pair{"left", "Left"}, std::pair{"right", "Right"}}) {
                ScreenArea area;
                area.id = id;
                area.name = name;
                canvas.areas.push_back(area);
            }
            show.screens.canvases.push_back(canvas);
        }
        show.media.push_back(panelItem('a', "Cross", MediaItem::Kind::image));
        show.media.push_back(panelItem('b', "Sunrise", MediaItem::Kind::video));
        q.store->setShow(std::move(show));
        // The hooks capture this rig by address, so it has to stay where it was built for as long
        // as a menu or panel may call them.
        hooks.clip = [this](const QString& sha256) { clipped.push_back(sha256); };
        hooks.name = [this](NameRequest request) { naming = std::move(request); };
        hooks.inUse = [this](const QString& name, const QStringList& uses) { inUse = std::make_pair(name, uses); };
    }
    ~PanelRig() { QDir(q.store->mediaFolder()).removeRecursively(); }

    // Replaces any earlier panel but keeps `state`, so searching and import problems carry over.
    // The clock reads `now` at each call, so a test that changes it changes the panel's time too.
    MediaPanel& open() {
        panel = std::make_unique<MediaPanel>(*q.store, state);
        panel->setItemHooks(hooks);
        panel->setClock([this] { return now; });
        panel->resize(300, 400);
        return *panel;
    }
    ShowStore& store() { return *q.store; }
    // The menu of an item, as its tile would open it.
    std::unique_ptr<QMenu> menu(const MediaItem& item) {
        // The caller owns the menu. Used as a temporary it lives to the end of the full
        // expression, long enough to find an action and trigger it in one statement.
        auto m = std::make_unique<QMenu>();
        addMediaItemMenu(*m, *q.store, item, hooks);
        return m;
    }
    // Waits about 5 s at most, 500 turns of 10 ms, with the event loop running so that results can
    // arrive. The count is in the shared state, so imports begun by another panel on it are waited
    // for as well.
    void waitForImports() {
        for (int i = 0; i < 500 && state->importsRunning > 0; ++i) QTest::qWait(10);
        // A failed ASSERT in a helper leaves only the helper: the test goes on and its own checks
        // have to hold or fail by themselves.
        ASSERT_EQ(state->importsRunning, 0);
    }

    // Declared before the panel and so destroyed after it; the panel works on a reference to this
    // store.
    test::QuietStore q{std::nullopt, test::importingServices()};
    std::shared_ptr<MediaPanelState> state = std::make_shared<MediaPanelState>();
    MediaItemMenuHooks hooks;
    std::vector<QString> clipped;
    std::optional<NameRequest> naming;
    std::optional<std::pair<QString, QStringList>> inUse;
    // A fixed time, so that ages such as "two minutes ago" do not depend on when the tests run.
    Date now{800'000'000};
    std::unique_ptr<MediaPanel> panel;
    QTemporaryDir temp;
};

// Separators have no text of their own, so they become a dash and the place of each divider is
// compared along with the entries.
QStringList actionTexts(const QMenu& menu) {
    QStringList texts;
    for (QAction* a : menu.actions()) texts << (a->isSeparator() ? QStringLiteral("—") : a->text());
    return texts;
}

// Searches depth first, going into a submenu before the next entry, and returns the first exact
// match or null. Tests trigger the result directly where the entry must exist, and compare it with
// null where it may not.
QAction* actionNamed(const QMenu& menu, const QString& text) {
    for (QAction* a : menu.actions()) {
        if (a->text() == text) return a;
        if (a->menu())
            if (QAction* inner = actionNamed(*a->menu(), text)) return inner;
    }
    return nullptr;
}

// The format is named, so the extension of the path does not choose it. PNG keeps the pixels
// exact, which the test that compares a thumbnail's colour relies on.
QString writePicture(const QString& path, QColor colour, QSize size = {64, 36}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    image.save(path, "PNG");
    return path;
}

// Zero items invite the user to drop or import files instead of counting, and one item is written
// in the singular.
TEST(MediaPanelTexts, HeaderCountsItems) {
    struct Case {
        size_t count;
        QString text;
    };
    const Case cases[] = {
        {0, "Drop pictures and MP4 or MOV videos here, or import them."},
        {1, "1 item. Drag one onto a screen."},
        {2, "2 items. Drag one onto a screen."},
        {300, "300 items. Drag one onto a screen."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(MediaPanelTexts::header(c.count), c.text);
    }
}

TEST(MediaPanelTexts, TileBadgesStatusAndHelp) {
    PanelRig rig;
    const Date now = rig.now;
    MediaItem trimmed = panelItem('c', "Waves", MediaItem::Kind::video);
    // 40 − 10 leaves 30 s of the 90, so the tile has to show 0:30 and not the clip's full length.
    trimmed.trim = ScreenVideoTrim{10, 40, 0, 0};
    MediaItem backwards = trimmed;
    // Starts 10 s after its end; the tile shows 0:00 rather than a negative time.
    backwards.trim = ScreenVideoTrim{50, 40, 0, 0};
    MediaItem lengthless = panelItem('d', "Clip", MediaItem::Kind::video);
    // Without a length there is nothing to show, so the tile has no duration at all, which is
    // different from 0:00.
    lengthless.duration.reset();
    MediaItem fresh = panelItem('e', "Choir", MediaItem::Kind::image);
    fresh.updated = Date{now.seconds - 120};
    MediaItem old = fresh;
    // Same item as `fresh` but for the time: an update two days back is too old for the status,
    // one of 120 s is not.
    old.updated = Date{now.seconds - 2 * 86400};
    MediaItem shared = panelItem('f', "Stained Glass", MediaItem::Kind::image);
    // The origin alone brings the local-copy badge; the path does not have to exist for this.
    shared.origin = QStringList{"/mnt/share/glass.png"};
    struct Case {
        const char* what;
        MediaItem item;
        std::optional<QString> duration;
        bool status;
        bool hot;
    };
    const Case cases[] = {
        {"a picture", panelItem('a', "Cross", MediaItem::Kind::image), std::nullopt, false, false},
        {"a whole video", panelItem('b', "Sunrise", MediaItem::Kind::video), QString("1:30"), false, false},
        {"a video trimmed from 10 s to 40 s", trimmed, QString("0:30"), false, false},
        {"a trim that starts after its end", backwards, QString("0:00"), false, false},
        {"a video of unknown length", lengthless, std::nullopt, false, false},
        {"updated two minutes ago", fresh, std::nullopt, true, false},
        {"updated two days ago", old, std::nullopt, false, false},
        {"taken from a share", shared, std::nullopt, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MediaTileLook look = MediaPanelTexts::tileLook(rig.store(), c.item, now);
        EXPECT_EQ(look.duration, c.duration);
        EXPECT_EQ(look.status.has_value(), c.status);
        EXPECT_EQ(look.hot.has_value(), c.hot);
        // Every tile's help begins with name and details and ends with the drag hint, while the
        // status and the local-copy state go in between. The two ends are therefore checked for
        // all the cases.
        EXPECT_TRUE(look.help.startsWith(c.item.name + " · " + c.item.detailText())) << look.help.toStdString();
        EXPECT_TRUE(look.help.endsWith(". Drag it onto a screen.")) << look.help.toStdString();
    }
    EXPECT_EQ(MediaPanelTexts::tileLook(rig.store(), panelItem('a', "Cross", MediaItem::Kind::image), now).help,
              "Cross · " + panelItem('a', "Cross", MediaItem::Kind::image).detailText() + ". Drag it onto a screen.");
    // The updated line reads in minutes: a minute later it says so, with no other change.
    const MediaTileLook first = MediaPanelTexts::tileLook(rig.store(), fresh, now);
    // The same item seen 60 s later is three minutes old instead of two, so its text has to
    // differ.
    const MediaTileLook later = MediaPanelTexts::tileLook(rig.store(), fresh, Date{now.seconds + 60});
    ASSERT_TRUE(first.status && later.status);
    EXPECT_EQ(first.status->symbol, "arrow.triangle.2.circlepath");
    EXPECT_EQ(first.status->text, *fresh.updatedText(now));
    EXPECT_NE(first.status->text, later.status->text);
    EXPECT_TRUE(first.help.contains(*fresh.updatedText(now) + ": its original changed there, and the show follows it"));
    // The shared item's help names its local-copy state.
    const MediaTileLook sharedLook = MediaPanelTexts::tileLook(rig.store(), shared, now);
    EXPECT_TRUE(sharedLook.help.contains(" · " + rig.store().hotState(shared).label() + ". Drag")) << sharedLook.help.toStdString();
}

TEST(MediaPanel, HeaderGridAndSearchToggle) {
    PanelRig rig;
    MediaPanel& panel = rig.open();
    EXPECT_EQ(panel.headerText(), "2 items. Drag one onto a screen.");
    // The panel is never put on screen in this test, so isVisible() would be false whatever it
    // does. isHidden() tells whether the panel itself has hidden the widget.
    EXPECT_FALSE(panel.grid()->isHidden());
    EXPECT_EQ(panel.grid()->items().size(), 2u);
    // No search service and no panel to show: no toggle.
    EXPECT_TRUE(panel.searchToggle()->isHidden());
    // The factory gives the new widget the parent it is handed, which makes that parent its owner.
    panel.setSearchPanelFactory([](QWidget* parent) {
        auto* w = new QLabel(QStringLiteral("search"), parent);
        w->setObjectName(QStringLiteral("fakeSearch"));
        return w;
    });
    EXPECT_TRUE(panel.searchToggle()->isHidden()) << "the store has no media search";

    ShowFile empty = rig.store().show();
    empty.media.clear();
    // The header and the grid are checked right after this with no event handling between, so the
    // panel has to follow the store within the call.
    rig.store().setShow(std::move(empty));
    EXPECT_EQ(panel.headerText(), "Drop pictures and MP4 or MOV videos here, or import them.");
    EXPECT_TRUE(panel.grid()->isHidden());
}

TEST(MediaItemMenu, EntriesFollowTheItemAndTheLayout) {
    PanelRig rig;
    const MediaItem picture = panelItem('a', "Cross", MediaItem::Kind::image);
    const MediaItem video = panelItem('b', "Sunrise", MediaItem::Kind::video);
    // These entries close the item's menu in every layout; only what comes before them changes
    // with the item and the screens.
    const QStringList tail{"—", "Rename…", "—", "Delete"};
    EXPECT_EQ(actionTexts(*rig.menu(picture)), QStringList({"Put On", "Set as the Main Screen’s Backdrop in Blind",
                                                           "Colour the Lights from This…", "—", "Crop…"}) + tail);
    EXPECT_EQ(actionTexts(*rig.menu(video)), QStringList({"Put On", "Set as the Main Screen’s Backdrop in Blind",
                                                         "Colour the Lights from This…", "—", "Trim and Crop…"}) + tail);
    // Kept in a variable because the submenu is looked at over several statements and goes away
    // with its menu.
    const auto menu = rig.menu(picture);
    QAction* putOn = menu->actions().front();
    ASSERT_TRUE(putOn->menu());
    // The whole canvas comes first, then its areas in their order, each with the canvas name
    // before it.
    EXPECT_EQ(actionTexts(*putOn->menu()), QStringList({"Main Screen", "Main Screen · Left", "Main Screen · Right"}));

    // Black bars: offered only for this file's bars, and not when the crop already matches them.
    const CropEdges bars{0, 0.125, 0, 0.125};
    struct Case {
        const char* what;
        // Holds the edges, the hash of the file they were measured on, and whether the user set
        // them aside. The entry needs the item's own hash, here 'b', and a flag that is false.
        std::optional<FoundBars> found;
        std::optional<CropEdges> crop;
        bool offered;
    };
    const Case cases[] = {
        {"no bars found", std::nullopt, std::nullopt, false},
        {"bars of another file", FoundBars{bars, panelHash('z'), false}, std::nullopt, false},
        {"bars set aside", FoundBars{bars, panelHash('b'), true}, std::nullopt, false},
        {"the crop already is the bars", FoundBars{bars, panelHash('b'), false}, bars, false},
        {"bars of this file", FoundBars{bars, panelHash('b'), false}, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MediaItem item = video;
        item.bars = c.found;
        item.crop = c.crop;
        EXPECT_EQ(actionNamed(*rig.menu(item), "Crop the Black Bars") != nullptr, c.offered);
    }

    // A layout without canvases that take a backdrop: an empty Put On and no Blind entry.
    PanelRig bare(false);
    const auto plain = bare.menu(picture);
    EXPECT_EQ(actionTexts(*plain), QStringList({"Put On", "Colour the Lights from This…", "—", "Crop…"}) + tail);
    ASSERT_TRUE(plain->actions().front()->menu());
    EXPECT_TRUE(plain->actions().front()->menu()->actions().isEmpty());
}

// Runs through the menu's actions on one store, and the steps build on each other: the picture put
// on the live look first is what makes its deletion refused at the end.
TEST(MediaItemMenu, ActionsReachTheStore) {
    PanelRig rig;
    const MediaItem picture = panelItem('a', "Cross", MediaItem::Kind::image);
    const MediaItem video = panelItem('b', "Sunrise", MediaItem::Kind::video);
    ShowStore& store = rig.store();

    // Put On an area: into the live look, once.
    actionNamed(*rig.menu(picture), "Main Screen · Left")->trigger();
    const std::vector<Backdrop>& live = store.show().live.backdrops;
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live.front().canvas, "main");
    // The area is set, so the backdrop went to the left part only; the entry for the whole screen
    // leaves the area out.
    EXPECT_EQ(live.front().area, std::optional<QString>("left"));
    EXPECT_TRUE(Backdrop::usesAsset(live, picture.sha256));

    // In Blind: the Blind look takes it and live keeps what it had.
    actionNamed(*rig.menu(video), "Set as the Main Screen’s Backdrop in Blind")->trigger();
    ASSERT_TRUE(store.blind());
    EXPECT_TRUE(Backdrop::usesAsset(store.blind()->backdrops, video.sha256));
    EXPECT_FALSE(Backdrop::usesAsset(store.show().live.backdrops, video.sha256));
    // While Blind is open, Put On edits the Blind look.
    actionNamed(*rig.menu(picture), "Main Screen")->trigger();
    EXPECT_TRUE(Backdrop::usesAsset(store.blind()->backdrops, picture.sha256));
    EXPECT_EQ(store.show().live.backdrops, live);
    // Ends Blind so that the following steps work on the live look. It also drops the only use of
    // the video, which lets its deletion go through at the end.
    store.discardBlind();

    // Colouring the lights from it: a request for the palette sheet, on the look being edited.
    actionNamed(*rig.menu(picture), "Colour the Lights from This…")->trigger();
    ASSERT_TRUE(store.paletteRequest());
    EXPECT_EQ(store.paletteRequest()->name, "Cross");
    // The palette is asked for by the item's hash, the first alternative of the variant, not by a
    // backdrop that shows it.
    EXPECT_EQ(store.paletteRequest()->source, (std::variant<QString, Backdrop>(picture.sha256)));
    EXPECT_EQ(store.paletteRequest()->target, PaletteTarget{});

    // Trim and Crop opens the sheet of that item.
    actionNamed(*rig.menu(video), "Trim and Crop…")->trigger();
    EXPECT_EQ(rig.clipped, std::vector<QString>{video.sha256});

    // Rename: the request, and a blank name changes nothing.
    actionNamed(*rig.menu(picture), "Rename…")->trigger();
    ASSERT_TRUE(rig.naming);
    EXPECT_EQ(rig.naming->title, "Rename “Cross”");
    EXPECT_EQ(rig.naming->name, "Cross");
    EXPECT_EQ(rig.naming->action, "Rename");
    EXPECT_FALSE(rig.naming->message);
    // Calls what the name sheet would call on being accepted. Blanks alone are no name, so the
    // item keeps the old one; below, the blanks around "Empty Cross" are cut off.
    rig.naming->done("   ");
    EXPECT_EQ(store.mediaItem(picture.sha256)->name, "Cross");
    rig.naming->done("  Empty Cross ");
    EXPECT_EQ(store.mediaItem(picture.sha256)->name, "Empty Cross");

    // Delete: refused while the live look shows it, with the alert's name and uses; then gone.
    actionNamed(*rig.menu(*store.mediaItem(picture.sha256)), "Delete")->trigger();
    // The live look still has the picture on the left area, so the hook is told and the item
    // stays. The alert carries the new name, since the menu was built from the item as the store
    // has it now.
    ASSERT_TRUE(rig.inUse);
    EXPECT_EQ(rig.inUse->first, "Empty Cross");
    EXPECT_FALSE(rig.inUse->second.isEmpty());
    EXPECT_TRUE(store.mediaItem(picture.sha256));
    // Cleared so that the check after the next deletion sees only what that one reports.
    rig.inUse.reset();
    actionNamed(*rig.menu(video), "Delete")->trigger();
    EXPECT_FALSE(rig.inUse);
    EXPECT_FALSE(store.mediaItem(video.sha256));
}

TEST(MediaItemMenu, TheInUseAlertSaysWhereAndNamesArePlain) {
    PanelRig rig;
    // Owner of the alert; declared in the test so that the message box is found among its children
    // and is gone with it.
    QWidget owner;
    const MediaItemMenuHooks sheets = mediaItemSheets(&owner, {});
    sheets.inUse("<b>Cross</b>", {"on the screens now", "the “Easter” scene"});
    // Gives the alert a turn of the event loop to appear before it is looked for.
    QCoreApplication::processEvents();
    auto* alert = owner.findChild<QMessageBox*>(QStringLiteral("inUseAlert"));
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), "“<b>Cross</b>” is in use");
    // An item's name may hold anything, markup included. As plain text it is shown the way it was
    // typed and is not turned into bold type.
    EXPECT_EQ(alert->textFormat(), Qt::PlainText);
    EXPECT_EQ(alert->informativeText(), "It's on the screens now and in the “Easter” scene. Take it off there first, then delete it.");
    // Wide enough for the sentence to run a few words a line, not three.
    auto* words = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    // Found by the object name QMessageBox itself gives its informative label, so this check
    // depends on Qt keeping that name.
    ASSERT_TRUE(words);
    EXPECT_GE(words->minimumWidth(), 360);
    QTemporaryDir temp;
    alert->grab().save(uitest::keptPictures(temp) + "/media-in-use-alert.png");
    alert->close();
}

TEST(MediaPanel, ImportsDroppedFilesAndShowsTheProblems) {
    PanelRig rig;
    MediaPanel& panel = rig.open();
    const QString dir = rig.temp.path();
    // Written with its extension in capitals, to show that files are taken whatever the case of
    // their extension.
    const QString loud = writePicture(dir + "/ALTAR.PNG", Qt::darkRed);
    QFile notes(dir + "/notes.txt");
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("order of service");
    notes.close();
    QFile broken(dir + "/broken.jpg");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // A picture's extension with no picture inside: it gets through the choice of files and fails
    // at the import, which is where the problem line comes from.
    broken.write("not a picture at all");
    broken.close();

    // Goes by the extension alone and keeps the order: the two videos do not exist and pass, and
    // the broken picture passes too. Only the text file is left out.
    EXPECT_EQ(MediaImport::importable({loud, notes.fileName(), broken.fileName(), dir + "/clip.MOV", dir + "/x.m4v"}),
              QStringList({loud, broken.fileName(), dir + "/clip.MOV", dir + "/x.m4v"}));

    // A drag of files lights the outline; the drop imports the pictures, the text file silently left out.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(loud), QUrl::fromLocalFile(notes.fileName()), QUrl::fromLocalFile(broken.fileName())});
    // The events are made by hand and sent straight to the panel, so no real drag is needed. The
    // mime data has to outlive both of them, as they only point to it.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&panel, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(panel.isTargeted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&panel, &drop);
    EXPECT_FALSE(panel.isTargeted());
    // The drop returns before the import has begun. Up to 50 turns of the event loop let it start;
    // without them waitForImports() could find a count of zero and return too early.
    for (int i = 0; i < 50 && !panel.isImporting(); ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(panel.isImporting());
    rig.waitForImports();
    // The show had two items and gets the one good picture. The broken file adds a problem line,
    // and notes.txt adds neither an item nor a line.
    EXPECT_EQ(rig.store().show().media.size(), 3u);
    EXPECT_EQ(rig.store().show().media.back().name.toLower(), "altar");
    ASSERT_EQ(panel.problemLines().size(), 1);
    EXPECT_TRUE(panel.problemLines().front().contains("broken.jpg")) << panel.problemLines().front().toStdString();
    EXPECT_EQ(panel.findChildren<QWidget*>(QStringLiteral("mediaProblem")).size(), 1);
    EXPECT_EQ(panel.headerText(), "3 items. Drag one onto a screen.");

    // A panel built afresh (the inspector's next column) shows the same problems; an import
    // without problems clears them.
    MediaPanel again(rig.store(), rig.state);
    EXPECT_EQ(again.problemLines(), panel.problemLines());
    // Stands in for the file dialog: the picture is written at the moment it is chosen, so it is
    // there when the import reads it.
    again.setFileChooser([&](QWidget*) { return QStringList{writePicture(dir + "/candle.png", Qt::yellow)}; });
    QTest::mouseClick(again.importButton(), Qt::LeftButton);
    rig.waitForImports();
    EXPECT_TRUE(again.problemLines().isEmpty());
    // Rows taken away with deleteLater() remain children until their deferred deletion is handled.
    // Sending those events here removes them before the older panel's children are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(panel.findChildren<QWidget*>(QStringLiteral("mediaProblem")).isEmpty());
    EXPECT_EQ(rig.store().show().media.size(), 4u);

    // Cancelling the open panel imports nothing.
    again.setFileChooser([](QWidget*) { return QStringList{}; });
    QTest::mouseClick(again.importButton(), Qt::LeftButton);
    EXPECT_FALSE(again.isImporting());
}

// Draws the panel into an image and reads single pixels from it, to see that a thumbnail reaches
// its tile and that a tile without one keeps the empty colour.
TEST(MediaPanel, TilesShowThumbnailsAndTheGridPicture) {
    PanelRig rig;
    ShowStore& store = rig.store();
    QDir().mkpath(store.mediaFolder() + "/Thumbnails");
    // Only item 'a' gets a thumbnail file; the second tile has none and stands for the empty case.
    writePicture(store.thumbnailPath(panelHash('a')), QColor(0x22, 0xAA, 0x44), {160, 90});
    ShowFile show = store.show();
    MediaItem shared = panelItem('c', "Stained Glass From The Share With A Long Name", MediaItem::Kind::video);
    shared.origin = QStringList{"/mnt/share/glass.mp4"};
    shared.trim = ScreenVideoTrim{10, 40, 0, 0};
    show.media.push_back(shared);
    MediaItem fresh = panelItem('d', "Choir", MediaItem::Kind::image);
    fresh.updated = Date{rig.now.seconds - 120};
    show.media.push_back(fresh);
    store.setShow(std::move(show));
    forgetFailedImages();

    QWidget host;
    host.setAutoFillBackground(true);
    auto* column = new QVBoxLayout(&host);
    column->setContentsMargins(12, 12, 12, 12);
    MediaPanel& panel = rig.open();
    // Puts the problem straight into the shared state and then announces the change, as the panel
    // cannot notice a plain assignment to the field.
    rig.state->problems = {"“broken.jpg” couldn't be imported: it isn't a picture or video this computer can read."};
    rig.state->changedNow();
    panel.setParent(&host);
    column->addWidget(&panel);
    // The width is fixed before the size is adjusted, so the height is worked out for 320 pixels
    // less the margins of 12 on each side.
    host.setFixedWidth(320);
    host.adjustSize();
    const QImage picture = host.grab().toImage();
    QTemporaryDir temp;
    EXPECT_TRUE(picture.save(uitest::keptPictures(temp) + "/media-panel.png"));

    // The first tile's picture is the thumbnail; the second (no thumbnail) the empty colour.
    MediaTileGrid* grid = panel.grid();
    // Half way across and 25 pixels down falls on the picture of the first tile. The point is
    // turned into host coordinates because the image was taken of the host.
    const QPoint first = grid->mapTo(&host, grid->tileRect(0).topLeft() + QPoint(grid->tileRect(0).width() / 2, 25));
    const QPoint second = grid->mapTo(&host, grid->tileRect(1).topLeft() + QPoint(6, 40));
    EXPECT_EQ(picture.pixelColor(first), QColor(0x22, 0xAA, 0x44));
    EXPECT_EQ(picture.pixelColor(second), QColor(0x1C, 0x26, 0x33));
    EXPECT_EQ(grid->tileAt(grid->tileRect(3).center()), std::optional<size_t>(3));
    // The fourth tile lies in the second row. QRect::bottom() is the last row of pixels inside the
    // tile, hence the 1 before the spacing is added.
    EXPECT_EQ(grid->tileRect(3).top(), grid->tileRect(0).bottom() + 1 + MediaTileGrid::spacing);
    // The host would delete the panel as its child, and the rig's unique_ptr would then delete it
    // a second time. Taking it out leaves the rig as the only owner.
    panel.setParent(nullptr);
}

}  // namespace lumora::mediapanel

#include "media/search/LumoraMediaSearch.h"
#include "media/search/MediaFolders.h"
#include "ui/inspector/InspectorView.h"
#include "ui/media/MediaSearchPanel.h"

namespace lumora::mediapanel {

// The card is there as soon as the show has a screen or a media item, and left out only when it
// has neither.
TEST(MediaSection, TheInspectorShowsTheCardWithScreensOrMedia) {
    struct Case {
        const char* what;
        bool screen;
        bool media;
        bool shown;
    };
    const Case cases[] = {
        {"no screen, no media", false, false, false},
        {"a screen without media", true, false, true},
        {"media without a screen", false, true, true},
        {"both", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PanelRig rig(c.screen);
        // The rig puts two items into every show, so the cases without media have to take them out
        // again before the inspector is built.
        if (!c.media) {
            ShowFile show = rig.store().show();
            show.media.clear();
            rig.store().setShow(std::move(show));
        }
        InspectorView view(rig.store(), nullptr, nullptr);
        view.resize(340, 900);
        view.rebuild();
        QWidget* card = view.widget()->findChild<QWidget*>(QStringLiteral("mediaCard"));
        EXPECT_EQ(card != nullptr, c.shown);
        if (card && c.media) {
            auto* panel = card->findChild<MediaPanel*>();
            ASSERT_TRUE(panel);
            EXPECT_EQ(panel->headerText(), "2 items. Drag one onto a screen.");
        }
        if (c.screen && c.media) {
            QTemporaryDir temp;
            EXPECT_TRUE(view.grab().save(uitest::keptPictures(temp) + "/inspector-media-card.png"));
        }
    }
}

// Opens the search from the card, changes everything it can be asked, rebuilds the inspector and
// expects it all back. This works only because the state lives outside the widgets that a rebuild
// replaces.
TEST(MediaSection, TheSearchToggleOpensTheFoldersSearchInsideTheCard) {
    PanelRig rig;
    // Declared before the search, so the folder is removed only after the test's own pointer to
    // the search is gone.
    QTemporaryDir index;
    const auto search = std::make_shared<LumoraMediaSearch>(index.path() + "/Index", std::make_unique<MemoryMediaFolderSettings>(),
                                                            nullptr, nullptr, false, std::nullopt);
    // Lets the search finish its first run, for at most about 3 s, before the store gets it.
    for (int i = 0; i < 300 && search->running(); ++i) QTest::qWait(10);
    InspectorView view(rig.store(), nullptr, nullptr);
    view.resize(340, 900);
    view.rebuild();
    // Both widgets are looked up at each use, since a rebuild may replace them and a kept pointer
    // would then lead nowhere.
    const auto toggle = [&] { return view.widget()->findChild<QToolButton*>(QStringLiteral("mediaSearchToggle")); };
    const auto searchPanel = [&] { return view.widget()->findChild<MediaSearchPanel*>(); };
    ASSERT_TRUE(toggle());
    EXPECT_TRUE(toggle()->isHidden());  // no media search: no toggle

    rig.store().setMediaSearch(search);
    view.rebuild();
    ASSERT_TRUE(toggle());
    EXPECT_FALSE(toggle()->isHidden());
    EXPECT_EQ(searchPanel(), nullptr);
    toggle()->click();
    MediaSearchPanel* panel = searchPanel();
    ASSERT_TRUE(panel);
    QWidget* card = view.widget()->findChild<QWidget*>(QStringLiteral("mediaCard"));
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->isAncestorOf(panel));
    EXPECT_TRUE(panel->text().isEmpty());
    EXPECT_EQ(panel->filters(), BackdropSearch::Filters{});
    EXPECT_TRUE(panel->filters().suitsScreen);
    // The rig's only screen is the target from the start, and with no area given it means the
    // whole canvas.
    EXPECT_EQ(panel->target(), (std::optional<BackdropTarget>(BackdropTarget{"main", std::nullopt})));
    EXPECT_EQ(panel->scrollArea(), nullptr);  // the inspector scrolls it

    // The screen, words and filters asked for and the open search outlive a rebuilt column.
    panel->setTarget(BackdropTarget{"main", "left"});
    panel->setText("sunrise");
    // Differs from the defaults in the kind only, so a search that fell back to its defaults after
    // the rebuild would be noticed.
    BackdropSearch::Filters videos;
    videos.kind = BackdropSearch::Filters::Kind::video;
    panel->setFilters(videos);
    view.rebuild();
    ASSERT_TRUE(searchPanel());
    EXPECT_EQ(searchPanel()->target(), (std::optional<BackdropTarget>(BackdropTarget{"main", "left"})));
    EXPECT_EQ(searchPanel()->text(), "sunrise");
    EXPECT_EQ(searchPanel()->filters(), videos);
    EXPECT_TRUE(toggle()->isChecked());
    QTemporaryDir temp;
    EXPECT_TRUE(view.grab().save(uitest::keptPictures(temp) + "/inspector-media-search.png"));

    toggle()->click();
    // The closed search panel is removed by a deferred deletion, and findChild() would still come
    // upon it until that has been handled.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(searchPanel(), nullptr);
    // The store lets go of the search before it is stopped and its index closed, so the inspector
    // does not turn to it afterwards.
    rig.store().setMediaSearch(nullptr);
    view.rebuild();
    EXPECT_TRUE(toggle()->isHidden());
    search->stop();
    search->closeIndex();
}

}  // namespace lumora::mediapanel

namespace lumora::mediapanel {

TEST(TileMenus, FolderTileEntriesFollowTheTargetAndThePaths) {
    PanelRig rig;
    IndexedMedia found;
    found.sha256 = panelHash('f');
    found.name = "Sky";
    MediaPath path;
    path.path = "/media/Songs/sky.png";
    struct Case {
        const char* what;
        // The screen that "Put on" names, and none when no screen takes a backdrop. The Blind
        // entry has a title of its own because it names the whole screen where the target may be
        // an area.
        std::optional<QString> target;
        std::optional<QString> blind;
        bool hasPath;
        bool canReveal;
        bool inShow;
        QStringList entries;
    };
    // The part the folder tile's menu has in nearly every case; the divider closes it even when no
    // file entry comes after.
    const QStringList middle{"Colour the Lights from This…", "Copy into the Show Only", "More Like This", "—"};
    const Case cases[] = {
        {"a target and a file", QString("Main Screen"), QString("Main Screen"), true, true, false,
         QStringList{"Put on Main Screen", "Set as the Main Screen’s Backdrop in Blind"} + middle + QStringList{"Show in File Manager"}},
        {"no screen takes a backdrop", std::nullopt, std::nullopt, true, true, false, middle + QStringList{"Show in File Manager"}},
        {"no paths: the divider stays", std::nullopt, std::nullopt, false, true, false, middle},
        {"no file manager to ask", QString("Main Screen"), QString("Main Screen"), true, false, false,
         QStringList{"Put on Main Screen", "Set as the Main Screen’s Backdrop in Blind"} + middle},
        {"an ampersand in a name is not a mnemonic", QString("Bread & Wine"), QString("Bread & Wine"), false, true, false,
         QStringList{"Put on Bread && Wine", "Set as the Bread && Wine’s Backdrop in Blind"} + middle},
        {"Blind names another screen than the target", QString("Wall · Left"), QString("Wall"), false, true, false,
         QStringList{"Put on Wall · Left", "Set as the Wall’s Backdrop in Blind"} + middle},
        {"Blind without a target", std::nullopt, QString("Wall"), false, true, false,
         QStringList{"Set as the Wall’s Backdrop in Blind"} + middle},
        {"already in the show: copying greyed out", std::nullopt, std::nullopt, false, true, true,
         QStringList{"Colour the Lights from This…", "In the Show's Library", "More Like This", "—"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IndexedMedia item = found;
        // Only items with a path can be shown in the file manager, so the path is added just for
        // the cases that need it.
        if (c.hasPath) item.paths = {path};
        QStringList calls;
        FolderTileActions actions;
        actions.targetTitle = c.target;
        actions.blindTitle = c.blind;
        actions.inShow = c.inShow;
        actions.putUp = [&] { calls << "put up"; };
        actions.putUpInBlind = [&] { calls << "blind"; };
        actions.copyIntoShow = [&] { calls << "copy"; };
        actions.moreLike = [&] { calls << "more"; };
        // Left empty when there is no file manager to ask; the entry is then not offered, even for
        // an item with a path.
        if (c.canReveal) actions.reveal = [&](const QString& p) { calls << "reveal " + p; };
        QMenu menu;
        addFolderTileMenu(menu, rig.store(), item, actions);
        EXPECT_EQ(actionTexts(menu), c.entries);
        // Triggers the entries in menu order, so the calls must come in that order too. The colour
        // entry is passed over because it goes to the store and not through these callbacks.
        // Triggering a disabled action does nothing, which is why no "copy" is expected for an
        // item already in the show.
        for (QAction* a : menu.actions())
            if (!a->isSeparator() && !a->text().startsWith("Colour")) a->trigger();
        QStringList expected;
        if (c.target) expected << "put up";
        if (c.blind) expected << "blind";
        if (!c.inShow) expected << "copy";
        expected << "more";
        if (c.hasPath && c.canReveal) expected << "reveal /media/Songs/sky.png";
        EXPECT_EQ(calls, expected);
    }
    QMenu menu;
    // No callbacks are given at all: colouring the lights needs only the store and the item's name
    // and hash.
    addFolderTileMenu(menu, rig.store(), found, {});
    actionNamed(menu, "Colour the Lights from This…")->trigger();
    ASSERT_TRUE(rig.store().paletteRequest());
    EXPECT_EQ(rig.store().paletteRequest()->name, "Sky");
    EXPECT_EQ(rig.store().paletteRequest()->source, (std::variant<QString, Backdrop>(found.sha256)));
}

// A show tile's menu is the item's own with something added at the end, and only when the index
// can supply the item that a search for similar ones starts from.
TEST(TileMenus, ShowTileAddsMoreLikeThisOnlyWhenTheIndexKnowsIt) {
    PanelRig rig;
    const MediaItem picture = panelItem('a', "Cross", MediaItem::Kind::image);
    IndexedMedia indexed;
    indexed.sha256 = picture.sha256;
    indexed.name = "Cross";
    std::optional<IndexedMedia> asked;
    const auto moreLike = [&](const IndexedMedia& r) { asked = r; };
    QMenu known;
    addShowTileMenu(known, rig.store(), picture, rig.hooks, indexed, moreLike);
    const QStringList texts = actionTexts(known);
    ASSERT_GE(texts.size(), 3);
    // The divider comes along with the entry; without an indexed item neither is added, and Delete
    // stays last.
    EXPECT_EQ(texts.mid(texts.size() - 3), QStringList({"Delete", "—", "More Like This"}));
    known.actions().back()->trigger();
    // The callback gets the index's entry for the file and not the show's item, though both have
    // the same hash.
    EXPECT_EQ(asked, indexed);
    QMenu unknown;
    addShowTileMenu(unknown, rig.store(), picture, rig.hooks, std::nullopt, moreLike);
    EXPECT_EQ(actionTexts(unknown).back(), "Delete");
}

}  // namespace lumora::mediapanel

#include "media/search/LumoraMediaSearch.h"
#include "media/search/MediaFolders.h"

namespace lumora::mediapanel {

// The toggle needs two things, a media search in the store and a factory for the panel to show.
// Two panels on one state then open and close together.
TEST(MediaPanel, TheSearchToggleNeedsMediaSearchAndAPanelAndOutlivesARebuild) {
    PanelRig rig;
    auto search = std::make_shared<LumoraMediaSearch>(rig.temp.path() + "/Index", std::make_unique<MemoryMediaFolderSettings>(),
                                                      nullptr, nullptr, false, std::nullopt);
    rig.store().setMediaSearch(search);
    for (int i = 0; i < 600 && search->running(); ++i) QTest::qWait(20);
    MediaPanel& panel = rig.open();
    EXPECT_TRUE(panel.searchToggle()->isHidden()) << "no search panel to show";
    // Counts the search panels made, to show that one click builds exactly one.
    int made = 0;
    const auto factory = [&made](QWidget* parent) {
        ++made;
        return new QLabel(QStringLiteral("search"), parent);
    };
    panel.setSearchPanelFactory(factory);
    // Nothing but the factory was added since the last check, and the toggle appears at once. The
    // search panel itself is made only when the toggle is clicked.
    EXPECT_FALSE(panel.searchToggle()->isHidden());
    EXPECT_EQ(panel.searchToggle()->toolTip(), "Search the media folders for a backdrop");
    EXPECT_FALSE(panel.searchPanel());
    panel.searchToggle()->click();
    ASSERT_TRUE(panel.searchPanel());
    EXPECT_TRUE(rig.state->searching);
    EXPECT_EQ(made, 1);

    // The inspector's next column: the toggle is still on and the panel is there again.
    MediaPanel again(rig.store(), rig.state);
    again.setSearchPanelFactory(factory);
    EXPECT_TRUE(again.searchToggle()->isChecked());
    EXPECT_TRUE(again.searchPanel());
    again.searchToggle()->click();
    EXPECT_FALSE(rig.state->searching);
    EXPECT_FALSE(again.searchPanel());
    // Switched off in the second panel, the search closes in the first one as well, because both
    // follow the flag in the state.
    EXPECT_FALSE(panel.searchPanel()) << "every panel of the state follows it";
    // With no target chosen, the search falls back to the rig's only screen, as a whole and not
    // one of its areas.
    EXPECT_EQ(MediaPanelTexts::searchTarget(rig.store(), std::nullopt), (std::optional<BackdropTarget>(BackdropTarget{"main", std::nullopt})));

    // Hides the toggle right away. The store has given up the search by then, so it can be stopped
    // and its index closed while the panels are still alive.
    rig.store().setMediaSearch(nullptr);
    EXPECT_TRUE(again.searchToggle()->isHidden());
    search->stop();
    search->closeIndex();
}

}  // namespace lumora::mediapanel
