#include <future>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

#include "control/ApiStore.h"
#include "control/LumoraAPI.h"
#include "control/StoreControlTarget.h"
#include "ControlStoreRig.h"

namespace lumora::test::media_clips {
namespace {

using control_rig::body;
using control_rig::ControlRig;

// Made-up hashes of one repeated letter make the prefix rules easy to see: eight letters of it
// find the item, seven don't, and reports show twelve.
const QString videoHash = QString(64, u'a');
const QString pictureHash = QString(64, u'b');

// The length of 10 seconds is what trims are measured against. Trim, crop and bars are left unset,
// for the tests to add.
MediaItem videoItem() {
    MediaItem v;
    v.sha256 = videoHash;
    v.name = "Waves";
    v.kind = MediaItem::Kind::video;
    v.fileName = videoHash + ".mp4";
    v.width = 1920;
    v.height = 1080;
    v.duration = 10;
    return v;
}

// The kind is left at its default, which requests treat as a picture: only its crop can be set.
MediaItem pictureItem() {
    MediaItem p;
    p.sha256 = pictureHash;
    p.name = "Cross";
    p.fileName = pictureHash + ".png";
    p.width = 1000;
    p.height = 1000;
    return p;
}

// A rig whose library holds the video "Waves" (10 s, black bars top and bottom found) and the
// picture "Cross".
struct ClipRig : ControlRig {
    ClipRig() {
        MediaItem video = videoItem();
        // The bars name the hash of the file they were found in, and it has to be the item's own
        // for them to be offered. The last value says they haven't been set aside.
        video.bars = FoundBars{CropEdges{0, 0.1, 0, 0.1}, videoHash, false};
        store().addMediaIfNew(video);
        store().addMediaIfNew(pictureItem());
    }
    // Returns a copy, so a test can hold on to it while later requests change the store. The hash
    // has to belong to an item in the library, as the result is dereferenced unchecked.
    MediaItem item(const QString& hash) { return *store().mediaItem(hash); }
};

// Returns the message of the refusal, or a null string when the call goes through; that compares
// equal to the empty refusal in the tables.
QString refusalOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const LumoraAPI::Failure& f) {
        return f.message;
    }
    return {};
}

