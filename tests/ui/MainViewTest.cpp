/*
 * Drives a whole MainView against a test store and checks what an operator would meet: the lock,
 * layout editing, shortcuts, banners, the patch window and files dropped on the window. A fresh
 * view is built for each test, and its problem alerts are caught in a list instead of a dialog.
 * Drops are handled through the event loop, so the tests hand in paths and then wait until
 * handlingDrops turns false. Some tests swap in their own importers to see the routing alone;
 * others use the real readers and must clear what they leave in the fixture library.
 */
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QProcess>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QComboBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ChartPdfs.h"
#include "fixtures/FixtureLibrary.h"
#include "fixtures/ProfileFileName.h"
#include "model/rig/FixtureProfile.h"
#include "store/ShowStore.h"
#include "ui/chart/ChartImportView.h"
#include "ui/patch/PatchWindow.h"
#include "ui/stage/Banners.h"
#include "ui/kit/CompactLabel.h"
#include "ui/main/MainView.h"
#include "fixtures/BuiltInProfiles.h"
#include "media/show/MediaImportService.h"
#include "support/QuietStore.h"
#include "ui/stage/LineUpSheet.h"
#include "ui/stage/StageArea.h"
#include "ui/stage/StageToolbar.h"
#include "ui/main/TopBar.h"
#include "ui/media/LookChangeBanner.h"
#include "ui/paste/LookNoticeBanner.h"
#include "UiTestSupport.h"
#include "WindowTestSupport.h"

using namespace lumora;

namespace {

// The view is declared after the window, so it is destroyed first, while the store it was built on
// still lives.
struct MainViewFixture : ::testing::Test {
    uitest::Window w;
    std::unique_ptr<MainView> view;
    QStringList alerts;
    QTemporaryDir dir;

    void SetUp() override {
        view = std::make_unique<MainView>(w.env, false);
        // An alert is kept as "title|message". The hook belongs to this one view, so a test that
        // builds another and expects alerts must set it again.
        view->presentProblem = [this](const QString& title, const QString& message) { alerts << title + "|" + message; };
        view->resize(1440, 900);
    }
    // Makes the parent folders too, so a name may carry a path; that matters for OFL files, whose
    // folder is read as the maker. The file is closed, and so written out, when f goes out of
    // scope.
    QString file(const QString& name, const QByteArray& bytes = "{}") {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    // The flag is the answer expected from importDroppedFiles: false when the window refuses the
    // drop outright. A file that is taken but can't be read still counts as taken, and shows up in
    // the alerts.
    void drop(const QStringList& paths, bool taken = true) {
        EXPECT_EQ(view->importDroppedFiles(paths), taken);
        waitForDrops();
    }
    // A chart is read in a process of its own: the loop runs until the drops are handled (a bounded
    // wait for that process, never for a time to pass).
    void waitForDrops() {
        // Looks every 5 ms and gives up after 20 s. Both ways leave the loop alike, so the check
        // at the end tells a finished drop from one that ran out of time.
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!view->handlingDrops()) loop.quit();
        });
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        poll.start(5);
        loop.exec();
        EXPECT_FALSE(view->handlingDrops());
    }
};

// Stands in for a reader's own error: its text is expected in the alert, after the file's name.
struct Refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace

TEST_F(MainViewFixture, ANewWindowStartsInFrontWithAcrossAndHeight) {
    MainViewState& s = *view->state();
    EXPECT_EQ(s.tool(), StageTool::select);
    EXPECT_EQ(s.cameraMode(), CameraMode::front);
    EXPECT_EQ(s.axes(), (std::set<StageAxis>{StageAxis::across, StageAxis::height}));
    // Depth alone is set, yet perspective is expected to give across and depth, and the return to
    // front across and height again: a change of camera mode doesn't simply keep the set as it
    // was.
    s.setAxes({StageAxis::depth});
    s.setCameraMode(CameraMode::perspective);
    EXPECT_EQ(s.axes(), (std::set<StageAxis>{StageAxis::across, StageAxis::depth}));
    s.setCameraMode(CameraMode::front);
    EXPECT_EQ(s.axes(), (std::set<StageAxis>{StageAxis::across, StageAxis::height}));
}

