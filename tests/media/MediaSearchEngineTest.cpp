/*
 * Runs media search against a real index store in a temporary folder, from the fusion of rankings
 * and the wording of match reasons up to whole searches and lookups of similar items. Index.add
 * writes an item's description, texts and vectors to the store, and engine() builds a new engine
 * over that store for each call. Items are named by single letters, which fakeSha turns into
 * hashes and keys() turns back, so an expected order reads as a short string such as "bca".
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "MediaTestFiles.h"
#include "media/index/MediaIndexStore.h"
#include "media/index/WordNetEmbedder.h"
#include "media/search/MediaSearchEngine.h"

namespace lumora {
namespace {

using mediatest::fakeSha;
using MediaKind = IndexedMedia::Kind;
using Reason = MediaMatchReason;

// Deterministic meanings: each concept word is one axis, so texts sharing a concept are alike.
class ConceptEmbedder : public MediaEmbedder {
public:
    MediaEmbeddingKind kind() const override { return MediaEmbeddingKind::wordAverage; }
    QString version() const override { return "concept-1"; }
    std::optional<MediaVector> vector(const QString& text) const override {
        MediaVector v(4, 0);
        bool any = false;
        for (const QString& w : MediaTokens::words(text)) {
            // Words of one concept share an axis and the fourth axis stays 0, so "ocean" gives {1,
            // 0, 0, 0} and "water sky" gives {1, 0, 1, 0}.
            const int axis = w == "ocean" || w == "sea" || w == "water" ? 0 : w == "fire" || w == "flame" ? 1 : w == "sky" ? 2 : -1;
            if (axis >= 0) v[size_t(axis)] += 1, any = true;
        }
        // A text without a concept word has no meaning at all; a zero vector would have no
        // direction to compare.
        if (!any) return std::nullopt;
        return v;
    }
};

// One item to index, where only the key and the file name are required. A missing meaning means
// that no embedding is stored for the item.
struct Item {
    char key;
    QString file;
    MediaKind kind = MediaKind::still;
    std::vector<MediaSwatch> colors = {};
    std::optional<MediaVector> meaning = std::nullopt;
    std::optional<MediaVector> look = std::nullopt;
    QString source = "folder-1";
};

// The order of the fields matters: folder is built from dir, and store from folder. Destruction
// runs the other way, so the store is gone before its temporary folder is deleted.
struct Index {
    QTemporaryDir dir;
    QString folder = dir.path() + "/MediaIndex";
    std::unique_ptr<MediaIndexStore> store = std::make_unique<MediaIndexStore>(folder, true);
    std::shared_ptr<const MediaEmbedder> embedder = std::make_shared<ConceptEmbedder>();

    void add(const Item& item) {
        MediaIndexStore::ItemRecord r;
        r.sha = fakeSha(item.key);
        r.kind = item.kind;
        r.size = 1;
        r.width = 1920;
        r.height = 1080;
        r.colors = item.colors;
        r.featurePrint = item.look;
        r.visualVersion = "look-1";
        r.analysisVersion = 1;
        // The description goes in first, then the texts, then the meaning, all under the same
        // hash.
        store->saveDescription(r, {MediaPath{"/m/" + item.file, item.source, std::nullopt, {}, {}}});
        store->saveTexts(r.sha);
        // Meanings are scaled to length 1, so {1, 0, 1, 0} is stored as about {0.707, 0, 0.707,
        // 0}. Looks are saved as given, because the tests expect plain distances between them.
        if (item.meaning) store->storeEmbedding(r.sha, unitVector(*item.meaning), embedder->version(), "h");
    }
    // Sets each item's added time, as a later run would have found them.
    void setAdded(const std::map<char, double>& times) {
        // The sqlite3 program changes the file from another process, so the store is closed before
        // the updates. The new store then reads the changed times instead of anything the old one
        // had kept.
        store.reset();
        for (const auto& [key, t] : times)
            mediatest::sqliteAnswer(folder + "/MediaIndex.sqlite",
                                    QString("UPDATE items SET added = %1 WHERE sha256 = '%2'").arg(t).arg(fakeSha(key)));
        store = std::make_unique<MediaIndexStore>(folder, true);
    }
    // The version "look-1" must equal the visualVersion written by add(). Make a new engine after
    // setAdded(), which destroys the store an earlier engine was given.
    MediaSearchEngine engine() const { return MediaSearchEngine(*store, embedder, "look-1"); }
    std::vector<MediaSearchResult> search(MediaSearchQuery q) const { return engine().search(q); }
};

QString keys(const std::vector<MediaSearchResult>& results) {
    QString out;
    // fakeSha repeats one letter 64 times, so the first character of a hash is the item's key.
    for (const auto& r : results) out += r.item.sha256.front();
    return out;
}

MediaSearchQuery query(const QString& text, MediaSearchWeights w = {}) {
    MediaSearchQuery q;
    q.text = text;
    q.weights = w;
    return q;
}

TEST(MediaSearchFusion, TheWorkedExampleAndItsTies) {
    // Each ranking adds weight / (60 + place), with places counted from 1. B gets 1/62 + 0.5/61,
    // about 0.0243, and passes A, which has only 1/61, about 0.0164. C gets 0.5/62, about 0.0081.
    const auto fused = MediaSearchEngine::fuse({{1, {"A", "B"}}, {0.5, {"B", "C"}}}, 60);
    ASSERT_EQ(fused.size(), 3u);
    EXPECT_EQ(fused[0].key, "B");
    EXPECT_NEAR(fused[0].score, 1.0 / 62 + 0.5 / 61, 1e-12);
    EXPECT_EQ(fused[1].key, "A");
    EXPECT_NEAR(fused[1].score, 1.0 / 61, 1e-12);
    EXPECT_EQ(fused[2].key, "C");
    EXPECT_NEAR(fused[2].score, 0.5 / 62, 1e-12);

    struct Case {
        const char* name;
        std::vector<MediaSearchEngine::Ranking> rankings;
        QStringList order;
    };
    // A ranking of weight 0 adds no score, yet its places still settle ties: in the third case A
    // and B both have 1/61, and B leads because the first ranking lists it. In the sixth case A
    // has 2e-9/61 and B 1e-9/61; they differ by about 1.6e-11, more than 1e-12, so A wins although
    // B is in the earlier ranking.
    const std::vector<Case> cases{
        {"equal scores: ahead in the first ranking", {{1, {"A", "B"}}, {1, {"B", "A"}}}, {"A", "B"}},
        {"equal scores, swapped rankings", {{1, {"B", "A"}}, {1, {"A", "B"}}}, {"B", "A"}},
        {"missing from the earlier ranking comes after", {{0, {"B"}}, {1, {"A"}}, {1, {"B"}}}, {"B", "A"}},
        {"same places: key order", {{1, {"Z"}}, {1, {"Y"}}, {1, {"Z", "Y"}}}, {"Z", "Y"}},
        {"differences under 1e-12 are ties", {{1e-13, {"B"}}, {0, {"A", "B"}}}, {"B", "A"}},
        {"a difference over 1e-12 is not", {{1e-9, {"B"}}, {1e-9, {"A"}}, {1e-9, {"A"}}}, {"A", "B"}},
        {"only empty rankings", {{1, {}}, {0.5, {}}}, {}},
        {"no rankings", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList got;
        for (const auto& f : MediaSearchEngine::fuse(c.rankings, 60)) got << f.key;
        EXPECT_EQ(got, c.order);
    }
}

// A limit keeps the best entries of the whole fusion, ties and all, not the best of a part.
TEST(MediaSearchFusion, ALimitKeepsTheHeadOfTheWholeOrder) {
    std::vector<MediaSearchEngine::Ranking> rankings{{1, {}}, {0.5, {}}, {0.25, {}}};
    for (int i = 0; i < 300; ++i) {
        // 7 shares no factor with 300, so the first ranking visits all 300 keys once: k000, k007,
        // k014 and so on. The second holds the 150 even numbers in another order, and the third
        // runs from k299 down to k260.
        rankings[0].keys << QString("k%1").arg((i * 7) % 300, 3, 10, QChar('0'));
        if (i % 2 == 0) rankings[1].keys << QString("k%1").arg((i * 13) % 300, 3, 10, QChar('0'));
        if (i < 40) rankings[2].keys << QString("k%1").arg(299 - i, 3, 10, QChar('0'));
    }
    // The first ranking now counts twice, so a key at place p gets 2 / (60 + p) from the pair.
    rankings.push_back({1, rankings[0].keys});
    const auto whole = MediaSearchEngine::fuse(rankings, 60);
    ASSERT_EQ(whole.size(), 300u);
    // A limit of 0 must give no entries rather than all of them, and 1000 is more than there are,
    // so the whole order is expected.
    for (const size_t limit : {size_t(0), size_t(1), size_t(7), size_t(60), size_t(299), size_t(300), size_t(1000)}) {
        SCOPED_TRACE(limit);
        const auto head = MediaSearchEngine::fuse(rankings, 60, limit);
        EXPECT_EQ(head, std::vector<MediaSearchEngine::Fused>(whole.begin(), whole.begin() + std::ptrdiff_t(std::min(limit, whole.size()))));
    }
}

TEST(MediaSearchReasons, WordsStartsAndPhrasesAreFoundTextByText) {
    // The position of a text decides the kind of reason: a match in the first three counts as
    // words, one in the last as labels. "sky" is in the third and the fourth, so it yields both.
    const QStringList texts{"Sunrise Worship", "blue loop", "a calm morning sky", "sky cloud"};
    struct Case {
        const char* name;
        QStringList words;
        QList<QStringList> phrases;
        QStringList prefixes;
        std::vector<Reason> reasons;
    };
    // Reasons show the query's own form, not the text's: "loops" stays "loops" though the text has
    // "loop". Word starts get an ellipsis and phrases get curly quotes.
    const std::vector<Case> cases{
        {"a word in the names", {"worship"}, {}, {}, {{Reason::Kind::words, {"worship"}, std::nullopt}}},
        {"a word matched by its stem", {"loops"}, {}, {}, {{Reason::Kind::words, {"loops"}, std::nullopt}}},
        {"a word in text and labels", {"sky"}, {}, {}, {{Reason::Kind::words, {"sky"}, std::nullopt}, {Reason::Kind::labels, {"sky"}, std::nullopt}}},
        {"a label only", {"cloud"}, {}, {}, {{Reason::Kind::labels, {"cloud"}, std::nullopt}}},
        {"a word start", {}, {}, {"sun"}, {{Reason::Kind::words, {"sun…"}, std::nullopt}}},
        {"a phrase within one text", {}, {{"calm", "morning"}}, {}, {{Reason::Kind::words, {"“calm morning”"}, std::nullopt}}},
        {"a phrase never spans two texts", {}, {{"worship", "blue"}}, {}, {}},
        {"a phrase out of order", {}, {{"morning", "calm"}}, {}, {}},
        {"an empty phrase", {}, {{}}, {}, {}},
        {"nothing found", {"fire"}, {}, {}, {}},
        {"in query order: words, starts, phrases",
         {"blue"}, {{"sky", "cloud"}}, {"mor"}, {{Reason::Kind::words, {"blue", "mor…"}, std::nullopt}, {Reason::Kind::labels, {"“sky cloud”"}, std::nullopt}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MediaSearchEngine::wordReasons(c.words, c.phrases, c.prefixes, texts), c.reasons);
    }
    // With three texts instead of four no reason is given, even though the first one holds the
    // word.
    EXPECT_TRUE(MediaSearchEngine::wordReasons({"sky"}, {}, {}, {"sky", "", ""}).empty());
}

TEST(MediaSearchEngine, AnEmptyIndexFindsNothingAndKnowsNoItem) {
    Index index;
    EXPECT_TRUE(index.search(query("sea")).empty());
    try {
        index.engine().similar(fakeSha('a'), {}, 10);
        FAIL() << "an unknown item was found";
    } catch (const MediaIndexError& e) {
        EXPECT_EQ(e.kind(), MediaIndexError::Case::unknownItem);
        EXPECT_EQ(QString::fromUtf8(e.what()), "No indexed media has the hash " + fakeSha('a') + ".");
    }
}

TEST(MediaSearchEngine, WithoutTextItListsTheAdmittedNewestFirst) {
    Index index;
    for (char k : {'a', 'b', 'c', 'd'}) index.add({k, QString("still %1.png").arg(k), k == 'd' ? MediaKind::audio : MediaKind::still});
    index.setAdded({{'a', 100}, {'b', 300}, {'c', 300}, {'d', 400}});
    // Blanks alone count as no text. d is the newest but is audio, so the filter drops it; b and c
    // tie at 300 and b is expected first.
    MediaSearchQuery q = query("  ");
    q.filters.kinds = std::set<MediaKind>{MediaKind::still};
    const auto results = index.search(q);
    EXPECT_EQ(keys(results), "bca");
    for (const auto& r : results) {
        EXPECT_EQ(r.score, 0);
        EXPECT_TRUE(r.reasons.empty());
    }
    q.limit = 2;
    EXPECT_EQ(keys(index.search(q)), "bc");
    // Zero and negative limits mean no results, never an unlimited list.
    for (int limit : {0, -3}) {
        q.limit = limit;
        EXPECT_TRUE(index.search(q).empty());
    }
    q.filters.kinds = std::set<MediaKind>{MediaKind::video};
    q.limit = 50;
    // The text matches the file names, but a filter that admits no item leaves nothing to rank.
    q.text = "still";
    EXPECT_TRUE(index.search(q).empty());
}

TEST(MediaSearchEngine, ColourAloneOrdersByShareWithItsReason) {
    Index index;
    index.add({'a', "one.png", MediaKind::still, {{MediaRGB{0, 0, 1}, 0.3}, {MediaRGB{1, 0, 0}, 0.7}}});
    index.add({'b', "two.png", MediaKind::still, {{MediaRGB{0, 0, 1}, 0.9}, {MediaRGB{1, 0, 0}, 0.1}}});
    index.add({'c', "three.png", MediaKind::still, {{MediaRGB{1, 0, 0}, 1}}});
    MediaSearchQuery q = query("");
    // The least share is 0.2, so a passes with 0.3 and b with 0.9, while c has no blue and is left
    // out.
    q.filters.color = MediaColorTarget::fromNames({MediaColorName::blue}, 0.2);
    const auto results = index.search(q);
    EXPECT_EQ(keys(results), "ba");
    ASSERT_EQ(results[0].reasons.size(), 1u);
    EXPECT_EQ(results[0].reasons[0], (Reason{Reason::Kind::color, {"blue"}, 0.9}));
    // First place in the colour ranking alone: 0.5 / (60 + 1), about 0.0082.
    EXPECT_NEAR(results[0].score, 0.5 / 61, 1e-12);
}

TEST(MediaSearchEngine, MeaningFindsRelatedItemsAboveTheLeastSimilarity) {
    Index index;
    index.add({'a', "waves.mp4", MediaKind::video, {}, MediaVector{1, 0, 0, 0}});
    index.add({'b', "flames.mp4", MediaKind::video, {}, MediaVector{0, 1, 0, 0}});
    index.add({'c', "coast.mp4", MediaKind::video, {}, MediaVector{1, 0, 1, 0}});
    // None of the file names contains "ocean", so these hits come from meaning alone. The
    // similarity is 1 for a, about 0.707 for c and 0 for b, which falls below the least
    // similarity.
    const auto results = index.search(query("ocean"));
    EXPECT_EQ(keys(results), "ac");
    ASSERT_EQ(results[1].reasons.size(), 1u);
    EXPECT_EQ(results[1].reasons[0].kind, Reason::Kind::meaning);
    EXPECT_NEAR(*results[1].reasons[0].score, std::sqrt(0.5), 1e-6);

    MediaSearchWeights shallow;
    // A depth of 1 keeps only the closest item, and a negative depth keeps none.
    shallow.meaningDepth = 1;
    EXPECT_EQ(keys(index.search(query("ocean", shallow))), "a");
    shallow.meaningDepth = -1;
    EXPECT_TRUE(index.search(query("ocean", shallow)).empty());
    MediaSearchWeights strict;
    // 0.8 lies between c's 0.707 and a's 1, so only a remains.
    strict.minMeaning = 0.8;
    EXPECT_EQ(keys(index.search(query("ocean", strict))), "a");
    // A stop word alone makes no word ranking, but the meaning still runs on the text.
    EXPECT_EQ(keys(index.search(query("the sea"))), "ac");
}

TEST(MediaSearchEngine, AQuotedPhraseIsStrict) {
    Index index;
    index.add({'a', "calm ocean.mp4", MediaKind::video, {{MediaRGB{0, 0, 1}, 1}}, MediaVector{1, 0, 0, 0}});
    index.add({'b', "ocean calm.mp4", MediaKind::video, {{MediaRGB{0, 0, 1}, 1}}, MediaVector{1, 0, 0, 0}});
    index.add({'c', "fire.mp4", MediaKind::video, {}, MediaVector{0, 1, 0, 0}});
    // Neither name holds this phrase, so nothing may come back, although a and b match both the
    // colour and the meaning of "ocean".
    MediaSearchQuery q = query("\"stormy ocean\"");
    q.filters.color = MediaColorTarget::fromNames({MediaColorName::blue}, 0);
    EXPECT_TRUE(index.search(q).empty());

    // b has both words in the wrong order, so the phrase shuts it out even though the loose word
    // "ocean" matches it.
    q = query("\"calm ocean\" ocean");
    const auto results = index.search(q);
    EXPECT_EQ(keys(results), "a");
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(results[0].reasons.front(), (Reason{Reason::Kind::words, {"ocean", "“calm ocean”"}, std::nullopt}));

    MediaSearchWeights noWords;
    // Setting these weights to 0 doesn't switch off the phrase: a and b contain "ocean" and c does
    // not, so two items are still listed.
    noWords.words = 0;
    noWords.meaning = 0;
    q = query("\"ocean\"", noWords);
    EXPECT_EQ(keys(index.search(q)).size(), 2);
}

TEST(MediaSearchEngine, AWriteBetweenTwoSearchesShowsInTheSecond) {
    Index index;
    index.add({'a', "ocean waves.jpg", MediaKind::still, {}, MediaVector{1, 0, 0, 0}, MediaVector{0, 0}});
    index.add({'b', "fire.jpg", MediaKind::still, {}, MediaVector{0, 1, 0, 0}, MediaVector{5, 5}});
    MediaSearchQuery ocean;
    ocean.text = "ocean";
    MediaSearchQuery videos;
    videos.filters.kinds = {MediaKind::video};
    EXPECT_EQ(keys(index.search(ocean)), "a");
    EXPECT_EQ(keys(index.search(videos)), "");
    EXPECT_EQ(keys(index.engine().similar(fakeSha('a'), {}, 10)), "b");

    // c matches "ocean" by meaning only, while a also has the word in its name and stays ahead. By
    // look, c is at distance 1 from a and b at about 7.07, so c comes first there.
    index.add({'c', "sea.mp4", MediaKind::video, {}, MediaVector{1, 0, 0, 0}, MediaVector{0, 1}});
    EXPECT_EQ(keys(index.search(ocean)), "ac");
    EXPECT_EQ(keys(index.search(videos)), "c");
    EXPECT_EQ(keys(index.engine().similar(fakeSha('a'), {}, 10)), "cb");

    // A new meaning moves an item; a removed one leaves every ranking.
    index.store->storeEmbedding(fakeSha('b'), MediaVector{1, 0, 0, 0}, index.embedder->version(), "h");
    EXPECT_EQ(keys(index.search(ocean)), "abc");
    index.store->removeItems({fakeSha('c')});
    EXPECT_EQ(keys(index.search(ocean)), "ab");
    EXPECT_EQ(keys(index.search(videos)), "");
    EXPECT_EQ(keys(index.engine().similar(fakeSha('a'), {}, 10)), "b");
}

TEST(MediaSearchEngine, AnItemGoneBeforeLoadingIsDropped) {
    Index index;
    index.add({'a', "sea.png"});
    index.add({'b', "sea two.png"});
    // The facets come from the cache of the generation; only the load sees the removal.
    EXPECT_EQ(index.store->sharedFacets()->size(), 2u);
    index.store->removeItems({fakeSha('b')});
    EXPECT_EQ(keys(index.search(query("sea"))), "a");
}

TEST(MediaSearchEngine, SimilarRanksByLookThenMeaningAndNeverListsTheItem) {
    Index index;
    index.add({'a', "sea one.png", MediaKind::still, {}, MediaVector{1, 0, 0, 0}, MediaVector{0, 0}});
    index.add({'b', "sea two.png", MediaKind::still, {}, MediaVector{1, 0, 0, 0}, MediaVector{3, 4}});
    index.add({'c', "fire.png", MediaKind::still, {}, MediaVector{0, 1, 0, 0}, MediaVector{1, 0}});
    index.add({'d', "odd.png", MediaKind::still, {}, std::nullopt, MediaVector{1, 0, 0}});
    // By look alone c is closer to a, at distance 1 against 5 for b. b also shares a's meaning,
    // which lifts it above c in the fusion.
    const auto results = index.engine().similar(fakeSha('a'), {}, 10);
    EXPECT_EQ(keys(results), "bcd");
    ASSERT_EQ(results[0].reasons.size(), 2u);
    EXPECT_EQ(results[0].reasons[0], (Reason{Reason::Kind::look, {}, 5.0}));
    EXPECT_EQ(results[0].reasons[1].kind, Reason::Kind::meaning);
    // d's look has three numbers and a's has two, so they can't be compared. The distance is then
    // infinite, and d is ranked last rather than dropped.
    EXPECT_EQ(results[2].reasons[0].score, std::numeric_limits<double>::infinity());

    MediaSearchWeights off;
    // With every weight at 0 the lookup returns nothing, unlike fuse(), which still lists the keys
    // of a ranking with weight 0.
    off.look = off.meaning = off.words = 0;
    EXPECT_TRUE(index.engine().similar(fakeSha('a'), {}, 10, off).empty());
    EXPECT_TRUE(index.engine().similar(fakeSha('a'), {}, 0).empty());
}

TEST(MediaSearchEngine, SimilarFallsBackOnTheItemsOwnWords) {
    Index index;
    index.add({'a', "Worship Sunrise 2024.png"});
    index.add({'b', "sunrise hills.png"});
    index.add({'c', "worship band.png"});
    index.add({'d', "fire.png"});
    MediaSearchWeights words;
    // Look and meaning are off, so the words of a's own name do the search. b shares "sunrise", c
    // shares "worship" and d shares nothing; a itself must not be listed. Matches found this way
    // carry no reasons.
    words.look = words.meaning = 0;
    const auto results = index.engine().similar(fakeSha('a'), {}, 10, words);
    EXPECT_EQ(keys(results).size(), 2);
    EXPECT_FALSE(keys(results).contains('a'));
    EXPECT_FALSE(keys(results).contains('d'));
    for (const auto& r : results) EXPECT_TRUE(r.reasons.empty());
}

TEST(MediaSearchEngine, WordNetMeaningFindsTheSeaForTheOcean) {
    Index index;
    const auto english = WordNetEmbedder::english();
    ASSERT_TRUE(english) << "WordNet's database is missing";
    // The embedder is replaced before any engine is built, so the query and the stored vectors
    // below use the same one and the same version.
    index.embedder = english;
    for (const auto& [key, file] : std::vector<std::pair<char, QString>>{{'a', "sea.png"}, {'b', "fire.png"}, {'c', "office.png"}}) {
        index.add({key, file});
        // Saving the texts again returns them, and with them the passage to embed and the hash
        // stored beside its vector.
        const auto text = index.store->saveTexts(fakeSha(key));
        ASSERT_TRUE(text);
        index.store->storeEmbedding(fakeSha(key), unitVector(*english->vector(text->passage)), english->version(), text->passageHash());
    }
    const auto results = index.search(query("ocean"));
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(results.front().item.sha256, fakeSha('a'));
    // "sea.png" does not contain "ocean", so the leading reason has to be the meaning.
    EXPECT_EQ(results.front().reasons.front().kind, Reason::Kind::meaning);
}

}  // namespace
}  // namespace lumora
