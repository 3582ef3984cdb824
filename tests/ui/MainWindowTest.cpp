#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWindow>
#include <QUrl>
#include <gtest/gtest.h>

#include "store/ShowStore.h"
#include "ui/main/MainView.h"
#include "ui/main/MainViewState.h"
#include "ui/main/MainWindow.h"
#include "ui/main/TopBar.h"
#include "ui/scenes/ScenesPanel.h"
#include "ui/scenes/model/SceneDeletion.h"
#include "ui/stage/StageArea.h"
#include "ui/kit/WidgetKit.h"
#include "UiTestSupport.h"
#include "WindowTestSupport.h"

using namespace lumora;

TEST(MainWindow, TheMainWindowHasItsTitleAndSizes) {
    uitest::Window w;
    MainWindow window(w.env);
    EXPECT_EQ(window.windowTitle(), "Lumora");
    EXPECT_EQ(window.size(), QSize(1440, 900));
    EXPECT_EQ(window.centralWidget()->minimumSize(), QSize(1100, 680));
}

TEST(MainWindow, MenuItemsCarryTheirKeysAndActOnTheStore) {
    uitest::Window w;
    MainWindow window(w.env);
    for (const char* id : {"vazari.tapTempo", "vazari.blackout", "vazari.selectAll", "vazari.clearSelection",
                           "vazari.busking", "edit.find", "view.libraryDrawer"}) {
        SCOPED_TRACE(id);
        QAction* a = window.menuAction(id);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->shortcut(), Kit::menuShortcut(&w.keys, id));
    }
    window.menuAction("vazari.blackout")->trigger();
    EXPECT_TRUE(w.store().blackout());
    EXPECT_EQ(window.menuAction("vazari.blackout")->text(), "Release Blackout");
    window.menuAction("vazari.blackout")->trigger();
    EXPECT_FALSE(w.store().blackout());
    EXPECT_EQ(window.menuAction("vazari.blackout")->text(), "Blackout");
    window.menuAction("vazari.busking")->trigger();
    EXPECT_EQ(w.opened, QStringList{"busking"});
}

TEST(MainWindow, EditingItemsAreDisabledWhileLocked) {
    uitest::Window w;
    MainWindow window(w.env);
    struct Case {
        const char* id;
        bool enabledLocked;
    };
    const Case cases[] = {{"edit.find", false}, {"view.libraryDrawer", false}, {"vazari.busking", false},
                          {"vazari.tapTempo", true}, {"vazari.blackout", true}, {"vazari.selectAll", true}};
    w.store().setLocked(true);
    for (const Case& c : cases) EXPECT_EQ(window.menuAction(c.id)->isEnabled(), c.enabledLocked) << c.id;
    w.store().setLocked(false);
    for (const Case& c : cases) EXPECT_TRUE(window.menuAction(c.id)->isEnabled()) << c.id;
}

TEST(MainWindow, TheDisablingGroupAndUpdates) {
    uitest::Window w;
    MainWindow window(w.env);
    EXPECT_FALSE(window.menuAction("Disable Selected Fixtures")->isEnabled());
    EXPECT_TRUE(window.menuAction("Disable Selected Fixtures")->isVisible());
    EXPECT_FALSE(window.menuAction("Enable All Fixtures")->isEnabled());
    w.store().changeShow([](ShowFile& s) {
        PatchedFixture f = uitest::patched(1, "Spot", 1, 1);
        f.held = FixtureState();
        s.fixtures.push_back(f);
    });
    ASSERT_TRUE(window.menuAction("Enable All Fixtures")->isEnabled());
    window.menuAction("Enable All Fixtures")->trigger();
    EXPECT_FALSE(w.store().show().fixtures[0].held.has_value());

    EXPECT_FALSE(window.menuAction("Check for Updates…")->isEnabled());
    int checks = 0;
    window.setCheckForUpdates([&] { ++checks; });
    EXPECT_TRUE(window.menuAction("Check for Updates…")->isEnabled());
    window.handleOpenURL(QUrl("lumora://update"));
    window.handleOpenURL(QUrl("lumora://updates"));
    window.handleOpenURL(QUrl("lumora://x/update"));
    EXPECT_EQ(checks, 1);
}