// The two readers treat the same bad input differently: seconds() refuses what isn't a number,
// while edge() takes it as 0. A missing key and null count as not given for both.
TEST(ApiClipReaders, SecondsAndEdgesReadOnlyNumbers) {
    struct Case {
        const char* json;
        // Empty both for a value not given and for one refused; the refusal beside it tells the
        // two apart. Negative numbers pass here, as limits are applied later.
        std::optional<double> seconds;
        QString refusal;
        double edge;
    };
    const std::vector<Case> cases{
        {R"({})", std::nullopt, {}, 0},
        {R"({"v": null})", std::nullopt, {}, 0},
        {R"({"v": 2.5})", 2.5, {}, 2.5},
        {R"({"v": -3})", -3.0, {}, -3},
        {R"({"v": "2"})", std::nullopt, "v is seconds: a number", 0},
        {R"({"v": true})", std::nullopt, "v is seconds: a number", 0},
        {R"({"v": false})", std::nullopt, "v is seconds: a number", 0},
        {R"({"v": [1]})", std::nullopt, "v is seconds: a number", 0},
        {R"({"v": {"x": 1}})", std::nullopt, "v is seconds: a number", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const QJsonObject o = body(c.json);
        std::optional<double> read;
        // When the reader throws, the assignment never happens and read stays empty, which is what
        // the next check expects of a refused value.
        EXPECT_EQ(refusalOf([&] { read = LumoraAPI::seconds("v", o); }), c.refusal);
        EXPECT_EQ(read, c.seconds);
        EXPECT_EQ(LumoraAPI::edge("v", o), c.edge);
    }
}

// Shows what is settled from the request alone, before the store fits it to the file. An end of 1
// with a start of 2 is moved to 2.1, and a start of -1 becomes 0, but an end of 12 is kept
// although the video lasts 10 seconds.
TEST(ApiClipReaders, TheChangeReadBeforeTheStoreFitsIt) {
    const MediaItem video = videoItem();
    struct Case {
        const char* json;
        // Holds the trim, the crop and whether the bars are set aside. For the last only a JSON
        // true counts: the number 1 leaves it false.
        LumoraAPI::ClipChange change;
    };
    const std::vector<Case> cases{
        {R"({"start": 2, "end": 1})", {ScreenVideoTrim{2, 2 + 0.1, 0, 0}, std::nullopt, false}},
        {R"({"start": -1, "fade_in": -2, "end": 12})", {ScreenVideoTrim{0, 12, 0, 0}, std::nullopt, false}},
        {R"({"whole": "yes", "bars_set_aside": 1})", {ScreenVideoTrim{}, std::nullopt, false}},
        {R"({"bars_set_aside": true, "crop": "NONE"})", {ScreenVideoTrim{}, std::nullopt, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(LumoraAPI::readClipChange(body(c.json), video), c.change);
    }
}

// Several rows have two things wrong, and the expected refusal shows which is checked first: the
// media, then whether a picture is asked for more than a crop, then start, end, fade_in and
// fade_out, and the crop last. For a picture it is the key that counts, so even "whole": false is
// refused.
TEST(ApiClipRequest, RefusesInThePartsOrderAndChangesNothing) {
    const QString expected =
        "expected {\"media\": a library name or id, \"start\"?, \"end\"?, \"fade_in\"?, \"fade_out\"?, \"whole\"?, \"crop\"?}";
    // Shared by the rows whose crop is an unknown word, a list or a boolean: none of them is an
    // object of edges.
    const QString cropWords = "crop is {\"left\", \"top\", \"right\", \"bottom\"} (shares of the picture, 0 to 0.5), \"bars\" or \"none\"";
    struct Case {
        const char* json;
        QString refusal;
    };
    const std::vector<Case> cases{
        {R"({})", expected},
        {R"({"media": ""})", expected},
        {R"({"media": 12})", expected},
        {R"({"media": "Sunrise", "start": "x"})", "There's no “Sunrise” in the media library."},
        {R"({"media": "aaaaaaa"})", "There's no “aaaaaaa” in the media library."},
        {R"({"media": "Cross", "whole": false})", "“Cross” is a picture: only its crop can be set."},
        {R"({"media": "cross", "start": 1, "crop": 5})", "“Cross” is a picture: only its crop can be set."},
        {R"({"media": "Waves", "start": "2"})", "start is seconds: a number"},
        {R"({"media": "Waves", "start": 1, "end": true, "fade_in": "x"})", "end is seconds: a number"},
        {R"({"media": "Waves", "fade_in": "1", "fade_out": true})", "fade_in is seconds: a number"},
        {R"({"media": "Waves", "fade_out": true, "crop": "nope"})", "fade_out is seconds: a number"},
        {R"({"media": "Cross", "crop": "BARS"})", "No black bars were found in “Cross” to crop."},
        {R"({"media": "Waves", "crop": "everything"})", cropWords},
        {R"({"media": "Waves", "start": 3, "crop": [0.1]})", cropWords},
        {R"({"media": "Waves", "crop": true})", cropWords},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        ClipRig rig;
        // A copy of the whole library, so that the comparison after the request also notices a
        // change to the item that wasn't named.
        const std::vector<MediaItem> before = rig.store().show().media;
        const ActionOutcome outcome = rig.run(LookAction::media, c.json);
        // A request that went through by mistake gives an empty string here and so fails against
        // the expected sentence.
        EXPECT_EQ(outcome.failure.value_or(QString()), c.refusal);
        EXPECT_EQ(rig.store().show().media, before) << "a refusal changed the library";
    }
}

// Expected values are those in the store after fitting. Edges of 0.6 on the left and right become
// 0.45 each, which leaves a tenth of the width, and a negative edge becomes 0. With "whole" and a
// start together, the start still applies.
TEST(ApiClipRequest, TrimsAndCropsAsAsked) {
    struct Case {
        const char* json;
        // Empty means nothing is stored, which is also how a request that cuts nothing ends up: a
        // start of -4 becomes 0 and, with no end, leaves the whole clip. A crop with all edges at
        // 0 is likewise stored as none.
        std::optional<ScreenVideoTrim> trim;
        std::optional<CropEdges> crop;
    };
    const std::vector<Case> cases{
        // The end is moved to 2.1, which fitting to the file then finds too close to keep.
        {R"({"media": "waves", "start": 2, "end": 1})", ScreenVideoTrim{2, std::nullopt, 0, 0}, std::nullopt},
        {R"({"media": "aaaaaaaa", "start": 0, "end": 1})", ScreenVideoTrim{0, 1, 0, 0}, std::nullopt},
        {R"({"media": " Waves ", "start": 3, "fade_in": 0.5, "fade_out": 1})", ScreenVideoTrim{3, std::nullopt, 0.5, 1}, std::nullopt},
        {R"({"media": "Waves", "start": -4, "end": null})", std::nullopt, std::nullopt},
        {R"({"media": "Waves", "whole": true, "start": 3})", ScreenVideoTrim{3, std::nullopt, 0, 0}, std::nullopt},
        {R"({"media": "Waves", "crop": {"left": 0.6, "right": 0.6}})", std::nullopt, CropEdges{0.45, 0, 0.45, 0}},
        {R"({"media": "Waves", "crop": {"top": 0.2, "bottom": "0.2", "left": -1}})", std::nullopt, CropEdges{0, 0.2, 0, 0}},
        // A boolean edge is no edge: it cuts nothing rather than half the picture.
        {R"({"media": "Waves", "crop": {"left": true, "right": false, "top": 0.1}})", std::nullopt, CropEdges{0, 0.1, 0, 0}},
        {R"({"media": "Waves", "crop": "Bars"})", std::nullopt, CropEdges{0, 0.1, 0, 0.1}},
        {R"({"media": "Waves", "crop": {"left": 0}})", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        ClipRig rig;
        const ActionOutcome outcome = rig.run(LookAction::media, c.json);
        // Stops the row on a refusal, since the checks below would only compare an untouched item.
        ASSERT_FALSE(outcome.failure) << qPrintable(*outcome.failure);
        const MediaItem stored = rig.item(videoHash);
        EXPECT_EQ(stored.trim, c.trim);
        EXPECT_EQ(stored.crop, c.crop);
        // The answer has to describe the item as stored, after fitting, and not the numbers as
        // they were asked for.
        EXPECT_EQ(outcome.object.value("media").toObject(), LumoraAPI::clipReport(stored));
    }
}

TEST(ApiClipRequest, PictureCropAndBarsSetAside) {
    ClipRig rig;
    ActionOutcome outcome = rig.run(LookAction::media, R"({"media": "Cross", "crop": "none"})");
    ASSERT_FALSE(outcome.failure);
    // Removing a crop that was never set is accepted, and with neither trim nor crop the report is
    // down to the name and the short id.
    EXPECT_EQ(outcome.object.value("media").toObject(), (QJsonObject{{"name", "Cross"}, {"id", "bbbbbbbbbbbb"}}));

    outcome = rig.run(LookAction::media, R"({"media": "Cross", "crop": {"left": 0.25}})");
    // Edges that aren't named are 0, so only the left quarter is cut.
    EXPECT_EQ(rig.item(pictureHash).crop, (CropEdges{0.25, 0, 0, 0}));
    EXPECT_FALSE(rig.item(pictureHash).trim);

    // Makes sure the rig has bars to begin with; they are dereferenced after the request.
    ASSERT_TRUE(rig.item(videoHash).bars);
    outcome = rig.run(LookAction::media, R"({"media": "Waves", "bars_set_aside": true})");
    ASSERT_FALSE(outcome.failure);
    // The bars stay on the item with a mark, rather than being erased. From then on they are
    // neither reported nor available to "crop": "bars".
    EXPECT_TRUE(rig.item(videoHash).bars->dismissed);
    EXPECT_FALSE(outcome.object.value("media").toObject().contains("black_bars"));
    EXPECT_EQ(rig.run(LookAction::media, R"({"media": "Waves", "crop": "bars"})").failure,
              "No black bars were found in “Waves” to crop.");
}

// Builds items directly, without the store, so a trim can be reported that fitting would have
// changed, such as one that starts after the end of the file.
TEST(ApiClipReport, PlayingLengthCropAndBarsWorthOffering) {
    struct Case {
        const char* name;
        std::optional<ScreenVideoTrim> trim;
        std::optional<double> duration;
        std::optional<CropEdges> crop;
        std::optional<FoundBars> bars;
        QJsonObject extra;  // beside "name" and "id"
    };
    // An eighth has an exact binary value, so the edges can be compared in JSON without rounding
    // trouble.
    const FoundBars bars{CropEdges{0, 0.125, 0, 0.125}, videoHash, false};
    const QJsonObject barEdges{{"left", 0}, {"top", 0.125}, {"right", 0}, {"bottom", 0.125}};
    // The playing length runs to the trim's end or the file's, whichever is first: from 2 to 12 in
    // a 10 second file it is 8, though the trim still says 12. 4 minus 1.25 is 2.75, given as 2.8;
    // a start past the end gives 0, and without a duration the key is missing. Bars are offered
    // only if they belong to this file, aren't set aside and aren't already the crop.
    const std::vector<Case> cases{
        {"nothing set", std::nullopt, 10.0, std::nullopt, std::nullopt, {}},
        {"end past the file", ScreenVideoTrim{2, 12, 0, 0}, 10.0, std::nullopt, std::nullopt,
         {{"trim", QJsonObject{{"start", 2}, {"end", 12}, {"fade_in", 0}, {"fade_out", 0}}}, {"plays_seconds", 8}}},
        {"to the end, rounded", ScreenVideoTrim{1.25, std::nullopt, 1, 2}, 4.0, std::nullopt, std::nullopt,
         {{"trim", QJsonObject{{"start", 1.25}, {"fade_in", 1}, {"fade_out", 2}}}, {"plays_seconds", 2.8}}},
        {"start past the end", ScreenVideoTrim{12, std::nullopt, 0, 0}, 10.0, std::nullopt, std::nullopt,
         {{"trim", QJsonObject{{"start", 12}, {"fade_in", 0}, {"fade_out", 0}}}, {"plays_seconds", 0}}},
        {"no duration", ScreenVideoTrim{1, 3, 0, 0}, std::nullopt, std::nullopt, std::nullopt,
         {{"trim", QJsonObject{{"start", 1}, {"end", 3}, {"fade_in", 0}, {"fade_out", 0}}}}},
        {"bars offered", std::nullopt, 10.0, std::nullopt, bars, {{"black_bars", barEdges}}},
        {"bars already the crop", std::nullopt, 10.0, bars.edges, bars, {{"crop", barEdges}}},
        {"bars of another file", std::nullopt, 10.0, std::nullopt, FoundBars{bars.edges, pictureHash, false}, {}},
        {"bars set aside", std::nullopt, 10.0, std::nullopt, FoundBars{bars.edges, videoHash, true}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaItem item = videoItem();
        item.trim = c.trim;
        item.duration = c.duration;
        item.crop = c.crop;
        item.bars = c.bars;
        QJsonObject expected = c.extra;
        expected.insert("name", "Waves");
        expected.insert("id", "aaaaaaaaaaaa");
        EXPECT_EQ(LumoraAPI::clipReport(item), expected);
    }
}

// The list of all media uses its own report, which has to include the same trim, length and bars
// beside the kind. The length is 8 seconds because playing starts at 2 in a file of 10.
TEST(ApiClipReport, TheRigsMediaListCarriesTheClipKeys) {
    ClipRig rig;
    ASSERT_FALSE(rig.run(LookAction::media, R"({"media": "Waves", "start": 2, "end": 12})").failure);
    const QJsonObject report = LumoraAPI::mediaItemReport(rig.item(videoHash), rig.store(), {});
    EXPECT_EQ(report.value("name").toString(), "Waves");
    EXPECT_EQ(report.value("id").toString(), "aaaaaaaaaaaa");
    EXPECT_EQ(report.value("kind").toString(), "video");
    EXPECT_DOUBLE_EQ(report.value("plays_seconds").toDouble(), 8);
    EXPECT_TRUE(report.contains("trim"));
    EXPECT_TRUE(report.contains("black_bars"));
}

// A look needs the step if one of its screens entries has a media_search, whatever its type, or
// names media by a full hash. A name that isn't a hash is left for the library.
TEST(ApiMediaStep, WhichLooksAskForIt) {
    // In capitals on purpose: 64 hex digits count as a hash in either case, while 63 digits, or 64
    // characters with a "g" among them, don't.
    const QString hash(64, u'C');
    struct Case {
        QString json;
        bool needs;
        // A single object counts as a list of one. One element that isn't an object spoils the
        // whole list and gives none, whereas an empty list is still a list, with 0 entries.
        int entries;  // -1: none
    };
    const std::vector<Case> cases{
        {R"({"screens": {"media_search": "sunrise"}})", true, 1},
        {R"({"screens": [{"color": "red"}, {"media_search": 3}]})", true, 2},
        {R"({"screens": [{"media": ")" + hash + R"("}]})", true, 1},
        {R"({"screens": {"media": ")" + hash.left(63) + R"("}})", false, 1},
        {R"({"screens": {"media": ")" + hash.left(63) + R"(g"}})", false, 1},
        {R"({"screens": [{"media_search": "sunrise"}, 4]})", false, -1},
        {R"({"screens": "media_search"})", false, -1},
        {R"({"media_search": "sunrise"})", false, -1},
        {R"({"screens": []})", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json.toStdString());
        const QJsonObject o = QJsonDocument::fromJson(c.json.toUtf8()).object();
        EXPECT_EQ(LumoraAPI::needsMediaStep(o), c.needs);
        const auto entries = LumoraAPI::screensEntries(o);
        EXPECT_EQ(entries ? int(entries->size()) : -1, c.entries);
    }
}

// Runs the work on another thread while this one, the main thread, handles events. Without that
// the work would wait for a resolver that never gets its turn.
template <class Work>
auto offMain(Work work) {
    // The async policy is needed: a deferred call would start only at get(), on the main thread
    // itself.
    auto future = std::async(std::launch::async, std::move(work));
    // Each round waits up to a millisecond, so events are handled for about five seconds at least
    // before the loop gives up.
    for (int i = 0; i < 5000 && future.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready; ++i)
        QCoreApplication::processEvents();
    // Returns the result or rethrows what the work threw. If the loop ran out first, this blocks
    // with no more events handled, so the time limits under test have to stay well below that.
    return future.get();
}

TEST(ApiMediaStep, TheLookGoesOnWithTheResolvedBodyAndFilesItsNotes) {
    ControlRig rig;
    StoreControlTarget target(rig.store(), rig.scenes);
    QJsonObject seen;
    bool onMainThread = false;
    target.setMediaResolver([&](const QJsonObject& asked, ShowStore&, std::function<void(ScreensMediaStep)> done) {
        seen = asked;
        // Noted here and checked after the call, because the resolver works on a ShowStore and has
        // to be called on the main thread although the request comes from another.
        onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        // Answers with a body unlike the one asked, then the notes, and no refusal. Notes with
        // "asked" end up under media_search and the one with "id" under media_copied_in, each list
        // in the order given.
        done({body(R"({"all": true, "intensity": 1})"),
              {QJsonObject{{"asked", "sea"}, {"for", "Wall"}}, QJsonObject{{"id", "x"}}, QJsonObject{{"asked", "sky"}}},
              std::nullopt});
    });
    // Has no intensity of its own, so a light at 1 afterwards can only come from the resolver's
    // body.
    const QJsonObject asked = body(R"({"screens": {"media_search": "sea"}})");
    const ActionOutcome outcome = offMain([&] { return target.runLookAction(LookAction::look, asked); });
    ASSERT_FALSE(outcome.failure) << qPrintable(*outcome.failure);
    EXPECT_EQ(seen, asked);
    EXPECT_TRUE(onMainThread);
    EXPECT_EQ(rig.intensity(1), 1) << "the look applied is the resolved one";
    EXPECT_EQ(outcome.object.value("media_search").toArray(),
              (QJsonArray{QJsonObject{{"asked", "sea"}, {"for", "Wall"}}, QJsonObject{{"asked", "sky"}}}));
    EXPECT_EQ(outcome.object.value("media_copied_in").toArray(), (QJsonArray{QJsonObject{{"id", "x"}}}));

    // No notes: neither key.
    target.setMediaResolver([&](const QJsonObject&, ShowStore&, std::function<void(ScreensMediaStep)> done) {
        done({body(R"({"all": true, "intensity": 0.5})"), {}, std::nullopt});
    });
    const ActionOutcome quiet = offMain([&] { return target.runLookAction(LookAction::look, asked); });
    EXPECT_FALSE(quiet.object.contains("media_search"));
    EXPECT_FALSE(quiet.object.contains("media_copied_in"));
}

TEST(ApiMediaStep, RefusalsLockAndTheMainThread) {
    ControlRig rig;
    // A limit of 200 ms keeps the case of the step that never answers short, and well within the
    // time offMain goes on handling events.
    StoreControlTarget target(rig.store(), rig.scenes, std::chrono::milliseconds(200));
    int asked = 0;
    target.setMediaResolver([&](const QJsonObject&, ShowStore&, std::function<void(ScreensMediaStep)> done) {
        ++asked;
        // The third value is the refusal; it becomes the failure of the look word for word.
        done({{}, {}, QString("No backdrop for Wall: try other words.")});
    });
    // Has an intensity beside the search, so a look applied in spite of the refusal would show on
    // the light.
    const QJsonObject search = body(R"({"all": true, "intensity": 1, "screens": {"media_search": "sea"}})");
    EXPECT_EQ(offMain([&] { return target.runLookAction(LookAction::look, search); }).failure, "No backdrop for Wall: try other words.");
    EXPECT_EQ(rig.intensity(1), 0) << "a refused step applies nothing";
    // The refusal comes before the snapshot too, so there is no trace of a look that never
    // happened.
    EXPECT_EQ(rig.snapshotsTaken(), 0);

    // On the main thread a wait would never end.
    EXPECT_EQ(target.runLookAction(LookAction::look, search).failure, StoreControlTarget::mainThreadMediaSentence);

    // Locked: refused before any search.
    rig.store().setLocked(true);
    // Earlier calls have counted up, so the count starts again: 0 afterwards proves that the
    // resolver wasn't reached.
    asked = 0;
    EXPECT_EQ(offMain([&] { return target.runLookAction(LookAction::look, search); }).failure, StoreControlTarget::lockedSentence);
    EXPECT_EQ(asked, 0);
    rig.store().setLocked(false);

    // A step that never answers is not ready once the limit has passed, and its late answer is dropped.
    std::function<void(ScreensMediaStep)> later;
    // Keeps the callback without calling it, so the test can answer after the request has already
    // given up.
    target.setMediaResolver([&](const QJsonObject&, ShowStore&, std::function<void(ScreensMediaStep)> done) { later = done; });
    EXPECT_EQ(offMain([&] { return target.runLookAction(LookAction::look, search); }).failure, "not ready");
    // Checked before the call below, as calling an empty std::function throws.
    ASSERT_TRUE(later);
    later({body(R"({"all": true, "intensity": 1})"), {}, std::nullopt});
    // Gives anything the late answer may have queued the chance to run, so that the light still
    // being at 0 means something.
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.intensity(1), 0);
}

// No resolver is set here. A search can't be met without one, but a full hash already says which
// item is meant and needs no searching.
TEST(ApiMediaStep, WithoutAMediaSearchHashesPassAndSearchesAreRefused) {
    ControlRig rig;
    StoreControlTarget target(rig.store(), rig.scenes);
    const QString hash(64, u'd');
    EXPECT_EQ(offMain([&] {
                  // One search among the entries is enough to refuse the whole look, though the
                  // colour before it could be applied.
                  return target.runLookAction(LookAction::look, body(R"({"screens": [{"color": "red"}, {"media_search": "sea"}]})"));
              }).failure,
              "Media search isn't set up in this Lumora.");
    // The hash entry goes on to the screens' own reading: this rig has no screens.
    const QJsonObject byHash = QJsonDocument::fromJson((R"({"screens": {"media": ")" + hash + R"("}})").toUtf8()).object();
    EXPECT_EQ(offMain([&] { return target.runLookAction(LookAction::look, byHash); }).failure,
              "No screen takes a backdrop. Set up the screens in Lumora first.");
}

}  // namespace
}  // namespace lumora::test::media_clips
