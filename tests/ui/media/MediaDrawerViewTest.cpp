/*
 * Drives the media drawer through its public calls, key events and mouse clicks, then checks its
 * tiles, messages, footer and what reaches the store. Most tests build a DrawerRig, add real
 * pictures to its folder, and call open(), which indexes them, opens the drawer and lets the first
 * browse land. Searches run inline and typing waits on a manual clock, so a test advances the
 * clock and then calls settle() to have the posted answer delivered. Copies and imports run on
 * real time and are polled with a limit. The remaining tests check the drawer's texts, its reading
 * of sentences and the resize limits without a view.
 */
#include <limits>
#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "media/index/MediaIndexer.h"
#include "media/search/LumoraMediaSearch.h"
#include "media/search/MediaFolders.h"
#include "media/show/MediaImportService.h"
#include "store/ShowStore.h"
#include "store/StoreHarness.h"
#include "support/QuietStore.h"
#include "ui/media/BrowseTile.h"
#include "ui/media/DrawerTexts.h"
#include "ui/media/MediaDrawerView.h"
#include "ui/media/SubscriptionsButton.h"
#include "MediaFolderRig.h"
#include "UiTestSupport.h"

namespace lumora::drawerview {

// A show with one screen and two pictures, a media index with folder items, and the drawer over it.
struct DrawerRig : test::MediaFolderRig {
    // Fills the store before the search is attached, so attachSearch() waits for a first run that
    // already has these two items. No test picture is in the folder yet; a test adds its own
    // before open().
    DrawerRig() {
        ShowFile show = q.store->show();
        ScreenCanvas canvas;
        canvas.id = "main";
        canvas.name = "Main Screen";
        show.screens.canvases.push_back(canvas);
        for (const auto& [digit, name] : {std::pair{'a', "Cross"}, std::pair{'b', "Waves"}}) {
            MediaItem item;
            // Sixty-four equal characters have the length of a SHA-256 in hex, so tests can name
            // the two show items as 'a' and 'b' without hashing. No file is written for them.
            item.sha256 = QString(64, QLatin1Char(digit));
            item.name = name;
            item.fileName = item.sha256 + ".png";
            show.media.push_back(item);
        }
        // show() was copied, changed and handed back whole; the store gets the screen and both
        // items in a single change.
        q.store->setShow(std::move(show));
        attachSearch();
    }
    // The view was built over the store, so it goes while the base rig is still whole; the base
    // destructor then removes the media folder, stops the search and closes the index.
    ~DrawerRig() { view.reset(); }

    // Call it after the addPicture() calls: only what is in the folder by now is indexed before
    // the first browse. With no pictures the index run is left out, and the folder part of the
    // drawer starts empty.
    MediaDrawerView& open() {
        if (pictures > 0) index();
        q.store->drawer().toggle();
        // The last argument runs each search job on the spot instead of on a worker thread. The
        // answer still comes back as a posted event, which is why settle() has to follow.
        view = std::make_unique<MediaDrawerView>(*q.store, nullptr, &clock, [](std::function<void()> job) { job(); });
        view->resize(900, 300);
        settle();
        return *view;
    }
    // QLineEdit's setText() does not emit textEdited, which stands for edits by the user, so the
    // signal is sent by hand to make the drawer treat the text as typed.
    void type(const QString& text) {
        view->searchField()->setText(text);
        emit view->searchField()->textEdited(text);
    }

    std::unique_ptr<MediaDrawerView> view;
};

// Sends the press straight to the widget, with no window or focus needed, and returns whether it
// was accepted. A key the drawer leaves alone can so be told from one it used.
bool sendKey(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &press);
    return press.isAccepted();
}