TEST_F(MainViewFixture, LockingEndsLayoutEditingAndHidesTheEditingParts) {
    // Child widgets count as hidden until their window is first shown, so without this the
    // isHidden checks would say nothing about the lock.
    view->show();
    view->state()->setEditingLayout(true);
    // Switched on before the lock, so that the last part can tell a strip put back as it was from
    // one that is off by default.
    view->state()->setShowMonitor(true);
    EXPECT_FALSE(view->stageArea()->monitorStrip()->isHidden());
    w.store().setLocked(true);
    EXPECT_FALSE(view->state()->editingLayout());
    EXPECT_TRUE(view->inspector()->isHidden());
    EXPECT_TRUE(view->stageArea()->toolbar()->isHidden());
    EXPECT_TRUE(view->stageArea()->monitorStrip()->isHidden());
    EXPECT_FALSE(view->stageArea()->stack()->lockedViewPicker()->isHidden());
    EXPECT_TRUE(view->stageArea()->stack()->emptyRig()->isHidden());
    w.store().setLocked(false);
    EXPECT_FALSE(view->state()->editingLayout());  // unlocking does not bring it back
    EXPECT_FALSE(view->inspector()->isHidden());
    EXPECT_FALSE(view->stageArea()->monitorStrip()->isHidden());  // as it was
    EXPECT_TRUE(view->stageArea()->stack()->lockedViewPicker()->isHidden());
}

TEST_F(MainViewFixture, LeavingLayoutEditingClearsThePickedTruss) {
    // An id that belongs to no truss in the show is enough here, since the store is only asked to
    // hold and clear it.
    const QUuid truss = QUuid::createUuid();
    w.store().setPickedTruss(truss);
    view->state()->setEditingLayout(true);
    // Entering layout editing must keep the pick; without this check the last one could pass
    // because the pick was lost too early.
    EXPECT_EQ(w.store().pickedTruss(), truss);
    view->state()->setEditingLayout(false);
    EXPECT_FALSE(w.store().pickedTruss().has_value());
}

TEST_F(MainViewFixture, ShortcutsTheLockHoldsBackGoOnToTheApplication) {
    // The two flags are what handleShortcut should return with the window unlocked and locked.
    // True means the window used the key, false that it is left to the application.
    struct Case {
        const char* id;
        bool unlocked;
        bool locked;
    };
    // Blackout has to work under the lock as well, and an id nobody knows is turned down either
    // way.
    const Case cases[] = {
        {"window.editLayout", true, false}, {"vazari.busking", true, false}, {"view.libraryDrawer", true, false},
        {"vazari.blackout", true, true},    {"no.such.action", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The round before ended locked, so each one sets the lock again.
        w.store().setLocked(false);
        EXPECT_EQ(view->handleShortcut(c.id), c.unlocked);
        w.store().setLocked(true);
        EXPECT_EQ(view->handleShortcut(c.id), c.locked);
    }
    // The busking key is pressed twice but opens its window once: the press under the lock did
    // nothing.
    EXPECT_EQ(w.opened, QStringList{"busking"});
}

TEST_F(MainViewFixture, TheEditLayoutKeyFlipsLayoutEditing) {
    EXPECT_TRUE(view->handleShortcut("window.editLayout"));
    EXPECT_TRUE(view->state()->editingLayout());
    // The active tool is move while the layout is edited, though no tool was chosen here.
    EXPECT_EQ(view->state()->activeTool(), StageTool::move);
    EXPECT_TRUE(view->handleShortcut("window.editLayout"));
    EXPECT_FALSE(view->state()->editingLayout());
}

TEST_F(MainViewFixture, DropsAreRefusedWhileLocked) {
    w.store().setLocked(true);
    // Refused as a whole and in silence: no file is read, no problem is kept and the patch stays
    // shut.
    drop({file("fixtures/acme/spot-300.json")}, false);
    EXPECT_FALSE(view->dropProblem().has_value());
    EXPECT_FALSE(view->state()->showPatch());
}

TEST_F(MainViewFixture, AFixtureDefinitionIsSavedAndThePatchOpens) {
    QString seenMaker, seenKey;
    // Starts from importers that are unavailable and fills in the one under test, so a file sent
    // to the wrong reader can't pass as read.
    DropImporters importers = DropImporters::unavailable();
    importers.ofl = [&](const QByteArray&, const QString& maker, const QString& key) {
        seenMaker = maker;
        seenKey = key;
        FixtureProfile p;
        // For fixtures/acme/spot-300.json the maker is the folder, "acme", and the key is the file
        // name without its ending, "spot-300".
        p.id = "ofl/" + maker + "/" + key;
        return p;
    };
    view->setImporters(importers);
    drop({file("fixtures/acme/spot-300.json")});
    EXPECT_EQ(seenMaker, "acme");
    EXPECT_EQ(seenKey, "spot-300");
    EXPECT_TRUE(view->state()->showPatch());
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(MainViewFixture, OnlyTheLastProblemOfADropIsShown) {
    // This store reads no media: the picture's refusal is a problem, but not the last one.
    DropImporters importers = DropImporters::unavailable();
    // The return type is written out because a body that only throws would otherwise be taken to
    // return void.
    importers.ofl = [](const QByteArray&, const QString&, const QString&) -> FixtureProfile {
        throw Refusal("not an OFL fixture (expected a JSON object)");
    };
    importers.qlc = [](const QByteArray&) -> FixtureProfile { throw Refusal("not a QLC+ fixture definition"); };
    view->setImporters(importers);
    // The order matters: Spot.QXF comes last, so its refusal is the one shown. Its ending in
    // capitals still finds the qlc reader.
    drop({file("photo.png"), file("notes.json"), file("readme.txt"), file("Spot.QXF")});
    EXPECT_TRUE(w.store().show().media.empty());
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0], "Couldn't read that file|Spot.QXF: not a QLC+ fixture definition");
    EXPECT_FALSE(view->state()->showPatch());

    // Dropped by itself, the same notes.json does reach the alert, so its silence above came from
    // its place in the drop.
    alerts.clear();
    drop({file("notes.json")});
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0], "Couldn't read that file|notes.json: not an OFL fixture (expected a JSON object)");
}

