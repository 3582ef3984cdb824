#include <functional>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include "fixtures/BuiltInProfiles.h"
#include "model/show/SettingsStore.h"
#include "store/ShowStore.h"
#include "support/ManualClock.h"
#include "ui/stage/AimKey.h"
#include "ui/main/AppWindows.h"
#include "ui/main/LockOverlay.h"
#include "ui/main/MainView.h"
#include "ui/main/MainWindow.h"
#include "ui/stage/StageArea.h"
#include "ui/stage/view/StageView.h"
#include "WindowTestSupport.h"

using namespace lumora;

namespace {

// The keyboard as the window system would report it when asked: the modifiers whose keys the test
// has pressed and not let go. The offscreen platform answers with the last event's modifiers, which
// for a Ctrl press leave Ctrl out, so a late window-focus change would read Ctrl as let go.
class HeldModifiers : public QObject {
public:
    HeldModifiers() { qApp->installEventFilter(this); }
    std::function<Qt::KeyboardModifiers()> query() const {
        return [this] { return held; };
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWindowType() || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->isAutoRepeat()) return false;
        Qt::KeyboardModifier mod = Qt::NoModifier;
        switch (key->key()) {
        case Qt::Key_Control: mod = Qt::ControlModifier; break;
        case Qt::Key_Shift: mod = Qt::ShiftModifier; break;
        case Qt::Key_Alt: mod = Qt::AltModifier; break;
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R: mod = Qt::MetaModifier; break;
        default: return false;
        }
        held.setFlag(mod, event->type() == QEvent::KeyPress);
        return false;
    }

private:
    Qt::KeyboardModifiers held;
};

// A shown window that takes key and mouse events through the window system, as a keyboard and a
// mouse would give them, with the aim key watching and a clock the test moves.
struct AimKeyBench {
    QWidget window;
    AimKey key;
    ManualClock clock{100};
    HeldModifiers keyboard;
    bool toggles = true;
    int taps = 0;

    AimKeyBench() {
        window.resize(200, 120);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        key.setClock(&clock);
        key.queryModifiers = keyboard.query();
        key.toggles = [this] { return toggles; };
        key.onTap = [this] { ++taps; };
        key.start();
    }
    // One key going down or up; `mods` are the modifiers the window system reports with it.
    void keyDown(Qt::Key k, Qt::KeyboardModifiers mods = {}) {
        QTest::simulateEvent(window.windowHandle(), true, k, mods, QString(), false);
    }
    void keyUp(Qt::Key k, Qt::KeyboardModifiers mods = {}) {
        QTest::simulateEvent(window.windowHandle(), false, k, mods, QString(), false);
    }
    void click(Qt::MouseButton button) { QTest::mouseClick(window.windowHandle(), button, {}, QPoint(50, 50)); }
};

}  // namespace

