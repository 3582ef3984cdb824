#include <QAbstractButton>
#include <QClipboard>
#include <QLineEdit>
#include <QAction>
#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWindow>
#include <QUrl>
#include <gtest/gtest.h>

#include "engine/EngineRigs.h"
#include "store/ShowStore.h"
#include "store/UndoRegistrar.h"
#include "ui/inspector/InspectorView.h"
#include "ui/stage/Banners.h"
#include "ui/main/MainView.h"
#include "ui/stage/MainViewState.h"
#include "ui/main/MainWindow.h"
#include "ui/main/TopBar.h"
#include "ui/kit/Snapshot.h"
#include "ui/paste/HousePanel.h"
#include "ui/paste/LookEditCommands.h"
#include "ui/patch/PatchWindow.h"
#include "ui/scenes/ScenesPanel.h"
#include "ui/scenes/model/SceneDeletion.h"
#include "ui/stage/StageArea.h"
#include "ui/stage/view/StageView.h"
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

namespace {

// The main window over one colour par, selected, shown and in front, as a volunteer has it; the
// problems it would show in a message box are kept instead.
struct HistoryWindow {
    uitest::Window w;
    const QUuid par = test::idOf(1);
    std::unique_ptr<MainWindow> window;
    QStringList problems;

    HistoryWindow() {
        ShowFile show = w.store().show();
        show.profiles[test::parProfile().id] = test::parProfile();
        show.fixtures = {test::patched(1, "par", 1, 1)};
        w.store().setShow(std::move(show));
        w.store().pushRig();
        w.store().setSelection({par});
        window = std::make_unique<MainWindow>(w.env);
        window->view()->presentProblem = [this](const QString& title, const QString& message) {
            problems << title + ": " + message;
        };
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    ShowStore& store() { return w.store(); }
    // A swatch of the inspector's colour card, clicked.
    void pick(const QString& colour) {
        auto* inspector = static_cast<InspectorView*>(window->view()->inspector());
        inspector->rebuild();
        auto* swatch = inspector->widget()->findChild<QAbstractButton*>("swatch:" + colour);
        ASSERT_TRUE(swatch) << qPrintable(colour);
        swatch->click();
    }
    RGB colour() { return store().state(par).color; }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::ControlModifier) { QTest::keyClick(window->windowHandle(), k, mods); }
    void undoKey() { key(Qt::Key_Z); }
    void redoKey() { key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }
    QAbstractButton* blindButton() {
        return qobject_cast<QAbstractButton*>(window->view()->topBar()->item(TopBarTexts::Item::blind));
    }
    BlindBanner* blindBanner() { return window->view()->stageArea()->stack()->blindBanner(); }
    QString undoTitle() { return window->editCommands()->undoAction()->text(); }
    // The patch window over the main window, if one is open (it has no meta-object of its own).
    PatchWindow* patchWindow() {
        for (QWidget* child : window->view()->findChildren<QWidget*>())
            if (auto* patch = dynamic_cast<PatchWindow*>(child)) return patch;
        return nullptr;
    }
    QString redoTitle() { return window->editCommands()->redoAction()->text(); }
};

constexpr RGB swatchRed{1, 0, 0}, swatchBlue{0, 0, 1}, swatchGreen{0, 1, 0};

}  // namespace

namespace {

// What Qt says of a method called on a view that has none, while it lives.
struct MissingMethodWarnings {
    MissingMethodWarnings() {
        caught().clear();
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type == QtWarningMsg && message.contains("No such method")) caught() << message;
        });
    }
    ~MissingMethodWarnings() { qInstallMessageHandler(previous); }
    static QStringList& caught() {
        static QStringList list;
        return list;
    }
    QtMessageHandler previous;
};

}  // namespace

// Cut and Select All mean nothing to the stage: with the stage at the keyboard they are off and
// their keys reach no view; in a text field of the same window they cut and select its text.
TEST(MainWindowEditMenu, CutAndSelectAllGoOnlyToAViewThatTakesThem) {
    HistoryWindow h;
    MissingMethodWarnings warnings;
    auto* stage = h.window->findChild<StageView*>();
    ASSERT_TRUE(stage);
    stage->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(h.window->editCommands()->stageHasKeyboard());
    emit qobject_cast<QMenu*>(h.window->editCommands()->parent())->aboutToShow();
    EXPECT_FALSE(h.window->editCommands()->cutAction()->isEnabled());
    EXPECT_FALSE(h.window->editCommands()->selectAllAction()->isEnabled());
    h.key(Qt::Key_X);
    h.key(Qt::Key_A);
    h.window->editCommands()->cutAction()->trigger();
    EXPECT_TRUE(LookEdit::editTaker("cut") == nullptr);
    EXPECT_FALSE(LookEdit::sendEditAction("cut"));
    EXPECT_TRUE(warnings.caught().isEmpty()) << qPrintable(warnings.caught().join('\n'));

    auto* field = new QLineEdit(QStringLiteral("Opening song"), h.window->view());
    field->show();
    field->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(h.window->editCommands()->cutAction()->isEnabled());
    EXPECT_TRUE(h.window->editCommands()->selectAllAction()->isEnabled());
    h.key(Qt::Key_A);
    h.key(Qt::Key_X);
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(QApplication::clipboard()->text(), "Opening song");
    EXPECT_TRUE(warnings.caught().isEmpty()) << qPrintable(warnings.caught().join('\n'));
}