TEST(MediaDrawerView, TypingWaitsAndAStaleKeyIsDropped) {
    DrawerRig rig;
    rig.addPicture("blue sky", Qt::blue);
    rig.addPicture("red fire", Qt::red);
    MediaDrawerView& view = rig.open();
    int searches = 0;
    QObject::connect(&view, &MediaDrawerView::searched, [&] { ++searches; });
    EXPECT_EQ(view.found().size(), 2u);  // browsing: no wait
    // Two show items and two folder pictures: found() counts the folder's only, tileIDs() counts
    // both.
    EXPECT_EQ(view.tileIDs().size(), 4u);

    rig.type("blu");
    rig.clock.advance(0.1);
    rig.settle();
    EXPECT_EQ(searches, 0);
    rig.type("blue");  // a new key: the first wait is dropped
    // By now 0.2 s have passed since "blu" but only 0.1 s since "blue". Had the first wait
    // survived, it would have run out here and counted a search.
    rig.clock.advance(0.1);
    rig.settle();
    EXPECT_EQ(searches, 0);
    // Brings the time since "blue" to 0.12 s, which is past the typing wait, so exactly one search
    // runs for the two edits.
    rig.clock.advance(0.02);
    rig.settle();
    EXPECT_EQ(searches, 1);
    ASSERT_EQ(view.found().size(), 1u);
    EXPECT_EQ(view.found().front().item.name, "blue sky");
    EXPECT_TRUE(view.isSearching());

    // The clock is not advanced here: an empty text skips the typing wait, and settle() alone
    // delivers the second answer.
    rig.type("");  // back to browsing, at once
    rig.settle();
    EXPECT_EQ(searches, 2);
    EXPECT_EQ(view.found().size(), 2u);
}

TEST(MediaDrawerView, TheWorkerDropsAnswersOfAnOlderKey) {
    DrawerRig rig;
    rig.addPicture("blue sky", Qt::blue);
    rig.index();
    // Holds the jobs so the test picks when they run. It is declared before the view because the
    // view's runner refers to it, and locals are destroyed in reverse order.
    std::vector<std::function<void()>> held;
    rig.store().drawer().toggle();
    MediaDrawerView view(rig.store(), nullptr, &rig.clock, [&](std::function<void()> job) { held.push_back(std::move(job)); });
    rig.view.reset();
    ASSERT_EQ(held.size(), 1u);  // browsing, queued
    // Changing the kind queues a second job at once, with no typing wait, while the first one is
    // still held.
    rig.store().drawer().setKind(MediaDrawerKind::videos);
    ASSERT_EQ(held.size(), 2u);
    for (auto& job : held) job();  // the first is stale by now
    int searches = 0;
    // Connecting after the jobs have run misses nothing, since their answers are still waiting as
    // posted events. Two jobs ran, so a count of one shows that the older answer was dropped.
    QObject::connect(&view, &MediaDrawerView::searched, [&] { ++searches; });
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(searches, 1);
    EXPECT_TRUE(view.found().empty());  // no videos in the folder
}

