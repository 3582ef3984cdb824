/*
 * Checks how Exec lines of desktop entries are split into words, how the system launcher finds an
 * entry and matches it with running processes, and which release feed bodies are read. The two
 * table tests are plain calls on strings. The launcher test points the XDG data variables of the
 * whole process at a temporary directory, so the launcher has to be asked before they are set
 * again at the end.
 */
#include "screens/VistrelLauncher.h"
#include "screens/VistrelRelease.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace lumora;

TEST(VistrelLauncher, ExecLinesSplitByTheDesktopEntryRules) {
    struct Case {
        const char* exec;
        std::optional<QStringList> want;
    };
    // Field codes such as %U and %f are dropped and %% becomes one %, so 50%% gives 50%. A line
    // left without words, blank or just %f, gives nullopt as an unbalanced quote does, not an
    // empty list.
    const std::vector<Case> cases = {
        {"vistrel", QStringList{"vistrel"}},
        {"/opt/Vistrel/vistrel --background %U", QStringList{"/opt/Vistrel/vistrel", "--background"}},
        {R"("/opt/My Apps/vistrel" "a \"b\" \$c \\d")", QStringList{"/opt/My Apps/vistrel", R"(a "b" $c \d)"}},
        {"env  LANG=C\tvistrel --rate=50%%", QStringList{"env", "LANG=C", "vistrel", "--rate=50%"}},
        {"vistrel; rm -rf ~", QStringList{"vistrel;", "rm", "-rf", "~"}},  // no shell: just words
        {"\"unbalanced", std::nullopt},
        {"   ", std::nullopt},
        {"%f", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exec);
        EXPECT_EQ(splitDesktopExec(QString::fromUtf8(c.exec)), c.want);
    }
}

TEST(VistrelLauncher, AnAbsentAppIsNeitherInstalledNorRunning) {
    QTemporaryDir dir;
    const QByteArray oldData = qgetenv("XDG_DATA_HOME"), oldDirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    qputenv("XDG_DATA_DIRS", dir.filePath(QStringLiteral("none")).toUtf8());
    // One launcher serves the whole test, so its answers must follow the files as they change, not
    // what it saw when built.
    SystemVistrelLauncher launcher;
    EXPECT_FALSE(launcher.isInstalled());
    EXPECT_FALSE(launcher.isRunning());
    launcher.launch();  // nothing to start, nothing said

    // An entry whose program runs in this very test is seen running; the match is on its arguments too.
    QDir().mkpath(dir.filePath(QStringLiteral("applications")));
    QFile entry(dir.filePath(QStringLiteral("applications/com.orvane.vistrel.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    // The action group comes first with its own Exec, so taking the first Exec in the file would
    // look for a program called nothing.
    entry.write("[Desktop Action x]\nExec=nothing\n[Desktop Entry]\nName=Vistrel\nExec=" +
                QFile::encodeName(QCoreApplication::applicationFilePath()) + " %U\n");
    entry.close();
    EXPECT_TRUE(launcher.isInstalled());
    EXPECT_TRUE(launcher.isRunning());
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nExec=" + QFile::encodeName(QCoreApplication::applicationFilePath()) + " --not-this-one\n");
    entry.close();
    EXPECT_FALSE(launcher.isRunning());
    qputenv("XDG_DATA_HOME", oldData);
    if (oldDirs.isEmpty()) qunsetenv("XDG_DATA_DIRS");
    else qputenv("XDG_DATA_DIRS", oldDirs);
}

TEST(VistrelRelease, FeedDocumentsReadWholeOrNotAtAll) {
    struct Case {
        const char* body;
        bool reads;
        bool notes;
    };
    // Absent and null notes both read as no notes, but notes of a wrong type spoil the whole
    // document.
    const Case cases[] = {
        {R"({"version":"1.5","build":"150","url":"https://e.invalid/v.zip","notes":"Faster."})", true, true},
        {R"({"version":"1.5","build":"150","url":"https://e.invalid/v.zip"})", true, false},
        {R"({"version":"1.5","build":"150","url":"https://e.invalid/v.zip","notes":null})", true, false},
        {R"({"version":"1.5","url":"https://e.invalid/v.zip"})", false, false},
        {R"({"version":1.5,"build":"150","url":"https://e.invalid/v.zip"})", false, false},
        {R"({"version":"1.5","build":"150","url":"not a url"})", false, false},
        {R"({"version":"1.5","build":"150","url":"https://e.invalid/v.zip","notes":3})", false, false},
        {"[]", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const auto r = readVistrelRelease(c.body);
        EXPECT_EQ(r.has_value(), c.reads);
        if (r) {
            EXPECT_EQ(r->notes.has_value(), c.notes);
            // Writing the release as JSON and reading it back must give an equal value, with
            // absent notes still absent.
            EXPECT_EQ(readVistrelRelease(QJsonDocument(toJson(*r).toObject()).toJson()), r);
        }
    }
}