// Blind → a colour → Discard → Ctrl+Z: the discarded edit's step went with Blind, so the key
// reaches the change made before and nothing is refused.
TEST(MainWindowHistory, AfterBlindIsDiscardedTheUndoKeyReachesTheStepBefore) {
    HistoryWindow h;
    const RGB start = h.colour();
    h.pick("Red");
    ASSERT_EQ(h.colour(), swatchRed);
    h.blindButton()->click();
    ASSERT_TRUE(h.store().blind());
    h.pick("Blue");
    EXPECT_EQ(h.colour(), swatchBlue);
    EXPECT_EQ(h.undoTitle(), "Undo Colour");
    h.blindBanner()->discardButton()->click();
    ASSERT_FALSE(h.store().blind());
    EXPECT_EQ(h.colour(), swatchRed);

    h.undoKey();
    EXPECT_EQ(h.colour(), start);
    h.undoKey();
    EXPECT_EQ(h.colour(), start);
    EXPECT_TRUE(h.problems.isEmpty()) << qPrintable(h.problems.join('\n'));
    h.redoKey();
    EXPECT_EQ(h.colour(), swatchRed);
}

// Blind → two colours → Apply: one step, which puts the stage back as it was before the apply.
TEST(MainWindowHistory, AnAppliedBlindIsOneStep) {
    HistoryWindow h;
    h.pick("Red");
    h.blindButton()->click();
    h.pick("Blue");
    h.pick("Green");
    h.blindBanner()->applyButton()->click();
    ASSERT_FALSE(h.store().blind());
    EXPECT_EQ(h.colour(), swatchGreen);
    EXPECT_EQ(h.undoTitle(), "Undo Apply Blind");

    h.undoKey();
    EXPECT_EQ(h.colour(), swatchRed);
    EXPECT_FALSE(h.store().blind());
    EXPECT_EQ(h.undoTitle(), "Undo Colour");
    EXPECT_EQ(h.redoTitle(), "Redo Apply Blind");
    h.redoKey();
    EXPECT_EQ(h.colour(), swatchGreen);
    EXPECT_TRUE(h.problems.isEmpty()) << qPrintable(h.problems.join('\n'));
}

// A live change's step waits while Blind is open (undoing it would change the stage): the key says
// so and the step is still there once Blind has closed.
TEST(MainWindowHistory, ALiveStepWaitsWhileBlindIsOpenAndSaysWhy) {
    HistoryWindow h;
    const RGB start = h.colour();
    h.pick("Red");
    h.blindButton()->click();
    h.undoKey();
    EXPECT_EQ(h.problems, QStringList{"Can't undo: That change was made live; close Blind to undo it."});
    EXPECT_EQ(h.store().show().live.states.at(h.par).color, swatchRed);
    h.blindButton()->click();  // Blind off, thrown away
    h.undoKey();
    EXPECT_EQ(h.colour(), start);
}

TEST(MainWindowHistory, TheEditMenusUndoAndRedoNameTheirStep) {
    HistoryWindow h;
    EXPECT_EQ(h.undoTitle(), "Undo");
    EXPECT_EQ(h.redoTitle(), "Redo");
    h.pick("Red");
    EXPECT_EQ(h.undoTitle(), "Undo Colour");
    EXPECT_EQ(h.redoTitle(), "Redo");
    h.undoKey();
    EXPECT_EQ(h.undoTitle(), "Undo");
    EXPECT_EQ(h.redoTitle(), "Redo Colour");
    h.redoKey();
    EXPECT_EQ(h.undoTitle(), "Undo Colour");

    // While a text field has the keyboard the keys edit its text, and the items name no step.
    h.window->editCommands()->stageHasKeyboard = [] { return false; };
    h.window->editCommands()->refresh();
    EXPECT_EQ(h.undoTitle(), "Undo");
    EXPECT_EQ(h.redoTitle(), "Redo");
}