TEST_F(MainViewFixture, ATooLargeDefinitionIsRefusedBeforeItsReaderRuns) {
    bool read = false;
    DropImporters importers = DropImporters::unavailable();
    importers.ofl = [&](const QByteArray&, const QString&, const QString&) {
        read = true;
        return FixtureProfile();
    };
    view->setImporters(importers);
    const QString path = file("huge.json", QByteArray());
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One byte over the limit is the smallest size that must be refused. Resizing sets the
        // length without the test having to build that much data.
        ASSERT_TRUE(f.resize(DropRouting::kMaxFileBytes + 1));
    }
    drop({path});
    EXPECT_FALSE(read);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].startsWith("Couldn't read that file|huge.json: ")) << alerts[0].toStdString();
    EXPECT_TRUE(alerts[0].contains("too large"));
}

TEST_F(MainViewFixture, ChartsOpenForReviewTheLastOneLeftUnderReview) {
    DropImporters importers = DropImporters::unavailable();
    QStringList read;
    // This reader answers at once, inside the call. It is handed the name without its ending,
    // while the review's source keeps the full "Second.PDF".
    importers.chart = [&](const QByteArray&, const QString& name, QObject*, DropImporters::ChartDone done) {
        read << name;
        ChartImporter::Draft d;
        d.warnings = {name + " warning"};
        done(d);
    };
    view->setImporters(importers);
    drop({file("First.pdf"), file("Second.PDF")});
    EXPECT_EQ(read, (QStringList{"First", "Second"}));
    ASSERT_TRUE(view->chartReview().has_value());
    EXPECT_EQ(view->chartReview()->source, "Second.PDF");
    EXPECT_EQ(view->chartReview()->draft.warnings, QStringList{"Second warning"});
    ASSERT_NE(view->chartSheet(), nullptr);
    EXPECT_EQ(view->chartSheet()->warningTexts(), QStringList{"\u2022 Second warning"});
    view->chartSheet()->cancelButton()->click();
    // Lets the sheet's closing run to its end before the review is looked at.
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->chartReview().has_value());
}

// While a chart is read the windows go on, and a later drop waits its turn.
TEST_F(MainViewFixture, ADropMadeWhileAChartIsReadWaitsItsTurn) {
    DropImporters importers = DropImporters::unavailable();
    DropImporters::ChartDone pending;
    QStringList order;
    importers.chart = [&](const QByteArray&, const QString& name, QObject*, DropImporters::ChartDone done) {
        order << name;
        // The answer is held back, so the chart stays under way until the test itself calls
        // pending.
        pending = std::move(done);
    };
    importers.ofl = [&](const QByteArray&, const QString&, const QString& key) {
        order << key;
        FixtureProfile p;
        p.id = "ofl/acme/" + key;
        return p;
    };
    view->setImporters(importers);
    // Not through drop(), which would wait for a chart that can't finish yet and fail after 20 s.
    EXPECT_TRUE(view->importDroppedFiles({file("Chart.pdf"), file("acme/first.json")}));
    EXPECT_TRUE(view->importDroppedFiles({file("acme/second.json")}));
    QCoreApplication::processEvents();
    // Neither first.json from the same drop nor second.json from the later one may overtake the
    // chart.
    EXPECT_EQ(order, QStringList{"Chart"});
    EXPECT_TRUE(view->handlingDrops());
    ASSERT_TRUE(pending);
    // A string instead of a draft is how a reader reports failure. The files behind it are still
    // read, and in the order they were dropped.
    pending(QStringLiteral("That PDF is too large or too complex to read."));
    waitForDrops();
    EXPECT_EQ(order, (QStringList{"Chart", "first", "second"}));
    EXPECT_EQ(alerts, QStringList{"Couldn't read that file|Chart.pdf: That PDF is too large or too complex to read."});
}

