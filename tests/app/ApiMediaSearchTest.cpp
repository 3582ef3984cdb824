/*
 * Checks the media search part of the control API by calling LumoraAPI directly and reading the
 * JSON it returns or the message of the failure it throws. Most tests build a folder of small
 * pictures, let a real LumoraMediaSearch index it, and pass that search with a quiet show store to
 * searchMedia. The index gives the results, while the store says whether the show already has an
 * item and which screen a canvas id means. The fixture must finish indexing before a query, or
 * counts such as 3 items would depend on timing. Field rounding is tested apart from this, on
 * hand-made results given to resultReport.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QTemporaryDir>

#include "app/ApiMediaSearch.h"
#include "control/ApiStore.h"
#include "control/LumoraAPI.h"
#include "media/index/MediaEmbedder.h"
#include "media/search/BackdropSearch.h"
#include "media/search/LumoraMediaSearch.h"
#include "support/Eventually.h"
#include "support/QuietStore.h"

namespace lumora::test {
namespace {

// Returns void because ASSERT_TRUE leaves the function with a plain return. A failed save
// therefore ends only this helper: the caller goes on, and the test shows the failure along with
// any wrong counts that follow.
void savePicture(const QString& path, int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
}

// The real media search over a folder of its own, indexed before the test reads it; `gone` is a
// second folder that does not exist.
struct IndexedFolder {
    // Declared first because the initialiser of folder reads dir.path(). Members are destroyed in
    // reverse order, so the search is gone before the temporary directory is removed with the
    // index inside it.
    QTemporaryDir dir;
    QString folder = dir.path() + "/Loops";
    std::unique_ptr<LumoraMediaSearch> search;

    explicit IndexedFolder(const std::function<void(const QString&)>& fill, bool gone = false) {
        QDir().mkpath(folder);
        fill(folder);
        MediaFolderSettings settings{{{"folder-1", folder, "Loops"}}};
        // This path is never created, so the search has a configured folder that it can't reach.
        if (gone) settings.folders.push_back({"folder-2", dir.path() + "/Gone", "Gone"});
        // The index lies beside the Loops folder, not in it, so its own files are not among the
        // media being indexed.
        search = std::make_unique<LumoraMediaSearch>(dir.path() + "/MediaIndex",
                                                     std::make_unique<MemoryMediaFolderSettings>(settings),
                                                     std::make_shared<NoMediaEmbedder>(), nullptr, false, std::nullopt);
        search->start();
        // Each look pumps the event loop, so work queued to this thread can be delivered while it
        // waits. This is EXPECT_TRUE because the ASSERT macros return a value-less expression,
        // which a constructor does not allow; after a timeout the test still goes on.
        EXPECT_TRUE(eventually([&] {
            QCoreApplication::processEvents();
            return !search->running() && !search->status().indexing;
        }));
    }
    // Stops the search while the folder and its index still exist; the members are destroyed only
    // after this body.
    ~IndexedFolder() { search->stop(); }
};

// Each name contains "sea", so that one word finds all three. The different colours and sizes also
// make the files differ in content, which matters because results are identified by a hash.
void threeSeas(const QString& folder) {
    savePicture(folder + "/sea one.png", 64, 36, Qt::blue);
    savePicture(folder + "/sea two.png", 64, 36, Qt::darkBlue);
    savePicture(folder + "/sea three.png", 40, 40, Qt::cyan);
}

// A show whose layout has a 16:9 wall with a square area, and a canvas of no size.
void addWall(ShowStore& store) {
    store.changeShow([](ShowFile& show) {
        ScreenCanvas wall;
        wall.id = "wall";
        wall.name = "Wall";
        wall.backdrop = true;
        // 1920 / 1080 is 1.777…, reported as 1.78 and 16:9. The area below is 1080 by 1080, so
        // naming it must change the aspect to 1.0.
        wall.size = ScreenSize{1920, 1080};
        ScreenArea left;
        left.id = "left";
        left.name = "Left";
        left.rect = {0, 0, 1080, 1080};
        wall.areas = {left};
        ScreenCanvas blank;
        blank.id = "blank";
        blank.name = "Blank";
        blank.backdrop = true;
        // A height of zero leaves no ratio to work out, so a search for this canvas must still
        // answer, but without aspect or shape.
        blank.size = ScreenSize{0, 0};
        show.screens.canvases = {wall, blank};
    });
}

// Gives the message of a refused call, or an empty string if the call went through. Other
// exceptions are not caught and fail the test.
QString searchRefusal(const std::function<void()>& call) {
    try {
        call();
    } catch (const LumoraAPI::Failure& f) {
        return f.message;
    }
    return {};
}

// A value that is missing or is no array gives an empty list, and an element that is no string
// gives an empty text, so a wrong type shows up as a failed comparison.
QStringList jsonTexts(const QJsonValue& v) {
    QStringList out;
    for (const QJsonValue& t : v.toArray()) out << t.toString();
    return out;
}

}  // namespace

TEST(ApiMediaSearch, WithoutAMediaSearchEverySearchIsRefused) {
    QuietStore h;
    EXPECT_EQ(searchRefusal([&] { LumoraAPI::searchMedia({{"q", "sea"}}, *h.store, nullptr); }),
              "Media search isn't set up in this Lumora.");
}

TEST(ApiMediaSearch, LimitsAndSentencesAsTheRequestGivesThem) {
    IndexedFolder f(threeSeas);
    ASSERT_EQ(f.search->itemCount(), 3);
    QuietStore h;
    struct Case {
        std::map<QString, QString> query;
        const char* sentence;
        int results;
    };
    // A whole number below 1 is raised to 1, so "0" and "-3" both give one result. Text that is no
    // whole number is ignored, not cut short: "2.5" gives 3 results, where reading it as 2 would
    // give 2. Spaces around a number or a sentence are dropped.
    const std::vector<Case> cases{
        {{{"q", "sea"}}, "sea", 3},
        {{{"q", "sea"}, {"limit", "0"}}, "sea", 1},
        {{{"q", "sea"}, {"limit", "-3"}}, "sea", 1},
        {{{"q", "sea"}, {"limit", "2"}}, "sea", 2},
        {{{"q", "sea"}, {"limit", "1000"}}, "sea", 3},
        {{{"q", "sea"}, {"limit", "ten"}}, "sea", 3},
        {{{"q", "sea"}, {"limit", "2.5"}}, "sea", 3},
        // Too many digits to hold still say which end they lie beyond.
        {{{"q", "sea"}, {"limit", "99999999999999999999999"}}, "sea", 3},
        {{{"q", "sea"}, {"limit", "-99999999999999999999999"}}, "sea", 1},
        {{{"q", "sea"}, {"limit", " 2 "}}, "sea", 2},
        {{{"q", "  sea\n"}}, "sea", 3},
        {{}, "", 0},
    };
    for (const Case& c : cases) {
        // The row number is the distance from the start of the vector, which works because c is a
        // reference to the element and not a copy.
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases.data()));
        const QJsonObject reply = LumoraAPI::searchMedia(c.query, *h.store, f.search.get());
        EXPECT_EQ(reply.value("query").toString(), c.sentence);
        // A 0 in the table means that the count is not checked, as for the request without a
        // sentence; it does not mean that no results are expected.
        if (c.results > 0) EXPECT_EQ(reply.value("results").toArray().size(), c.results);
        EXPECT_TRUE(reply.value("next").toString().startsWith("Put one on a screen with POST /look"));
        EXPECT_TRUE(reply.contains("understood"));
        EXPECT_TRUE(reply.contains("relaxed"));
        // None of these requests names a canvas, and only a named one puts "for" in the reply.
        EXPECT_FALSE(reply.contains("for"));
        EXPECT_EQ(reply.value("index").toObject().value("items").toInt(), 3);
    }
}

TEST(ApiMediaSearch, OneResultReportsWhatItIsAndWhetherTheShowHasIt) {
    IndexedFolder f([](const QString& folder) { savePicture(folder + "/harbour.png", 64, 36, Qt::blue); });
    QuietStore h;
    const QJsonObject reply = LumoraAPI::searchMedia({{"q", "harbour"}}, *h.store, f.search.get());
    ASSERT_EQ(reply.value("results").toArray().size(), 1);
    const QJsonObject r = reply.value("results").toArray().first().toObject();
    // A SHA-256 hash is 32 bytes, written as 64 hex digits. The id is used as the hash of a
    // library item further down.
    EXPECT_EQ(r.value("id").toString().size(), 64);
    EXPECT_EQ(r.value("name").toString(), "harbour");
    EXPECT_EQ(r.value("kind").toString(), "image");
    EXPECT_FALSE(r.value("loops").toBool());
    EXPECT_EQ(r.value("size_px").toArray(), (QJsonArray{64, 36}));
    EXPECT_DOUBLE_EQ(r.value("aspect").toDouble(), 1.78);
    EXPECT_EQ(r.value("shape").toString(), "16:9");
    EXPECT_FALSE(r.contains("seconds")) << "a still has no length";
    EXPECT_EQ(r.value("from").toString(), "Loops");
    EXPECT_FALSE(r.value("in_library").toBool());
    EXPECT_FALSE(jsonTexts(r.value("why")).isEmpty());
    EXPECT_FALSE(reply.contains("note"));

    // The item takes the result's id as its hash, and the index is not touched in between. The
    // change of in_library from false to true can therefore come only from the store.
    MediaItem mine;
    mine.sha256 = r.value("id").toString();
    mine.name = "Harbour";
    mine.fileName = mine.sha256 + ".png";
    h.store->addMediaIfNew(mine);
    const QJsonObject again = LumoraAPI::searchMedia({{"q", "harbour"}}, *h.store, f.search.get());
    EXPECT_TRUE(again.value("results").toArray().first().toObject().value("in_library").toBool());
}

TEST(ApiMediaSearch, ResultFieldsFromTheIndexedItem) {
    QuietStore h;
    // A duration makes the item a video and its absence a still, so the two can't disagree. The
    // parameter h is a height and hides the store h outside; the lambda captures nothing.
    const auto itemWith = [](std::optional<double> duration, std::optional<qint64> w, std::optional<qint64> h, int swatches) {
        MediaSearchResult r;
        r.item.sha256 = QString(64, u'a');
        r.item.name = "Clip";
        r.item.kind = duration ? IndexedMedia::Kind::video : IndexedMedia::Kind::still;
        r.item.duration = duration;
        r.item.width = w;
        r.item.height = h;
        // Swatch i has red i / 10 and a second value of 1 - i / 10, so the list runs from the
        // highest second value to the lowest: swatch 1 is red 0.1 with 0.9.
        for (int i = 0; i < swatches; ++i) r.item.colors.push_back(MediaSwatch{MediaRGB{i / 10.0, 0, 0}, 1.0 - i / 10.0});
        return r;
    };
    struct Case {
        const char* name;
        MediaSearchResult result;
        std::optional<double> seconds;
        std::optional<QJsonArray> size;
        std::optional<double> aspect;
        int colors;
    };
    // The rounding rows use values that binary holds exactly, so they are true ties: 2.25 × 10 =
    // 22.5 becomes 23 and gives 2.3, and 1.125 × 100 = 112.5 becomes 113 and gives 1.13. A height
    // of 0 is still reported in size_px but yields no aspect.
    const std::vector<Case> cases{
        {"a still without length", itemWith(std::nullopt, 1920, 1080, 2), std::nullopt, QJsonArray{1920, 1080}, 1.78, 2},
        {"2.25 s rounds away from zero", itemWith(2.25, 1920, 1080, 0), 2.3, QJsonArray{1920, 1080}, 1.78, 0},
        {"a height of 0", itemWith(std::nullopt, 1920, 0, 0), std::nullopt, QJsonArray{1920, 0}, std::nullopt, 0},
        {"no size", itemWith(std::nullopt, std::nullopt, std::nullopt, 0), std::nullopt, std::nullopt, std::nullopt, 0},
        {"1.125 rounds up", itemWith(std::nullopt, 1125, 1000, 0), std::nullopt, QJsonArray{1125, 1000}, 1.13, 0},
        {"eight swatches give five", itemWith(std::nullopt, 100, 100, 8), std::nullopt, QJsonArray{100, 100}, 1.0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject r = LumoraAPI::resultReport(c.result, MediaSearchQuery{}, *h.store, nullptr, std::nullopt);
        EXPECT_EQ(r.contains("seconds"), c.seconds.has_value());
        if (c.seconds) EXPECT_DOUBLE_EQ(r.value("seconds").toDouble(), *c.seconds);
        EXPECT_EQ(r.contains("size_px"), c.size.has_value());
        if (c.size) EXPECT_EQ(r.value("size_px").toArray(), *c.size);
        EXPECT_EQ(r.contains("aspect"), c.aspect.has_value());
        // Shape is derived from the same ratio as aspect, so both are present or both are absent.
        EXPECT_EQ(r.contains("shape"), c.aspect.has_value());
        if (c.aspect) EXPECT_DOUBLE_EQ(r.value("aspect").toDouble(), *c.aspect);
        EXPECT_EQ(r.value("colors").toArray().size(), c.colors);
        EXPECT_EQ(r.value("kind").toString(), c.result.item.duration ? "video" : "image");
        EXPECT_FALSE(r.contains("from")) << "no media search to name its sources";
    }
    // Red 0.1 × 255 = 25.5 rounds up to 26, which is 1a in hex; cutting it off would give 19.
    const QJsonObject swatches = LumoraAPI::resultReport(itemWith(std::nullopt, 10, 10, 2), {}, *h.store, nullptr, std::nullopt);
    EXPECT_EQ(jsonTexts(swatches.value("colors")), (QStringList{"#000000", "#1a0000"}));
}

TEST(ApiMediaSearch, AScreenNamedGivesItsShapeOrTheTargetsRefusal) {
    IndexedFolder f(threeSeas);
    QuietStore h;
    addWall(*h.store);
    struct Case {
        std::map<QString, QString> query;
        QJsonObject screen;
    };
    const std::vector<Case> cases{
        {{{"q", "sea"}, {"canvas", "wall"}}, QJsonObject{{"canvas", "wall"}, {"name", "Wall"}, {"aspect", 1.78}, {"shape", "16:9"}}},
        {{{"q", "sea"}, {"canvas", "wall"}, {"area", "left"}},
         QJsonObject{{"canvas", "wall"}, {"name", "Wall · Left"}, {"area", "left"}, {"aspect", 1.0}, {"shape", BackdropSearch::aspectText(1.0)}}},
        {{{"q", "sea"}, {"canvas", "blank"}}, QJsonObject{{"canvas", "blank"}, {"name", "Blank"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen.value("name").toString().toStdString());
        const QJsonObject reply = LumoraAPI::searchMedia(c.query, *h.store, f.search.get());
        // Whole objects are compared, so an extra key fails too. That is how the blank canvas
        // shows that it has no aspect or shape, and the whole wall that it has no area.
        EXPECT_EQ(reply.value("for").toObject(), c.screen);
    }
    const QJsonObject unknown{{"canvas", "nowhere"}};
    // The expected text comes from the backdrop target check itself, so both routes must refuse in
    // the same words. It must not be empty, or two calls that both went through would compare as
    // equal.
    const QString expected = searchRefusal([&] { LumoraAPI::backdropTarget(unknown, h.store->show()); });
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(searchRefusal([&] { LumoraAPI::searchMedia({{"q", "sea"}, {"canvas", "nowhere"}}, *h.store, f.search.get()); }), expected);
}

TEST(ApiMediaSearch, NothingFoundSaysWhy) {
    QuietStore h;
    {
        IndexedFolder f(threeSeas);
        // The spaces around the sentence are there to show that the note quotes it trimmed.
        const QJsonObject reply = LumoraAPI::searchMedia({{"q", " zebra crossing "}}, *h.store, f.search.get());
        EXPECT_TRUE(reply.value("results").toArray().isEmpty());
        EXPECT_EQ(reply.value("note").toString(),
                  "Nothing in 3 indexed items matches “zebra crossing”, even with its filters let go. Try other words.");
    }
    {
        IndexedFolder empty([](const QString&) {});
        EXPECT_EQ(LumoraAPI::searchMedia({{"q", "sea"}}, *h.store, empty.search.get()).value("note").toString(),
                  "The media folders have no pictures or videos in them.");
        // A run that could not write is no empty folder.
        empty.search->finishRun(std::nullopt, {}, MediaIndexError::unwritable("No space left on device"));
        EXPECT_EQ(LumoraAPI::searchMedia({{"q", "sea"}}, *h.store, empty.search.get()).value("note").toString(),
                  "The media index couldn't be written: No space left on device");
    }
    {
        // Nor is an index that could not be opened.
        QTemporaryDir dir;
        // A directory is made where the database file belongs, so SQLite can't open it, whatever
        // rights the user running the test has.
        ASSERT_TRUE(QDir().mkpath(dir.path() + "/MediaIndex/MediaIndex.sqlite"));
        // This search is never started: the failure to open must be known without a run. It is
        // declared after dir, so it is destroyed before the directory is removed.
        LumoraMediaSearch blocked(dir.path() + "/MediaIndex",
                                  std::make_unique<MemoryMediaFolderSettings>(MediaFolderSettings{{{"folder-1", dir.path(), "Loops"}}}),
                                  std::make_shared<NoMediaEmbedder>(), nullptr, false, std::nullopt);
        EXPECT_EQ(LumoraAPI::searchMedia({{"q", "sea"}}, *h.store, &blocked).value("note").toString(),
                  "The media index couldn't be opened: unable to open database file");
    }
}

TEST(ApiMediaSearch, TheFoldersReportMarksAFolderThatIsAway) {
    IndexedFolder f(threeSeas, true);
    const QJsonObject report = LumoraAPI::foldersReport(*f.search);
    const QJsonArray folders = report.value("folders").toArray();
    // Fatal, because the lines below index both elements.
    ASSERT_EQ(folders.size(), 2);
    // A folder that can be reached has no "reachable" key at all; the key appears, as false, only
    // for the one that is away.
    EXPECT_EQ(folders[0].toObject(), (QJsonObject{{"name", "Loops"}, {"path", f.folder}}));
    EXPECT_EQ(folders[1].toObject(), (QJsonObject{{"name", "Gone"}, {"path", f.dir.path() + "/Gone"}, {"reachable", false}}));
    EXPECT_EQ(report.value("items").toInt(), 3);
    EXPECT_FALSE(report.value("indexing").toBool());
    EXPECT_EQ(report.value("status").toString(), f.search->status().line);

    // Taking "search" out also removes it, so what is left must equal the plain folders report
    // with nothing added.
    QJsonObject section = LumoraAPI::mediaFoldersSection(f.search.get());
    EXPECT_EQ(section.take("search").toString(),
              "GET /media/search?q=<sentence>&canvas=<id>&area=<id> finds pictures and videos in these folders and the "
              "show's library; /look's screens media_search picks the best for a screen.");
    EXPECT_EQ(section, report);
    EXPECT_EQ(LumoraAPI::mediaFoldersSection(nullptr),
              (QJsonObject{{"set_up", false}, {"note", "Media search isn't set up in this Lumora."}}));
}

}  // namespace lumora::test
