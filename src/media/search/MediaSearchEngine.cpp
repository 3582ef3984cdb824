#include "media/search/MediaSearchEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>

#include <QHash>

#include "media/index/MediaIndexStore.h"
#include "media/index/MediaSearchTable.h"
#include "media/index/MediaTokens.h"

namespace lumora {

namespace {

constexpr int wordHitLimit = 1000;

struct SlotRanking {
    double weight = 0;
    const std::vector<int>* entries = nullptr;  // best first
};

// The items the filters let through, in key order: a flat list, as every search walks it whole.
using Admitted = std::vector<std::pair<const QString&, const MediaFacet*>>;

const MediaFacet* admittedFacet(const Admitted& admitted, const QString& key) {
    const auto it = std::lower_bound(admitted.begin(), admitted.end(), key, [](const auto& entry, const QString& k) { return entry.first < k; });
    return it != admitted.end() && it->first == key ? it->second : nullptr;
}

// Eight running sums over contiguous floats: the compiler keeps them in one vector register,
// where a single running sum waits on each addition in turn.
template <class Term>
float sumOfTerms(const float* a, const float* b, size_t n, Term term) {
    float lane[8] = {};
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
        for (size_t j = 0; j < 8; ++j) lane[j] += term(a[i + j], b[i + j]);
    float sum = ((lane[0] + lane[4]) + (lane[1] + lane[5])) + ((lane[2] + lane[6]) + (lane[3] + lane[7]));
    for (; i < n; ++i) sum += term(a[i], b[i]);
    return sum;
}

// Single precision, as the stored vectors are; vectors of different lengths are unrelated.
float meaningSimilarity(const MediaVector& a, const MediaVector& b) {
    if (a.size() != b.size() || a.empty()) return 0;
    return sumOfTerms(a.data(), b.data(), a.size(), [](float x, float y) { return x * y; });
}

float meaningSimilarity(const float* a, size_t aLength, const float* b, size_t bLength) {
    if (aLength != bLength || aLength == 0) return 0;
    return sumOfTerms(a, b, aLength, [](float x, float y) { return x * y; });
}

float lookDistance(const float* a, size_t aLength, const float* b, size_t bLength) {
    if (aLength != bLength) return std::numeric_limits<float>::infinity();
    return std::sqrt(sumOfTerms(a, b, aLength, [](float x, float y) {
        const float d = x - y;
        return d * d;
    }));
}

const QString& keyText(const QString& key) { return key; }
const QString& keyText(const QString* key) { return *key; }

// Keys by value, best first: higher values first unless `ascending`, ties by key. Only the first
// `depth` are ordered and kept: a partial sort of many items costs a fraction of a whole one.
// Keys may be pointers to strings that outlive the call, which spares a copy of each.
template <class Key, class Value>
QStringList rankedKeys(std::vector<std::pair<Key, Value>>& scored, bool ascending,
                       size_t depth = std::numeric_limits<size_t>::max()) {
    const auto better = [&](const auto& a, const auto& b) {
        if (a.second != b.second) return ascending ? a.second < b.second : a.second > b.second;
        return keyText(a.first) < keyText(b.first);
    };
    const size_t kept = std::min(depth, scored.size());
    if (kept == scored.size()) std::sort(scored.begin(), scored.end(), better);
    else std::partial_sort(scored.begin(), scored.begin() + std::ptrdiff_t(kept), scored.end(), better);
    QStringList keys;
    keys.reserve(qsizetype(kept));
    for (size_t i = 0; i < kept; ++i) keys << keyText(scored[i].first);
    return keys;
}

// Each admitted item that has a stored vector, with it: both lists are in key order, so one walk
// through the two finds every pair without a search per item.
template <class Body>
void withStoredVectors(const Admitted& admitted, const std::map<QString, MediaVector>& stored, Body&& body) {
    // A few admitted items among many vectors are looked up instead.
    if (admitted.size() * 16 < stored.size()) {
        for (const auto& [key, facet] : admitted)
            if (const auto it = stored.find(key); it != stored.end()) body(key, it->second);
        return;
    }
    auto a = admitted.begin();
    auto v = stored.begin();
    // Nearly every item has a vector: equality, a plain comparison of bytes, is tried first.
    while (a != admitted.end() && v != stored.end()) {
        if (a->first == v->first) {
            body(a->first, v->second);
            ++a;
            ++v;
        } else if (a->first < v->first) {
            ++a;
        } else {
            ++v;
        }
    }
}

// The meaning ranking of the admitted items against a unit vector; fills `similarities`.
std::optional<MediaSearchEngine::Ranking> meaningRanking(const MediaVector& query, const std::map<QString, MediaVector>& stored,
                                                         const Admitted& admitted, const MediaSearchWeights& weights,
                                                         QHash<QString, double>& similarities) {
    std::vector<std::pair<const QString*, float>> kept;
    kept.reserve(admitted.size());
    withStoredVectors(admitted, stored, [&](const QString& key, const MediaVector& vector) {
        const float s = meaningSimilarity(query, vector);
        if (double(s) >= weights.minMeaning) kept.emplace_back(&key, s);
    });
    const QStringList keys = rankedKeys(kept, false, size_t(std::max(0, weights.meaningDepth)));
    for (qsizetype i = 0; i < keys.size(); ++i) similarities.insert(keys[i], double(kept[size_t(i)].second));
    return MediaSearchEngine::Ranking{weights.meaning, keys};
}

// A text of line breaks alone is still embedded: only other white space counts as nothing.
bool isSpaceButLineBreak(QChar c) {
    const char16_t u = c.unicode();
    const bool lineBreak = u == u'\n' || u == u'\r' || u == 0x0b || u == 0x0c || u == 0x85 || u == 0x2028 || u == 0x2029;
    return c.isSpace() && !lineBreak;
}

// Hit keys that the filters admitted, in hit order, each once.
QStringList admittedHits(const std::vector<MediaIndexStore::WordHit>& hits, const Admitted& admitted) {
    QStringList kept;
    std::set<QString> seen;
    for (const auto& hit : hits)
        if (admittedFacet(admitted, hit.sha256) && seen.insert(hit.sha256).second) kept << hit.sha256;
    return kept;
}

bool containsRun(const QStringList& tokens, const QStringList& run) {
    if (run.isEmpty() || run.size() > tokens.size()) return false;
    for (qsizetype i = 0; i + run.size() <= tokens.size(); ++i) {
        bool all = true;
        for (qsizetype j = 0; j < run.size() && all; ++j) all = tokens[i + j] == run[j];
        if (all) return true;
    }
    return false;
}

QStringList stems(const QString& text) {
    QStringList out = MediaTokens::words(text);
    for (QString& t : out) t = MediaTokens::stem(t);
    return out;
}

bool anyStartsWith(const QStringList& tokens, const QString& a, const QString& b) {
    for (const QString& t : tokens)
        if (t.startsWith(a) || t.startsWith(b)) return true;
    return false;
}

// Weighted reciprocal rank fusion of rankings of numbered entries (0 ..< `entryCount`): the best `limit`
// with their scores. Ties within 1e-12 go to the better positions, ranking by ranking, then to the
// lesser key; `keyLess` compares the keys of two entries.
template <class KeyLess>
std::vector<std::pair<int, double>> fuseSlots(const std::vector<SlotRanking>& rankings, size_t entryCount, double k, size_t limit,
                                              KeyLess keyLess) {
    constexpr int absent = std::numeric_limits<int>::max();
    const size_t width = rankings.size();
    std::vector<double> scores(entryCount, 0);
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
            scores[e] += r.weight / (double(p) + 1 + k);
            int& at = positions[e * width + i];
            if (at == absent) at = int(p);
        }
    }
    const auto better = [&](int a, int b) {
        if (std::fabs(scores[size_t(a)] - scores[size_t(b)]) > 1e-12) return scores[size_t(a)] > scores[size_t(b)];
        const int* pa = &positions[size_t(a) * width];
        const int* pb = &positions[size_t(b) * width];
        for (size_t i = 0; i < width; ++i)
            if (pa[i] != pb[i]) return pa[i] < pb[i];
        return keyLess(a, b);
    };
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
    const size_t kept = std::min(depth, scored.size());
    if (kept == scored.size()) std::sort(scored.begin(), scored.end(), better);
    else std::partial_sort(scored.begin(), scored.begin() + std::ptrdiff_t(kept), scored.end(), better);
    std::vector<int> out(kept);
    for (size_t i = 0; i < kept; ++i) out[i] = scored[i].first;
    return out;
}

}  // namespace