TEST_F(MainViewFixture, TheEmptyRigCallOpensThePatch) {
    view->show();
    EmptyRig* rig = view->stageArea()->stack()->emptyRig();
    ASSERT_FALSE(rig->isHidden());
    rig->addButton()->click();
    EXPECT_TRUE(view->state()->showPatch());
    // One click: the patch window with its add sheet open.
    auto* patch = static_cast<PatchWindow*>(view->patchWindow());
    ASSERT_NE(patch, nullptr);
    EXPECT_TRUE(patch->isVisible());
    ASSERT_NE(patch->sheet(), nullptr);
    EXPECT_TRUE(patch->sheet()->isVisible());
    // Asked again while the window stays open, the sheet comes back.
    patch->sheet()->close();
    rig->addButton()->click();
    ASSERT_NE(patch->sheet(), nullptr);
    EXPECT_TRUE(patch->sheet()->isVisible());
    // The patch asked for otherwise opens without the sheet.
    delete patch;
    ASSERT_FALSE(view->state()->showPatch());
    view->state()->setShowPatch(true);
    patch = static_cast<PatchWindow*>(view->patchWindow());
    ASSERT_NE(patch, nullptr);
    EXPECT_EQ(patch->sheet(), nullptr);
    // The call to add fixtures is for an empty rig, so the first fixture takes it away.
    w.store().changeShow([](ShowFile& s) { s.fixtures.push_back(uitest::patched(1, "Spot", 1, 1)); });
    EXPECT_TRUE(rig->isHidden());
}

TEST_F(MainViewFixture, BlindShowsItsBannerAndFrameUnlessLocked) {
    view->show();
    StageStack* stack = view->stageArea()->stack();
    EXPECT_FALSE(stack->showsBlindFrame());
    EXPECT_TRUE(stack->blindBanner()->isHidden());
    w.store().enterBlind();
    EXPECT_TRUE(stack->showsBlindFrame());
    EXPECT_FALSE(stack->blindBanner()->isHidden());
    // The lock hides the signs of Blind but doesn't end it: after unlocking, the banner's discard
    // button still has a blind state to drop.
    w.store().setLocked(true);
    EXPECT_FALSE(stack->showsBlindFrame());
    EXPECT_TRUE(stack->blindBanner()->isHidden());
    w.store().setLocked(false);
    stack->blindBanner()->discardButton()->click();
    EXPECT_FALSE(w.store().blind().has_value());
    EXPECT_TRUE(stack->blindBanner()->isHidden());
}

// One banner stack over the stage, 10 below its top: Blind's, the look change's, the look notice's.
TEST_F(MainViewFixture, TheStagesBannerStackHoldsBlindThenTheLookBanners) {
    view->show();
    StageStack* stack = view->stageArea()->stack();
    QWidget* banners = stack->bannerStack();
    // The view and the stack must hand out the same two banners, not a pair each.
    ASSERT_EQ(view->lookChangeBanner(), stack->lookChangeBanner());
    ASSERT_EQ(view->lookNotice(), stack->lookNotice());
    QLayout* column = banners->layout();
    ASSERT_EQ(column->count(), 3);
    EXPECT_EQ(column->itemAt(0)->widget(), stack->blindBanner());
    EXPECT_EQ(column->itemAt(1)->widget(), static_cast<QWidget*>(stack->lookChangeBanner()));
    EXPECT_EQ(column->itemAt(2)->widget(), static_cast<QWidget*>(stack->lookNotice()));

    w.store().enterBlind();
    w.store().postLookNotice("Nothing copied yet: select a fixture and press Ctrl+C.");
    // Geometry is set when the layout runs, which happens on the event loop; read sooner, it would
    // be stale.
    QApplication::processEvents();
    ASSERT_FALSE(stack->lookNotice()->isHidden());
    EXPECT_EQ(banners->geometry().top(), 10);
    const QRect blind = stack->blindBanner()->geometry(), notice = stack->lookNotice()->geometry();
    // QRect::bottom() is the last row inside the rectangle: a banner 30 high at 0 has its bottom
    // at 29, so the notice must start at 37 or lower. The look change's banner lies between the
    // two in the column, but isn't up here.
    EXPECT_GE(notice.top(), blind.bottom() + 8) << "the notice stands under Blind's banner";
    // Off by one is allowed, because the centre of an even width is rounded to a whole pixel.
    EXPECT_LE(std::abs(notice.center().x() - blind.center().x()), 1) << "both centred";
    EXPECT_GE(banners->height(), notice.bottom());
    QTemporaryDir temp;
    view->grab().save(uitest::keptPictures(temp) + "/stage-banners.png");
}

