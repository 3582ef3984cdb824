#include <gtest/gtest.h>

#include <QCoreApplication>

#include "app/AppVersion.h"
#include "app/LumoraUpdater.h"

namespace lumora {
namespace {

TEST(LumoraUpdater, RelaunchWaitsForTheOperatorOnlyWhileSending) {
    bool sending = false;
    std::vector<std::function<void()>> posted;
    int asked = 0;
    int installs = 0;
    LumoraUpdater::Install answer;  // what the question was given
    LumoraUpdater updater([&] { return sending; },
                          [&](LumoraUpdater::Install install) {
                              ++asked;
                              answer = std::move(install);
                          },
                          [&](std::function<void()> job) { posted.push_back(std::move(job)); });

    // Output off: relaunch now, no question.
    EXPECT_FALSE(updater.shouldPostponeRelaunch([&] { ++installs; }));
    EXPECT_TRUE(posted.empty());

    // Output on: wait; the question runs after the call, never inside it.
    sending = true;
    EXPECT_TRUE(updater.shouldPostponeRelaunch([&] { ++installs; }));
    EXPECT_EQ(asked, 0);
    ASSERT_EQ(posted.size(), 1u);
    posted.front()();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(installs, 0);  // "Later" calls nothing
    answer();
    answer();  // a second press installs nothing more
    EXPECT_EQ(installs, 1);
}

TEST(LumoraUpdater, VersionTextAndCheck) {
    const QString before = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QString());
    EXPECT_EQ(appVersion(), "Lumora");
    QCoreApplication::setApplicationVersion("2.4");
    EXPECT_EQ(appVersion(), "Lumora 2.4");
    LumoraUpdater updater([] { return false; }, {});
    EXPECT_EQ(updater.checkForUpdates(), "This is Lumora 2.4. New versions come from your system's package manager.");
    QCoreApplication::setApplicationVersion(before);
}

}  // namespace
}  // namespace lumora
