/*
 * Checks the small pictures of the screens' outputs: decoding, when they are fetched, how long
 * they count as fresh, and what makes them old. Fetching needs a connection and a watch. Without
 * an open event socket the link polls each watched output four times a second; with it open, it
 * waits for announcements. The tests move the scripted clock with run() and play the socket by
 * pushing updates into the newest object in made.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "ScriptedVistrel.h"

using namespace lumora;
using namespace lumora::test;
using LinkKind = VistrelLink::Status::Kind;

namespace {

// Encodes straight into bytes through a buffer, so no file is needed. The size is what tells
// pictures apart in the tests, since the fill is the same for each.
QByteArray pictureBytes(int width, int height, const char* format = "JPEG") {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

ScreenLayout layoutWithOutputs(std::vector<QString> ids) {
    ScreenLayout layout;
    layout.revision = 1;
    for (const QString& id : ids) {
        ScreenOutput o;
        o.id = id;
        o.name = "Output " + id;
        layout.outputs.push_back(o);
    }
    return layout;
}

// Connected; every preview answers with a small JPEG.
struct PreviewRig : LinkRig {
    // Read at each request, so a test can swap it to change what the screens show from then on.
    QByteArray picture = pictureBytes(32, 18);
    PreviewRig() {
        peer.respond = [this](const ScriptedRequest& r) -> std::optional<ScriptedAnswer> {
            auto a = peer.healthy(r);
            if (r.path.startsWith(u"/preview/")) a->body = picture;
            return a;
        };
        connect();
        run(0.01);
    }
    std::vector<QString> fetched() const {
        std::vector<QString> out;
        for (const auto& r : peer.log)
            if (r.path.startsWith(u"/preview/")) out.push_back(r.path.mid(9));
        // mid(9) cuts off "/preview/". What is left is the id as sent, so a space shows as %20.
        return out;
    }
};

TEST(VistrelLinkPreviews, DecodesOnlyJpegOfASaneSize) {
    struct Case {
        const char* name;
        QByteArray bytes;
        bool decodes;
    };
    // The width limit is inclusive: 8192 decodes and 8193 doesn't. The PNG is a valid picture that
    // Qt could read, so the format is checked apart from whether the bytes decode.
    const Case cases[] = {
        {"small jpeg", pictureBytes(64, 36), true},
        {"8192 wide", pictureBytes(8192, 2), true},
        {"wider than 8192", pictureBytes(8193, 2), false},
        {"png", pictureBytes(16, 16, "PNG"), false},
        {"empty", QByteArray(), false},
        {"cut short", pictureBytes(64, 36).left(40), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VistrelLink::decodeJPEG(c.bytes).has_value(), c.decodes);
    }
}

TEST(VistrelLinkPreviews, NothingIsFetchedWhileNobodyWatches) {
    PreviewRig rig;
    rig.link->takeLayout(layoutWithOutputs({"main"}));
    // Far longer than the polling step, so having a layout is clearly not enough to start
    // fetching.
    rig.run(20);
    EXPECT_TRUE(rig.fetched().empty());
}

TEST(VistrelLinkPreviews, WatchedOutputsOfTheLayoutAreFetchedInOrderEveryQuarterSecond) {
    PreviewRig rig;
    rig.link->takeLayout(layoutWithOutputs({"side", "main screen", "confidence"}));
    const QUuid watch = rig.link->watchPreviews({"side", "main screen", "confidence", "elsewhere"});
    rig.run(0.01);
    // Sorted by id, neither the layout's order nor the watch's. The fourth watched id is not in
    // the layout and is never asked for.
    EXPECT_EQ(rig.fetched(), (std::vector<QString>{"confidence", "main%20screen", "side"}));
    ASSERT_TRUE(rig.link->preview("side"));
    EXPECT_EQ(rig.link->preview("side")->jpeg, rig.picture);
    EXPECT_EQ(rig.link->preview("side")->image.size(), QSize(32, 18));
    rig.run(0.25);
    // Three outputs, fetched at the start and once more a quarter second later.
    EXPECT_EQ(rig.fetched().size(), 6u);

    rig.link->unwatchPreviews(watch);
    rig.run(2);
    EXPECT_EQ(rig.fetched().size(), 6u);
}

TEST(VistrelLinkPreviews, APictureIsFreshForThreeSecondsUnlessPushed) {
    PreviewRig rig;
    const QUuid watch = rig.link->watchPreviews({"main"});
    rig.run(0.01);
    // Ends the fetching, so that the one stored picture can grow old.
    rig.link->unwatchPreviews(watch);
    rig.run(2.95);
    EXPECT_TRUE(rig.link->preview("main"));
    // Now about 3.05 seconds old. preview() stops handing the picture out but it isn't deleted,
    // which is why it can come back below.
    rig.run(0.1);
    EXPECT_FALSE(rig.link->preview("main"));

    rig.made.back()->push({});  // the socket opens: any stored picture will do
    EXPECT_TRUE(rig.link->preview("main"));
    rig.run(60);
    EXPECT_TRUE(rig.link->preview("main"));
    ScreensEvents::Update closed;
    closed.kind = ScreensEvents::Update::Kind::closed;
    rig.made.back()->push(closed);  // re-stamped: fresh for three seconds more
    EXPECT_TRUE(rig.link->preview("main"));
}

TEST(VistrelLinkPreviews, AReplyThatIsNoPictureStoresNothing) {
    PreviewRig rig;
    rig.picture = QByteArray();
    int changes = 0;
    QObject::connect(rig.link.get(), &VistrelLink::previewsChanged, [&] { ++changes; });
    rig.link->watchPreviews({"main"});
    rig.run(1);
    // A bad reply doesn't stop the polling: in one second it is asked for more than twice, yet
    // nothing is stored and no change is signalled.
    EXPECT_GT(rig.fetched().size(), 2u);
    EXPECT_TRUE(rig.link->previews().empty());
    EXPECT_EQ(changes, 0);
}

TEST(VistrelLinkPreviews, TheControlApiAsksAndFindsItOnALaterTry) {
    PreviewRig rig;
    // The first call has nothing to return, but it starts a watch, so the caller finds a picture
    // when it tries again.
    EXPECT_FALSE(rig.link->previewJPEG("main"));
    rig.run(0.1);
    EXPECT_EQ(rig.link->previewJPEG("main"), rig.picture);
    rig.run(14);
    EXPECT_EQ(rig.link->previewJPEG("main"), rig.picture);  // kept fresh by the watch
    // Asking again does not start the watch's time over. At four fetches a second a running watch
    // would add about 20 in the next five seconds; at most 5 are allowed.
    const size_t fetched = rig.fetched().size();
    rig.run(5);
    EXPECT_LE(rig.fetched().size(), fetched + 5);  // the watch ran out

    LinkRig idle;
    // Asked without a connection, the call leaves no watch behind, so connecting later fetches
    // nothing.
    EXPECT_FALSE(idle.link->previewJPEG("main"));
    idle.connect();
    idle.run(1);
    EXPECT_EQ(idle.peer.count("GET /preview/main"), 0);
}

TEST(VistrelLinkPreviews, WithTheSocketOpenOnlyAnnouncedOutputsAreFetched) {
    PreviewRig rig;
    rig.link->takeLayout(layoutWithOutputs({"a", "b"}));
    rig.link->watchPreviews({"a", "b"});
    rig.run(0.01);
    // Opening the socket fetches both outputs once more, in case something changed before
    // announcements could arrive. Polling then stops, or the next second would add about eight.
    rig.made.back()->push({});
    rig.run(1);
    EXPECT_EQ(rig.fetched().size(), 4u);  // once before, once after opening
    VistrelEvent announced{VistrelEvent::Preview{{"b", "not-an-output"}}};
    ScreensEvents::Update u;
    u.kind = ScreensEvents::Update::Kind::event;
    u.event = announced;
    rig.made.back()->push(u);
    rig.run(1);
    // b is fetched once for its announcement. The other announced id is no output of the layout
    // and adds nothing.
    EXPECT_EQ(rig.fetched().size(), 5u);
    EXPECT_EQ(rig.fetched().back(), "b");
}

// With the socket open a picture is fetched only when announced, yet a look that lands makes every
// watched picture old: it is handed out no more, and a fresh one is fetched unasked.
TEST(VistrelLinkPreviews, ALookThatLandsMakesThePicturesOldAndFetchesNewOnes) {
    PreviewRig rig;
    rig.link->takeLayout(layoutWithOutputs({"main"}));
    rig.link->watchPreviews({"main"});
    rig.run(0.01);
    rig.made.back()->push({});
    rig.run(1);
    // Taken after the fetch that the socket's opening causes, so any rise from here on comes from
    // the look.
    const size_t before = rig.fetched().size();
    ASSERT_TRUE(rig.link->preview("main"));
    int changes = 0;
    QObject::connect(rig.link.get(), &VistrelLink::previewsChanged, [&] { ++changes; });

    // A size unlike the first 32 by 18 picture, so the check below can tell a new picture from the
    // old one.
    rig.picture = pictureBytes(48, 27);  // the screens show the new look
    ScreenLook look;
    look.source = ScreenSource::lumora;
    look.name = "Blue";
    rig.link->takeLook(look);
    // Just long enough for the look to go out, so that a failure here is told apart from one in
    // the fetching.
    rig.run(0.001);
    ASSERT_EQ(rig.peer.count("PUT /look"), 1);
    rig.run(1);
    EXPECT_GT(rig.fetched().size(), before);
    ASSERT_TRUE(rig.link->preview("main"));
    EXPECT_EQ(rig.link->preview("main")->image.size(), QSize(48, 27));
    EXPECT_GE(changes, 2);  // the old picture went, the new one came
}

TEST(VistrelLinkPreviews, AStatusChangeDropsThePictures) {
    PreviewRig rig;
    rig.link->watchPreviews({"main"});
    rig.run(0.01);
    ASSERT_FALSE(rig.link->previews().empty());
    // The pictures go at once, without a run, since they belong to a connection that has ended.
    rig.link->stop();
    EXPECT_TRUE(rig.link->previews().empty());
    rig.connect();
    rig.run(0.01);
    EXPECT_FALSE(rig.link->previews().empty());  // the watch goes on
}

}  // namespace
