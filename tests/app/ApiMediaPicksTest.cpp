/*
 * Tests LumoraAPI::resolveScreensMedia, which replaces media_search sentences and known media
 * hashes in a request's screens entries with items taken into the show's library. Each test builds
 * a PickRig, which writes four pictures, waits until they are indexed and opens a show with one
 * wall. Its resolve helper sends JSON through the step and runs the event loop until the callback
 * has answered. The tests then compare the rewritten body, the notes, the exact refusal text and
 * the contents of the library.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "app/ApiMediaPicks.h"
#include "media/index/MediaEmbedder.h"
#include "media/search/BackdropSearch.h"
#include "media/search/LumoraMediaSearch.h"
#include "media/show/MediaImportService.h"
#include "support/Eventually.h"
#include "support/QuietStore.h"

namespace lumora::test::media_picks {
namespace {

// Pictures in an indexed folder, a show saved beside them whose library imports for real, and a
// 16:9 wall with a square area.
struct PickRig {
    // Declared first so that it is destroyed last: the search and the store both work with files
    // inside it.
    QTemporaryDir dir;
    QString folder = dir.path() + "/Loops";
    std::shared_ptr<LumoraMediaSearch> search;
    std::unique_ptr<QuietStore> quiet;

    PickRig() {
        QDir().mkpath(folder);
        // Three names share the word sea, so that search has other matches to report, while candle
        // has one possible answer. The square picture differs in shape from the wall.
        picture("sea one.png", 64, 36, Qt::blue);
        picture("sea two.png", 64, 36, Qt::darkBlue);
        picture("sea three.png", 40, 40, Qt::cyan);
        picture("candle.png", 64, 36, Qt::yellow);
        search = std::make_shared<LumoraMediaSearch>(
            dir.path() + "/MediaIndex", std::make_unique<MemoryMediaFolderSettings>(MediaFolderSettings{{{"folder-1", folder, "Loops"}}}),
            std::make_shared<NoMediaEmbedder>(), nullptr, false, std::nullopt);
        search->start();
        // Events are processed while waiting, so work that reports back to this thread can finish.
        // hashOf and the searches depend on a complete index, so nothing may be asked before this.
        EXPECT_TRUE(eventually([&] {
            QCoreApplication::processEvents();
            return !search->running() && !search->status().indexing;
        }));
        StoreServices services;
        services.media = std::make_shared<MediaImportService>();
        quiet = std::make_unique<QuietStore>(dir.path() + "/Show/show.json", std::move(services));
        // The sizes decide the shapes expected in the notes: 1920 by 1080 is 16:9 for the wall,
        // and 1080 by 1080 is 1:1 for its left area.
        store().changeShow([](ShowFile& show) {
            ScreenCanvas wall;
            wall.id = "wall";
            wall.name = "Wall";
            wall.backdrop = true;
            wall.size = ScreenSize{1920, 1080};
            ScreenArea left;
            left.id = "left";
            left.name = "Left";
            left.rect = {0, 0, 1080, 1080};
            wall.areas = {left};
            show.screens.canvases = {wall};
        });
    }
    // Runs before the members are destroyed, so the search stops while its folder still exists.
    ~PickRig() { search->stop(); }

    void picture(const QString& name, int w, int h, QColor colour) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(colour);
        // ASSERT_TRUE returns from this helper alone; the constructor carries on after a failed
        // save.
        ASSERT_TRUE(image.save(folder + "/" + name, "PNG"));
    }
    ShowStore& store() { return *quiet->store; }
    // Looks an item up through the search itself and accepts only an exact name, which is the file
    // name without its extension. Returns an empty string when there is none, which is why some
    // tests check for 64 characters first.
    QString hashOf(const QString& name) {
        for (const MediaSearchResult& r : BackdropSearch::searchForAPI(name, std::nullopt, 10, {}, search->indexer()).results)
            if (r.item.name == name) return r.item.sha256;
        return {};
    }

    // The step run to its answer.
    ScreensMediaStep resolve(const QString& json, std::weak_ptr<LumoraMediaSearch> using_ = {}, bool withSearch = true) {
        std::optional<ScreensMediaStep> answer;
        LumoraAPI::resolveScreensMedia(QJsonDocument::fromJson(json.toUtf8()).object(), store(),
                                       withSearch ? std::weak_ptr<LumoraMediaSearch>(search) : using_,
                                       [&](ScreensMediaStep step) { answer = std::move(step); });
        // The answer may arrive through the event loop, so events are processed until the callback
        // has filled it in.
        EXPECT_TRUE(eventually([&] {
            QCoreApplication::processEvents();
            return answer.has_value();
        }));
        // If no answer came, the fallback carries a readable text instead of reading an empty
        // optional.
        return answer.value_or(ScreensMediaStep{{}, {}, QString("no answer")});
    }
};

TEST(ApiMediaPicks, ASearchPicksTakesInAndRewritesTheEntry) {
    PickRig rig;
    // The sentence has spaces and a line break around it; the note below reports it as plain
    // "sea", which shows the trimming. The opacity and the all key are there to prove that
    // unrelated values survive.
    ScreensMediaStep step = rig.resolve(R"({"all": true, "screens": {"canvas": "wall", "media_search": "  sea\n", "opacity": 0.5}})");
    ASSERT_FALSE(step.failure) << qPrintable(*step.failure);
    ASSERT_TRUE(step.body.value("screens").isObject()) << "one entry in, one entry out";
    const QJsonObject entry = step.body.value("screens").toObject();
    // The sentence is replaced by a media hash, so the rewritten entry must not carry both.
    EXPECT_FALSE(entry.contains("media_search"));
    EXPECT_EQ(entry.value("opacity").toDouble(), 0.5);
    EXPECT_TRUE(step.body.value("all").toBool());
    const QString hash = entry.value("media").toString();
    ASSERT_TRUE(rig.store().mediaItem(hash)) << "the pick is in the show's library";
    EXPECT_TRUE(QFileInfo::exists(rig.store().fileURL(*rig.store().mediaItem(hash))));

    ASSERT_EQ(step.notes.size(), 1u);
    const QJsonObject note = step.notes.front();
    EXPECT_EQ(note.value("for").toString(), "Wall");
    EXPECT_EQ(note.value("asked").toString(), "sea");
    EXPECT_EQ(note.value("picked").toObject().value("id").toString(), hash);
    EXPECT_TRUE(note.value("picked").toObject().value("in_library").toBool());
    EXPECT_TRUE(note.value("copied_into_library").toBool());
    EXPECT_EQ(note.value("screen_shape").toString(), "16:9");
    EXPECT_TRUE(note.value("understood").isArray());
    EXPECT_TRUE(note.value("relaxed").isArray());
    EXPECT_FALSE(note.contains("linked_from_share"));
    const QJsonArray also = note.value("also_matched").toArray();
    // Other matches are capped at three, hold an id and a name each, and must not repeat the pick.
    EXPECT_LE(also.size(), 3);
    for (const QJsonValue& other : also) {
        EXPECT_EQ(other.toObject().keys(), (QStringList{"id", "name"}));
        EXPECT_NE(other.toObject().value("id").toString(), hash);
    }

    // The same pick again: already in the library, nothing copied.
    const ScreensMediaStep again = rig.resolve(R"({"screens": {"canvas": "wall", "media_search": "sea"}})");
    ASSERT_EQ(again.notes.size(), 1u);
    EXPECT_FALSE(again.notes.front().value("copied_into_library").toBool());
    // One item after two requests shows that the second reused the first one's file.
    EXPECT_EQ(rig.store().show().media.size(), 1u);
}

TEST(ApiMediaPicks, AListKeepsItsOrderAndItsOtherEntries) {
    PickRig rig;
    const ScreensMediaStep step =
        rig.resolve(R"({"screens": [{"canvas": "wall", "area": "left", "media_search": "candle"}, {"canvas": "wall", "color": "red"}]})");
    ASSERT_FALSE(step.failure) << qPrintable(*step.failure);
    const QJsonArray list = step.body.value("screens").toArray();
    ASSERT_EQ(list.size(), 2);
    // The position in the list matters: the searched entry stays first, and the colour entry after
    // it comes back with the same content.
    EXPECT_EQ(list[0].toObject().value("media").toString(), rig.hashOf("candle"));
    EXPECT_EQ(list[1].toObject(), (QJsonObject{{"canvas", "wall"}, {"color", "red"}}));
    // One note for two entries, since the colour entry asked for no media.
    ASSERT_EQ(step.notes.size(), 1u);
    EXPECT_EQ(step.notes.front().value("for").toString(), "Wall · Left");
    // The shape follows the named area, not the whole canvas: the square left part gives 1:1
    // although the wall is 16:9.
    EXPECT_EQ(step.notes.front().value("screen_shape").toString(), "1:1");
}

TEST(ApiMediaPicks, RefusalsInTheirOrder) {
    PickRig rig;
    const QString sentence = "media_search takes a sentence: \"a slow blue loop for a reflective song\".";
    struct Case {
        const char* json;
        QString refusal;
        bool withSearch = true;
    };
    // The cases share one rig, so anything taken into the library stays for the next. The fourth
    // expects color before input although the JSON has them the other way round. The last names 4
    // indexed items, the four pictures the rig writes, so adding a picture changes that sentence.
    const std::vector<Case> cases{
        {R"({"screens": {"media_search": 5}})", sentence},
        {R"({"screens": {"media_search": " \n "}})", sentence},
        {R"({"screens": {"media_search": "sea", "media": "Sea"}})", "A backdrop shows one thing: give media_search or media, not both."},
        {R"({"screens": {"input": "cam", "media_search": "sea", "color": "red"}})",
         "A backdrop shows one thing: give media_search or color or input, not both."},
        {R"({"screens": {"media_search": "sea"}})", "Media search isn't set up in this Lumora.", false},
        {R"({"screens": {"canvas": "side", "media_search": "sea"}})", "There's no canvas “side”. Canvases with a backdrop: wall (Wall)."},
        {R"({"screens": [{"canvas": "wall", "media_search": "sea"}, {"canvas": "wall", "area": "left", "media_search": "zebra"}]})",
         "No backdrop for Wall · Left: Nothing in 4 indexed items matches “zebra”, even with its filters let go. Try other words."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // An unexpected success becomes an empty string and shows up as a plain mismatch.
        EXPECT_EQ(rig.resolve(c.json, {}, c.withSearch).failure.value_or(QString()), c.refusal);
    }
    // The first entry's file stays in the library after the second found nothing.
    EXPECT_EQ(rig.store().show().media.size(), 1u);
}

TEST(ApiMediaPicks, HashesTheIndexKnowsAreTakenInOthersPassAsSent) {
    PickRig rig;
    const QString candle = rig.hashOf("candle");
    ASSERT_EQ(candle.size(), 64);
    // Has the length and digits of a real hash but belongs to no picture in the rig, so the step
    // has to pass it on untouched.
    const QString unknown(64, u'e');
    // The known hash is sent in capitals, and the result below is in lower case, so matching
    // ignores case and the entry is rewritten to the indexed form.
    const ScreensMediaStep step = rig.resolve(QStringLiteral(R"({"screens": [{"media": "%1"}, {"media": "%2"}]})").arg(candle.toUpper(), unknown));
    ASSERT_FALSE(step.failure) << qPrintable(*step.failure);
    const QJsonArray list = step.body.value("screens").toArray();
    EXPECT_EQ(list[0].toObject().value("media").toString(), candle);
    EXPECT_EQ(list[1].toObject().value("media").toString(), unknown);
    ASSERT_EQ(step.notes.size(), 1u);
    // A note for a hash has just these three keys; compared as a whole object, an extra key such
    // as "for" would fail the test.
    EXPECT_EQ(step.notes.front(), (QJsonObject{{"id", candle}, {"name", "candle"}, {"copied_into_library", true}}));
    ASSERT_TRUE(rig.store().mediaItem(candle));

    // Held already, in capitals: left as sent, with no note.
    const QString asSent = QStringLiteral(R"({"screens": {"media": "%1"}})").arg(candle.toUpper());
    const ScreensMediaStep held = rig.resolve(asSent);
    EXPECT_EQ(held.body, QJsonDocument::fromJson(asSent.toUtf8()).object());
    EXPECT_TRUE(held.notes.empty());
}

// The same index as the console opens it, off the main thread: asked before it is in, a hash the
// library lacks and a sentence are refused as not ready, never passed on as unknown or nothing found.
TEST(ApiMediaPicks, WhileTheIndexOpensHashesAndSearchesAreToldToWait) {
    PickRig rig;
    const QString candle = rig.hashOf("candle");
    ASSERT_EQ(candle.size(), 64);
    // Replaces the rig's search with a new one over the same index directory, set to open aside.
    // It returns whether the opening is still going on; the tests assert this, because a finished
    // opening would not exercise the refusal.
    const auto openAside = [&] {
        MediaSearchEnvironment env;
        env.opensAside = true;
        rig.search = std::make_shared<LumoraMediaSearch>(
            rig.dir.path() + "/MediaIndex", std::make_unique<MemoryMediaFolderSettings>(MediaFolderSettings{{{"folder-1", rig.folder, "Loops"}}}),
            std::make_shared<NoMediaEmbedder>(), nullptr, false, std::nullopt, env);
        return rig.search->opening();
    };
    const QString wait = "The media index is still being opened: ask again in a moment.";
    ASSERT_TRUE(openAside());
    EXPECT_EQ(rig.resolve(QStringLiteral(R"({"screens": {"media": "%1"}})").arg(candle)).failure, wait);
    // Opened afresh for the second request, because resolve processes events and the first opening
    // may have finished meanwhile.
    ASSERT_TRUE(openAside());
    EXPECT_EQ(rig.resolve(R"({"screens": {"media_search": "sea"}})").failure, "No backdrop for Wall: " + wait);
    // Neither refusal may have taken the file in.
    EXPECT_FALSE(rig.store().mediaItem(candle));

    ASSERT_TRUE(eventually([&] {
        QCoreApplication::processEvents();
        return !rig.search->opening();
    }));
    // The same hash that was refused above is now accepted, so the refusal was temporary.
    const ScreensMediaStep step = rig.resolve(QStringLiteral(R"({"screens": {"media": "%1"}})").arg(candle));
    ASSERT_FALSE(step.failure) << qPrintable(*step.failure);
    EXPECT_TRUE(rig.store().mediaItem(candle));
}

TEST(ApiMediaPicks, ABodyWithoutScreensEntriesPassesUnchanged) {
    PickRig rig;
    // The second body mixes a valid entry with a number. One element that is not an object makes
    // the whole body pass as sent, so even the valid sentence stays unresolved and no failure is
    // reported.
    for (const char* json : {R"({"all": true})", R"({"screens": [{"media_search": "sea"}, 3]})"}) {
        SCOPED_TRACE(json);
        const ScreensMediaStep step = rig.resolve(json);
        EXPECT_EQ(step.body, QJsonDocument::fromJson(json).object());
        EXPECT_FALSE(step.failure);
        EXPECT_TRUE(step.notes.empty());
    }
}

}  // namespace
}  // namespace lumora::test::media_picks
