/*
 * Runs the live output pictures against a scripted peer, checking when they are fetched, when they
 * are drawn and what stands in for them. Tests set up the peer's answers and the store, connect,
 * then move time on with the rig's run and look at widgets and request counts. Showing, hiding or
 * destroying a view changes what is fetched, and the link's state decides whether the row and the
 * state pill appear.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "UiTestSupport.h"
#include "ScreensLinkRig.h"
#include "store/ShowStore.h"
#include "support/QuietStore.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Snapshot.h"
#include "ui/kit/StatusPill.h"
#include "ui/screens/LiveOutputPicture.h"
#include "ui/screens/OutputPicturesRow.h"
#include "ui/screens/WatchPreviews.h"
#include "ui/screens/editor/OutputDetail.h"
#include "ui/screens/editor/OutputPreview.h"

using namespace lumora;
using namespace lumora::test;
using LinkKind = VistrelLink::Status::Kind;
using OutState = VistrelHealth::Output::State;

namespace {

// The buffer writes straight into the byte array, and it has to be open before the image is saved
// to it. JPEG is lossy, so the colour that comes back may differ slightly; the tests here check
// that a picture is shown, not its exact pixels.
QByteArray jpegOf(int width, int height, QColor color) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

ScreenOutput outputOf(QString id, QString name, qint64 width = 1920, qint64 height = 1080, bool enabled = true) {
    ScreenOutput o;
    o.id = std::move(id);
    o.name = std::move(name);
    o.size = {width, height};
    o.enabled = enabled;
    return o;
}

// Connected; every output's picture is a small JPEG.
struct PictureRig : LinkRig {
    QByteArray picture = jpegOf(64, 36, QColor("#2A6F97"));
    explicit PictureRig(bool connected = true) {
        // Starts from the healthy answer, so requests other than pictures keep working, and swaps
        // in the body for preview paths. The lambda holds this rig's address, so a rig must not be
        // copied or moved once built.
        peer.respond = [this](const ScriptedRequest& r) -> std::optional<ScriptedAnswer> {
            auto a = peer.healthy(r);
            if (r.path.startsWith(u"/preview/")) a->body = picture;
            return a;
        };
        // Connecting comes after the answers are in place, so the first requests already meet
        // them.
        if (connected) connect();
    }
    // A running total since the rig was built, so a test for "no more fetches" compares two
    // readings.
    int fetches(const QString& id) const { return peer.count("GET /preview/" + id); }
};

}  // namespace

TEST(WatchPreviews, TwoViewsOfOneOutputKeepItFetchedUntilBothAreGone) {
    PictureRig rig;
    auto first = std::make_unique<QWidget>();
    auto second = std::make_unique<QWidget>();
    new WatchPreviews(rig.link.get(), first.get(), {"main"});
    auto* secondWatch = new WatchPreviews(rig.link.get(), second.get(), {"main"});
    rig.run(1);
    EXPECT_EQ(rig.fetches("main"), 0);  // nothing is fetched for views not on screen
    first->show();
    second->show();
    EXPECT_TRUE(secondWatch->isWatching());
    rig.run(0.01);
    // One fetch serves both views, as they watch the same output.
    EXPECT_EQ(rig.fetches("main"), 1);

    // This view goes by being destroyed, the second one below by being hidden; both ways must give
    // up the watch.
    first.reset();
    rig.run(0.5);
    EXPECT_EQ(rig.fetches("main"), 3);  // still watched by the second
    second->hide();
    EXPECT_FALSE(secondWatch->isWatching());
    // The reading is taken a quarter of a second after hiding, so a fetch already under way is not
    // mistaken for one made during the two seconds that follow.
    rig.run(0.25);
    const int stopped = rig.fetches("main");
    rig.run(2);
    EXPECT_EQ(rig.fetches("main"), stopped);

    second->show();
    // The view is already on screen here, so the new output must be picked up without another
    // show.
    secondWatch->setOutputs({"side"});
    rig.run(0.01);
    EXPECT_GT(rig.fetches("side"), 0);
}

TEST(LiveOutputPicture, DrawsTheLivePictureOrItsFallback) {
    PictureRig rig;
    auto* fallback = new QWidget;
    // The test does not show the fallback itself. That it is visible below means the picture has
    // taken it in and shown it.
    LiveOutputPicture picture(rig.link.get(), outputOf("main", "Main", 1024, 0), true, fallback);
    picture.resize(320, 320);
    picture.show();
    EXPECT_FALSE(picture.showsPicture());
    EXPECT_TRUE(fallback->isVisible());
    // Height 0: drawn at 16:9, centred.
    EXPECT_EQ(picture.pictureRect(), QRectF(0, 160 - 90, 320, 180));
    rig.run(0.01);
    EXPECT_TRUE(picture.showsPicture());
    EXPECT_FALSE(fallback->isVisible());

    // A picture of another output is not this one's.
    picture.setOutput(outputOf("side", "Side", 768, 1024));
    EXPECT_FALSE(picture.showsPicture());
    // 768 x 1024 in a 320 square: the height fills, the width is 320 * 768 / 1024 = 240, and the
    // 80 left over is split into 40 on either side.
    EXPECT_EQ(picture.pictureRect(), QRectF(40, 0, 240, 320));

    // No link: the fallback, and nothing watched.
    auto* alone = new QWidget;
    LiveOutputPicture none(nullptr, outputOf("main", "Main"), false, alone);
    none.show();
    EXPECT_FALSE(none.showsPicture());
    EXPECT_FALSE(none.watcher()->isWatching());
}

TEST(OutputPicturesRow, ShowsEnabledOutputsOnlyWhileConnected) {
    PictureRig rig(false);
    test::QuietStore quiet;
    ShowStore& store = *quiet.store;
    ShowFile show;
    show.screens.outputs = {outputOf("main", "Main"), outputOf("off", "Spare", 1920, 1080, false),
                            outputOf("conf", "Confidence", 1280, 720)};
    store.setShow(show);
    OutputPicturesRow row(rig.link.get(), &store);
    row.show();
    EXPECT_FALSE(row.isShowing());
    // The report names one of the two enabled outputs, so the other must still get a picture but
    // no dot colour.
    rig.peer.peerHealth.outputs = {{"main", OutState::running, std::nullopt, 30.0}};
    rig.connect();
    ASSERT_TRUE(row.isShowing());
    ASSERT_EQ(row.pictures().size(), 2u);
    EXPECT_EQ(row.pictures()[0]->output().id, "main");
    // The disabled output sits between these two in the layout, so finding this one at index 1
    // shows that it was skipped without leaving a gap.
    EXPECT_EQ(row.pictures()[1]->output().id, "conf");
    EXPECT_EQ(row.pictures()[0]->height(), OutputPicturesRow::kPictureHeight);
    EXPECT_EQ(row.pictures()[0]->width(), 78);
    EXPECT_EQ(row.dotColors()[0], QColor("#34D399"));
    EXPECT_FALSE(row.dotColors()[1]);  // health does not list it
    rig.run(0.01);
    EXPECT_GT(rig.fetches("main"), 0);
    EXPECT_GT(rig.fetches("conf"), 0);

    // These indexes are into the layout, where the disabled output still counts, not into the
    // row's pictures. The link stays connected, so the row hides purely because no enabled output
    // is left.
    show.screens.outputs[0].enabled = false;
    show.screens.outputs[2].enabled = false;
    store.setShow(show);
    EXPECT_FALSE(row.isShowing());
}

TEST(OutputPicturesRow, SnapshotLiveAndWaiting) {
    PictureRig rig(false);
    test::QuietStore quiet;
    ShowStore& store = *quiet.store;
    ShowFile show;
    show.screens.outputs = {outputOf("main", "Main screen"), outputOf("conf", "Confidence", 1280, 720),
                            outputOf("side", "Side\nwall", 1080, 1920)};
    store.setShow(show);
    rig.peer.peerHealth.outputs = {{"main", OutState::running, std::nullopt, 30.0},
                                   {"conf", OutState::failed, QString("no display"), std::nullopt}};
    // Replaces the rig's own answers. The "conf" output keeps the healthy body, which yields no
    // picture, so one frame shows live and waiting pictures side by side.
    rig.peer.respond = [&](const ScriptedRequest& r) -> std::optional<ScriptedAnswer> {
        auto a = rig.peer.healthy(r);
        if (r.path == u"/preview/main") a->body = jpegOf(192, 108, QColor("#D97706"));
        if (r.path == u"/preview/side") a->body = jpegOf(108, 192, QColor("#2563EB"));
        return a;
    };
    rig.connect();
    auto frame = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(frame.get());
    layout->setContentsMargins(12, 12, 12, 12);
    auto* row = new OutputPicturesRow(rig.link.get(), &store);
    layout->addWidget(row);
    layout->addStretch(1);
    frame->resize(360, 110);
    frame->show();
    rig.run(0.01);
    ASSERT_TRUE(row->pictures()[0]->showsPicture());
    EXPECT_FALSE(row->pictures()[1]->showsPicture());
    QTemporaryDir temp;
    // The frame is given away here and the row with it, so the row pointer must not be used
    // afterwards.
    writeSnapshot(std::move(frame), "screens-picture-row.png", uitest::keptPictures(temp), 360, 110,
                  std::chrono::milliseconds(0));
}

TEST(OutputDetailState, ThePillAndTheLivePictureFollowTheLink) {
    PictureRig rig(false);
    test::QuietStore quiet;
    ShowStore& store = *quiet.store;
    ShowFile show;
    show.screens.outputs = {outputOf("main", "Main"), outputOf("conf", "Confidence", 1280, 720)};
    store.setShow(show);
    rig.peer.peerHealth.outputs = {{"main", OutState::running, std::nullopt, 59.94},
                                   {"conf", OutState::missing, QString("no display <b>2</b>"), std::nullopt}};
    // Both details are built before the link connects, so what follows tests that they react to
    // changes and not just that they start out right.
    OutputDetail detail(store, rig.link.get(), show.screens.outputs[0], {}, {});
    OutputDetail confidence(store, rig.link.get(), show.screens.outputs[1], {}, {});
    detail.show();
    confidence.show();
    // Not connected: no pill, the drawn preview.
    EXPECT_FALSE(detail.statePill()->isVisibleTo(&detail));
    EXPECT_TRUE(detail.preview()->isVisibleTo(&detail));

    rig.connect();
    ASSERT_TRUE(detail.statePill()->isVisibleTo(&detail));
    EXPECT_EQ(detail.statePill()->face(), (StatusPillFace{StatusLevel::ok, "Running \u00B7 60 fps", std::nullopt}));
    EXPECT_TRUE(detail.statePill()->toolTip().contains("As Vistrel reports it"));
    EXPECT_EQ(confidence.statePill()->face().text, "Missing");
    // The app's detail is shown as plain text, never as markup.
    EXPECT_TRUE(confidence.statePill()->toolTip().contains("no display &lt;b&gt;2&lt;/b&gt;"));

    rig.run(0.01);
    EXPECT_TRUE(detail.livePicture()->showsPicture());
    EXPECT_FALSE(detail.preview()->isVisibleTo(&detail));
    // The live picture takes the place of the drawn preview at the same size, so swapping them
    // does not shift the layout.
    EXPECT_EQ(detail.livePicture()->size(), detail.preview()->size());
    detail.resize(740, 640);
    QTemporaryDir temp;
    detail.grab().save(uitest::keptPictures(temp) + "/screens-output-live.png");

    // The report no longer lists it: the pill goes.
    rig.peer.peerHealth.outputs = {};
    // Five seconds leave time for a new health report to arrive. The connection is still up, so it
    // is the missing entry that takes the pill away.
    rig.run(5);
    EXPECT_FALSE(detail.statePill()->isVisibleTo(&detail));
}