TEST_F(MainViewFixture, TheLibraryKeyFlipsTheToolbarsToggleAndShowsTheDrawer) {
    view->show();
    StageToolbar* toolbar = view->stageArea()->toolbar();
    EXPECT_FALSE(toolbar->libraryToggle()->isChecked());
    EXPECT_TRUE(view->stageArea()->drawer()->isHidden());
    EXPECT_TRUE(view->handleShortcut("view.libraryDrawer"));
    EXPECT_TRUE(toolbar->libraryToggle()->isChecked());
    EXPECT_TRUE(toolbar->libraryToggle()->toolTip().contains("Hide the media library"));
    EXPECT_FALSE(view->stageArea()->drawer()->isHidden());
    // The way back goes by mouse, so key and button are seen to work on the same state.
    toolbar->libraryToggle()->click();
    EXPECT_TRUE(view->stageArea()->drawer()->isHidden());
}

// The console's own readers: a dropped definition reaches the library as a profile, a refused one
// and a chart the alert, each in the reader's words.
TEST_F(MainViewFixture, DroppedDefinitionsGoThroughTheImportersIntoTheLibrary) {
    FixtureLibrary& library = w.store().library();
    // Asks the library anew at each call, so it can be used before and after a change.
    const auto has = [&](const QString& id) {
        for (const FixtureProfile& p : library.imported())
            if (p.id == id) return true;
        return false;
    };
    // The two ids are made differently: the OFL one from the folder and file name,
    // ofl/acme/spot-300, the QLC+ one from the maker and model inside the file, qlc/Acme/Wash,
    // with the folder "qxf" playing no part.
    drop({file("fixtures/acme/spot-300.json", R"({"name": "Spot 300", "modes": [{"name": "1ch", "channels": ["Dimmer"]}]})"),
          file("qxf/Wash.QXF", "<FixtureDefinition><Manufacturer>Acme</Manufacturer><Model>Wash</Model>"
                               "<Mode Name=\"M\"><Channel>Dimmer</Channel></Mode></FixtureDefinition>")});
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join('\n').toStdString();
    EXPECT_TRUE(view->state()->showPatch());
    ASSERT_TRUE(has("ofl/acme/spot-300"));
    ASSERT_TRUE(has("qlc/Acme/Wash"));
    for (const FixtureProfile& p : library.imported()) {
        if (p.id == "ofl/acme/spot-300") {
            // The JSON names no maker, so this comes from the folder "acme", with a capital for
            // display; the id keeps it as written.
            EXPECT_EQ(p.manufacturer, "Acme");
        }
    }

    const QString big = file("big.qxf");
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 5 MB, above the 4 MB the message speaks of, so the contents never come into it.
        ASSERT_TRUE(f.resize(5 * 1024 * 1024));
    }
    // The cells multiply to 100000 × 100000 × 100 = 1000000000000, far more than a 32-bit int
    // holds, so the right number in the message also shows that the count didn't overflow. The PDF
    // has a header and nothing after it.
    const std::vector<std::pair<QStringList, QString>> refusals{
        {{file("bad.qxf", "<FixtureDef/>")}, "bad.qxf: not a QLC+ fixture definition"},
        {{file("cells.json", R"({"name": "X", "modes": [], "matrix": {"pixelCount": [100000, 100000, 100]}})")},
         "cells.json: The fixture has 1000000000000 pixel cells; the console drives at most 512."},
        {{big}, "big.qxf: The file is too large to read (over 4 MB)."},
        {{file("Chart.pdf", "%PDF-1.4")}, "Chart.pdf: That isn't a PDF this computer can read."},
    };
    for (const auto& [paths, problem] : refusals) {
        alerts.clear();
        // Each file is dropped by itself, since a drop of several would show just the last
        // problem.
        drop(paths);
        EXPECT_EQ(alerts, QStringList{"Couldn't read that file|" + problem});
    }
    // Goes through a copy, because deleteProfile changes the list being read. Only the two
    // profiles made here are removed.
    for (const FixtureProfile& p : std::vector<FixtureProfile>(library.imported()))
        if (p.id == "ofl/acme/spot-300" || p.id == "qlc/Acme/Wash") library.deleteProfile(p);
}