// Walks the two show tiles with the arrow keys while the keyboard stays in the search field, then
// puts the lit one up live and afterwards in Blind.
TEST(MediaDrawerView, ArrowsLightAndReturnPutsUp) {
    DrawerRig rig;
    MediaDrawerView& view = rig.open();
    QWidget* field = view.searchField();
    EXPECT_TRUE(sendKey(field, Qt::Key_Down));
    EXPECT_EQ(rig.store().drawer().lit(), QString(64, 'a'));
    // Two more presses from 'a': the first lights 'b', the second finds no further tile and stays
    // on 'b' instead of wrapping round to 'a'.
    sendKey(field, Qt::Key_Down);
    sendKey(field, Qt::Key_Down);
    EXPECT_EQ(rig.store().drawer().lit(), QString(64, 'b'));
    ASSERT_NE(view.tile(QString(64, 'b')), nullptr);
    EXPECT_TRUE(view.tile(QString(64, 'b'))->tile().picked);
    EXPECT_FALSE(view.tile(QString(64, 'a'))->tile().picked);

    sendKey(field, Qt::Key_Return);
    ASSERT_EQ(rig.store().show().live.backdrops.size(), 1u);
    EXPECT_TRUE(Backdrop::usesAsset(rig.store().show().live.backdrops, QString(64, 'b')));
    EXPECT_FALSE(rig.store().blind().has_value());

    // Up lights 'a' again, so Ctrl+Return opens Blind with a different picture from the live one.
    // That lets the last check tell an untouched live look from one that was overwritten.
    sendKey(field, Qt::Key_Up);
    sendKey(field, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(rig.store().blind().has_value());
    EXPECT_TRUE(Backdrop::usesAsset(rig.store().show().live.backdrops, QString(64, 'b')));  // live untouched
}

// A click on a tile takes the keyboard from the search field; Return and Enter still act on it.
TEST(MediaDrawerView, ReturnAndEnterActOnAClickedTile) {
    // A fresh rig for each key, so the second round starts with no backdrop on the live look and
    // cannot pass on what the first one put there.
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        DrawerRig rig;
        MediaDrawerView& view = rig.open();
        view.show();
        view.activateWindow();
        // QApplication::focusWidget() is null while none of the application's windows is active,
        // so the click and the focus checks have to wait for this.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        BrowseTileView* b = view.tile(QString(64, 'b'));
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        EXPECT_EQ(rig.store().drawer().lit(), QString(64, 'b'));
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_NE(focus, view.searchField());
        // Key_Enter is the key on the number pad and Qt reports it with KeypadModifier. A handler
        // that compares the modifiers with none would miss it.
        QTest::keyClick(focus, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_TRUE(Backdrop::usesAsset(rig.store().show().live.backdrops, QString(64, 'b'))) << key;
    }
}

// Enter needs a tile to act on: with nothing lit it lights and takes the first one, and with no
// tiles handleKey() returns false so that the key stays free for others.
TEST(MediaDrawerView, ReturnWithNothingLitTakesTheFirstTileAndNoTilesIsNotHandled) {
    DrawerRig rig;
    MediaDrawerView& view = rig.open();
    EXPECT_TRUE(view.handleKey({BrowseKey::Kind::enter}));
    EXPECT_EQ(rig.store().drawer().lit(), QString(64, 'a'));

    // Neither show item is a loop and the folder is empty, so this kind leaves no tiles at all.
    rig.store().drawer().setKind(MediaDrawerKind::loops);
    rig.settle();
    EXPECT_TRUE(view.tileIDs().isEmpty());
    EXPECT_FALSE(view.handleKey({BrowseKey::Kind::enter}));
}

TEST(MediaDrawerView, AltReturnCopiesAFolderItemIntoTheShowOnly) {
    DrawerRig rig;
    const QString sha = rig.addPicture("blue sky", Qt::blue);
    MediaDrawerView& view = rig.open();
    // Lights the folder tile directly, because a first arrow press would light a show item
    // instead.
    rig.store().drawer().setLit(sha);
    view.handleKey({BrowseKey::Kind::enter, true, true});  // Alt wins over Ctrl
    // The copy runs in the background and picking() holds its item until it ends. The wait gives
    // up after 200 turns of 10 ms, about 2 s, and the next check then fails rather than hanging.
    for (int i = 0; i < 200 && view.picking(); ++i) QTest::qWait(10);
    EXPECT_FALSE(view.picking());
    EXPECT_FALSE(view.problem()) << view.problem().value_or("").toStdString();
    EXPECT_TRUE(rig.store().mediaItem(sha).has_value());
    // An empty live look shows that the item was copied and not put up as well.
    EXPECT_TRUE(rig.store().show().live.backdrops.empty());
}

TEST(MediaDrawerView, OneCopyAtATime) {
    DrawerRig rig;
    const QString first = rig.addPicture("blue sky", Qt::blue);
    const QString second = rig.addPicture("red fire", Qt::red);
    MediaDrawerView& view = rig.open();
    view.copyIntoShow(first);
    // The copy may already be over when copyIntoShow() returns. The overlap is checked only while
    // it still runs; the two checks after this block hold either way.
    if (view.picking()) {
        view.putUp(second);  // lights it, copies nothing
        EXPECT_EQ(rig.store().drawer().lit(), second);
        EXPECT_EQ(view.picking(), first);
        for (int i = 0; i < 200 && view.picking(); ++i) QTest::qWait(10);
    }
    EXPECT_TRUE(rig.store().mediaItem(first).has_value());
    EXPECT_FALSE(rig.store().mediaItem(second).has_value());
}

TEST(MediaDrawerView, MoreLikeThisAndBack) {
    DrawerRig rig;
    const QString blue = rig.addPicture("blue sky", Qt::blue);
    rig.addPicture("red fire", Qt::red);
    MediaDrawerView& view = rig.open();
    QStringList revealed;
    // Records the path instead of opening a file manager, and gives the menu a reveal action to
    // offer as its last entry.
    view.setReveal([&](const QString& path) { revealed << path; });
    // tileMenu() hands over a menu without an owner here, so the unique_ptr deletes it at the end
    // of the test.
    std::unique_ptr<QMenu> menu(view.tileMenu(blue));
    QStringList titles;
    for (QAction* a : menu->actions()) titles << (a->isSeparator() ? QString("—") : a->text());
    EXPECT_EQ(titles, (QStringList{"Put on Main Screen", "Set as the Main Screen’s Backdrop in Blind", "Colour the Lights from This…",
                                   "Copy into the Show Only", "More Like This", "—", "Show in File Manager"}));
    menu->actions().back()->trigger();
    ASSERT_EQ(revealed.size(), 1);
    // Canonical paths, since the temporary folder may be reached through a symbolic link and the
    // same file would then have two spellings.
    EXPECT_EQ(QFileInfo(revealed.front()).canonicalFilePath(), QFileInfo(rig.folder + "/blue sky.png").canonicalFilePath());
    for (QAction* a : menu->actions())
        if (a->text() == "More Like This") a->trigger();
    rig.settle();
    ASSERT_TRUE(view.like());
    EXPECT_EQ(view.like()->sha256, blue);
    EXPECT_TRUE(view.isSearching());
    // The picture asked about is left out of its own answer, though it would be the closest match.
    for (const MediaSearchResult& r : view.found()) EXPECT_NE(r.item.sha256, blue);

    // With both a "more like this" and a text set, Escape undoes one layer at a time: first the
    // likeness, with "sky" kept, then the text, and with neither left it closes the drawer.
    rig.type("sky");
    EXPECT_TRUE(view.handleKey({BrowseKey::Kind::escape}));
    EXPECT_FALSE(view.like());
    EXPECT_EQ(rig.store().drawer().text(), "sky");
    view.handleKey({BrowseKey::Kind::escape});
    EXPECT_TRUE(rig.store().drawer().text().isEmpty());
    EXPECT_TRUE(rig.store().drawer().shown());
    view.handleKey({BrowseKey::Kind::escape});
    EXPECT_FALSE(rig.store().drawer().shown());
}

TEST(MediaDrawerView, ShowTileMenuOffersMoreLikeThisOnlyForIndexedItems) {
    DrawerRig rig;
    MediaDrawerView& view = rig.open();
    std::unique_ptr<QMenu> menu(view.tileMenu(QString(64, 'a')));
    // The show item's own menu, with nothing after Delete: the index doesn't know the item.
    ASSERT_FALSE(menu->actions().isEmpty());
    EXPECT_EQ(menu->actions().front()->text(), "Put On");
    EXPECT_EQ(menu->actions().back()->text(), "Delete");
}

TEST(MediaDrawerView, MessagesAndFooter) {
    DrawerRig rig;
    MediaDrawerView& view = rig.open();
    EXPECT_EQ(view.messages(), QStringList{"Nothing indexed yet. Add media folders in Settings ▸ Media."});
    EXPECT_EQ(view.footerTexts(), (QStringList{"Return Put It Up", "Alt+Return Copy Into the Show", "Ctrl+Return Blind", "Esc Clear"}));
    // The show's part and the folders' part each report being empty, show first. Before this the
    // two show items had tiles, so only the folders' message was there.
    rig.store().drawer().setKind(MediaDrawerKind::loops);
    rig.settle();
    EXPECT_EQ(view.messages(), (QStringList{"No loops in the show.", "Nothing indexed yet. Add media folders in Settings ▸ Media."}));
    rig.store().drawer().setKind(MediaDrawerKind::videos);
    // With words typed, the two browsing messages give way to a single one that quotes the words
    // and names the kind.
    rig.type("blue");
    rig.clock.advance(0.12);
    rig.settle();
    EXPECT_EQ(view.messages(), QStringList{"Nothing found for “blue” in Videos. Try other words."});
}

// With media search set up, the footer ends in the compact Subscriptions button; it opens the window.
TEST(MediaDrawerView, TheFooterOffersTheSubscriptionsWindow) {
    DrawerRig rig;
    MediaDrawerView& view = rig.open();
    QStringList opened;
    // Takes down the id of the window asked for, so the click can be checked without a window
    // being built.
    view.setOpenWindow([&](const QString& id) { opened << id; });
    view.show();
    rig.settle();
    auto* button = view.findChild<SubscriptionsButton*>();
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->text(), "Subscriptions…");
    EXPECT_EQ(button->iconSize(), QSize(12, 12)) << "its compact form";
    // The button's right edge is measured in the view's own coordinates and may stop at most 14
    // pixels short of the view's edge.
    EXPECT_GE(button->mapTo(&view, QPoint()).x() + button->width(), view.width() - 14) << "at the footer's right end";
    button->click();
    EXPECT_EQ(opened, QStringList{"subscriptions"});
    EXPECT_TRUE(view.grab().save(uitest::keptPictures(rig.temp) + "/drawer-subscriptions.png"));

    // Takes the search from the store only; the rig keeps its own pointer and can still stop it
    // and close the index at the end. The signal is emitted by hand so that the drawer reads the
    // store again.
    rig.store().setMediaSearch(nullptr);
    emit rig.store().fieldChanged(ShowStore::Field::show);
    rig.settle();
    EXPECT_FALSE(button->isVisible()) << "without media search, nothing on the footer's right";
}