MediaSearchEngine::MediaSearchEngine(const MediaIndexStore& store, std::shared_ptr<const MediaEmbedder> embedder, QString visualVersion)
    : store(store), embedder(embedder ? std::move(embedder) : std::make_shared<NoMediaEmbedder>()), visualVersion(std::move(visualVersion)) {}

std::vector<MediaSearchEngine::Fused> MediaSearchEngine::fuse(const std::vector<Ranking>& rankings, double k, size_t limit) {
    // Entries numbered in first-seen order: the fusion then works on numbers alone.
    QHash<QString, int> slot;
    QStringList keys;
    qsizetype longest = 0;
    for (const Ranking& r : rankings) longest = std::max(longest, r.keys.size());
    slot.reserve(longest);
    keys.reserve(longest);
    std::vector<std::vector<int>> numbered(rankings.size());
    std::vector<SlotRanking> slotRankings;
    slotRankings.reserve(rankings.size());
    for (size_t i = 0; i < rankings.size(); ++i) {
        numbered[i].reserve(size_t(rankings[i].keys.size()));
        for (const QString& key : rankings[i].keys) {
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
    for (const auto& [e, score] : fuseSlots(slotRankings, size_t(keys.size()), k, limit, [&](int a, int b) { return keys[a] < keys[b]; }))
        out.push_back({keys[e], score});
    return out;
}

std::vector<MediaMatchReason> MediaSearchEngine::wordReasons(const QStringList& words, const QList<QStringList>& phrases,
                                                             const QStringList& prefixes, const QStringList& texts) {
    if ((words.isEmpty() && phrases.isEmpty() && prefixes.isEmpty()) || texts.size() != 4) return {};
    const QStringList names = stems(texts[0]), tags = stems(texts[1]), body = stems(texts[2]), labels = stems(texts[3]);
    const QStringList text = names + tags + body;
    QStringList wordTerms, labelTerms;
    for (const QString& w : words) {
        const QString s = MediaTokens::stem(w);
        if (text.contains(s)) wordTerms << w;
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
    const MediaIndexStore::Facets facets = store.sharedFacets();
    Admitted admitted;
    admitted.reserve(facets->size());
    for (const auto& [key, facet] : *facets)
        if (query.filters.admits(facet)) admitted.emplace_back(key, &facet);
    if (admitted.empty()) return {};

    const MediaQueryText parsed = MediaQueryText::parse(query.text, query.typeAhead);
    const MediaSearchWeights& w = query.weights;
    std::vector<Ranking> rankings;
    if ((!parsed.words.isEmpty() || !parsed.phrases.isEmpty() || !parsed.prefixes.isEmpty()) && (w.words > 0 || parsed.isStrict)) {
        const QStringList kept = admittedHits(store.searchWords(parsed, wordHitLimit), admitted);
        if (parsed.isStrict) {
            std::vector<char> hit(admitted.size(), 0);
            for (const QString& key : kept)  // every kept hit was admitted
                hit[size_t(std::lower_bound(admitted.begin(), admitted.end(), key,
                                            [](const auto& entry, const QString& k) { return entry.first < k; }) -
                           admitted.begin())] = 1;
            Admitted only;
            for (size_t i = 0; i < admitted.size(); ++i)
                if (hit[i]) only.push_back(admitted[i]);
            admitted.swap(only);
        }
        // A strict search keeps its word order even with the words weight off.
        rankings.push_back({std::max(w.words, 1e-9), kept});
    }

    QHash<QString, double> similarities;
    const bool hasMeaningText = std::any_of(query.text.begin(), query.text.end(), [](QChar c) { return !isSpaceButLineBreak(c); });
    if (w.meaning > 0 && hasMeaningText) {
        if (const auto raw = embedder->vector(query.text)) {
            if (const auto unit = unitVector(*raw)) {
                const MediaIndexStore::Vectors stored = store.sharedEmbeddings(embedder->version());
                rankings.push_back(*meaningRanking(*unit, *stored, admitted, w, similarities));
            }
        }
    }

    // Shares and distances are worked out again for the few results rather than kept for every item.
    const bool colorRanked = query.filters.color && w.color > 0;
    if (colorRanked) {
        std::vector<std::pair<const QString*, double>> scored;
        scored.reserve(admitted.size());
        for (const auto& [key, facet] : admitted) scored.emplace_back(&key, query.filters.color->match(facet->colors));
        rankings.push_back({w.color, rankedKeys(scored, false)});
    }

    std::vector<Fused> entries;
    if (!query.text.trimmed().isEmpty() || !rankings.empty()) {
        entries = fuse(rankings, w.rrfK, size_t(std::max(query.limit, 0)));
    } else {
        std::vector<std::pair<QString, double>> byAdded;
        for (const auto& [key, facet] : admitted) byAdded.emplace_back(key, facet->added);
        for (const QString& key : rankedKeys(byAdded, false)) entries.push_back({key, 0});
    }
    if (qsizetype(entries.size()) > std::max(query.limit, 0)) entries.resize(size_t(std::max(query.limit, 0)));
    if (entries.empty()) return {};

    QStringList keys;
    for (const Fused& e : entries) keys << e.key;
    const std::map<QString, IndexedMedia> items = store.items(keys);
    const std::map<QString, QStringList> texts = store.itemTexts(keys);
    std::vector<MediaSearchResult> results;
    for (const Fused& e : entries) {
        const auto item = items.find(e.key);
        if (item == items.end()) continue;
        const auto text = texts.find(e.key);
        MediaSearchResult r{item->second, e.score,
                            wordReasons(parsed.words, parsed.phrases, parsed.prefixes, text == texts.end() ? QStringList{} : text->second)};
        if (const auto s = similarities.constFind(e.key); s != similarities.cend())
            r.reasons.push_back({MediaMatchReason::Kind::meaning, {}, *s});
        if (colorRanked)
            if (const MediaFacet* facet = admittedFacet(admitted, e.key))
                r.reasons.push_back({MediaMatchReason::Kind::color, {query.filters.color->text()}, query.filters.color->match(facet->colors)});
        results.push_back(std::move(r));
    }
    return results;
}

std::vector<MediaSearchResult> MediaSearchEngine::similar(const QString& sha, const MediaSearchFilters& filters, int limit,
                                                          const MediaSearchWeights& w) const {
    const std::shared_ptr<const MediaSearchTable> table = store.sharedSearchTable(embedder->version(), visualVersion);
    const std::ptrdiff_t own = table->indexOf(sha);
    if (own < 0) throw MediaIndexError::unknownItem(sha);
    const size_t count = table->size();
    std::vector<int> admitted;  // positions, so in key order
    std::vector<char> isAdmitted(count, 0);
    admitted.reserve(count);
    for (size_t i = 0; i < count; ++i)
        if (std::ptrdiff_t(i) != own && filters.admits(*table->items[i])) {
            admitted.push_back(int(i));
            isAdmitted[i] = 1;
        }

    std::vector<std::vector<int>> ranked;
    std::vector<double> weights;
    ranked.reserve(2);
    // Distances are worked out again for the few results rather than kept for every item.
    const MediaSearchTable::Row ownPrint = table->lookRows[size_t(own)];
    const bool lookRanked = ownPrint.present && w.look > 0;
    const auto distanceTo = [&](size_t i) {
        const MediaSearchTable::Row print = table->lookRows[i];
        return lookDistance(table->look.data() + ownPrint.offset, ownPrint.length, table->look.data() + print.offset, print.length);
    };
    if (lookRanked) {
        std::vector<std::pair<int, float>> scored;
        scored.reserve(admitted.size());
        for (const int i : admitted)
            if (table->lookRows[size_t(i)].present) scored.emplace_back(i, distanceTo(size_t(i)));
        ranked.push_back(rankedPositions(scored, true));
        weights.push_back(w.look);
    }

    std::vector<std::pair<int, double>> similarities;  // the meaning ranking's, in its order
    const MediaSearchTable::Row ownMeaning = table->meaningRows[size_t(own)];
    const bool meaningMade = ownMeaning.present && w.meaning > 0;
    if (meaningMade) {
        const float* query = table->meaning.data() + ownMeaning.offset;
        std::vector<std::pair<int, float>> kept;
        kept.reserve(admitted.size());
        for (const int i : admitted) {
            const MediaSearchTable::Row row = table->meaningRows[size_t(i)];
            if (!row.present) continue;
            const float s = meaningSimilarity(query, ownMeaning.length, table->meaning.data() + row.offset, row.length);
            if (double(s) >= w.minMeaning) kept.emplace_back(i, s);
        }
        ranked.push_back(rankedPositions(kept, false, size_t(std::max(0, w.meaningDepth))));
        weights.push_back(w.meaning);
        for (size_t p = 0; p < ranked.back().size(); ++p) similarities.emplace_back(ranked.back()[p], double(kept[p].second));
        std::sort(similarities.begin(), similarities.end());
    }

    if (!meaningMade && w.words > 0) {
        const auto texts = store.itemTexts({sha});
        if (const auto it = texts.find(sha); it != texts.end()) {
            QStringList tokens;
            for (const QString& t : MediaTokens::words(it->second.value(0) + u' ' + it->second.value(1))) {
                bool digits = true;
                for (const QChar c : t) digits = digits && c.isDigit();
                if (t.size() >= 3 && !digits && !tokens.contains(t)) tokens << t;
            }
            tokens.sort();
            const MediaQueryText ownText = MediaQueryText::parse(tokens.join(u' '), false);
            // Hits the filters admitted, in hit order, each once.
            std::vector<int> hits;
            std::vector<char> taken(count, 0);
            for (const auto& hit : store.searchWords(ownText, wordHitLimit)) {
                const std::ptrdiff_t i = table->indexOf(hit.sha256);
                if (i >= 0 && isAdmitted[size_t(i)] && !taken[size_t(i)]) {
                    taken[size_t(i)] = 1;
                    hits.push_back(int(i));
                }
            }
            ranked.push_back(std::move(hits));
            weights.push_back(w.words);
        }
    }

    std::vector<SlotRanking> rankings;
    for (size_t i = 0; i < ranked.size(); ++i) rankings.push_back({weights[i], &ranked[i]});
    const auto entries = fuseSlots(rankings, count, w.rrfK, size_t(std::max(limit, 0)), [](int a, int b) { return a < b; });
    if (entries.empty()) return {};
    QStringList keys;
    for (const auto& [i, score] : entries) keys << *table->keys[size_t(i)];
    const std::map<QString, IndexedMedia> items = store.items(keys);
    std::vector<MediaSearchResult> results;
    for (const auto& [i, score] : entries) {
        const auto item = items.find(*table->keys[size_t(i)]);
        if (item == items.end()) continue;
        MediaSearchResult r{item->second, score, {}};
        if (lookRanked && table->lookRows[size_t(i)].present)
            r.reasons.push_back({MediaMatchReason::Kind::look, {}, double(distanceTo(size_t(i)))});
        const auto s = std::lower_bound(similarities.begin(), similarities.end(), std::pair<int, double>{i, -std::numeric_limits<double>::infinity()});
        if (s != similarities.end() && s->first == i) r.reasons.push_back({MediaMatchReason::Kind::meaning, {}, s->second});
        results.push_back(std::move(r));
    }
    return results;
}

}  // namespace lumora