// The patch window's edits are the show's: once it has closed, the main window's Ctrl+Z still takes
// its copies back, as its Duplicate button promises.
TEST(MainWindowHistory, CopiesMadeInThePatchWindowAreTakenBackFromTheMainWindowOnceItIsClosed) {
    HistoryWindow h;
    h.window->view()->state()->setShowPatch(true);
    PatchWindow* patch = h.patchWindow();
    ASSERT_TRUE(patch);
    const std::vector<PatchedFixture> before = h.store().show().fixtures;
    patch->duplicate({h.par}, false);
    ASSERT_EQ(h.store().show().fixtures.size(), 2u);
    patch->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(h.patchWindow());
    QCoreApplication::processEvents();  // the closed window lets go of the keyboard

    // The desktop hands the keyboard back to the main window.
    h.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(h.window.get()));
    h.window->editCommands()->refresh();
    EXPECT_EQ(h.undoTitle(), "Undo Duplicate");
    h.undoKey();
    EXPECT_EQ(h.store().show().fixtures, before);
    h.redoKey();
    EXPECT_EQ(h.store().show().fixtures.size(), 2u);
    EXPECT_TRUE(h.problems.isEmpty()) << qPrintable(h.problems.join('\n'));
}

// And the other way round: the patch window's Ctrl+Z takes back the main window's last step, a
// refusal said in its footer.
TEST(MainWindowHistory, ThePatchWindowStepsTheSameHistory) {
    HistoryWindow h;
    const RGB start = h.colour();
    h.pick("Red");
    h.window->view()->state()->setShowPatch(true);
    PatchWindow* patch = h.patchWindow();
    ASSERT_TRUE(patch);
    QApplication::setActiveWindow(patch);
    ASSERT_TRUE(QTest::qWaitForWindowActive(patch));
    h.store().enterBlind();
    QTest::keyClick(patch->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(patch->footerText(), "That change was made live; close Blind to undo it.");
    h.store().discardBlind();
    QTest::keyClick(patch->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(h.colour(), start);
    EXPECT_EQ(h.store().history(), patch->undo());
}

// Pictures of what names a step and what says why one waits (LUMORA_UI_SNAPSHOTS keeps them to
// look at): the Edit menu after a colour, the message the Undo key gives while Blind is open, the
// patch window's footer saying the same, and the house panel offering its own deletion back.
TEST(MainWindowHistorySnapshot, TheEditMenuARefusalAndThePanelsOwnUndo) {
    QTemporaryDir temp;
    const QString kept = qEnvironmentVariable("LUMORA_UI_SNAPSHOTS");
    const QString folder = kept.isEmpty() ? temp.path() : kept;
    QDir().mkpath(folder);
    const auto keep = [&](QWidget& view, const QString& name) {
        const QString path = folder + "/" + name;
        ASSERT_TRUE(view.grab().save(path)) << qPrintable(path);
        EXPECT_FALSE(QImage(path).isNull()) << qPrintable(name);
    };

    HistoryWindow h;
    h.pick("Red");
    auto* edit = qobject_cast<QMenu*>(h.window->editCommands()->parent());
    ASSERT_TRUE(edit);
    emit edit->aboutToShow();
    edit->adjustSize();
    keep(*edit, "history-edit-menu.png");

    h.store().enterBlind();
    h.undoKey();
    ASSERT_EQ(h.problems.size(), 1);
    QMessageBox box(QMessageBox::Warning, "Can't undo", h.problems.front().section(": ", 1), QMessageBox::Ok, h.window.get());
    box.setTextFormat(Qt::PlainText);
    box.adjustSize();
    keep(box, "history-refused.png");

    h.window->view()->state()->setShowPatch(true);
    PatchWindow* patch = h.patchWindow();
    ASSERT_TRUE(patch);
    QApplication::setActiveWindow(patch);
    ASSERT_TRUE(QTest::qWaitForWindowActive(patch));
    QTest::keyClick(patch->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    keep(*patch, "history-patch-refused.png");
    patch->close();
    h.store().discardBlind();

    h.store().makeHouseZone("Front pews");
    const HouseZone zone = h.store().show().houseZones.back();
    auto house = std::make_unique<HousePanel>(h.store());
    house->zoneMenu(zone)->actions().back()->trigger();
    ASSERT_TRUE(house->undoButton()->isVisibleTo(house.get()));
    writeSnapshot(std::move(house), "history-house-undo.png", folder, 360, 320, std::chrono::milliseconds(0));
    EXPECT_FALSE(QImage(folder + "/history-house-undo.png").isNull());
}