TEST(DrawerTexts, TilesHelpsAndSentences) {
    IndexedMedia video;
    video.name = "Sunrise";
    video.kind = IndexedMedia::Kind::video;
    video.width = 1920;
    video.height = 1080;
    EXPECT_EQ(DrawerTexts::folderDetail(video, "A, B"), "Video · 16:9 · A, B");
    // Without a width there is no aspect to reduce, and an empty folder text adds nothing: each
    // missing part goes together with its dot, leaving just "Video". Before, 1920 × 1080 became
    // 16:9.
    video.width.reset();
    EXPECT_EQ(DrawerTexts::folderDetail(video, ""), "Video");

    MediaItem clip;
    clip.kind = MediaItem::Kind::video;
    clip.duration = 20;
    // From 2.0 s to 12.6 s is 10.6 s of play, shown as 0:11 and so not cut down to 0:10.
    clip.trim = ScreenVideoTrim{2.0, 12.6, 0, 0};
    EXPECT_EQ(mediaDurationText(*DrawerTexts::playedLength(clip)), "0:11");
    // A start of 15 s after an end of 12 s would give −3 s; the length stops at zero.
    clip.trim = ScreenVideoTrim{15, 12, 0, 0};
    EXPECT_EQ(mediaDurationText(*DrawerTexts::playedLength(clip)), "0:00");
    // The trim is still set here, but without the clip's own length no played length is given.
    clip.duration.reset();
    EXPECT_FALSE(DrawerTexts::playedLength(clip));

    EXPECT_EQ(DrawerTexts::putUpHelp(QString("Main Screen · Left")), "Double-click to put it on Main Screen · Left.");
    EXPECT_EQ(DrawerTexts::putUpHelp(std::nullopt), "Double-click to copy it into the show.");
    // The first flag stands for a lit tile that can be put up, the second for one that can be
    // copied. When only copying is possible, plain Return does the copying and the hint says so.
    EXPECT_EQ(DrawerTexts::keyHints(false, false), QStringList{"Esc Clear"});
    EXPECT_EQ(DrawerTexts::keyHints(false, true), (QStringList{"Return Copy Into the Show", "Esc Clear"}));
    EXPECT_EQ(DrawerTexts::keyHints(true, false), (QStringList{"Return Put It Up", "Ctrl+Return Blind", "Esc Clear"}));
    EXPECT_EQ(DrawerTexts::nothingFound("", MediaDrawerKind::all), "Nothing found for “”. Try other words.");
    EXPECT_EQ(DrawerTexts::nothingElse(MediaDrawerKind::pictures), "Nothing else in the media folders is pictures.");
    EXPECT_EQ(DrawerTexts::noShowMedia(MediaDrawerKind::all), "No pictures or videos in the show yet. Drop them on the window, or Import…");
    EXPECT_EQ(DrawerTexts::inUseMessage({"on the screens now"}), "It's on the screens now. Take it off there first, then delete it.");
    // A phrase that already starts with "on" stays as it is and the others get "in" before them;
    // commas part them, with "and" before the last.
    EXPECT_EQ(DrawerTexts::inUseMessage({"on the screens now", "the blind look", "the \u201cEaster\u201d scene"}),
              "It's on the screens now, in the blind look and in the \u201cEaster\u201d scene. Take it off there first, then delete it.");
    EXPECT_EQ(DrawerTexts::inUseMessage({"the \u201cEaster\u201d preset"}),
              "It's in the \u201cEaster\u201d preset. Take it off there first, then delete it.");
}

