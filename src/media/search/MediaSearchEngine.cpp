/*
 * Turns a query, or an item already in the index, into a short scored list. The work is done on
 * integer positions in one shared search table: a filter pass fixes which positions may count,
 * separate rankings are built over them, and fuseSlots merges these by place rather than by raw
 * value, so distances, similarities and word hits need no common scale. Full records are fetched
 * from the store for the entries that survive the limit, and the reasons are worked out last. In
 * search the word ranking must come first, because a strict query narrows the admitted items that
 * the later rankings read.
 */
#include "media/search/MediaSearchEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#include <QHash>

#include "media/index/MediaIndexStore.h"
#include "media/index/MediaSearchTable.h"
#include "media/index/MediaTokens.h"

namespace lumora {

namespace {

// Passed to the store's word search before the filters are applied; admittedHits drops the
// excluded items afterwards.
constexpr int wordHitLimit = 1000;

// Points at its list without owning it, so the vector must outlive the fusion and stay where it
// is. Callers finish filling their list of rankings before they take addresses.
struct SlotRanking {
    double weight = 0;
    const std::vector<int>* entries = nullptr;  // best first
};

// Eight running sums over contiguous floats: the compiler keeps them in one vector register,
// where a single running sum waits on each addition in turn.
template <class Term>
float sumOfTerms(const float* a, const float* b, size_t n, Term term) {
    float lane[8] = {};
    size_t i = 0;
    // Whole blocks of eight only: with n = 19 this runs twice and leaves three terms to the last
    // loop.
    for (; i + 8 <= n; i += 8)
        for (size_t j = 0; j < 8; ++j) lane[j] += term(a[i + j], b[i + j]);
    // Float addition is not associative, so another lane count or adding order can change the last
    // bits of a result, and with them which of two near-equal items comes first.
    float sum = ((lane[0] + lane[4]) + (lane[1] + lane[5])) + ((lane[2] + lane[6]) + (lane[3] + lane[7]));
    for (; i < n; ++i) sum += term(a[i], b[i]);
    return sum;
}

// Single precision, as the stored vectors are; vectors of different lengths are unrelated.
float meaningSimilarity(const float* a, size_t aLength, const float* b, size_t bLength) {
    if (aLength != bLength || aLength == 0) return 0;
    // The sum of products is the cosine only for vectors of length 1. Nothing is divided here, so
    // search passes the query's vector through unitVector first.
    return sumOfTerms(a, b, aLength, [](float x, float y) { return x * y; });
}

// Euclidean distance, so smaller is closer. Prints of different lengths get infinity, which puts
// them at the end of an ascending ranking instead of dropping them.
float lookDistance(const float* a, size_t aLength, const float* b, size_t bLength) {
    if (aLength != bLength) return std::numeric_limits<float>::infinity();
    return std::sqrt(sumOfTerms(a, b, aLength, [](float x, float y) {
        const float d = x - y;
        return d * d;
    }));
}

// Weighted reciprocal rank fusion of rankings of numbered entries (0 ..< `entryCount`): the best `limit`
// with their scores. Ties within 1e-12 go to the better positions, ranking by ranking, then to the
// lesser key; `keyLess` compares the keys of two entries.
template <class KeyLess>
std::vector<std::pair<int, double>> fuseSlots(const std::vector<SlotRanking>& rankings, size_t entryCount, double k, size_t limit,
                                              KeyLess keyLess) {
    // The largest int, so that in a tie an entry missing from a ranking loses to one with any real
    // place in it.
    constexpr int absent = std::numeric_limits<int>::max();
    const size_t width = rankings.size();
    std::vector<double> scores(entryCount, 0);
    // One flat grid: the place of entry e in ranking i is at e * width + i, which lets the
    // tie-break walk one entry's places in a row.
    std::vector<int> positions(entryCount * width, absent);
    std::vector<char> seen(entryCount, 0);
    std::vector<int> order;  // first-seen order, which the partial sort starts from
    for (size_t i = 0; i < width; ++i) {
        const SlotRanking& r = rankings[i];
        const std::vector<int>& entries = *r.entries;
        for (size_t p = 0; p < entries.size(); ++p) {
            const size_t e = size_t(entries[p]);
            if (!seen[e]) {
                seen[e] = 1;
                order.push_back(int(e));
            }
            // With k = 60 and weight 1, first place adds 1/61 and second place 1/62; an entry
            // first in one ranking and second in another gets about 0.0325.
            scores[e] += r.weight / (double(p) + 1 + k);
            // An entry listed twice in one ranking scores for both places but keeps the earlier
            // one for ties.
            int& at = positions[e * width + i];
            if (at == absent) at = int(p);
        }
    }
    const auto better = [&](int a, int b) {
        // The same fractions added in a different order can differ in their last bits, so scores
        // this close count as equal and the places decide.
        if (std::fabs(scores[size_t(a)] - scores[size_t(b)]) > 1e-12) return scores[size_t(a)] > scores[size_t(b)];
        const int* pa = &positions[size_t(a) * width];
        const int* pb = &positions[size_t(b) * width];
        for (size_t i = 0; i < width; ++i)
            if (pa[i] != pb[i]) return pa[i] < pb[i];
        return keyLess(a, b);
    };
    // `order` holds just the entries that some ranking named, so one that is in no ranking is not
    // returned, however large the limit.
    const size_t kept = std::min(limit, order.size());
    if (kept == order.size()) std::sort(order.begin(), order.end(), better);
    else std::partial_sort(order.begin(), order.begin() + std::ptrdiff_t(kept), order.end(), better);
    std::vector<std::pair<int, double>> out;
    out.reserve(kept);
    for (size_t i = 0; i < kept; ++i) out.emplace_back(order[i], scores[size_t(order[i])]);
    return out;
}

// Positions in the search table by value, best first: higher values first unless `ascending`, ties
// by position, which is key order. Only the first `depth` are ordered and kept.
template <class Value>
std::vector<int> rankedPositions(std::vector<std::pair<int, Value>>& scored, bool ascending,
                                 size_t depth = std::numeric_limits<size_t>::max()) {
    const auto better = [&](const auto& a, const auto& b) {
        if (a.second != b.second) return ascending ? a.second < b.second : a.second > b.second;
        return a.first < b.first;
    };
    // `scored` itself is reordered, and its first `kept` pairs line up with the returned
    // positions; meaningPositions reads the values back by that index.
    const size_t kept = std::min(depth, scored.size());
    if (kept == scored.size()) std::sort(scored.begin(), scored.end(), better);
    else std::partial_sort(scored.begin(), scored.begin() + std::ptrdiff_t(kept), scored.end(), better);
    std::vector<int> out(kept);
    for (size_t i = 0; i < kept; ++i) out[i] = scored[i].first;
    return out;
}

// The items the filters let through: positions in the table, so in key order.
struct AdmittedItems {
    // Both fields describe the same set and must change together: this list is for walking the
    // items, the flags for testing one position without a search.
    std::vector<int> positions;
    std::vector<char> admitted;  // by position
};

// `except` leaves out one position whatever the filters say. The default of -1 matches none, since
// positions start at 0; the comparison is signed to keep it so.
AdmittedItems admittedItems(const MediaSearchTable& table, const MediaSearchFilters& filters, std::ptrdiff_t except = -1) {
    AdmittedItems out;
    out.positions.reserve(table.size());
    out.admitted.assign(table.size(), 0);
    for (size_t i = 0; i < table.size(); ++i)
        if (std::ptrdiff_t(i) != except && filters.admits(*table.items[i])) {
            out.positions.push_back(int(i));
            out.admitted[i] = 1;
        }
    return out;
}

// The meaning ranking of the admitted items against a vector; `similarities` gets each ranked
// item's similarity, by position.
std::vector<int> meaningPositions(const float* query, size_t length, const MediaSearchTable& table, const std::vector<int>& admitted,
                                  const MediaSearchWeights& weights, std::vector<std::pair<int, double>>& similarities) {
    std::vector<std::pair<int, float>> kept;
    kept.reserve(admitted.size());
    for (const int i : admitted) {
        // A row is a slice of one flat float array shared by the items. An item without a vector
        // is left out of the ranking rather than placed last, so it gets no score from meaning.
        const MediaSearchTable::Row row = table.meaningRows[size_t(i)];
        if (!row.present) continue;
        const float s = meaningSimilarity(query, length, table.meaning.data() + row.offset, row.length);
        // The floor is inclusive. Fusion sees places and not values, so without it even an
        // unrelated item would earn a score for its place.
        if (double(s) >= weights.minMeaning) kept.emplace_back(i, s);
    }
    // A negative depth counts as 0 and ranks nothing. Items past the depth get neither a score nor
    // a reason from meaning.
    std::vector<int> ranked = rankedPositions(kept, false, size_t(std::max(0, weights.meaningDepth)));
    for (size_t p = 0; p < ranked.size(); ++p) similarities.emplace_back(ranked[p], double(kept[p].second));
    // Reordered from best first to position order, which the binary search in similarityOf depends
    // on.
    std::sort(similarities.begin(), similarities.end());
    return ranked;
}

// Gives nothing for an item that the meaning ranking did not keep, and the caller then adds no
// meaning reason.
std::optional<double> similarityOf(const std::vector<std::pair<int, double>>& similarities, int position) {
    const auto s = std::lower_bound(similarities.begin(), similarities.end(), position,
                                    [](const std::pair<int, double>& entry, int p) { return entry.first < p; });
    if (s == similarities.end() || s->first != position) return std::nullopt;
    return s->second;
}

// Hit positions that the filters admitted, in hit order, each once.
std::vector<int> admittedHits(const std::vector<MediaIndexStore::WordHit>& hits, const MediaSearchTable& table, const AdmittedItems& admitted) {
    std::vector<int> kept;
    std::vector<char> taken(table.size(), 0);
    for (const auto& hit : hits) {
        const std::ptrdiff_t i = table.indexOf(hit.sha256);
        // A negative index means that the table does not hold the hit's item. For an item hit more
        // than once the first, best place stands, so it cannot score twice in the fusion.
        if (i >= 0 && admitted.admitted[size_t(i)] && !taken[size_t(i)]) {
            taken[size_t(i)] = 1;
            kept.push_back(int(i));
        }
    }
    return kept;
}

// A text of line breaks alone is still embedded: only other white space counts as nothing.
bool isSpaceButLineBreak(QChar c) {
    const char16_t u = c.unicode();
    // The numeric codes are vertical tab, form feed, next line, and the Unicode line and paragraph
    // separators.
    const bool lineBreak = u == u'\n' || u == u'\r' || u == 0x0b || u == 0x0c || u == 0x85 || u == 0x2028 || u == 0x2029;
    return c.isSpace() && !lineBreak;
}

// The run must stand unbroken and in order: "red car" is found in "a red car" but not in "red old
// car". An empty run matches nothing, so a phrase without words gives no reason.
bool containsRun(const QStringList& tokens, const QStringList& run) {
    if (run.isEmpty() || run.size() > tokens.size()) return false;
    for (qsizetype i = 0; i + run.size() <= tokens.size(); ++i) {
        bool all = true;
        for (qsizetype j = 0; j < run.size() && all; ++j) all = tokens[i + j] == run[j];
        if (all) return true;
    }
    return false;
}

// Keeps the order and the repeats of the words, which the phrase test in containsRun relies on.
QStringList stems(const QString& text) {
    QStringList out = MediaTokens::words(text);
    for (QString& t : out) t = MediaTokens::stem(t);
    return out;
}

// The tokens are stems, which can be shorter than the written word, so the prefix is tried both as
// typed and stemmed.
bool anyStartsWith(const QStringList& tokens, const QString& a, const QString& b) {
    for (const QString& t : tokens)
        if (t.startsWith(a) || t.startsWith(b)) return true;
    return false;
}

}  // namespace

// A null embedder is replaced here, so the methods can ask for a version or a vector without a
// null test. The store is kept by reference and must outlive the engine.
MediaSearchEngine::MediaSearchEngine(const MediaIndexStore& store, std::shared_ptr<const MediaEmbedder> embedder, QString visualVersion)
    : store(store), embedder(embedder ? std::move(embedder) : std::make_shared<NoMediaEmbedder>()), visualVersion(std::move(visualVersion)) {}

// The same fusion for string keys: they are numbered, fused as numbers, and turned back into keys
// at the end.
std::vector<MediaSearchEngine::Fused> MediaSearchEngine::fuse(const std::vector<Ranking>& rankings, double k, size_t limit) {
    // Entries numbered in first-seen order: the fusion then works on numbers alone.
    QHash<QString, int> slot;
    QStringList keys;
    qsizetype longest = 0;
    for (const Ranking& r : rankings) longest = std::max(longest, r.keys.size());
    slot.reserve(longest);
    keys.reserve(longest);
    // Given its full size at once, because `slotRankings` keeps pointers to its elements and
    // growth would move them.
    std::vector<std::vector<int>> numbered(rankings.size());
    std::vector<SlotRanking> slotRankings;
    slotRankings.reserve(rankings.size());
    for (size_t i = 0; i < rankings.size(); ++i) {
        numbered[i].reserve(size_t(rankings[i].keys.size()));
        for (const QString& key : rankings[i].keys) {
            // Rankings [b, a] and [a, c] become [0, 1] and [1, 2]: a key seen before keeps its
            // number, which is what lets its scores add up.
            auto it = slot.constFind(key);
            if (it == slot.cend()) {
                it = slot.insert(key, int(keys.size()));
                keys << key;
            }
            numbered[i].push_back(*it);
        }
        slotRankings.push_back({rankings[i].weight, &numbered[i]});
    }
    std::vector<Fused> out;
    // The last tie-break compares the keys themselves, since the numbers here only tell which key
    // was seen first.
    for (const auto& [e, score] : fuseSlots(slotRankings, size_t(keys.size()), k, limit, [&](int a, int b) { return keys[a] < keys[b]; }))
        out.push_back({keys[e], score});
    return out;
}

// Explains a result without affecting its rank: both sides are stemmed for the comparison, but the
// terms are reported as they were written. `texts` must hold exactly four strings; search passes
// an empty list when the store gave none, and no reasons come back.
std::vector<MediaMatchReason> MediaSearchEngine::wordReasons(const QStringList& words, const QList<QStringList>& phrases,
                                                             const QStringList& prefixes, const QStringList& texts) {
    if ((words.isEmpty() && phrases.isEmpty() && prefixes.isEmpty()) || texts.size() != 4) return {};
    const QStringList names = stems(texts[0]), tags = stems(texts[1]), body = stems(texts[2]), labels = stems(texts[3]);
    // Single words and prefixes may be found in any of the three, so these are joined. Phrases are
    // tested against each one apart, or "red car" would match a name ending in "red" followed by a
    // tag "car".
    const QStringList text = names + tags + body;
    QStringList wordTerms, labelTerms;
    for (const QString& w : words) {
        const QString s = MediaTokens::stem(w);
        if (text.contains(s)) wordTerms << w;
        // Not an alternative to the line before: a word found in both the text and the labels is
        // reported under both reasons.
        if (labels.contains(s)) labelTerms << w;
    }
    for (const QString& p : prefixes) {
        const QString s = MediaTokens::stem(p);
        if (anyStartsWith(text, p, s)) wordTerms << p + QStringLiteral("…");
        if (anyStartsWith(labels, p, s)) labelTerms << p + QStringLiteral("…");
    }
    for (const QStringList& phrase : phrases) {
        QStringList run;
        for (const QString& w : phrase) run << MediaTokens::stem(w);
        const QString written = QStringLiteral("“") + phrase.join(u' ') + QStringLiteral("”");
        if (containsRun(names, run) || containsRun(tags, run) || containsRun(body, run)) wordTerms << written;
        if (containsRun(labels, run)) labelTerms << written;
    }
    std::vector<MediaMatchReason> out;
    if (!wordTerms.isEmpty()) out.push_back({MediaMatchReason::Kind::words, wordTerms, std::nullopt});
    if (!labelTerms.isEmpty()) out.push_back({MediaMatchReason::Kind::labels, labelTerms, std::nullopt});
    return out;
}

std::vector<MediaSearchResult> MediaSearchEngine::search(const MediaSearchQuery& query) const {
    // Positions mean something only within this one table. The shared pointer keeps it alive until
    // the results are built.
    const std::shared_ptr<const MediaSearchTable> table = store.sharedSearchTable(embedder->version(), visualVersion);
    AdmittedItems admitted = admittedItems(*table, query.filters);
    // Leaves before the word search and the embedding, which could not add an item anyway.
    if (admitted.positions.empty()) return {};

    const MediaQueryText parsed = MediaQueryText::parse(query.text, query.typeAhead);
    const MediaSearchWeights& w = query.weights;
    std::vector<std::vector<int>> ranked;
    std::vector<double> weights;
    ranked.reserve(3);
    if ((!parsed.words.isEmpty() || !parsed.phrases.isEmpty() || !parsed.prefixes.isEmpty()) && (w.words > 0 || parsed.isStrict)) {
        std::vector<int> kept = admittedHits(store.searchWords(parsed, wordHitLimit), *table, admitted);
        // Strict narrows the admitted items to the word hits, so meaning and colour can reorder
        // them but bring in no others. The positions are refilled from the old list, not from the
        // hits, to keep them in key order.
        if (parsed.isStrict) {
            AdmittedItems only;
            only.admitted.assign(table->size(), 0);
            for (const int i : kept) only.admitted[size_t(i)] = 1;
            for (const int i : admitted.positions)
                if (only.admitted[size_t(i)]) only.positions.push_back(i);
            admitted = std::move(only);
        }
        // A strict search keeps its word order even with the words weight off.
        ranked.push_back(std::move(kept));
        // The floor gives a zero weight a tiny one. Its scores may fall within the tie tolerance
        // of fuseSlots, and the places in this first ranking then still decide.
        weights.push_back(std::max(w.words, 1e-9));
    }

    std::vector<std::pair<int, double>> similarities;
    const bool hasMeaningText = std::any_of(query.text.begin(), query.text.end(), [](QChar c) { return !isSpaceButLineBreak(c); });
    if (w.meaning > 0 && hasMeaningText) {
        // Either step may give nothing, for the text or for its unit vector; the search then goes
        // on with the other rankings.
        if (const auto raw = embedder->vector(query.text)) {
            if (const auto unit = unitVector(*raw)) {
                ranked.push_back(meaningPositions(unit->data(), unit->size(), *table, admitted.positions, w, similarities));
                weights.push_back(w.meaning);
            }
        }
    }

    // Shares are worked out again for the few results rather than kept for every item.
    const bool colorRanked = query.filters.color && w.color > 0;
    if (colorRanked) {
        std::vector<std::pair<int, double>> scored;
        scored.reserve(admitted.positions.size());
        // Each admitted item is ranked, with no floor as meaning has, so a colour query can return
        // items that match it poorly, at the end.
        for (const int i : admitted.positions) scored.emplace_back(i, query.filters.color->match(table->items[size_t(i)]->colors));
        ranked.push_back(rankedPositions(scored, false));
        weights.push_back(w.color);
    }

    const size_t limit = size_t(std::max(query.limit, 0));
    std::vector<std::pair<int, double>> entries;
    // Text that led to no ranking takes this branch too and yields no results; the list by `added`
    // is for a query with neither text nor ranking.
    if (!query.text.trimmed().isEmpty() || !ranked.empty()) {
        std::vector<SlotRanking> rankings;
        // `weights` and `ranked` are filled in pairs, so one index serves both. The addresses are
        // taken only now that `ranked` no longer grows.
        for (size_t i = 0; i < ranked.size(); ++i) rankings.push_back({weights[i], &ranked[i]});
        entries = fuseSlots(rankings, table->size(), w.rrfK, limit, [](int a, int b) { return a < b; });
    } else {
        std::vector<std::pair<int, double>> byAdded;
        // The highest `added` values come first. There is nothing to fuse, so each score is 0.
        for (const int i : admitted.positions) byAdded.emplace_back(i, table->items[size_t(i)]->added);
        for (const int i : rankedPositions(byAdded, false, limit)) entries.emplace_back(i, 0);
    }
    if (entries.empty()) return {};

    QStringList keys;
    for (const auto& [i, score] : entries) keys << *table->keys[size_t(i)];
    const std::map<QString, IndexedMedia> items = store.items(keys);
    const std::map<QString, QStringList> texts = store.itemTexts(keys);
    std::vector<MediaSearchResult> results;
    // The maps are ordered by key, so the loop follows `entries` to keep the ranked order.
    for (const auto& [i, score] : entries) {
        const QString& key = *table->keys[size_t(i)];
        const auto item = items.find(key);
        // An entry whose record the store does not return is skipped, so fewer results than the
        // limit may come back.
        if (item == items.end()) continue;
        const auto text = texts.find(key);
        MediaSearchResult r{item->second, score,
                            wordReasons(parsed.words, parsed.phrases, parsed.prefixes, text == texts.end() ? QStringList{} : text->second)};
        if (const auto s = similarityOf(similarities, i)) r.reasons.push_back({MediaMatchReason::Kind::meaning, {}, *s});
        if (colorRanked && admitted.admitted[size_t(i)])
            r.reasons.push_back({MediaMatchReason::Kind::color, {query.filters.color->text()},
                                 query.filters.color->match(table->items[size_t(i)]->colors)});
        results.push_back(std::move(r));
    }
    return results;
}

std::vector<MediaSearchResult> MediaSearchEngine::similar(const QString& sha, const MediaSearchFilters& filters, int limit,
                                                          const MediaSearchWeights& w) const {
    const std::shared_ptr<const MediaSearchTable> table = store.sharedSearchTable(embedder->version(), visualVersion);
    const std::ptrdiff_t own = table->indexOf(sha);
    if (own < 0) throw MediaIndexError::unknownItem(sha);
    // The item itself is taken out here, and each ranking below is built from what remains, so it
    // cannot come back as its own match. It need not pass the filters.
    const AdmittedItems admitted = admittedItems(*table, filters, own);

    std::vector<std::vector<int>> ranked;
    std::vector<double> weights;
    ranked.reserve(2);
    // Distances are worked out again for the few results rather than kept for every item.
    const MediaSearchTable::Row ownPrint = table->lookRows[size_t(own)];
    const bool lookRanked = ownPrint.present && w.look > 0;
    // Valid only when the item has a print of its own; both uses stand behind `lookRanked`.
    const auto distanceTo = [&](size_t i) {
        const MediaSearchTable::Row print = table->lookRows[i];
        return lookDistance(table->look.data() + ownPrint.offset, ownPrint.length, table->look.data() + print.offset, print.length);
    };
    if (lookRanked) {
        std::vector<std::pair<int, float>> scored;
        scored.reserve(admitted.positions.size());
        for (const int i : admitted.positions)
            if (table->lookRows[size_t(i)].present) scored.emplace_back(i, distanceTo(size_t(i)));
        // Ascending, because a smaller distance is a better match.
        ranked.push_back(rankedPositions(scored, true));
        weights.push_back(w.look);
    }

    std::vector<std::pair<int, double>> similarities;
    const MediaSearchTable::Row ownMeaning = table->meaningRows[size_t(own)];
    // Says that the item has a vector and the weight is on, not that anything was found: if no
    // item reaches the meaning floor, the words below are still not used.
    const bool meaningMade = ownMeaning.present && w.meaning > 0;
    if (meaningMade) {
        ranked.push_back(meaningPositions(table->meaning.data() + ownMeaning.offset, ownMeaning.length, *table, admitted.positions, w,
                                          similarities));
        weights.push_back(w.meaning);
    }

    if (!meaningMade && w.words > 0) {
        const auto texts = store.itemTexts({sha});
        if (const auto it = texts.find(sha); it != texts.end()) {
            QStringList tokens;
            for (const QString& t : MediaTokens::words(it->second.value(0) + u' ' + it->second.value(1))) {
                bool digits = true;
                for (const QChar c : t) digits = digits && c.isDigit();
                // Short tokens, pure numbers and repeats say little about likeness: "img", "2024",
                // "sea", "sea", "at" leave "img" and "sea".
                if (t.size() >= 3 && !digits && !tokens.contains(t)) tokens << t;
            }
            // Makes the query text depend on the set of words alone and not on their order in the
            // names and tags.
            tokens.sort();
            const MediaQueryText ownText = MediaQueryText::parse(tokens.join(u' '), false);
            ranked.push_back(admittedHits(store.searchWords(ownText, wordHitLimit), *table, admitted));
            weights.push_back(w.words);
        }
    }

    std::vector<SlotRanking> rankings;
    for (size_t i = 0; i < ranked.size(); ++i) rankings.push_back({weights[i], &ranked[i]});
    // With no ranking made, the fusion has no entries and the result is empty.
    const auto entries = fuseSlots(rankings, table->size(), w.rrfK, size_t(std::max(limit, 0)), [](int a, int b) { return a < b; });
    if (entries.empty()) return {};
    QStringList keys;
    for (const auto& [i, score] : entries) keys << *table->keys[size_t(i)];
    const std::map<QString, IndexedMedia> items = store.items(keys);
    std::vector<MediaSearchResult> results;
    for (const auto& [i, score] : entries) {
        const auto item = items.find(*table->keys[size_t(i)]);
        if (item == items.end()) continue;
        // Starts without reasons: an item found through the words alone is returned with none
        // unless a look print adds one.
        MediaSearchResult r{item->second, score, {}};
        // A result may have come in through another ranking and have no print, so there is no
        // distance to report.
        if (lookRanked && table->lookRows[size_t(i)].present)
            r.reasons.push_back({MediaMatchReason::Kind::look, {}, double(distanceTo(size_t(i)))});
        if (const auto s = similarityOf(similarities, i)) r.reasons.push_back({MediaMatchReason::Kind::meaning, {}, *s});
        results.push_back(std::move(r));
    }
    return results;
}

}  // namespace lumora
