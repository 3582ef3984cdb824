/*
 * Tests how a release feed, an update request and the desktop launcher meet a fake screens app.
 * The first two send HTTP requests to an app whose replies are changed through control() before
 * each call, and compare the outcome case by case. The third writes a desktop entry that starts
 * the same fake app and watches for its log file as the sign that it runs.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include "FakeVistrel.h"
#include "support/Eventually.h"
#include "screens/VistrelLauncher.h"
#include "screens/VistrelRelease.h"

using namespace lumora;
using namespace lumora::test;

namespace {

// The outer optional is empty if no answer came within 20 s; the inner one is empty if the feed
// answered that there is no release.
std::optional<std::optional<VistrelRelease>> fetch(VistrelReleaseFeed& feed) {
    std::optional<std::optional<VistrelRelease>> out;
    QEventLoop loop;
    feed.fetchLatest([&](std::optional<VistrelRelease> r) {
        out = r;
        loop.quit();
    });
    // The callback may run before fetchLatest() returns. Its quit() would then hit a loop that
    // isn't running yet, and exec() would sit out the full 20 s, so the loop is entered only while
    // the answer is still open.
    if (!out) {
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return out;
}

}  // namespace

TEST(ScreensReleasePeer, TheFeedGivesAReleaseOnlyForA200ThatReads) {
    FakeVistrel app;
    ASSERT_TRUE(app.started());
    VistrelReleaseFeed feed(QUrl(app.url().toString() + "/feed"));
    const auto release = fetch(feed);
    ASSERT_TRUE(release && *release);
    EXPECT_EQ((*release)->version, QStringLiteral("1.5.0"));
    EXPECT_EQ((*release)->notes, QStringLiteral("Faster previews."));
    struct Case {
        const char* name;
        QJsonObject command;
    };
    // Settings stay in the app from one case to the next, so "no build" sets the status back to
    // 200; otherwise the 500 before it would be the reason for the refusal. In the first two cases
    // the body is valid and the status alone must rule it out.
    const std::vector<Case> cases = {
        {"304 with a valid body", {{"feedStatus", 304}}},
        {"500 with a valid body", {{"feedStatus", 500}}},
        {"no build", {{"feedStatus", 200}, {"feed", QJsonObject{{"version", "2"}, {"url", "https://e.invalid/"}}}}},
        {"64 MiB", {{"faults", QJsonObject{{"/feed", QJsonObject{{"raw", "huge"}}}}}}},
        {"not HTTP", {{"faults", QJsonObject{{"/feed", QJsonObject{{"raw", "nonhttp"}}}}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app.control(c.command);
        const auto r = fetch(feed);
        ASSERT_TRUE(r.has_value());
        EXPECT_FALSE(r->has_value());
    }
    EXPECT_TRUE(app.alive());
}

TEST(ScreensReleasePeer, UpdateRequestsReadTheirRefusals) {
    FakeVistrel app;
    ASSERT_TRUE(app.started());
    struct Case {
        QJsonObject fault;
        std::optional<ScreensFailure> want;
    };
    // A case without a wanted failure must succeed. The empty 401 gets its text and its need to
    // pair from the status; the 404 keeps the app's own words.
    const std::vector<Case> cases = {
        {{{"status", 401}, {"body", ""}}, ScreensFailure{401, "Unauthorized", true}},
        {{{"status", 404}, {"body", QJsonObject{{"error", "Too old to update itself."}}}}, ScreensFailure{404, "Too old to update itself.", false}},
        {{{"status", 204}, {"body", ""}}, std::nullopt},
    };
    // The extra slashes at the end of the address must not reach the request: the last loop
    // expects /update/check exactly.
    ScreensClient client(QUrl(app.url().toString() + "///"), QStringLiteral("t"));
    for (const auto& c : cases) {
        app.control({{"faults", QJsonObject{{"/update/check", c.fault}}}});
        const auto r = await<ScreensDone>([&](auto done) { client.requestUpdateCheck(done); });
        ASSERT_TRUE(r.has_value());
        if (c.want) {
            ASSERT_FALSE(r->ok());
            EXPECT_EQ(r->failure(), *c.want);
        } else {
            EXPECT_TRUE(r->ok());
        }
    }
    for (const auto& line : app.requests()) EXPECT_EQ(line.value(QStringLiteral("path")).toString(), QStringLiteral("/update/check"));
    EXPECT_TRUE(app.alive());
}

TEST(ScreensReleasePeer, TheLauncherStartsTheDesktopEntrysProgram) {
    QTemporaryDir dir;
    // Both variables are set before the launcher is made. The search is thereby confined to the
    // temporary folder, and an entry installed on this machine can't be found instead.
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    qputenv("XDG_DATA_DIRS", dir.filePath(QStringLiteral("none")).toUtf8());
    QDir().mkpath(dir.filePath(QStringLiteral("applications")));
    const QString log = dir.filePath(QStringLiteral("launched log.jsonl"));
    QFile entry(dir.filePath(QStringLiteral("applications/com.orvane.vistrel.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    // A quoted path with a space, and a field code that is dropped; the app ends itself in 4 s.
    entry.write("[Desktop Entry]\nType=Application\nName=Vistrel\nExec=/usr/bin/python3 " LUMORA_FAKE_VISTREL
                " --lifetime 4 --log \"" + log.toUtf8() + "\" %U\n");
    // Closing writes the entry out before the launcher looks for it.
    entry.close();
    SystemVistrelLauncher launcher;
    ASSERT_TRUE(launcher.isInstalled());
    EXPECT_FALSE(launcher.isRunning());
    launcher.launch();
    // The log's name has a space, so the file appears under this name only if the quoted argument
    // was passed on whole. The check after it has to come within the app's 4 s of life.
    EXPECT_TRUE(eventually([&] { return QFileInfo::exists(log); }));
    EXPECT_TRUE(launcher.isRunning());
}