// Checks how the kind chip becomes search filters, and how a typed sentence and that chip are
// weighed when they disagree.
TEST(DrawerSearch, KindsAndSentences) {
    struct Case {
        MediaDrawerKind kind;
        std::set<IndexedMedia::Kind> kinds;
        bool loops;
    };
    const Case cases[] = {
        {MediaDrawerKind::all, {IndexedMedia::Kind::video, IndexedMedia::Kind::still}, false},
        {MediaDrawerKind::pictures, {IndexedMedia::Kind::still}, false},
        {MediaDrawerKind::videos, {IndexedMedia::Kind::video}, false},
        {MediaDrawerKind::loops, {IndexedMedia::Kind::video}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawText(c.kind).toStdString());
        const MediaSearchFilters f = DrawerSearch::searchFilters(c.kind);
        EXPECT_EQ(f.kinds, c.kinds);
        EXPECT_EQ(f.loopsOnly, c.loops);
        EXPECT_FALSE(f.aspect);
        EXPECT_FALSE(f.color);
    }
    DrawerRig rig;
    rig.addPicture("blue sky", Qt::blue);
    rig.index();
    const MediaIndexer* indexer = rig.search->indexer();
    // Two words are words; three are a sentence, whose kinds the chip overrides.
    EXPECT_TRUE(DrawerSearch::searchWords("blue videos", MediaDrawerKind::all, indexer, {}).understood.isEmpty());
    const DrawerSearchAnswer sentence = DrawerSearch::searchWords("slow blue videos", MediaDrawerKind::all, indexer, {});
    EXPECT_FALSE(sentence.understood.isEmpty());
    EXPECT_EQ(sentence.used.kinds, (std::set{IndexedMedia::Kind::video}));
    // The sentence asks for videos and the chip for pictures: the chip wins, so only stills are
    // searched.
    const DrawerSearchAnswer pictures = DrawerSearch::searchWords("slow blue videos", MediaDrawerKind::pictures, indexer, {});
    EXPECT_EQ(pictures.used.kinds, (std::set{IndexedMedia::Kind::still}));
    const DrawerSearchAnswer loops = DrawerSearch::searchWords("slow blue videos", MediaDrawerKind::loops, indexer, {});
    EXPECT_TRUE(loops.used.loopsOnly);
    // Without an indexer the answer is empty, so this call may be made before there is an index.
    EXPECT_TRUE(DrawerSearch::searchWords("blue", MediaDrawerKind::all, nullptr, {}).found.empty());
}