TEST(AimKey, ATapIsAQuickPressWithNothingBetween) {
    struct Case {
        const char* what;
        std::function<void(AimKeyBench&)> between;  // while Ctrl is down
        int taps;
    };
    const Case cases[] = {
        {"nothing", [](AimKeyBench&) {}, 1},
        {"0.59 s", [](AimKeyBench& b) { b.clock.advance(0.59); }, 1},
        {"just over 0.6 s", [](AimKeyBench& b) { b.clock.advance(0.601); }, 0},
        {"2 s", [](AimKeyBench& b) { b.clock.advance(2); }, 0},
        {"a click", [](AimKeyBench& b) { b.click(Qt::LeftButton); }, 0},
        {"a right-click", [](AimKeyBench& b) { b.click(Qt::RightButton); }, 0},
        {"a key", [](AimKeyBench& b) {
             b.keyDown(Qt::Key_A, Qt::ControlModifier);
             b.keyUp(Qt::Key_A, Qt::ControlModifier);
         }, 0},
        {"a shortcut", [](AimKeyBench& b) { b.key.setInterrupted(true); }, 0},
        // A focus change arriving late reads the keyboard, which still holds Ctrl.
        {"a late focus change", [](AimKeyBench& b) { emit qApp->focusWindowChanged(b.window.windowHandle()); }, 1},
        {"Shift", [](AimKeyBench& b) {
             b.keyDown(Qt::Key_Shift, Qt::ControlModifier);
             b.keyUp(Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
         }, 1},
        {"Alt", [](AimKeyBench& b) {
             b.keyDown(Qt::Key_Alt, Qt::ControlModifier);
             b.keyUp(Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier);
         }, 1},  // letting go of Alt starts a fresh press
        {"Super and a second", [](AimKeyBench& b) {
             b.keyDown(Qt::Key_Super_L, Qt::ControlModifier);
             b.clock.advance(1);
             b.keyUp(Qt::Key_Super_L, Qt::ControlModifier | Qt::MetaModifier);
         }, 1},  // timed from the fresh press
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AimKeyBench b;
        b.keyDown(Qt::Key_Control);
        EXPECT_TRUE(b.key.held());
        c.between(b);
        b.keyUp(Qt::Key_Control, Qt::ControlModifier);
        EXPECT_FALSE(b.key.held());
        EXPECT_EQ(b.taps, c.taps);
    }
}

TEST(AimKey, AltOrSuperSpoilTheHoldAndTapsOnlyCountWhenTheyToggle) {
    AimKeyBench b;
    // Ctrl after Alt: not held, and its release is no tap.
    b.keyDown(Qt::Key_Alt);
    b.keyDown(Qt::Key_Control, Qt::AltModifier);
    EXPECT_FALSE(b.key.held());
    b.keyUp(Qt::Key_Control, Qt::AltModifier | Qt::ControlModifier);
    b.keyUp(Qt::Key_Alt, Qt::AltModifier);
    EXPECT_EQ(b.taps, 0);

    // Alt added while held ends the hold; letting go of Alt holds again.
    b.keyDown(Qt::Key_Control);
    b.keyDown(Qt::Key_Alt, Qt::ControlModifier);
    EXPECT_FALSE(b.key.held());
    b.keyUp(Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(b.key.held());
    b.keyUp(Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(b.taps, 1);

    // With taps not toggling, a clean quick press still holds but never taps.
    b.toggles = false;
    b.keyDown(Qt::Key_Control);
    EXPECT_TRUE(b.key.held());
    b.keyUp(Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(b.taps, 1);
}

TEST(AimKey, LosingTheKeyboardOrStoppingLetsGoWithoutATap) {
    AimKeyBench b;
    b.keyDown(Qt::Key_Control);
    ASSERT_TRUE(b.key.held());
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(b.key.held());
    b.keyUp(Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(b.taps, 0);

    b.key.start();  // a second start installs nothing more
    b.key.stop();
    EXPECT_FALSE(b.key.isStarted());
    b.keyDown(Qt::Key_Control);
    EXPECT_FALSE(b.key.held());
    b.keyUp(Qt::Key_Control, Qt::ControlModifier);
    b.key.start();
    b.keyDown(Qt::Key_Control);
    EXPECT_TRUE(b.key.held());
    b.keyUp(Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(b.taps, 1);
}

namespace {

// The main window, shown and in front, with the aim key on a clock the test moves.
struct AimWindow {
    uitest::Window w;
    ManualClock clock{100};
    MainWindow window{w.env};
    HeldModifiers keyboard;

    AimWindow() {
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        window.view()->aimKey()->setClock(&clock);
        window.view()->aimKey()->queryModifiers = keyboard.query();
    }
    MainViewState& state() { return *window.view()->state(); }
    QWindow* handle() { return window.windowHandle(); }
    void ctrlDown() { QTest::simulateEvent(handle(), true, Qt::Key_Control, {}, QString(), false); }
    void ctrlUp() { QTest::simulateEvent(handle(), false, Qt::Key_Control, Qt::ControlModifier, QString(), false); }
    void tap() {
        ctrlDown();
        ctrlUp();
    }
};

}  // namespace

TEST(AimKey, InHoldModeATapNeverSwitchesTheTool) {
    AimWindow a;
    ASSERT_FALSE(a.w.store().settings().value("aimKeyToggles").toBool());
    a.ctrlDown();
    EXPECT_EQ(a.state().activeTool(), StageTool::aim);
    a.ctrlUp();
    EXPECT_EQ(a.state().tool(), StageTool::select);
    EXPECT_EQ(a.state().activeTool(), StageTool::select);
    // The setting is read at each release: switched on, the next tap switches.
    a.w.store().settings().setValue("aimKeyToggles", true);
    a.tap();
    EXPECT_EQ(a.state().tool(), StageTool::aim);
    a.w.store().settings().setValue("aimKeyToggles", false);
    a.tap();
    EXPECT_EQ(a.state().tool(), StageTool::aim);
}

TEST(AimKey, InTapModeLongPressesClicksAndShortcutsAreNoTaps) {
    AimWindow a;
    a.w.store().settings().setValue("aimKeyToggles", true);
    const auto ctrlWith = [&](Qt::Key k, Qt::KeyboardModifiers more = {}) {
        return [&a, k, more] { QTest::keyClick(a.handle(), k, Qt::ControlModifier | more); };
    };
    struct Case {
        const char* what;
        std::function<void()> press;
    };
    const Case cases[] = {
        {"a hold just over 0.6 s", [&] {
             a.ctrlDown();
             a.clock.advance(0.601);
             a.ctrlUp();
         }},
        {"a click while held", [&] {
             a.ctrlDown();
             QTest::mouseClick(a.handle(), Qt::LeftButton, Qt::ControlModifier, QPoint(700, 500));
             a.ctrlUp();
         }},
        {"Ctrl+T", ctrlWith(Qt::Key_T)},
        {"Ctrl+F", ctrlWith(Qt::Key_F)},
        {"Ctrl+L", ctrlWith(Qt::Key_L)},
        {"Ctrl+D", ctrlWith(Qt::Key_D)},
        {"Ctrl+E", ctrlWith(Qt::Key_E)},
        {"Ctrl+Shift+B", ctrlWith(Qt::Key_B, Qt::ShiftModifier)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.press();
        EXPECT_EQ(a.state().tool(), StageTool::select);
        EXPECT_FALSE(a.window.view()->aimKey()->held());
        a.state().setEditingLayout(false);  // Ctrl+E's own work, undone for the next case
        a.state().setTool(StageTool::select);
    }
    // The menu's key went to the menu: Ctrl+Shift+B blacked out.
    EXPECT_TRUE(a.w.store().blackout());
    a.tap();
    EXPECT_EQ(a.state().tool(), StageTool::aim);
}

// Ctrl is let go while a message box is up: the release goes to no window of ours (the window
// system hands it to the window the box blocks, which drops it). Once the box closes with Return
// the real modifiers are read again, Aim lets go, and a box drag on the stage selects.
TEST(AimKey, AModalClosedAfterCtrlWasLetGoLeavesAimAndABoxDragSelects) {
    AimWindow a;
    ShowStore& store = a.w.store();
    std::set<QUuid> rig;
    for (const PatchedFixture& f : store.addFixtures(builtInDimmer(), "1ch", 3, 1).fixtures) rig.insert(f.id);
    store.setSelection({});
    Qt::KeyboardModifiers real;
    a.window.view()->aimKey()->queryModifiers = [&] { return real; };

    a.ctrlDown();
    real = Qt::ControlModifier;
    ASSERT_EQ(a.state().activeTool(), StageTool::aim);
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Can't undo"), QStringLiteral("Nothing to undo."), QMessageBox::Ok,
                    &a.window);
    box.open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    a.ctrlUp();
    real = {};
    EXPECT_TRUE(a.window.view()->aimKey()->held()) << "the release never reached the aim key";
    QTest::keyClick(box.windowHandle(), Qt::Key_Return);
    ASSERT_FALSE(box.isVisible());
    EXPECT_FALSE(a.window.view()->aimKey()->held());
    EXPECT_EQ(a.state().activeTool(), StageTool::select);

    auto* view = a.window.view()->stageArea()->findChild<StageView*>();
    ASSERT_TRUE(view);
    const auto send = [view](QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, p, view->mapToGlobal(p), button, buttons, {});
        QApplication::sendEvent(view, &e);
    };
    const QPointF from(4, 4), to(view->width() - 4, view->height() - 4);
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i) send(QEvent::MouseMove, from + (to - from) * (i / 4.0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(store.selection(), rig);
}

// Coming back to a window reads the modifiers too: a Ctrl still down holds Aim, but letting it go
// then is no tap.
TEST(AimKey, ReadingTheModifiersHoldsOrLetsGoWithoutATap) {
    AimKeyBench b;
    Qt::KeyboardModifiers real = Qt::ControlModifier;
    b.key.queryModifiers = [&] { return real; };
    b.key.readModifiers();
    EXPECT_TRUE(b.key.held());
    b.keyUp(Qt::Key_Control, Qt::ControlModifier);
    EXPECT_FALSE(b.key.held());
    EXPECT_EQ(b.taps, 0);

    b.keyDown(Qt::Key_Control);
    real = Qt::ControlModifier | Qt::AltModifier;  // Alt spoils it, as a key press of Alt does
    b.key.readModifiers();
    EXPECT_FALSE(b.key.held());
    real = {};
    b.keyUp(Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(b.taps, 0);
}

TEST(AimKey, TapsDoNothingWhileEditingOrLocked) {
    uitest::Window w;
    MainView view(w.env, false);
    view.show();
    view.aimTap();
    EXPECT_EQ(view.state()->tool(), StageTool::aim);
    view.state()->setEditingLayout(true);
    view.aimTap();
    EXPECT_EQ(view.state()->tool(), StageTool::aim);
    view.state()->setEditingLayout(false);
    w.store().setLocked(true);
    view.aimTap();
    EXPECT_EQ(view.state()->tool(), StageTool::aim);
    w.store().setLocked(false);
    view.aimTap();
    EXPECT_EQ(view.state()->tool(), StageTool::select);
    // A shortcut while the key is held marks the press spoilt.
    view.aimKey()->modifiersChanged(true, false);
    EXPECT_TRUE(view.handleShortcut("vazari.blackout"));
    EXPECT_TRUE(view.aimKey()->interrupted());
}

TEST(AppWindows, EachWindowOpensOnceAtItsSize) {
    uitest::Window w;
    AppWindows windows(&w.store());
    struct Case {
        const char* id;
        const char* title;
        QSize size, minimum;
    };
    const Case cases[] = {{"busking", "Busking", {720, 760}, {620, 520}},
                          {"draw-room", "Draw the Room", {980, 720}, {760, 560}},
                          {"subscriptions", "Subscriptions", {1280, 900}, {900, 620}}};
    for (const Case& c : cases) {
        QWidget* first = windows.open(c.id);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->windowTitle(), c.title);
        EXPECT_EQ(first->size(), c.size);
        EXPECT_EQ(first->minimumSize(), c.minimum);
        EXPECT_EQ(windows.open(c.id), first);
    }
    EXPECT_EQ(windows.open("main"), nullptr);
    QWidget* settings = windows.openSettings();
    EXPECT_EQ(settings->size(), AppWindows::kSettingsSize);
    EXPECT_EQ(windows.openSettings(), settings);
}

TEST(AppWindows, OtherWindowsOpenAsChildrenOfTheMainWindowCentredOnIt) {
    uitest::Window w;
    QWidget main;
    main.setGeometry(60, 40, 700, 520);
    main.show();
    AppWindows windows(&w.store());
    windows.setMainWindow(&main);
    std::vector<QWidget*> opened{windows.openSettings()};
    for (const char* id : {"busking", "draw-room", "subscriptions"}) opened.push_back(windows.open(id));
    for (QWidget* win : opened) {
        SCOPED_TRACE(win->windowTitle().toStdString());
        EXPECT_EQ(win->parentWidget(), &main);
        EXPECT_TRUE(win->isWindow());
        EXPECT_TRUE(main.screen()->availableGeometry().contains(win->frameGeometry().topLeft()));
    }
    // The settings fit on the screen, so they sit exactly over the middle of the main window.
    // (Within the window frame's few pixels: a new window's frame is known once it shows.)
    EXPECT_LE((opened[0]->frameGeometry().center() - main.frameGeometry().center()).manhattanLength(), 4);
    // Once open, a window stays where the operator moved it.
    opened[1]->move(5, 6);
    EXPECT_EQ(windows.open("busking"), opened[1]);
    EXPECT_EQ(opened[1]->pos(), QPoint(5, 6));
}

TEST(AppWindows, APlaceOverTheMainWindowIsKeptOnTheScreen) {
    const QRect screen(0, 0, 1920, 1080);
    struct Case {
        const char* what;
        QRect over;
        QSize size;
        QRect place;
    };
    const Case cases[] = {
        {"in the middle", {100, 100, 1440, 900}, {640, 560}, {500, 270, 640, 560}},
        {"main window off the left edge", {-1000, 100, 1200, 800}, {720, 760}, {0, 120, 720, 760}},
        {"main window low on the screen", {200, 700, 1200, 800}, {720, 760}, {440, 320, 720, 760}},
        {"taller than the screen", {0, 0, 1920, 1080}, {720, 1200}, {600, 0, 720, 1200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AppWindows::centredPlace(c.over, c.size, screen), c.place);
    }
    EXPECT_EQ(AppWindows::centredPlace({100, 100, 1440, 900}, {640, 560}, QRect()), QRect(500, 270, 640, 560));
}

TEST(LockOverlay, TheSettingsAreDisabledUnderALabelWhileLocked) {
    uitest::Window w;
    LockOverlay overlay(&w.store(), new QLabel("settings"));
    overlay.resize(640, 560);
    overlay.show();
    EXPECT_TRUE(overlay.content()->isEnabled());
    EXPECT_FALSE(overlay.label()->isVisible());
    w.store().setLocked(true);
    EXPECT_FALSE(overlay.content()->isEnabled());
    EXPECT_TRUE(overlay.label()->isVisible());
    EXPECT_EQ(LockOverlay::text(), "Locked — unlock Lumora to change settings");
    w.store().setLocked(false);
    EXPECT_TRUE(overlay.content()->isEnabled());
    EXPECT_FALSE(overlay.label()->isVisible());
}
