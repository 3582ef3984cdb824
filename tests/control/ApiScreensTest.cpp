/*
 * Reads the "screens" value of a look request against a small show and checks the three things the
 * control API does with it: turn entries into changes with a phrase each, apply them, and report
 * them back. A fresh IdleScreens store starts each test or case, so no result leaks into the next.
 * backdropChanges only reads the store and answers with changes or a Failure, applyLook writes the
 * live backdrops, and stateReport is compared with what the store then holds. Expected sentences
 * are matched whole, so a reworded message in the API has to be changed here too.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include "control/ApiStore.h"
#include "control/ControlScenes.h"
#include "control/LumoraAPI.h"
#include "store/StoreHarness.h"

using namespace lumora;
using namespace lumora::test;

namespace {

ScreenOutput idleOutput(const char* id, const char* name, bool filled) {
    ScreenOutput o;
    o.id = id;
    o.name = name;
    // Without a feed the output keeps an empty optional, which is what makes the API treat it as
    // not filled by videos.
    if (filled) o.feed = ScreenFeed{{}, true, ScreenFit::fit};
    return o;
}

// A backdrop canvas "wall" and three outputs: "clean-feed" (Clean feed) and "stream" (Stream)
// filled by videos, "wall-out" (Wall) not.
struct IdleScreens : StoreHarness {
    // Passing false leaves all three outputs without a feed, so a refusal has no filled outputs to
    // suggest.
    explicit IdleScreens(bool anyFilled = true) {
        ShowFile show = store->show();
        ScreenCanvas wall;
        wall.id = "wall";
        wall.name = "Main wall";
        show.screens.canvases = {wall};
        show.screens.outputs = {idleOutput("clean-feed", "Clean feed", anyFilled), idleOutput("wall-out", "Wall", false),
                                idleOutput("stream", "Stream", anyFilled)};
        // The edited copy replaces the whole show in one call; changing the local copy alone would
        // not reach the store.
        store->setShow(std::move(show));
    }
};

// A QJsonDocument holds an object or an array at its top, so a bare value such as 3 is wrapped as
// {"v": 3} and taken out again. That lets the cases pass strings and numbers as well as entries.
QJsonValue screensValue(const char* json) {
    return QJsonDocument::fromJson(QByteArray("{\"v\": ") + json + "}").object().value("v");
}

// The phrases of the changes, or the sentence of the refusal.
QString idleAnswer(const ShowStore& store, const char* json) {
    try {
        QStringList said;
        // The order of the changes is kept in the joined text, so a list of two entries also
        // checks their sequence.
        for (const LumoraAPI::BackdropChange& c : LumoraAPI::backdropChanges(screensValue(json), store)) said << c.said;
        return said.join(" | ");
    } catch (const LumoraAPI::Failure& f) {
        // The prefix keeps a refusal from passing for a phrase. Other exception types are not
        // caught and fail the test.
        return "refused: " + f.message;
    }
}

}  // namespace

TEST(ApiScreens, ScreensEntriesAnswerTheirPhrasesOrSentence) {
    // One sentence answers the empty list, a bare string, a number, and a list with a non-object
    // in it. In that last case the valid first entry yields no phrase: one bad element refuses the
    // whole list.
    const QString shape = "refused: screens takes a backdrop, or a list of them: {\"canvas\": \"wall\", \"color\": \"blue\"}.";
    struct Case {
        const char* json;
        bool anyFilled;
        QString answer;
    };
    // Output names match with outer spaces and letter case ignored, so " clean FEED " finds "Clean
    // feed", and the idle word ignores case too. The unfilled wall-out refuses black but accepts
    // backdrop. An unknown output lists the filled ones as id and name, and drops that second
    // sentence when there are none.
    const Case cases[] = {
        {"[]", true, shape},
        {"\"wall\"", true, shape},
        {"3", true, shape},
        {"[{\"canvas\": \"wall\", \"color\": \"red\"}, 4]", true, shape},
        {"{\"output\": \" clean FEED \", \"idle\": \"black\"}", true, "Clean feed between videos: black"},
        {"{\"output\": \"stream\", \"idle\": \"BACKDROP\"}", true, "Stream between videos: the backdrop"},
        {"{\"output\": \"gone\", \"idle\": \"black\"}", true,
         "refused: There's no output \u201Cgone\u201D. Outputs a video fills: clean-feed (Clean feed), stream (Stream)."},
        {"{\"output\": \"gone\", \"idle\": \"black\"}", false, "refused: There's no output \u201Cgone\u201D."},
        {"{\"output\": \"wall-out\", \"idle\": \"Black\"}", true,
         "refused: \u201CWall\u201D isn\u2019t filled by videos, so it has no picture between them: set that in Edit Layout "
         "\u25B8 Screens first."},
        {"{\"output\": \"wall-out\", \"idle\": \"backdrop\"}", true, "Wall between videos: the backdrop"},
        {"{\"output\": \"stream\"}", true, "refused: idle: black, or backdrop."},
        {"{\"output\": \"stream\", \"idle\": 1}", true, "refused: idle: black, or backdrop."},
        {"{\"output\": \"stream\", \"idle\": \"grey\"}", true, "refused: idle: black, or backdrop."},
        // Not an output entry: the backdrop reader has it.
        {"{\"output\": 7, \"canvas\": \"wall\", \"color\": \"red\"}", true, "Main wall: #ff0000"},
        {"[{\"canvas\": \"wall\", \"color\": \"red\"}, {\"output\": \"stream\", \"idle\": \"black\"}]", true,
         "Main wall: #ff0000 | Stream between videos: black"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        IdleScreens s(c.anyFilled);
        EXPECT_EQ(idleAnswer(*s.store, c.json), c.answer);
    }
}

TEST(ApiScreens, TheBlackChangeIsTheOutputsBlackBackdrop) {
    IdleScreens s;
    const auto changes = LumoraAPI::backdropChanges(screensValue("{\"output\": \"Stream\", \"idle\": \"black\"}"), *s.store);
    ASSERT_EQ(changes.size(), 1u);
    // The entry gives the name "Stream", but the target is built from the id, as "output:stream".
    EXPECT_EQ(changes[0].target, (BackdropTarget{"output:stream", std::nullopt}));
    ASSERT_TRUE(changes[0].backdrop);
    // Black between videos is held as an ordinary colour backdrop, not as a flag of its own, so
    // its media, fit and follow must all be exactly these.
    EXPECT_EQ(changes[0].backdrop->media, ScreenMedia::colorMedia({0, 0, 0, 1}));
    EXPECT_EQ(changes[0].backdrop->fit, ScreenFit::fill);
    EXPECT_FALSE(changes[0].backdrop->follow);
}

TEST(ApiScreens, PostLookAppliesEveryEntryOrNone) {
    IdleScreens s;
    const QJsonObject done = LumoraAPI::applyLook(
        *s.store, QJsonDocument::fromJson(R"({"screens": {"output": " clean FEED ", "idle": "black"}})").object());
    EXPECT_EQ(done.value("applied").toArray(), QJsonArray{"Clean feed between videos: black"});
    EXPECT_TRUE(ShowStore::blackBetweenVideos("clean-feed", s.store->show().live.backdrops));

    // The second entry fails: the first is not applied either.
    const auto before = s.store->show().live.backdrops;
    // The second entry has no idle, so the call throws although the first is valid. The comparison
    // after it would show stream's black if entries were applied one by one as they are read.
    EXPECT_THROW(LumoraAPI::applyLook(*s.store, QJsonDocument::fromJson(R"({"screens": [
                     {"output": "stream", "idle": "black"}, {"output": "stream"}]})").object()),
                 LumoraAPI::Failure);
    EXPECT_EQ(s.store->show().live.backdrops, before);
}

TEST(ApiScreens, TheStateReportListsFilledOutputsAndUnusedBlacks) {
    IdleScreens s;
    // Only stream gets the black, so the report has one output of each kind to tell apart.
    ASSERT_TRUE(s.store->setBlackBetweenVideos(true, "stream"));
    QJsonObject screens = LumoraAPI::stateReport(*s.store, ControlScenes()).value("screens").toObject();
    // Entries follow the order of the show's outputs, and wall-out is absent because it has no
    // feed.
    EXPECT_EQ(screens.value("filled_by_videos").toArray(),
              (QJsonArray{QJsonObject{{"id", "clean-feed"}, {"name", "Clean feed"}, {"between_videos", "backdrop"}},
                          QJsonObject{{"id", "stream"}, {"name", "Stream"}, {"between_videos", "black"}}}));
    EXPECT_EQ(screens.value("black_unused").toArray(), QJsonArray{});

    // Its feed switched off while the look keeps the black: it moves to the unused list.
    ScreenOutput stream = *s.store->show().screens.output("stream");
    stream.feed.reset();
    // Updating the output leaves the live backdrops alone, so the black set for stream outlives
    // its feed and has to be reported somewhere else.
    s.store->updateOutput(std::nullopt, stream);
    screens = LumoraAPI::stateReport(*s.store, ControlScenes()).value("screens").toObject();
    EXPECT_EQ(screens.value("filled_by_videos").toArray().size(), 1);
    EXPECT_EQ(screens.value("black_unused").toArray(), (QJsonArray{QJsonObject{{"id", "stream"}, {"name", "Stream"}}}));
}