// A real clip of `seconds` in the rig's folder; false when ffmpeg could not make it.
bool addVideo(DrawerRig& rig, const QString& name, int seconds) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                            "testsrc=size=64x36:rate=10", "-t", QString::number(seconds), "-pix_fmt", "yuv420p",
                            rig.folder + "/" + name + ".mp4"});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) return false;
    // Clips count as pictures too: index() waits until the index holds this many items and would
    // otherwise go on before the clip was read. A failed clip is not counted.
    ++rig.pictures;
    return true;
}

TEST(MediaDrawerView, SentencesFindWhatTheyWereReadAs) {
    // No name holds a word of the sentences: only their reading can find these.
    DrawerRig rig;
    // The lengths lie on both sides of the limits asked for: 4, 7 and 10 s are within 20 s, only 4
    // s is within 5 s, and only 30 s is over 20 s.
    for (const auto& [name, seconds] : {std::pair{"Sunrise", 4}, std::pair{"Waves", 7}, std::pair{"Candles", 10},
                                        std::pair{"Harvest", 30}})
        ASSERT_TRUE(addVideo(rig, name, seconds));
    rig.addPicture("Autumn leaves", QColor(255, 128, 0));
    rig.addPicture("blue sky", Qt::blue);
    MediaDrawerView& view = rig.open();
    struct Case {
        QString text;
        std::set<std::string> found;
        QString readAs;  // empty: no reading shown
    };
    const Case cases[] = {
        {"short video clips", {"Sunrise", "Waves", "Candles"}, "Read as: video, length ≤ 20 s"},
        {"short clips", {"Sunrise", "Waves", "Candles"}, "Read as: video, length ≤ 20 s"},
        {"videos under 5 seconds", {"Sunrise"}, "Read as: video, length ≤ 5 s"},
        {"videos longer than 20 seconds", {"Harvest"}, "Read as: video, length ≥ 20 s"},
        {"orange", {"Autumn leaves"}, "Read as: orange"},
        {"orange pictures", {"Autumn leaves"}, "Read as: stills, orange"},
        {"short sunrise clips", {"Sunrise"}, "Read as: video, length ≤ 20 s"},
        // The words find it by name: nothing is read into them.
        {"blue", {"blue sky"}, ""},
        // Words the reader does not know still have to be found.
        {"short clips of fireworks", {}, "Read as: video, length ≤ 20 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        rig.type(c.text);
        // Just past the typing wait, taken from the constant so that this test follows when the
        // wait is changed.
        rig.clock.advance(DrawerSearch::typingWait + 0.01);
        rig.settle();
        // Compared as a set, because the ranking of the results is not what is tested here.
        std::set<std::string> names;
        for (const MediaSearchResult& r : view.found()) names.insert(r.item.name.toStdString());
        EXPECT_EQ(names, c.found);
        if (c.readAs.isEmpty()) {
            EXPECT_TRUE(view.understood().isEmpty()) << view.understood().join(", ").toStdString();
        } else {
            EXPECT_TRUE(view.messages().contains(c.readAs)) << view.messages().join(" | ").toStdString();
        }
    }
}

// The bar sits so that dragging up, a negative dy, makes the drawer taller: 250 − (−40) is 290.
// 250 − 200 is 50 and is raised to 160; 700 + 10 and 250 + 1000 are both lowered to 560. A start
// that is not a number gives 290, as a start of 250 would.
TEST(DrawerResizeBar, DraggedHeightsStayWithinTheLimits) {
    struct Case {
        double start, dy, height;
    };
    const Case cases[] = {{250, -40, 290}, {250, 200, 160}, {700, -10, 560}, {250, -1000, 560},
                          {std::numeric_limits<double>::quiet_NaN(), -40, 290}};
    for (const Case& c : cases) EXPECT_EQ(DrawerResizeBar::draggedHeight(c.start, c.dy, 160, 560), c.height);
}

}  // namespace lumora::drawerview

