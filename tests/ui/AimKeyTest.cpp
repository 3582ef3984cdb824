#include <QLabel>
#include <gtest/gtest.h>

#include "store/ShowStore.h"
#include "ui/stage/AimKey.h"
#include "ui/main/AppWindows.h"
#include "ui/main/LockOverlay.h"
#include "ui/main/MainView.h"
#include "WindowTestSupport.h"

using namespace lumora;

TEST(AimKey, ATapIsDownAndUpWithNothingBetween) {
    AimKey key;
    int taps = 0;
    key.onTap = [&] { ++taps; };
    struct Step {
        int key;
        bool press, repeat;
    };
    const auto run = [&](std::initializer_list<Step> steps) {
        for (const Step& s : steps) key.handleKey(s.key, s.press, s.repeat);
    };
    run({{Qt::Key_Control, true, false}, {Qt::Key_Control, true, true}, {Qt::Key_Control, false, false}});
    EXPECT_EQ(taps, 1);
    run({{Qt::Key_Control, true, false}, {Qt::Key_A, true, false}, {Qt::Key_Control, false, false}});
    EXPECT_EQ(taps, 1);
    run({{Qt::Key_Control, true, false}});
    EXPECT_TRUE(key.held());
    key.setInterrupted(true);  // a shortcut ran meanwhile
    run({{Qt::Key_Control, false, false}});
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(key.held());
    run({{Qt::Key_Control, false, false}, {Qt::Key_Shift, true, false}});
    EXPECT_EQ(taps, 1);
}

TEST(AimKey, HoldingAimsTappingTogglesButNotWhileEditingOrLocked) {
    uitest::Window w;
    MainView view(w.env, false);
    view.show();
    AimKey& key = *view.aimKey();
    key.handleKey(Qt::Key_Control, true, false);
    EXPECT_EQ(view.state()->activeTool(), StageTool::aim);
    EXPECT_TRUE(view.handleShortcut("vazari.blackout"));
    EXPECT_TRUE(key.interrupted());
    key.handleKey(Qt::Key_Control, false, false);
    EXPECT_EQ(view.state()->activeTool(), StageTool::select);
    EXPECT_EQ(view.state()->tool(), StageTool::select);  // hold mode: a tap does not toggle

    view.state()->setAimKeyToggles(true);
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