// The inspector's and the patch window's "Line Up with the Room…" both reach the one sheet.
TEST_F(MainViewFixture, LineUpFromTheInspectorOpensTheSheetForThatMover) {
    ShowFile show = w.store().show();
    const FixtureProfile& wash = builtInMovingWash();
    // The show carries the profile itself, and the head names it by id along with one of its
    // modes; without that match the fixture would have no known channels to line up.
    show.profiles[wash.id] = wash;
    PatchedFixture head = uitest::patched(1, "Wash", 1, 1);
    head.profileID = wash.id;
    head.mode = wash.modes.front().name;
    show.fixtures = {head};
    w.store().setShow(std::move(show));
    w.store().pushRig();
    w.store().setSelection({head.id});
    // Built after the show and the selection are in place, so the inspector has the mover from the
    // start. The new view exists before the old one is destroyed.
    view = std::make_unique<MainView>(w.env, false);
    QCoreApplication::processEvents();
    auto* lineUp = view->findChild<QPushButton*>(QStringLiteral("lineUp"));
    ASSERT_TRUE(lineUp);
    ASSERT_TRUE(lineUp->isEnabled());
    lineUp->click();
    QCoreApplication::processEvents();
    // Exactly one sheet: none would mean the button isn't wired, two that a click opens it twice.
    EXPECT_EQ(view->findChildren<LineUpSheet*>().size(), 1);
}

// A rig with no hazer shows no haze button, however often the top bar lays itself out.
TEST_F(MainViewFixture, TheHazeButtonStaysAwayWithoutAHazer) {
    view->show();
    QCoreApplication::processEvents();
    QPushButton* haze = nullptr;
    for (auto* b : view->findChildren<QPushButton*>())
        if (b->toolTip().startsWith("Haze:")) haze = b;
    // The button must exist and be hidden. If its tooltip were reworded the search would find
    // nothing, and this stops the test instead of letting it read a null pointer.
    ASSERT_TRUE(haze);
    EXPECT_TRUE(haze->isHidden());
}

namespace {

// A maker's chart: two mode columns, the 8CH one with slots 6 and 8 left out.
QByteArray droppableChart() {
    chartpdf::DrawnPage page;
    // Puts words on one row, each at its own distance from the left, since a chart's columns are
    // told by where the words stand.
    const auto line = [&](double top, std::vector<std::pair<double, QString>> words) {
        for (auto& [x, text] : words) page.words.push_back({x, top, text});
    };
    line(40, {{250, "Chauvet"}, {295, "SlimPAR"}, {340, "56"}});
    line(80, {{72, "4CH"}, {102, "8CH"}, {180, "Value"}, {250, "Function"}});
    const QStringList colours{"Red", "Green", "Blue", "Dimmer"};
    // Rows are 13 apart: the four colour rows stand at 96, 109, 122 and 135, and the loop leaves
    // top at 148 for the strobe.
    double top = 96;
    for (int i = 0; i < 4; ++i, top += 13)
        line(top, {{76, QString::number(i + 1)}, {106, QString::number(i + 1)}, {180, "0-255"}, {250, colours[i]}});
    // A number at 106 stands under 8CH alone, as the 4CH column is at 76. So slots 5 and 7 belong
    // to the wider mode, and 6 and 8 get no row.
    line(top, {{106, "5"}, {250, "Strobe"}});
    // A row with no slot number carries on the channel above it: 0-9 and 10-255 are ranges of the
    // strobe in slot 5.
    line(top += 13, {{180, "0-9"}, {250, "Open"}});
    line(top += 13, {{180, "10-255"}, {250, "Strobe,"}, {285, "slow"}, {310, "to"}, {325, "fast"}});
    line(top += 13, {{106, "7"}, {180, "0-255"}, {250, "Macros"}});
    return chartpdf::drawPdf({page}).pdf;
}

// Follows from the chart's heading, "Chauvet SlimPAR 56": lower case, joined with hyphens.
const QString kChartID = "chart/chauvet-slimpar-56";

// The chart sheet's save, with the patch window's opening held until the test runs it.
struct HeldTasks {
    std::vector<std::pair<int, std::function<void()>>> tasks;
    void hold(MainView& view) {
        // Keeps each task with its delay and runs none of them. The view holds on to this object
        // through the lambda, so it has to be there whenever the view schedules something.
        view.later = [this](int ms, std::function<void()> task) { tasks.emplace_back(ms, std::move(task)); };
    }
};

// Tests that save the chart call this at the end, as they expect to find one profile in the
// library and a leftover would upset that. The loop reads a copy because deleting changes the
// list.
void forgetChart(FixtureLibrary& library) {
    for (const FixtureProfile& p : std::vector<FixtureProfile>(library.imported()))
        if (p.id == kChartID) library.deleteProfile(p);
}

}  // namespace