// The group offers what the store offers for the selection: disabling the enabled ones, enabling the
// disabled ones, each choice acting on its fixtures.
TEST(MainWindow, TheDisablingGroupOffersTheSelectionsChoices) {
    uitest::Window w;
    MainWindow window(w.env);
    std::vector<QUuid> ids;
    w.store().changeShow([&](ShowFile& s) {
        for (const auto& [number, name] : {std::pair{5, "Spot"}, std::pair{7, "Wash"}, std::pair{8, "Par"}}) {
            s.fixtures.push_back(uitest::patched(number, name, 1, number * 10));
            ids.push_back(s.fixtures.back().id);
        }
    });
    const auto choices = [&] {
        QStringList titles;
        for (QAction* a : window.lightsMenu()->actions())
            if (a->objectName() == "disableChoice" || a->objectName() == "enableChoice") titles << a->text();
        return titles;
    };
    const auto choose = [&](const QString& title) {
        for (QAction* a : window.lightsMenu()->actions())
            if (a->text() == title) return a->trigger();
        ADD_FAILURE() << "no item " << title.toStdString();
    };
    EXPECT_TRUE(choices().isEmpty());

    w.store().setSelection({ids[0]});
    EXPECT_EQ(choices(), QStringList{"Disable 5 · Spot"});
    EXPECT_FALSE(window.menuAction("Disable Selected Fixtures")->isVisible());
    choose("Disable 5 · Spot");
    EXPECT_TRUE(w.store().show().fixtures[0].held.has_value());
    EXPECT_EQ(choices(), QStringList{"Enable 5 · Spot"});
    EXPECT_TRUE(window.menuAction("Enable All Fixtures")->isEnabled());

    w.store().setSelection({ids[0], ids[1], ids[2]});
    EXPECT_EQ(choices(), (QStringList{"Disable 2 Fixtures", "Enable 5 · Spot"}));
    // The choices sit in the group, between the placeholder and Enable All.
    const QList<QAction*> items = window.lightsMenu()->actions();
    EXPECT_EQ(items.indexOf(window.menuAction("Enable All Fixtures")) - 2, items.indexOf(window.menuAction("disableChoice")));
    choose("Disable 2 Fixtures");
    EXPECT_EQ(w.store().disabledFixtures().size(), 3u);
    EXPECT_EQ(choices(), QStringList{"Enable 3 Fixtures"});

    w.store().setLocked(true);
    EXPECT_FALSE(window.menuAction("enableChoice")->isEnabled());
    EXPECT_FALSE(window.menuAction("Enable All Fixtures")->isEnabled());
    w.store().setLocked(false);
    choose("Enable 3 Fixtures");
    EXPECT_TRUE(w.store().disabledFixtures().empty());
    EXPECT_FALSE(window.menuAction("Enable All Fixtures")->isEnabled());
}

// Every window the application's menu or a key opens elsewhere has its item in a menu here.
TEST(MainWindow, TheMenusReachEveryWindow) {
    uitest::Window w;
    MainWindow window(w.env);
    QStringList titles;
    for (QAction* menu : window.menuBar()->actions()) titles << menu->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&View", "&Lights", "&Help"}));

    QAction* settings = window.menuAction("Settings…");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->shortcut(), QKeySequence("Ctrl+,"));
    EXPECT_TRUE(window.menuBar()->actions()[1]->menu()->actions().contains(settings)) << "in the Edit menu";
    settings->trigger();
    EXPECT_EQ(w.settingsOpened, 1);

    QAction* keys = window.menuAction("Keyboard Shortcuts");
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->shortcut(), QKeySequence("Ctrl+?"));
    keys->trigger();
    EXPECT_EQ(w.settingsTabs, QStringList{"Keyboard"});

    window.menuAction("About Lumora")->trigger();
    EXPECT_EQ(w.aboutShown, 1);

    QAction* fixtures = window.menuAction("Fixtures…");
    ASSERT_NE(fixtures, nullptr);
    w.store().setLocked(true);
    EXPECT_FALSE(fixtures->isEnabled());
    EXPECT_TRUE(settings->isEnabled()) << "the settings show their lock";
    w.store().setLocked(false);
    fixtures->trigger();
    EXPECT_TRUE(window.view()->state()->showPatch());
}

