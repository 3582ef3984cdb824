// The console on a real X server (Xvfb with openbox), driven by real pointer and key events
// (xdotool) as a person drives it. Two runs, set by LUMORA_PEER_STEP:
//   - "edit": Edit Layout, Screens, the video wall from the start picker, the output "clean-feed"
//     chosen and "Stage Feed" typed as its id; once the show file on disk holds the new id the run
//     says "edited" and waits to be killed;
//   - "reopen": the console started again on that show file finds the layout as saved, at the
//     revision in LUMORA_PEER_REVISION, and quits.
// Set up by screens_editor_xvfb_peer_test.sh, which judges the show file with jq between the runs.
#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include "XvfbPeerSteps.h"
#include "app/AppFolders.h"
#include "app/WindowedApp.h"
#include "store/ShowStore.h"
#include "ui/kit/CommitFields.h"
#include "ui/kit/CompactLabel.h"
#include "ui/kit/WindowEnvironment.h"
#include "ui/screens/editor/OutputDetail.h"
#include "ui/screens/editor/ScreensEditor.h"
#include "ui/screens/editor/StartPicker.h"
#include "ui/stage/StageToolbar.h"

namespace lumora::screenseditorpeer {

using namespace xvfbpeer;

// The output ids the show file on disk holds, or none while it can't be read.
QStringList savedOutputIDs() {
    QFile file(showFilePath());
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList ids;
    const QJsonArray outputs =
        QJsonDocument::fromJson(file.readAll()).object().value("screens").toObject().value("outputs").toArray();
    for (const QJsonValue& o : outputs) ids << o.toObject().value("id").toString();
    return ids;
}

void edit(const WindowEnvironment& env) {
    StageToolbar* toolbar = visibleWidget<StageToolbar>();
    if (!check(toolbar && env.store, QStringLiteral("the main window shows the stage toolbar"))) return;
    ShowStore& store = *env.store;
    check(store.show().screens.canvases.empty() && store.show().screens.outputs.empty(),
          QStringLiteral("the show starts with no screens"));
    activate(toolbar->window());
    clickOn(toolbar->layoutButton());
    if (!check(waitFor([&] { return toolbar->screensButton()->isVisible(); }, 5000),
               QStringLiteral("Edit Layout shows the Screens button")))
        return;
    clickOn(toolbar->screensButton());
    ScreensEditor* sheet = nullptr;
    if (!check(waitFor([&] { return (sheet = visibleWidget<ScreensEditor>()) != nullptr; }, 5000),
               QStringLiteral("\"Screens\" opens the screens editor")))
        return;
    check(QTest::qWaitForWindowExposed(sheet), QStringLiteral("the sheet is on the screen"));
    auto* picker = qobject_cast<StartPicker*>(sheet->startPicker());
    if (!check(picker && picker->cards().size() == 2, QStringLiteral("the sheet starts on the start picker"))) return;
    screenshot(QStringLiteral("start.png"));
    activate(sheet);
    clickOn(picker->cards()[1]);
    if (!check(waitFor([&] { return store.show().screens.output("clean-feed") != nullptr; }, 5000),
               QStringLiteral("the video wall is the layout")))
        return;
    QAbstractButton* row = nullptr;
    if (!check(waitFor([&] { return (row = sheet->row(ScreensItem::ofOutput("clean-feed"))) && row->isVisible(); }, 5000),
               QStringLiteral("the sidebar lists the clean feed")))
        return;
    clickOn(row);
    OutputDetail* detail = nullptr;
    if (!check(waitFor([&] { return (detail = visibleWidget<OutputDetail>()) != nullptr; }, 5000),
               QStringLiteral("a click on its row shows the output")))
        return;
    clickOn(detail->idField());
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("Stage Feed")});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    if (!check(waitFor([&] { return store.show().screens.output("stage-feed") != nullptr; }, 5000),
               QStringLiteral("the typed id is the output's: stage-feed")))
        return;
    check(store.show().screens.output("clean-feed") == nullptr, QStringLiteral("the old id is gone"));
    // Return commits the field; it does not press Done.
    QPointer<ScreensEditor> open = sheet;
    QTest::qWait(200);
    if (!check(open && open->isVisible(), QStringLiteral("Return left the sheet open"))) return;
    check(open->selection() == ScreensItem::ofOutput("stage-feed"), QStringLiteral("the sheet still shows the output"));
    screenshot(QStringLiteral("renamed.png"));
    if (!check(waitFor([] { return savedOutputIDs().contains("stage-feed"); }, 5000),
               QStringLiteral("the show file on disk holds the new id")))
        return;
    qInfo().noquote() << "revision" << store.show().screens.revision;
    qInfo().noquote() << "edited";
}

void reopen(const WindowEnvironment& env) {
    if (!check(env.store != nullptr, QStringLiteral("the console opened the show"))) return;
    const ScreenLayout& layout = env.store->show().screens;
    check(layout.output("stage-feed") && !layout.output("clean-feed"), QStringLiteral("the output keeps its new id"));
    check(layout.canvas("wall") != nullptr, QStringLiteral("the wall is still there"));
    const qint64 expected = qgetenv("LUMORA_PEER_REVISION").toLongLong();
    check(layout.revision == expected,
          QStringLiteral("the layout is at revision %1 as saved (%2)").arg(layout.revision).arg(expected));
}

}  // namespace lumora::screenseditorpeer

int main(int argc, char** argv) {
    using namespace lumora::screenseditorpeer;
    const bool editing = qgetenv("LUMORA_PEER_STEP") == "edit";
    return lumora::runWindowedApp(argc, argv, false, [editing](const lumora::WindowEnvironment& env) {
        QTimer::singleShot(0, [env, editing] {
            if (editing) {
                edit(env);
                // Waits for the test to kill it, as a crash would end it, unless a step failed.
                if (failures) QCoreApplication::exit(1);
                return;
            }
            reopen(env);
            qInfo().noquote() << (failures ? QStringLiteral("%1 checks failed").arg(failures) : QStringLiteral("all checks held"));
            QCoreApplication::exit(failures ? 1 : 0);
        });
    });
}