TEST_F(MainViewFixture, ADroppedPdfOpensItsReviewAndSaveOpensThePatch) {
    HeldTasks later;
    later.hold(*view);
    drop({file("SlimPAR 56.pdf", droppableChart())});
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join('\n').toStdString();
    ASSERT_TRUE(view->chartReview().has_value());
    EXPECT_EQ(view->chartReview()->source, "SlimPAR 56.pdf");
    ChartImportView* sheet = view->chartSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->profile().id, kChartID);
    // The chart's gaps come through as a warning: the mode has eight slots, and rows were found
    // for 1 to 5 and 7.
    EXPECT_EQ(sheet->warningTexts(), QStringList{"\u2022 8ch: no channel found for 6, 8 \u2014 left unused."});
    ASSERT_NE(sheet->modePicker(), nullptr);
    EXPECT_EQ(sheet->modePicker()->count(), 2);

    sheet->saveButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(view->chartSheet(), nullptr);
    EXPECT_FALSE(view->chartReview().has_value());
    FixtureLibrary& library = w.store().library();
    ASSERT_EQ(library.imported().size(), 1u);
    EXPECT_EQ(library.imported()[0].id, kChartID);
    // The patch window opens once the sheet has gone.
    ASSERT_EQ(later.tasks.size(), 1u);
    // The wait asked for is 400 ms; the test checks the number and runs the task by hand, so no
    // time passes.
    EXPECT_EQ(later.tasks[0].first, 400);
    EXPECT_FALSE(view->state()->showPatch());
    later.tasks[0].second();
    EXPECT_TRUE(view->state()->showPatch());
    EXPECT_NE(view->patchWindow(), nullptr);
    forgetChart(library);
}

// The library refusing the file is a sentence on the sheet, which keeps the operator's edits.
TEST_F(MainViewFixture, AChartThatCannotBeSavedSaysWhyAndKeepsItsSheet) {
    HeldTasks later;
    later.hold(*view);
    const QString blocked = w.store().library().folder() + "/" + *profileFileName(kChartID);
    // A folder stands where the profile's file should go, and the one inside it keeps it from
    // being empty, so it can't simply be replaced by a file.
    ASSERT_TRUE(QDir().mkpath(blocked + "/inside"));
    drop({file("SlimPAR 56.pdf", droppableChart())});
    ChartImportView* sheet = view->chartSheet();
    ASSERT_NE(sheet, nullptr);
    // The edit changes the model but not the id, so the save still aims at the blocked name.
    sheet->modelField()->setText("SlimPAR 56 USB");
    sheet->saveButton()->click();
    QCoreApplication::processEvents();
    // The very same sheet, not a new one filled in again.
    EXPECT_EQ(view->chartSheet(), sheet);
    EXPECT_FALSE(sheet->problemLabel()->isHidden());
    EXPECT_TRUE(sheet->problemLabel()->text().startsWith(
        "The profile \u201cChauvet SlimPAR 56 USB\u201d couldn\u2019t be saved to the fixture library ("))
        << sheet->problemLabel()->text().toStdString();
    EXPECT_EQ(sheet->profile().model, "SlimPAR 56 USB");
    EXPECT_TRUE(later.tasks.empty());
    // With the folder gone, the second click on the same sheet succeeds: a failed save must leave
    // it ready for another try.
    QDir(blocked).removeRecursively();
    sheet->saveButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(view->chartSheet(), nullptr);
    EXPECT_EQ(later.tasks.size(), 1u);
    forgetChart(w.store().library());
}

