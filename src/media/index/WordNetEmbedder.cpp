/*
 * Turns text into a vector by looking its words up in WordNet's database files. The constructor
 * starts a thread that reads index, data and exception lines into three hash maps; data() blocks
 * until that thread is done, and afterwards the maps are only read. For a query, vector() splits
 * the text into words, wordVector() gathers each word's base forms, senses and hypernyms with
 * falling weights, and every synset found adds its own hashed ±weight pattern. Words that share
 * synsets therefore tend to point the same way. The stop flag is shared with the loading thread,
 * so that the destructor can cut the reading short.
 */
#include "media/index/WordNetEmbedder.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>

#include <QFile>
#include <QFileInfo>

#include "media/index/MediaTokens.h"

namespace lumora {

namespace {

constexpr double senseFalloff = 0.8;  // each further sense of a word counts this much less
constexpr double depthFalloff = 0.95;   // each step up the hypernyms
constexpr int deepest = 6;             // steps up the hypernyms
constexpr int mostSenses = 6;

// One step of SplitMix64; the unsigned arithmetic wraps by design. A changed constant changes
// every vector while version() stays the same, unless `revision` is raised with it.
quint64 mixBits(quint64 z) {
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A fixed pseudo-random ±1 vector for a key, added with a weight.
void addHashed(MediaVector& into, quint64 key, double weight) {
    quint64 bits = 0;
    for (int i = 0; i < WordNetEmbedder::dimension; ++i) {
        // One mixed number supplies 64 signs, so the 256 entries take four, made at i = 0, 64, 128
        // and 192. Adding the block number gives each block bits of its own.
        if (i % 64 == 0) bits = mixBits(key * 0x100000001B3ull + quint64(i / 64));
        into[size_t(i)] += float((bits & 1) ? weight : -weight);
        bits >>= 1;
    }
}

// FNV-1a over the UTF-8 bytes, so the same word gets the same key in every run.
quint64 wordKey(const QByteArray& word) {
    quint64 h = 0xcbf29ce484222325ull;
    for (const char c : word) h = (h ^ quint8(c)) * 0x100000001B3ull;
    // A synset's key is an ASCII letter shifted up by 32 bits plus an offset, which reaches bit 38
    // at most; setting bit 63 keeps the two kinds of key apart.
    return h | (quint64(1) << 63);  // never a synset's key
}

// The views point into `line`, so they last only as long as its bytes. Runs of spaces give no
// empty fields.
QList<QByteArrayView> fields(QByteArrayView line) {
    QList<QByteArrayView> out;
    qsizetype start = 0;
    // Goes one past the end, so that a last field with no space after it is closed too.
    for (qsizetype i = 0; i <= line.size(); ++i)
        if (i == line.size() || line[i] == ' ') {
            if (i > start) out << line.sliced(start, i - start);
            start = i + 1;
        }
    return out;
}

// Takes exactly eight characters, read as decimal in spite of leading zeros: "00001740" gives
// 1740.
std::optional<quint32> offsetOf(QByteArrayView text) {
    if (text.size() != 8) return std::nullopt;
    bool ok = false;
    const uint v = text.toByteArray().toUInt(&ok, 10);
    if (!ok) return std::nullopt;
    return quint32(v);
}

// "n:sea": a part of speech and a word, the key of the senses and the exceptions.
std::pmr::string keyOf(char pos, QByteArrayView word) {
    // Built with the default memory resource, so a key made just for a lookup takes nothing from
    // the arena, which gives its memory back only as a whole. On insertion the map makes its own
    // copy there.
    std::pmr::string key(1, pos);
    key += ':';
    key.append(word.data(), size_t(word.size()));
    return key;
}

bool isPos(char c) { return c == 'n' || c == 'v' || c == 'a' || c == 's' || c == 'r'; }
// Satellite adjectives live in the adjective files.
char filePos(char c) { return c == 's' ? 'a' : c; }

// Calls `each` with every line of the file, reading it a block at a time so that a stop is seen
// within milliseconds; false when `stop` came before the end.
bool readLines(const QString& path, const std::atomic<bool>& stop, const std::function<void(QByteArrayView)>& each) {
    constexpr qint64 block = 256 * 1024;
    QFile f(path);
    // A file that won't open counts as read with no lines, so that load() goes on to the next one.
    if (!f.open(QIODevice::ReadOnly)) return !stop;
    QByteArray pending;
    for (;;) {
        if (stop.load(std::memory_order_relaxed)) return false;
        const QByteArray more = f.read(block);
        const bool atEnd = more.isEmpty();
        pending += more;
        qsizetype start = 0;
        for (;;) {
            qsizetype end = pending.indexOf('\n', start);
            // No newline left: before the end the rest waits for the next block, at the end it is
            // handed over as the last line.
            if (end < 0) {
                if (!atEnd || start >= pending.size()) break;
                end = pending.size();
            }
            if (stop.load(std::memory_order_relaxed)) return false;
            // The view points into `pending`, so `each` must copy what it wants to keep.
            each(QByteArrayView(pending).sliced(start, end - start));
            start = end + 1;
        }
        if (atEnd) return true;
        // Drops the lines already handed over and keeps a line cut by the block's edge, to be
        // joined with the next block.
        pending.remove(0, start);
    }
}

// WordNet's regular endings per part of speech (its "morphy" rules).
const std::map<char, std::vector<std::pair<const char*, const char*>>>& endings() {
    // The empty entry for 'r' is needed: baseForms() looks the letter up with at(), which throws
    // when it is missing.
    static const std::map<char, std::vector<std::pair<const char*, const char*>>> rules{
        {'n', {{"s", ""}, {"ses", "s"}, {"xes", "x"}, {"zes", "z"}, {"ches", "ch"}, {"shes", "sh"}, {"men", "man"}, {"ies", "y"}}},
        {'v', {{"s", ""}, {"ies", "y"}, {"es", "e"}, {"es", ""}, {"ed", "e"}, {"ed", ""}, {"ing", "e"}, {"ing", ""}}},
        {'a', {{"er", ""}, {"est", ""}, {"er", "e"}, {"est", "e"}}},
        {'r', {}},
    };
    return rules;
}

}  // namespace

std::optional<WordNetData::IndexLine> WordNetData::readIndexLine(QByteArrayView line, char pos) {
    if (line.isEmpty() || line.startsWith(' ')) return std::nullopt;
    const auto f = fields(line);
    // lemma pos synset_cnt p_cnt [ptr_symbol...] sense_cnt tagsense_cnt synset_offset...
    if (f.size() < 6) return std::nullopt;
    bool ok = false;
    const int synsets = f[2].toByteArray().toInt(&ok);
    if (!ok || synsets < 1 || synsets > 1000) return std::nullopt;
    const int pointers = f[3].toByteArray().toInt(&ok);
    // Four fields come before the pointers and two counts after them, then one offset per synset:
    // 3 pointers and 2 synsets need exactly 4 + 3 + 2 + 2 = 11 fields.
    if (!ok || pointers < 0 || 4 + pointers + 2 + synsets != f.size()) return std::nullopt;
    IndexLine out;
    out.lemma = f[0].toByteArray();
    for (qsizetype i = f.size() - synsets; i < f.size(); ++i) {
        const auto offset = offsetOf(f[i]);
        // One bad offset rejects the whole line, because leaving it out would move the later
        // senses up in rank and weight.
        if (!offset) return std::nullopt;
        out.senses.push_back(synset(pos, *offset));
    }
    return out;
}

std::optional<WordNetData::DataLine> WordNetData::readDataLine(QByteArrayView line, char pos) {
    if (line.isEmpty() || line.startsWith(' ')) return std::nullopt;
    const qsizetype bar = line.indexOf('|');
    // The gloss after the bar is cut off first, so that its words can't pass for missing fields.
    const auto f = fields(bar >= 0 ? line.first(bar) : line);
    // offset lex_filenum ss_type w_cnt (word lex_id)… p_cnt (symbol offset pos source/target)…
    if (f.size() < 5) return std::nullopt;
    const auto offset = offsetOf(f[0]);
    if (!offset) return std::nullopt;
    bool ok = false;
    // The word count is hexadecimal, "0a" being ten words, while the pointer count further on is
    // decimal.
    const int words = f[3].toByteArray().toInt(&ok, 16);
    if (!ok || words < 1 || 4 + 2 * words >= f.size()) return std::nullopt;
    const qsizetype countAt = 4 + 2 * words;
    const int pointers = f[countAt].toByteArray().toInt(&ok, 10);
    // More fields than needed are fine here, since verb lines carry sentence frames after the
    // pointers.
    if (!ok || pointers < 0 || countAt + 1 + 4 * qsizetype(pointers) > f.size()) return std::nullopt;
    DataLine out;
    out.synset = synset(pos, *offset);
    for (int p = 0; p < pointers; ++p) {
        const qsizetype at = countAt + 1 + 4 * p;
        if (f[at] != "@" && f[at] != "@i") continue;
        const auto target = offsetOf(f[at + 1]);
        // A malformed pointer is skipped and the others are kept. A satellite target is stored
        // under 'a', the letter its own line gets when data.adj is read.
        if (!target || f[at + 2].size() != 1 || !isPos(f[at + 2][0])) continue;
        out.hypernyms.push_back(synset(filePos(f[at + 2][0]), *target));
    }
    return out;
}

std::optional<WordNetData::ExceptionLine> WordNetData::readExceptionLine(QByteArrayView line) {
    const auto f = fields(line);
    if (f.size() < 2) return std::nullopt;
    ExceptionLine out;
    out.inflected = f[0].toByteArray();
    for (qsizetype i = 1; i < f.size(); ++i) out.bases.push_back(f[i].toByteArray());
    return out;
}

WordNetData WordNetData::load(const QString& folder, const std::atomic<bool>& stop) {
    WordNetData d;
    const std::pair<char, const char*> parts[] = {{'n', "noun"}, {'v', "verb"}, {'a', "adj"}, {'r', "adv"}};
    for (const auto& part : parts) {
        // Plain names: lambdas cannot capture structured bindings before C++20's later compilers.
        const char pos = part.first;
        const char* name = part.second;
        // The || chain reads index, data and exceptions in that order, and a stop in one skips the
        // rest. A repeated lemma or inflected form replaces the earlier entry, whereas a repeated
        // synset keeps its first hypernyms.
        d.stopped = !readLines(folder + "/index." + name, stop, [&](QByteArrayView line) {
            if (auto l = readIndexLine(line, pos))
                d.senses.insert_or_assign(keyOf(pos, l->lemma), std::pmr::vector<Synset>(l->senses.begin(), l->senses.end()));
        }) || !readLines(folder + "/data." + name, stop, [&](QByteArrayView line) {
            if (auto l = readDataLine(line, pos))
                d.hypernyms.emplace(l->synset, std::pmr::vector<Synset>(l->hypernyms.begin(), l->hypernyms.end()));
        }) || !readLines(folder + "/" + name + ".exc", stop, [&](QByteArrayView line) {
            if (auto l = readExceptionLine(line)) {
                std::pmr::vector<std::pmr::string> bases;
                for (const QByteArray& b : l->bases) bases.emplace_back(b.constData(), size_t(b.size()));
                d.exceptions.insert_or_assign(keyOf(pos, l->inflected), std::move(bases));
            }
        });
        if (d.stopped) break;
    }
    // The maps hold a plain pointer to the arena; it stays good through a move because the arena
    // itself sits on the heap.
    return d;
}

WordNetData WordNetData::load(const QString& folder) {
    const std::atomic<bool> never{false};
    return load(folder, never);
}

const std::pmr::vector<WordNetData::Synset>* WordNetData::sensesOf(char pos, QByteArrayView lemma) const {
    const auto found = senses.find(keyOf(pos, lemma));
    return found == senses.end() ? nullptr : &found->second;
}

std::vector<std::pair<char, QByteArray>> WordNetData::baseForms(const QByteArray& word) const {
    std::vector<std::pair<char, QByteArray>> out;
    const auto add = [&](char pos, const QByteArray& base) {
        // A guessed form counts only if the index lists it. "glasses" yields both "glasse" and
        // "glass" from the noun endings, and only a listed one is kept.
        if (!sensesOf(pos, base)) return;
        for (const auto& [p, b] : out)
            if (p == pos && b == base) return;
        out.emplace_back(pos, base);
    };
    for (const char pos : {'n', 'v', 'a', 'r'}) {
        add(pos, word);
        const auto exception = exceptions.find(keyOf(pos, word));
        if (exception != exceptions.end())
            for (const std::pmr::string& base : exception->second) add(pos, QByteArray(base.data(), qsizetype(base.size())));
        // Every matching ending is tried, not just the first, and the word must be longer than the
        // ending so that something is left.
        for (const auto& [ending, replacement] : endings().at(pos))
            if (word.endsWith(ending) && word.size() > qsizetype(std::strlen(ending)))
                add(pos, word.first(word.size() - qsizetype(std::strlen(ending))) + replacement);
    }
    return out;
}

WordNetEmbedder::WordNetEmbedder(const QString& folder, std::function<void(const WordNetData&)> loaded) {
    loading = std::async(std::launch::async, [this, folder, loaded = std::move(loaded)] {
                  auto d = std::make_shared<const WordNetData>(WordNetData::load(folder, stopping));
                  // Runs before the future is ready, so a callback that asked this embedder for a
                  // vector would wait for itself.
                  if (loaded) loaded(*d);
                  return d;
              }).share();
}

WordNetEmbedder::~WordNetEmbedder() {
    // A quit soon after start must not wait for the rest of the files.
    stopping = true;
    // The thread reads `stopping` through `this`, so it must be over before the members go.
    if (loading.valid()) loading.wait();
}

bool WordNetEmbedder::ready(const std::function<bool()>& stop) const {
    using namespace std::chrono_literals;
    // Asks `stop` about every 10 ms. False means only that the caller gave up; the loading goes
    // on.
    while (loading.wait_for(10ms) != std::future_status::ready)
        if (stop && stop()) return false;
    return true;
}

// Blocks until the load is done and rethrows what it threw. The reference holds as long as the
// embedder does.
const WordNetData& WordNetEmbedder::data() const { return *loading.get(); }

QString WordNetEmbedder::version() const { return QStringLiteral("nl-word-en-r%1-d%2").arg(revision).arg(dimension); }

MediaVector WordNetEmbedder::wordVector(const QString& word) const {
    const WordNetData& d = data();
    MediaVector v(dimension, 0.0f);
    const QByteArray utf8 = word.toUtf8();
    // Each synset once, at the most it weighs for this word.
    std::unordered_map<WordNetData::Synset, double> weights;
    for (const auto& [pos, base] : d.baseForms(utf8)) {
        const std::pmr::vector<WordNetData::Synset>* senses = d.sensesOf(pos, base);
        if (!senses) continue;
        double senseWeight = 1;
        // The third sense starts at 0.8 × 0.8 = 0.64, and its hypernym two steps up gets 0.64 ×
        // 0.95² ≈ 0.58.
        for (size_t i = 0; i < senses->size() && int(i) < mostSenses; ++i, senseWeight *= senseFalloff) {
            std::vector<WordNetData::Synset> level{(*senses)[i]};
            double weight = senseWeight;
            // Depth 0 is the sense itself, so up to seven levels are visited. The limit also ends
            // the walk if hypernyms ever form a circle.
            for (int depth = 0; depth <= deepest && !level.empty(); ++depth, weight *= depthFalloff) {
                std::vector<WordNetData::Synset> up;
                for (const WordNetData::Synset s : level) {
                    double& w = weights[s];
                    // A new entry starts at 0. A synset reached at 0.9025 through the first sense
                    // and at 0.76 through the second keeps 0.9025, rather than their sum.
                    w = std::max(w, weight);
                    if (const auto found = d.hypernyms.find(s); found != d.hypernyms.end())
                        up.insert(up.end(), found->second.begin(), found->second.end());
                }
                level = std::move(up);
            }
        }
    }
    // Nothing found: the word's own key gives a pattern that only the same spelling is meant to
    // share.
    if (weights.empty()) addHashed(v, wordKey(utf8), 1);
    for (const auto& [s, w] : weights) addHashed(v, s, w);
    return unitVector(v).value_or(v);
}

std::optional<MediaVector> WordNetEmbedder::vector(const QString& text) const {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    std::vector<MediaVector> vectors;
    // Stop words add nothing; a text made up of them hands meanVector() an empty list, and its
    // answer is passed on.
    for (const QString& token : MediaTokens::words(trimmed))
        if (!MediaTokens::isStopWord(token)) vectors.push_back(wordVector(token));
    return meanVector(vectors);
}

std::shared_ptr<const MediaEmbedder> WordNetEmbedder::english(const QString& folder) {
    // Only the two noun files are required, as load() copes without the others.
    if (!QFileInfo::exists(folder + "/index.noun") || !QFileInfo::exists(folder + "/data.noun"))
        return std::make_shared<NoMediaEmbedder>();
    return std::make_shared<WordNetEmbedder>(folder);
}

}  // namespace lumora
