#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "fixtures/FixtureLibrary.h"
#include "model/rig/FixtureProfile.h"
#include "store/ShowStore.h"
#include "ui/stage/Banners.h"
#include "ui/kit/CompactLabel.h"
#include "ui/main/MainView.h"
#include "fixtures/BuiltInProfiles.h"
#include "ui/stage/LineUpSheet.h"
#include "ui/stage/StageArea.h"
#include "ui/stage/StageToolbar.h"
#include "ui/main/TopBar.h"
#include "UiTestSupport.h"
#include "WindowTestSupport.h"

using namespace lumora;

namespace {

struct MainViewFixture : ::testing::Test {
    uitest::Window w;
    std::unique_ptr<MainView> view;
    QStringList alerts;
    QTemporaryDir dir;

    void SetUp() override {
        view = std::make_unique<MainView>(w.env, false);
        view->presentProblem = [this](const QString& title, const QString& message) { alerts << title + "|" + message; };
        view->resize(1440, 900);
    }
    QString file(const QString& name, const QByteArray& bytes = "{}") {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    void drop(const QStringList& paths, bool taken = true) {
        EXPECT_EQ(view->importDroppedFiles(paths), taken);
        QCoreApplication::processEvents();
    }
};

struct Refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace

TEST_F(MainViewFixture, ANewWindowStartsInFrontWithAcrossAndHeight) {
    MainViewState& s = *view->state();
    EXPECT_EQ(s.tool(), StageTool::select);
    EXPECT_EQ(s.cameraMode(), CameraMode::front);
    EXPECT_EQ(s.axes(), (std::set<StageAxis>{StageAxis::across, StageAxis::height}));
    s.setAxes({StageAxis::depth});
    s.setCameraMode(CameraMode::perspective);
    EXPECT_EQ(s.axes(), (std::set<StageAxis>{StageAxis::across, StageAxis::depth}));
    s.setCameraMode(CameraMode::front);
    EXPECT_EQ(s.axes(), (std::set<StageAxis>{StageAxis::across, StageAxis::height}));
}

TEST_F(MainViewFixture, LockingEndsLayoutEditingAndHidesTheEditingParts) {
    view->show();
    view->state()->setEditingLayout(true);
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
    const QUuid truss = QUuid::createUuid();
    w.store().setPickedTruss(truss);
    view->state()->setEditingLayout(true);
    EXPECT_EQ(w.store().pickedTruss(), truss);
    view->state()->setEditingLayout(false);
    EXPECT_FALSE(w.store().pickedTruss().has_value());
}

TEST_F(MainViewFixture, ShortcutsTheLockHoldsBackGoOnToTheApplication) {
    struct Case {
        const char* id;
        bool unlocked;
        bool locked;
    };
    const Case cases[] = {
        {"window.editLayout", true, false}, {"vazari.busking", true, false}, {"view.libraryDrawer", true, false},
        {"vazari.blackout", true, true},    {"no.such.action", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        w.store().setLocked(false);
        EXPECT_EQ(view->handleShortcut(c.id), c.unlocked);
        w.store().setLocked(true);
        EXPECT_EQ(view->handleShortcut(c.id), c.locked);
    }
    EXPECT_EQ(w.opened, QStringList{"busking"});
}

TEST_F(MainViewFixture, TheEditLayoutKeyFlipsLayoutEditing) {
    EXPECT_TRUE(view->handleShortcut("window.editLayout"));
    EXPECT_TRUE(view->state()->editingLayout());
    EXPECT_EQ(view->state()->activeTool(), StageTool::move);
    EXPECT_TRUE(view->handleShortcut("window.editLayout"));
    EXPECT_FALSE(view->state()->editingLayout());
}

TEST_F(MainViewFixture, DropsAreRefusedWhileLocked) {
    w.store().setLocked(true);
    drop({file("fixtures/acme/spot-300.json")}, false);
    EXPECT_FALSE(view->dropProblem().has_value());
    EXPECT_FALSE(view->state()->showPatch());
}

TEST_F(MainViewFixture, AFixtureDefinitionIsSavedAndThePatchOpens) {
    QString seenMaker, seenKey;
    DropImporters importers = DropImporters::unavailable();
    importers.ofl = [&](const QByteArray&, const QString& maker, const QString& key) {
        seenMaker = maker;
        seenKey = key;
        FixtureProfile p;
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
    DropImporters importers = DropImporters::unavailable();
    int media = 0;
    importers.media = [&](const QString&) {
        ++media;
        return QStringList();
    };
    importers.ofl = [](const QByteArray&, const QString&, const QString&) -> FixtureProfile {
        throw Refusal("not an OFL fixture (expected a JSON object)");
    };
    importers.qlc = [](const QByteArray&) -> FixtureProfile { throw Refusal("not a QLC+ fixture definition"); };
    view->setImporters(importers);
    drop({file("photo.png"), file("notes.json"), file("readme.txt"), file("Spot.QXF")});
    EXPECT_EQ(media, 1);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0], "Couldn't read that file|Spot.QXF: not a QLC+ fixture definition");
    EXPECT_FALSE(view->state()->showPatch());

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
    importers.chart = [](const QByteArray&, const QString& name) {
        DropImporters::Draft d;
        d.profile = std::make_shared<FixtureProfile>();
        d.warnings = {name + " warning"};
        return d;
    };
    view->setImporters(importers);
    drop({file("First.pdf"), file("Second.PDF")});
    ASSERT_TRUE(view->chartReview().has_value());
    EXPECT_EQ(view->chartReview()->source, "Second.PDF");
    EXPECT_EQ(view->chartReview()->draft.warnings, QStringList{"Second warning"});
}

TEST_F(MainViewFixture, TheEmptyRigCallOpensThePatch) {
    view->show();
    EmptyRig* rig = view->stageArea()->stack()->emptyRig();
    ASSERT_FALSE(rig->isHidden());
    rig->addButton()->click();
    EXPECT_TRUE(view->state()->showPatch());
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
    w.store().setLocked(true);
    EXPECT_FALSE(stack->showsBlindFrame());
    EXPECT_TRUE(stack->blindBanner()->isHidden());
    w.store().setLocked(false);
    stack->blindBanner()->discardButton()->click();
    EXPECT_FALSE(w.store().blind().has_value());
    EXPECT_TRUE(stack->blindBanner()->isHidden());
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
    toolbar->libraryToggle()->click();
    EXPECT_TRUE(view->stageArea()->drawer()->isHidden());
}

// The console's own readers: a dropped definition reaches the library as a profile, a refused one
// and a chart the alert, each in the reader's words.
TEST_F(MainViewFixture, DroppedDefinitionsGoThroughTheImportersIntoTheLibrary) {
    FixtureLibrary& library = w.store().library();
    const auto has = [&](const QString& id) {
        for (const FixtureProfile& p : library.imported())
            if (p.id == id) return true;
        return false;
    };
    drop({file("fixtures/acme/spot-300.json", R"({"name": "Spot 300", "modes": [{"name": "1ch", "channels": ["Dimmer"]}]})"),
          file("qxf/Wash.QXF", "<FixtureDefinition><Manufacturer>Acme</Manufacturer><Model>Wash</Model>"
                               "<Mode Name=\"M\"><Channel>Dimmer</Channel></Mode></FixtureDefinition>")});
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join('\n').toStdString();
    EXPECT_TRUE(view->state()->showPatch());
    ASSERT_TRUE(has("ofl/acme/spot-300"));
    ASSERT_TRUE(has("qlc/Acme/Wash"));
    for (const FixtureProfile& p : library.imported()) {
        if (p.id == "ofl/acme/spot-300") {
            EXPECT_EQ(p.manufacturer, "Acme");
        }
    }

    const QString big = file("big.qxf");
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(5 * 1024 * 1024));
    }
    const std::vector<std::pair<QStringList, QString>> refusals{
        {{file("bad.qxf", "<FixtureDef/>")}, "bad.qxf: not a QLC+ fixture definition"},
        {{file("cells.json", R"({"name": "X", "modes": [], "matrix": {"pixelCount": [100000, 100000, 100]}})")},
         "cells.json: The fixture has 1000000000000 pixel cells; the console drives at most 512."},
        {{big}, "big.qxf: The file is too large to read (over 4 MB)."},
        {{file("Chart.pdf", "%PDF-1.4")}, "Chart.pdf: Reading DMX charts is not available yet."},
    };
    for (const auto& [paths, problem] : refusals) {
        alerts.clear();
        drop(paths);
        EXPECT_EQ(alerts, QStringList{"Couldn't read that file|" + problem});
    }
    for (const FixtureProfile& p : std::vector<FixtureProfile>(library.imported()))
        if (p.id == "ofl/acme/spot-300" || p.id == "qlc/Acme/Wash") library.deleteProfile(p);
}