// A chart read again asks before it takes the place of the profile it made before; the old one
// goes to the trash.
TEST_F(MainViewFixture, SavingOverALibraryProfileAsksFirst) {
    HeldTasks later;
    later.hold(*view);
    FixtureLibrary& library = w.store().library();
    FixtureProfile old;
    old.id = kChartID;
    old.manufacturer = "Chauvet";
    // Same id as the chart's but another model, so that the name tells which of the two profiles
    // is in the library.
    old.model = "Old";
    library.save(old);
    QStringList asked;
    bool answer = false;
    // Takes the place of the question to the operator. It is given the profile already in the
    // library, and reads answer by reference, so the test can change its mind later.
    view->confirmReplace = [&](const FixtureProfile& inLibrary) {
        asked << inLibrary.model;
        return answer;
    };
    drop({file("SlimPAR 56.pdf", droppableChart())});
    ChartImportView* sheet = view->chartSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->saveButton()->click();
    EXPECT_EQ(asked, QStringList{"Old"});
    EXPECT_EQ(view->chartSheet(), sheet);
    // Saying no isn't a failure: the sheet stays, without a problem sentence, and the old profile
    // is untouched.
    EXPECT_TRUE(sheet->problemLabel()->isHidden());
    EXPECT_EQ(library.imported()[0].model, "Old");
    EXPECT_TRUE(later.tasks.empty());

    answer = true;
    sheet->saveButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(view->chartSheet(), nullptr);
    ASSERT_EQ(library.imported().size(), 1u);
    EXPECT_EQ(library.imported()[0].model, "SlimPAR 56");
    // Where a Linux desktop keeps trashed files, under the user's data folder.
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash/files";
    QStringList trashed;
    for (const QFileInfo& f : QDir(trash).entryInfoList(QDir::Files))
        if (f.fileName().startsWith("chart%2Fchauvet-slimpar-56")) trashed << f.absoluteFilePath();
    EXPECT_EQ(trashed.size(), 1);
    // A file left behind would be counted as well by the next run that uses the same trash.
    for (const QString& f : trashed) QFile::remove(f);
    forgetChart(library);
}

namespace {

// ffmpeg quietly; true when it made the file.
bool madeWithFfmpeg(const QStringList& arguments) {
    QProcess p;
    // -y overwrites without asking; a question would leave the process waiting for an answer that
    // never comes.
    p.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + arguments);
    // Waits up to two minutes. A program that can't be started, a crash and an error code all come
    // out as false.
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace

// Pictures and videos dropped on the window go through the store's real import, one after another,
// and a file that is no picture leaves the import's own sentence in the alert.
TEST_F(MainViewFixture, DroppedPicturesAndVideosBecomeTheShowsMedia) {
    StoreServices services;
    // The fixture's own store reads no media, so this test brings a store with the real import
    // service.
    services.media = std::make_shared<MediaImportService>();
    test::QuietStore importing(std::nullopt, std::move(services));
    WindowEnvironment env = w.env;
    // The environment is a copy with just the store exchanged; w.env stays as it was.
    env.store = importing.store.get();
    view = std::make_unique<MainView>(env, false);
    view->presentProblem = [this](const QString& title, const QString& message) { alerts << title + "|" + message; };

    const QString picture = dir.filePath("Sunrise.png");
    const QString video = dir.filePath("Welcome.mp4");
    ASSERT_TRUE(madeWithFfmpeg({"-f", "lavfi", "-i", "color=c=orange:s=64x48", "-frames:v", "1", picture}));
    // One second at 25 frames, 320 wide, so the width read back tells the video from the picture,
    // which is 64.
    ASSERT_TRUE(madeWithFfmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-t", "1", "-pix_fmt", "yuv420p",
                                "-c:v", "libx264", video}));
    // Plain text under a video's name: it passes as a video by its ending, and is refused once
    // it's opened.
    const QString notAVideo = file("Notes.mp4", "just words");

    // The bad file is in the middle on purpose: the video after it must still be imported, which
    // gives two items in the order dropped.
    drop({picture, notAVideo, video});
    const std::vector<MediaItem>& media = importing.store->show().media;
    ASSERT_EQ(media.size(), 2u);
    EXPECT_EQ(media[0].kind, MediaItem::Kind::image);
    EXPECT_EQ(media[0].width, 64);
    EXPECT_EQ(media[1].kind, MediaItem::Kind::video);
    EXPECT_EQ(media[1].width, 320);
    for (const MediaItem& item : media) EXPECT_TRUE(QFileInfo::exists(importing.store->fileURL(item))) << item.name.toStdString();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].startsWith(QStringLiteral("Couldn't read that file|“Notes.mp4” couldn't be imported"))) << alerts[0].toStdString();
    // The imported copies lie in the store's media folder, outside the fixture's temporary one, so
    // they are removed here.
    QDir(importing.store->mediaFolder()).removeRecursively();
}