TEST(MainWindow, MenuKeysFollowTheUsersKeys) {
    uitest::Window w;
    MainWindow window(w.env);
    QAction* tap = window.menuAction("vazari.tapTempo");
    const std::vector<KeyCombo> before = w.keys.keys("vazari.tapTempo");
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(tap->shortcut().isEmpty());
    // An F-key works without being shown in the menu: the item then has no shortcut of its own.
    w.keys.setKey(KeyCombo("f5"), "vazari.tapTempo", before.front());
    ASSERT_EQ(w.keys.keys("vazari.tapTempo").front(), KeyCombo("f5"));
    EXPECT_TRUE(tap->shortcut().isEmpty());
    w.keys.resetKeys("vazari.tapTempo");
    EXPECT_EQ(tap->shortcut(), Kit::menuShortcut(&w.keys, "vazari.tapTempo"));
    EXPECT_FALSE(tap->shortcut().isEmpty());
}

TEST(MainWindow, TheLibraryItemIsCheckedWhileTheDrawerShows) {
    uitest::Window w;
    MainWindow window(w.env);
    QAction* drawer = window.menuAction("view.libraryDrawer");
    EXPECT_FALSE(drawer->isChecked());
    window.view()->handleShortcut("view.libraryDrawer");
    EXPECT_TRUE(drawer->isChecked());
    drawer->trigger();
    EXPECT_FALSE(w.store().drawer().shown());
    EXPECT_FALSE(drawer->isChecked());
}

TEST(MainWindow, AStrayKeyNeverReachesTheShowsSwitches) {
    uitest::Window w;
    OutputSettings output = w.store().show().output;
    output.enabled = true;
    w.store().setOutputSettings(output);
    MainWindow window(w.env);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    TopBar* bar = window.view()->topBar();
    const std::vector<QWidget*> switches{bar->item(TopBarTexts::Item::output), bar->item(TopBarTexts::Item::blind),
                                         bar->item(TopBarTexts::Item::blackout), bar->item(TopBarTexts::Item::lock)};
    const auto holdsKeyboard = [&] {
        for (QWidget* s : switches)
            if (QWidget* f = QApplication::focusWidget(); f && (f == s || s->isAncestorOf(f))) return true;
        return false;
    };
    // The stage has the keyboard at start.
    StageStack* stage = window.view()->stageArea()->stack();
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus == stage || (focus && stage->isAncestorOf(focus)));
    // Space ("Go" on many consoles) and Return.
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        QTest::keyClick(window.windowHandle(), key);
        EXPECT_TRUE(w.store().show().output.enabled);
    }
    // Walking the keyboard round with Tab never lands on them either.
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
        EXPECT_FALSE(holdsKeyboard()) << i;
    }
    EXPECT_TRUE(w.store().show().output.enabled);
    EXPECT_FALSE(w.store().blackout());
    EXPECT_FALSE(w.store().blind().has_value());
    EXPECT_FALSE(w.store().locked());
}

// Ctrl+Z is one shortcut, the Edit menu's: it steps the window's history (a scene deleted in the
// scenes panel comes back) and Ctrl+Shift+Z deletes it again.
TEST(MainWindow, TheUndoKeyStepsTheWindowsOneHistory) {
    uitest::Window w;
    const VazarIcene scene = w.store().saveLiveAsScene(QStringLiteral("Walk-in"), {}, std::nullopt);
    MainWindow window(w.env);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* panel = dynamic_cast<ScenesPanel*>(window.view()->scenesPanel());
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->undo(), nullptr);
    deleteSceneWithUndo(w.store(), scene.id, panel->undo());
    ASSERT_EQ(w.store().scene(scene.id), nullptr);
    QTest::keyClick(window.windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(w.store().scene(scene.id), nullptr);
    QTest::keyClick(window.windowHandle(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w.store().scene(scene.id), nullptr);
}
