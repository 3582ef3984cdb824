#include <gtest/gtest.h>

#include <QTabBar>

#include "WindowTestSupport.h"
#include "ui/main/AppWindows.h"
#include "ui/main/LockOverlay.h"
#include "ui/settings/SettingsView.h"

using namespace lumora;

TEST(SettingsView, OpensOnOutputWithItsTabsAndIsDisabledUnderTheLock) {
    uitest::Window w;
    AppWindows windows(&w.store());
    SettingsEnvironment env;
    env.store = &w.store();
    env.keys = &w.keys;
    env.pairing = &w.pairing;
    windows.setSettingsEnvironment(env);
    auto* overlay = qobject_cast<LockOverlay*>(windows.openSettings());
    ASSERT_NE(overlay, nullptr);
    auto* view = qobject_cast<SettingsView*>(overlay->content());
    ASSERT_NE(view, nullptr);
    QStringList titles;
    for (int i = 0; i < view->tabs()->count(); ++i) titles << view->tabs()->tabText(i);
    EXPECT_EQ(titles, (QStringList{"Output", "Tempo && MIDI", "Stage", "Orvane", "Keyboard"}));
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
