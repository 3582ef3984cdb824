#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QStyle>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include "WindowTestSupport.h"
#include "ui/main/AppWindows.h"
#include "ui/main/LockOverlay.h"
#include "ui/settings/KeyShortcutsSettings.h"
#include "ui/settings/SettingsView.h"

using namespace lumora;

namespace {

// The settings window as the application opens it, over the test window's store, keys and pairing.
void giveSettings(AppWindows& windows, uitest::Window& w) {
    SettingsEnvironment env;
    env.store = &w.store();
    env.keys = &w.keys;
    env.pairing = &w.pairing;
    windows.setSettingsEnvironment(env);
}

}  // namespace

TEST(SettingsView, OpensOnOutputWithItsTabsAndIsDisabledUnderTheLock) {
    uitest::Window w;
    AppWindows windows(&w.store());
    giveSettings(windows, w);
    auto* overlay = qobject_cast<LockOverlay*>(windows.openSettings());
    ASSERT_NE(overlay, nullptr);
    auto* view = qobject_cast<SettingsView*>(overlay->content());
    ASSERT_NE(view, nullptr);
    QStringList titles;
    for (int i = 0; i < view->tabs()->count(); ++i) titles << view->tabs()->tabText(i);
    EXPECT_EQ(titles, (QStringList{"Output", "Tempo && MIDI", "Stage", "Screens", "Media", "Orvane", "Keyboard"}));
    EXPECT_EQ(view->tabs()->currentIndex(), 0);
    EXPECT_NE(view->tab("Tempo & MIDI"), nullptr);
    EXPECT_EQ(overlay->size(), AppWindows::kSettingsSize);

    EXPECT_TRUE(view->isEnabled());
    w.store().setLocked(true);
    EXPECT_FALSE(view->isEnabled());
    EXPECT_TRUE(overlay->label()->isVisibleTo(overlay));
    w.store().setLocked(false);
    EXPECT_TRUE(view->isEnabled());
    overlay->close();
}

// The window has one size, so the strip must hold every tab in it: none hides behind scroll arrows.
TEST(SettingsView, EveryTabShowsInTheWindow) {
    uitest::Window w;
    AppWindows windows(&w.store());
    giveSettings(windows, w);
    QWidget* window = windows.openSettings();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* view = qobject_cast<SettingsView*>(qobject_cast<LockOverlay*>(window)->content());
    ASSERT_NE(view, nullptr);
    QTabBar* bar = view->tabs()->tabBar();
    ASSERT_EQ(bar->count(), 7);
    if (const QByteArray png = qgetenv("LUMORA_SETTINGS_PNG"); !png.isEmpty()) window->grab().save(QString::fromUtf8(png));
    for (int i = 0; i < bar->count(); ++i) {
        SCOPED_TRACE(bar->tabText(i).toStdString());
        EXPECT_TRUE(bar->rect().contains(bar->tabRect(i))) << "tab at " << bar->tabRect(i).x() << " of " << bar->width();
        // Wide enough for its icon, whole label and the style's padding: not cut short either.
        const int whole = bar->fontMetrics().horizontalAdvance(bar->tabText(i).replace("&&", "&")) + bar->iconSize().width() +
                          bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
        EXPECT_GE(bar->tabRect(i).width(), whole);
    }
    for (QToolButton* arrow : bar->findChildren<QToolButton*>()) EXPECT_FALSE(arrow->isVisible());
    window->close();
}

// Escape and Ctrl+W close the window, as any other; a key being recorded takes them first.
TEST(SettingsView, EscapeAndCtrlWCloseTheWindowUnlessAKeyIsBeingRecorded) {
    uitest::Window w;
    AppWindows windows(&w.store());
    SettingsEnvironment env;
    env.store = &w.store();
    env.keys = &w.keys;
    windows.setSettingsEnvironment(env);
    struct Case { const char* what; Qt::Key key; Qt::KeyboardModifiers modifiers; } cases[] = {
        {"Escape", Qt::Key_Escape, Qt::NoModifier},
        {"Ctrl+W", Qt::Key_W, Qt::ControlModifier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QPointer<QWidget> window = windows.openSettings();
        ASSERT_TRUE(window);
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));

        // Recording Blackout's key in the Keyboard tab: the key is the recording's.
        auto* view = qobject_cast<SettingsView*>(qobject_cast<LockOverlay*>(window.data())->content());
        ASSERT_NE(view, nullptr);
        auto* keyboard = qobject_cast<KeyboardSettingsView*>(view->tab("Keyboard"));
        ASSERT_NE(keyboard, nullptr);
        view->tabs()->setCurrentWidget(keyboard);
        QCoreApplication::processEvents();
        QToolButton* chip = nullptr;
        for (QToolButton* b : keyboard->pane()->row("vazari.blackout")->findChildren<QToolButton*>("keyChipKey")) chip = b;
        ASSERT_NE(chip, nullptr);
        QTest::mouseClick(chip, Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_TRUE(keyboard->pane()->editing()->target());
        QTest::keyClick(window->windowHandle(), c.key, c.modifiers);
        QCoreApplication::processEvents();
        EXPECT_TRUE(window && window->isVisible());
        if (c.key == Qt::Key_Escape) EXPECT_FALSE(keyboard->pane()->editing()->target()) << "Escape ends the recording";
        else QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        ASSERT_FALSE(keyboard->pane()->editing()->target());

        // Nothing recorded: the key closes the window.
        QTest::keyClick(window->windowHandle(), c.key, c.modifiers);
        EXPECT_FALSE(window && window->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(window) << "closed for good";
    }
    w.keys.resetAll();
}

// Help's Keyboard Shortcuts opens the window at its Keyboard tab, and brings an open one round to it.
TEST(SettingsView, OpensAtTheTabAsked) {
    uitest::Window w;
    AppWindows windows(&w.store());
    SettingsEnvironment env;
    env.store = &w.store();
    env.keys = &w.keys;
    windows.setSettingsEnvironment(env);
    auto* overlay = qobject_cast<LockOverlay*>(windows.openSettings(QStringLiteral("Keyboard")));
    ASSERT_NE(overlay, nullptr);
    auto* view = qobject_cast<SettingsView*>(overlay->content());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->tabs()->currentWidget(), view->tab("Keyboard"));
    view->tabs()->setCurrentIndex(0);
    EXPECT_EQ(windows.openSettings(), overlay);
    EXPECT_EQ(view->tabs()->currentIndex(), 0) << "without a tab the window stays where it was";
    EXPECT_EQ(windows.openSettings(QStringLiteral("Keyboard")), overlay);
    EXPECT_EQ(view->tabs()->currentWidget(), view->tab("Keyboard"));
    EXPECT_EQ(windows.openSettings(QStringLiteral("Nowhere")), overlay);
    EXPECT_EQ(view->tabs()->currentWidget(), view->tab("Keyboard"));
    overlay->close();
}