// The inspector's and the patch window's "Line Up with the Room…" both reach the one sheet.
TEST_F(MainViewFixture, LineUpFromTheInspectorOpensTheSheetForThatMover) {
    ShowFile show = w.store().show();
    const FixtureProfile& wash = builtInMovingWash();
    show.profiles[wash.id] = wash;
    PatchedFixture head = uitest::patched(1, "Wash", 1, 1);
    head.profileID = wash.id;
    head.mode = wash.modes.front().name;
    show.fixtures = {head};
    w.store().setShow(std::move(show));
    w.store().pushRig();
    w.store().setSelection({head.id});
    view = std::make_unique<MainView>(w.env, false);
    QCoreApplication::processEvents();
    auto* lineUp = view->findChild<QPushButton*>(QStringLiteral("lineUp"));
    ASSERT_TRUE(lineUp);
    ASSERT_TRUE(lineUp->isEnabled());
    lineUp->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(view->findChildren<LineUpSheet*>().size(), 1);
}

// A rig with no hazer shows no haze button, however often the top bar lays itself out.
TEST_F(MainViewFixture, TheHazeButtonStaysAwayWithoutAHazer) {
    view->show();
    QCoreApplication::processEvents();
    QPushButton* haze = nullptr;
    for (auto* b : view->findChildren<QPushButton*>())
        if (b->toolTip().startsWith("Haze:")) haze = b;
    ASSERT_TRUE(haze);
    EXPECT_TRUE(haze->isHidden());
}