namespace lumora::drawerview {

TEST(MediaDrawerView, ImportKeepsTheGoodFilesAndShowsTheFirstProblem) {
    DrawerRig rig;
    MediaDrawerView& view = rig.open();
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::green);
    const QString good = rig.temp.path() + "/green.png";
    image.save(good);
    const QString bad = rig.temp.path() + "/broken.png";
    QFile f(bad);
    // Text under a picture's name gets past a check of the extension and fails only when it is
    // read. It is closed before the import so that the bytes are on disk.
    f.open(QIODevice::WriteOnly);
    f.write("not a picture");
    f.close();
    view.importFiles({good, bad});
    EXPECT_TRUE(view.importing());
    for (int i = 0; i < 300 && view.importing(); ++i) QTest::qWait(10);
    EXPECT_FALSE(view.importing());
    // The two show items and green.png: the broken file neither joins them nor stops the good one.
    EXPECT_EQ(rig.store().show().media.size(), 3u);
    ASSERT_TRUE(view.problem());
    EXPECT_TRUE(view.problem()->contains("broken.png")) << view.problem()->toStdString();
    // The problem is shown in the footer, and once it is dismissed the key hints can be read there
    // again.
    EXPECT_TRUE(view.footerTexts().contains(*view.problem()));
    view.dismissProblem();
    EXPECT_TRUE(view.footerTexts().contains("Esc Clear"));
}

}  // namespace lumora::drawerview

