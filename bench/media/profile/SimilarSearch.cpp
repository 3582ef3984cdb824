// Twenty "more like this" searches over the benchmarks' 20,000-item index with warm caches, inside
// similarMany() for callgrind's --toggle-collect, and as many three-word searches inside searchMany().
// SIMILAR_PROFILE_LIST lists the results of those searches with their scores and reasons, to compare
// two builds' answers.
#include <cstdio>
#include <cstring>

#include <QCoreApplication>

#include "media/MediaSearchCorpus.h"
#include "media/index/MediaIndexer.h"
#include "media/index/WordNetEmbedder.h"
#include "media/search/NaturalMediaQuery.h"

using namespace lumora;

// Must not be inlined: callgrind switches collecting on and off by function name, so the function
// has to remain one of its own. The summed result counts are returned and printed, which keeps the
// calls in use.
__attribute__((noinline)) size_t similarMany(const MediaIndexer& indexer, int count) {
    size_t found = 0;
    for (int i = 0; i < count; ++i) found += indexer.similar(bench::corpusKey(42 + i), {}, 60).size();
    return found;
}

__attribute__((noinline)) size_t searchMany(const MediaIndexer& indexer, const MediaSearchQuery& query, int count) {
    size_t found = 0;
    for (int i = 0; i < count; ++i) found += indexer.search(query).size();
    return found;
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::shared_ptr<const MediaEmbedder> embedder = WordNetEmbedder::english();
    if (!embedder) embedder = std::make_shared<NoMediaEmbedder>();
    const MediaIndexer indexer(bench::searchCorpus(*embedder), MediaIndexer::Sources{}, embedder, nullptr, MediaIndexOptions{2, {}}, true);
    const MediaSearchQuery query = NaturalMediaQuery::parse("slow blue loops").query;
    // Warm: the generation's facets, vectors and prints are read once.
    indexer.similar(bench::corpusKey(41), {}, 60);
    indexer.search(query);
    // Items 42 to 61; the warm-up used 41, so none of these has been the subject of a search
    // before.
    const size_t similar = similarMany(indexer, 20);
    const size_t search = searchMany(indexer, query, 20);
    std::printf("%zu similar, %zu search results\n", similar, search);
    if (qEnvironmentVariableIsSet("SIMILAR_PROFILE_LIST")) {
        // Scores are printed with 17 significant digits, enough to tell any two doubles apart, so
        // even a last-bit difference between builds shows. A reason without a score prints -1.
        const auto list = [](const std::vector<MediaSearchResult>& results) {
            for (const MediaSearchResult& r : results) {
                std::printf("%s %.17g", qPrintable(r.item.sha256), r.score);
                for (const MediaMatchReason& reason : r.reasons)
                    std::printf(" %d:%s:%.9g", int(reason.kind), qPrintable(reason.terms.join(u',')), reason.score.value_or(-1));
                std::printf("\n");
            }
        };
        // The same twenty searches as the profiled ones, run again outside similarMany() so that
        // printing is not collected.
        for (int i = 0; i < 20; ++i) list(indexer.similar(bench::corpusKey(42 + i), {}, 60));
        MediaSearchFilters stills;
        stills.kinds = std::set<IndexedMedia::Kind>{IndexedMedia::Kind::still};
        // Item 7 is a video, as only multiples of 3 are stills in the corpus, so this asks for
        // stills that resemble a video.
        list(indexer.similar(bench::corpusKey(7), stills, 500));
        MediaSearchWeights loose;
        loose.minMeaning = -1;
        list(indexer.similar(bench::corpusKey(9), stills, 200, loose));
        // Changes add up: the next search keeps the lowered minMeaning, drops the look weight to 0
        // and leaves out the stills filter.
        loose.look = 0;
        list(indexer.similar(bench::corpusKey(10), {}, 200, loose));
        list(indexer.search(query));
        for (const char* sentence : {"\"blue ocean\"", "", "gold", "calm worship backgrounds under 30 seconds", "snow fo",
                                     "red videos", "wide stills"}) {
            MediaSearchQuery q = NaturalMediaQuery::parse(sentence).query;
            q.limit = 300;
            // Only "snow fo" is seven characters long, so it alone is searched as a word still
            // being typed. Another sentence of that length would be switched too.
            q.typeAhead = std::strlen(sentence) == 7;
            list(indexer.search(q));
        }
    }
    return 0;
}
