/*
 * Saves a screens layout through the store and has jq, a JSON reader that shares no code with the
 * app, list the keys in the saved file. The test sets up a video wall, waits until show.json is
 * written, runs one jq filter over it and compares each list the filter returns with the expected
 * one. A key that is missing or one too many changes its list, so both kinds of mistake show.
 */
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "RigBuilders.h"
#include "model/screens/ScreenTemplate.h"

using namespace lumora;
using namespace lumora::test;
using namespace lumora::test::rig;

// A second opinion on the saved show: jq reads the screens layout the store wrote.
TEST(ScreensSavedShow, JqFindsEveryKeyTheLayoutAlwaysWritesAndNoneThatIsAbsent) {
    const QString jq = QStandardPaths::findExecutable(QStringLiteral("jq"));
    ASSERT_FALSE(jq.isEmpty()) << "jq is not installed (scripts/setup tests installs it)";
    FiledStore h;
    ShowStore& store = *h.store;
    Stage stage;
    stage.depth = 6;
    const ScreenLayout wall = screenTemplateLayout(ScreenTemplate::videoWall, stage);
    store.setScreens(wall.canvases, wall.outputs, wall.inputs);
    store.setScreens(wall.canvases, wall.outputs, wall.inputs);  // the same: not counted
    // The second change that counts, which is why the revision expected below is 2 after three
    // calls.
    store.addSlice("confidence", "lower-thirds", true, wall.canvases[2]);
    // Moving the scheduler lets the waiting save start, and waitForSaves then holds the test until
    // it is done. Without both, jq could read a file that is old or not there yet.
    h.tasks.advance(1);
    store.waitForSaves();

    // What each list's elements hold, key by key (jq sorts them), and the counted revision.
    const char* filter = R"(.screens | {
        top: keys, version, revision,
        canvas: [.canvases[] | keys], placement: [.canvases[] | .placement | keys?],
        center: .canvases[0].placement.center,
        area: [.canvases[].areas[] | keys] | unique, placedAreas: [.canvases[].areas[] | select(has("placement")) | .id],
        output: [.outputs[] | keys], device: [.outputs[].device | keys], slice: [.outputs[].slices[] | keys] | unique,
        feed: [.outputs[] | .feed | keys?], input: [.inputs[] | keys], inputDevice: [.inputs[].device | keys]})";
    QProcess jqRun;
    // The arguments go to jq as a list with no shell between, so the filter needs no quoting.
    jqRun.start(jq, {QStringLiteral("-c"), QString::fromUtf8(filter), h.path(QStringLiteral("show.json"))});
    ASSERT_TRUE(jqRun.waitForFinished(10000));
    ASSERT_EQ(jqRun.exitCode(), 0) << jqRun.readAllStandardError().toStdString();
    const QJsonObject got = QJsonDocument::fromJson(jqRun.readAllStandardOutput()).object();

    // One of the three canvases has a placement and one of the four outputs a feed; the others
    // must leave the key out, not write it as null.
    const QJsonObject want = QJsonDocument::fromJson(R"({
        "top": ["canvases", "inputs", "outputs", "revision", "version"], "version": 1, "revision": 2,
        "canvas": [["areas", "backdrop", "background", "id", "name", "placement", "size"],
                   ["areas", "backdrop", "background", "id", "name", "size"],
                   ["areas", "backdrop", "background", "id", "name", "size"]],
        "placement": [["center", "width", "yaw"]],
        "center": [0, 2.1, -2.85],
        "area": [["content", "fit", "id", "name", "placement", "rect", "uses"], ["content", "fit", "id", "name", "rect", "uses"]],
        "placedAreas": ["left-column-3", "left-column-2", "left-column", "right-column", "right-column-2", "right-column-3"],
        "output": [["device", "enabled", "frameRate", "id", "name", "size", "slices"],
                   ["device", "enabled", "feed", "frameRate", "id", "name", "size", "slices"],
                   ["device", "enabled", "frameRate", "id", "name", "size", "slices"],
                   ["device", "enabled", "frameRate", "id", "name", "size", "slices"]],
        "device": [["kind", "name"], ["kind", "port"], ["kind", "port"], ["kind", "port"]],
        "slice": [["canvas", "fit"]],
        "feed": [["fillWithVideo", "leaveOut", "videoFit"]],
        "input": [["device", "id", "name"]], "inputDevice": [["kind"]]})").object();
    // Going key by key names the list that differs. A list that jq didn't return reads as
    // undefined and fails as well.
    for (auto it = want.begin(); it != want.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_EQ(got.value(it.key()), it.value()) << QJsonDocument(QJsonObject{{it.key(), got.value(it.key())}}).toJson().toStdString();
    }
}