namespace lumora::drawerview {

// A folder tile carries the badge of its local copy's state from the start, a show tile only once
// its item has an origin to be copied from.
TEST(MediaDrawerView, LocalCopyBadgesOnFolderTilesAndSharedShowTiles) {
    DrawerRig rig;
    const QString blue = rig.addPicture("blue sky", Qt::blue);
    MediaDrawerView& view = rig.open();
    const QString own(64, QLatin1Char('a'));
    ASSERT_TRUE(view.tile(blue) && view.tile(own));
    ASSERT_TRUE(view.tile(blue)->tile().hotBadge);
    EXPECT_EQ(view.tile(blue)->tile().hotBadge, hotStateBadgeLook(rig.store().hotState(*rig.search->indexer()->store().item(blue)), true));
    EXPECT_FALSE(view.tile(own)->tile().hotBadge) << "a file copied into the show has no share to tell of";

    // Gives the show's first item, 'a', an origin on a share. Its hash stays the same, so the same
    // id finds its tile again.
    ShowFile show = rig.store().show();
    show.media.front().origin = QStringList{"/mnt/share/Cross.png"};
    rig.store().setShow(std::move(show));
    rig.settle();
    // The tile is looked up anew, as the show change may have replaced the widget an earlier
    // pointer led to.
    ASSERT_TRUE(view.tile(own));
    ASSERT_TRUE(view.tile(own)->tile().hotBadge);
    EXPECT_EQ(*view.tile(own)->tile().hotBadge, *hotStateBadgeLook(rig.store().hotState(*rig.store().mediaItem(own)), true));
}

}  // namespace lumora::drawerview
