// The show file's streaming writer and fast reader against Qt's documents, which wrote and read
// show files before them: same bytes, same shows, same loss reports, same errors.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <optional>
#include <random>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <gtest/gtest.h>

#include "model/core/LargeText.h"
#include "model/json/FastJson.h"
#include "model/json/JsonWriter.h"
#include "model/json/Lenient.h"
#include "model/screens/ScreensLenient.h"
#include "model/show/ShowFile.h"
#include "model/show/ShowReadInPlace.h"
#include "model/json/StateTokens.h"
#include "model/look/StatesAhead.h"
#include "support/SampleShow.h"
#include "support/ShowFileReference.h"

using namespace lumora;
using namespace lumora::test;

namespace {

QByteArray written(void (*write)(json::Writer&)) {
    json::Writer w;
    write(w);
    return w.take();
}

const double oddNumbers[] = {
    -0.0, 0.5, -0.5, 1e-7, 1e21, 1e15, 1e16, 1e17, 1e20, 1.5e20, 9007199254740992.0, 9007199254740994.0,
    -9007199254740994.0, 36028797018963968.0, 1152921504606846976.0, 9223372036854775808.0, 0.1, 0.30000000000000004,
    1.0 / 3, 5e-324, 2.2250738585072014e-308, 1.7976931348623157e308, -1.5e-5, 123456789012.5, 1e-4, 0.0001234,
    12345678901234567890.0, 4.35, 100, -3, 2.5e-10, 1e100, 1e-300, 65535.99999999999, 299792458.0001};

// Names with everything a writer must escape or encode.
QString oddText(int i) {
    static const QString texts[] = {
        QString(),
        QStringLiteral("Par 1"),
        QStringLiteral("quote \" and backslash \\ and /slash"),
        QStringLiteral("tab\tnew\nline\rcr\bbs\ffeed"),
        QString::fromUtf8("\x01\x1f\x7f"),
        QStringLiteral("é ü ñ — “Chor”"),
        QStringLiteral("漢字のシーン"),
        QString::fromUtf8("emoji 🎛️ \U0001F3B6"),
        QStringLiteral("\u2028\u2029\uFEFF\uFFFE"),
        QString(QChar(0)) + QStringLiteral("nul inside"),
        QStringLiteral("lone ") + QChar(0xD800) + QStringLiteral(" high"),
        QStringLiteral("lone ") + QChar(0xDC00) + QStringLiteral(" low"),
        QString(QChar(0xDBFF)),
        QString(QChar(0xE000)),
        QString::fromUcs4(U"\U00010000"),
    };
    return texts[size_t(i) % std::size(texts)];
}

class RandomShows {
public:
    explicit RandomShows(unsigned seed) : rng(seed) {}

    bool coin() { return rng() % 2 == 0; }
    int upTo(int n) { return int(rng() % unsigned(n + 1)); }

    double number() {
        switch (rng() % 4) {
        case 0: return oddNumbers[rng() % std::size(oddNumbers)];
        case 1: return double(upTo(1000)) / std::pow(10, upTo(6));
        case 2: return std::uniform_real_distribution<double>(-1e6, 1e6)(rng);
        default: {
            // Any finite double at all.
            for (;;) {
                const quint64 bits = (quint64(rng()) << 32) | rng();
                double d;
                std::memcpy(&d, &bits, sizeof d);
                if (std::isfinite(d)) return d;
            }
        }
        }
    }

    QString text() { return coin() ? oddText(upTo(40)) : QStringLiteral("Name %1").arg(rng()); }

    FixtureState state() {
        FixtureState s;
        s.intensity = number();
        s.color = {number(), number(), number()};
        if (coin()) s.white = number();
        if (coin()) s.amber = number();
        if (coin()) s.uv = number();
        s.pan = number();
        s.tilt = number();
        s.zoom = number();
        s.focus = number();
        s.iris = number();
        s.frost = number();
        s.strobe = number();
        s.goboSpin = number();
        s.prismSpin = number();
        for (int i = upTo(3); i > 0; --i) s.picks[text()] = upTo(255);
        for (int i = upTo(3); i > 0; --i) s.raw[text()] = upTo(255);
        for (int i = upTo(12); i > 0; --i) {
            CellState cell;
            if (coin()) cell.intensity = number();
            if (coin()) cell.color = RGB{number(), number(), number()};
            s.cells[1 + upTo(600)] = cell;
        }
        if (coin()) s.cct = number();
        return s;
    }

    LookState look(const ShowFile& show) {
        LookState look;
        for (const auto& f : show.fixtures)
            if (coin()) look.states[f.id] = state();
        if (coin()) {
            LightEffect effect;
            effect.id = QUuid::createUuid();
            effect.depth = number();
            look.effects.push_back(effect);
        }
        return look;
    }

    ShowFile show() {
        ShowFile show = test::sampleShow(upTo(12), 0);
        show.version = coin() ? 1 : qint64(upTo(1 << 30)) * 8388608;  // up to 2^53
        show.houseFade = number();
        for (auto& f : show.fixtures) {
            f.name = text();
            f.yaw = number();
        }
        FixtureProfile profile = show.profiles.begin()->second;
        for (int i = upTo(3); i > 0; --i) {
            profile.id = text();
            show.profiles[profile.id] = profile;
        }
        show.live = look(show);
        for (int i = upTo(4); i > 0; --i) {
            VazarIcene scene;
            scene.id = QUuid::createUuid();
            scene.name = text();
            scene.look = look(show);
            scene.fadeSeconds = number();
            for (int j = upTo(2); j > 0; --j) scene.links.push_back(text());
            if (coin()) scene.bpm = number();
            if (coin()) scene.parentID = QUuid::createUuid();
            scene.moveInBlack = coin();
            scene.ownsEffects = coin();
            if (coin()) scene.sourceID = text();
            if (coin()) scene.sceneType = SceneType::speaking;
            if (coin()) scene.presetID = QUuid::createUuid();
            if (coin()) scene.ownedBackdrops.push_back({text(), std::nullopt});
            show.scenes.push_back(scene);
        }
        for (int i = upTo(2); i > 0; --i) {
            LightPreset preset;
            preset.id = QUuid::createUuid();
            preset.name = text();
            preset.look = look(show);
            preset.fadeSeconds = number();
            preset.ownsEffects = coin();
            if (coin()) preset.parentID = QUuid::createUuid();
            if (coin()) preset.madeFromSceneID = QUuid::createUuid();
            if (coin()) preset.types = {SceneType::video, SceneType::worship};
            show.presets.push_back(preset);
        }
        if (coin() && !show.scenes.empty()) show.activeSceneID = show.scenes.back().id;
        if (coin() && !show.presets.empty()) show.activePresetID = show.presets.front().id;
        if (coin()) show.mirroredOrvaneSince = Date{number()};
        return show;
    }

private:
    std::mt19937 rng;
};

}  // namespace

TEST(ShowFileCoding, NumbersAreWrittenAsQtWritesThem) {
    std::vector<double> numbers(std::begin(oddNumbers), std::end(oddNumbers));
    std::mt19937_64 rng(7);
    while (numbers.size() < 30000) {
        const quint64 bits = rng();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        if (std::isfinite(d)) numbers.push_back(d);
        numbers.push_back(double(qint64(rng()) >> (rng() % 64)));  // whole numbers of every size
        numbers.push_back(double(rng() % 100000) / std::pow(10, rng() % 12));
    }
    // One list of them all, each number on a line of its own, written once each way: a writer and a
    // document per number cost more than the numbers themselves.
    json::Writer w;
    QJsonArray qt;
    w.beginArray();
    for (const double d : numbers) {
        w.number(d);
        w.value(QJsonValue(d));
        qt.append(d);
        qt.append(d);
    }
    w.endArray();
    const QList<QByteArray> ours = w.take().split('\n');
    const QList<QByteArray> theirs = QJsonDocument(qt).toJson(QJsonDocument::Indented).split('\n');
    ASSERT_EQ(ours.size(), theirs.size());
    // Line 0 opens the list: line 1 + 2i holds number i written by the writer, the next one by Qt's value.
    for (qsizetype line = 0; line < ours.size(); ++line)
        ASSERT_EQ(ours[line], theirs[line]) << numbers[size_t(std::max<qsizetype>(line - 1, 0) / 2)];
}

TEST(ShowFileCoding, TextsAndLayoutAreWrittenAsQtWritesThem) {
    for (int i = 0; i < 15; ++i) {
        const QString text = oddText(i);
        json::Writer w;
        w.beginObject();
        w.textKey(text);
        w.string(text);
        w.endObject();
        EXPECT_EQ(w.take(), QJsonDocument(QJsonObject{{text, text}}).toJson(QJsonDocument::Indented)) << i;
    }
    // Empty and nested containers, and Qt values of every kind.
    const QJsonObject nested{{"a", QJsonArray{}},
                             {"b", QJsonObject{}},
                             {"c", QJsonArray{QJsonArray{1, QJsonValue::Null, true}, QJsonObject{{"x", false}}, "t"}},
                             {"d", qint64(9007199254740993)}};
    const QByteArray viaValue = written([](json::Writer& w) {
        w.value(QJsonObject{{"a", QJsonArray{}},
                            {"b", QJsonObject{}},
                            {"c", QJsonArray{QJsonArray{1, QJsonValue::Null, true}, QJsonObject{{"x", false}}, "t"}},
                            {"d", qint64(9007199254740993)}});
    });
    EXPECT_EQ(viaValue, QJsonDocument(nested).toJson(QJsonDocument::Indented));
}

TEST(ShowFileCoding, GeneratedShowsAreWrittenAndReadAsBefore) {
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        const ShowFile show = RandomShows(seed).show();
        const QByteArray bytes = writeShow(show);
        ASSERT_EQ(bytes, referenceWrite(show));
        const Outcome fast = fastRead(bytes);
        EXPECT_EQ(fast, referenceRead(bytes));
        ASSERT_TRUE(fast.show);
        EXPECT_TRUE(fast.dropped.empty());
        EXPECT_EQ(*fast.show, show);
        for (const ShowReadSplit& split : smallChunkSplits) EXPECT_EQ(fastRead(bytes, split), fast);
        // Parsed where it lies, as the store reads its file (or read again where Qt must answer).
        for (const ShowReadSplit& split : smallChunkSplits) EXPECT_EQ(inPlaceRead(bytes, split), fast);
    }
    const ShowFile sample = test::sampleShow(30, 4);
    EXPECT_EQ(writeShow(sample), referenceWrite(sample));
    // A show of the console's own, read ahead on threads or not, is read where it lies, once.
    const QByteArray sampleBytes = writeShow(sample);
    for (const ShowReadSplit& split : {ShowReadSplit{}, smallChunkSplits[0], smallChunkSplits[1]}) {
        bool inPlace = false;
        const Outcome read = inPlaceRead(sampleBytes, split, &inPlace);
        EXPECT_TRUE(inPlace);
        ASSERT_TRUE(read.show);
        EXPECT_EQ(*read.show, sample);
    }
}

// A show written a piece at a time is the same text, however the pieces fall, and no piece
// outgrows the writer's piece (but for a single value larger than it).
TEST(ShowFileCoding, AStreamedShowIsTheWrittenTextInPieces) {
    struct Case {
        const char* name;
        ShowFile show;
        size_t pieceBytes;
    };
    ShowFile longText = test::sampleShow(2, 1);
    longText.fixtures[0].name = QString(9000, QChar(u'é'));  // one value of 18,000 bytes
    const Case cases[] = {
        {"generated", RandomShows(7).show(), 4096},
        {"sample, small pieces", test::sampleShow(40, 6), 4096},
        {"a value larger than a piece", longText, 4096},
        {"several megabytes, as saved", test::sampleShow(300, 10), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray joined;
        size_t pieces = 0, largest = 0;
        const auto sink = [&](const char* data, size_t size) {
            joined.append(data, qsizetype(size));
            ++pieces;
            largest = std::max(largest, size);
        };
        if (c.pieceBytes) writeShow(c.show, sink, c.pieceBytes);
        else writeShow(c.show, sink);
        const QByteArray whole = writeShow(c.show);
        EXPECT_EQ(joined, whole);
        EXPECT_GT(pieces, 1u);
        // A piece grows past its size only to take one value whole (the long name, at most two
        // bytes of room for each of its own).
        const size_t piece = c.pieceBytes ? c.pieceBytes : size_t(1) << 20;
        EXPECT_LE(largest, piece + 2 * 18000);
    }
}

namespace {

// The show reader against the same read through a whole document (and Qt's): same show, same
// losses, or the same error.
Outcome documentRead(const QByteArray& bytes) {
    try {
        ShowRead read = readShowThroughDocument(bytes);
        return {std::move(read.show), std::move(read.dropped), {}};
    } catch (const JsonError& e) {
        return {std::nullopt, {}, QString::fromUtf8(e.what())};
    }
}

void expectReadAsThroughDocument(const QByteArray& bytes) {
    const Outcome fast = withoutFreshIds(fastRead(bytes));
    EXPECT_EQ(fast, withoutFreshIds(documentRead(bytes)));
    EXPECT_EQ(fast, withoutFreshIds(referenceRead(bytes)));
    for (const ShowReadSplit& split : smallChunkSplits) EXPECT_EQ(withoutFreshIds(fastRead(bytes, split)), fast);
}

// The byte offsets of every fixture state's object in a written show: after a UUID and a comma.
std::vector<qsizetype> stateOffsets(const QByteArray& bytes) {
    std::vector<qsizetype> offsets;
    for (qsizetype at = bytes.indexOf("\"states\": ["); at >= 0; at = bytes.indexOf("\"states\": [", at + 1))
        for (qsizetype open = bytes.indexOf("\",\n", at); open >= 0 && open < bytes.indexOf(']', at);
             open = bytes.indexOf("\",\n", open + 1))
            if (const qsizetype brace = bytes.indexOf('{', open); brace >= 0) offsets.push_back(brace);
    return offsets;
}

// A generated show whose text the fast parser reads (texts Qt alone reads, such as lone
// surrogates, send the whole file to Qt), with a few states.
QByteArray fastReadShow(unsigned seed) {
    for (;; ++seed) {
        const QByteArray bytes = writeShow(RandomShows(seed).show());
        json::FastDocument doc;
        if (doc.parse(bytes) && stateOffsets(bytes).size() >= 4) return bytes;
    }
}

}  // namespace

// Fixture states are read straight from the parser where they can be: whatever they hold, the
// show, the losses and the errors are those of the whole document's walk.
TEST(ShowFileCoding, StreamedStatesReadAsTheDocumentWalk) {
    // Written states, pretty and compact.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        const QByteArray bytes = fastReadShow(seed * 50);
        expectReadAsThroughDocument(bytes);
        expectReadAsThroughDocument(QJsonDocument::fromJson(bytes).toJson(QJsonDocument::Compact));
    }

    // One state's text spoiled: each either read exactly as written, dropped or clamped as the
    // walk reports it, or failing with the walk's error.
    // Each takes the place of a state's opening brace.
    const std::string spoils[] = {
        "\"full\", \"0F0E0D0C-0B0A-0908-0706-050403020100\", {",                                   // a text where a state goes
        "5, \"0F0E0D0C-0B0A-0908-0706-050403020100\", {",                                          // a number
        "null, \"0F0E0D0C-0B0A-0908-0706-050403020100\", {",                                       // null
        "[], \"0F0E0D0C-0B0A-0908-0706-050403020100\", {",                                         // a list
        "{\"intensity\": 0.5,",                                 // a key given twice
        "{\"tilt\": 9, \"tilt\": 3,",                           // the last of two counts
        "{\"other\": [1, {\"a\": null}],",                      // a key no state has
        "{\"gradient\": {\"id\": 5},",                          // a gradient that does not read
        "{\"gradient\": null,",
        "{\"white\": null,",
        "{\"white\": \"x\",",
        "{\"cct\": true,",
        "{\"pan\": 1e2, \"tilt\": -1.5E-3, \"zoom\": 12345678901234567,",
        "{\"pan\": 0.1000000000000000055511151231257827, \"tilt\": 1e-400,",
        "{\"pan\": -0.0,",
        "{\"pan\": -0,",
        "{\"pan\": 01,",
        "{\"pan\": 1.,",
        "{\"pan\": tru,",
        "{\"pan\" 1,",
        "{\"pan\": 1 \"tilt\": 2,",                                // commas missing, doubled or left over
        "{\"picks\": {} \"tilt\": 2,",
        "{\"cells\": {\"1\": {}} \"tilt\": 2,",
        "{\"color\": {\"r\": 1 \"g\": 1, \"b\": 1},",
        "{\"pan\": 1,, \"tilt\": 2,",
        "{, \"pan\": 1,",
        "{\"cells\": {\"1\": {},},",
        "{\"picks\": {,},",
        "{\"pa\\u006e\": 4,",                                   // an escaped key
        "{\t\"pan\":\r\n4 ,",
        "{\"picks\": {\"Gobo\": 1.5},",
        "{\"picks\": {\"Gobo\": 4294967296},",
        "{\"picks\": {\"Gobo\": -2147483648, \"Gobo\": 7, \"é\": 1},",
        "{\"picks\": {\"Go\\\"bo\": 1},",
        "{\"picks\": {\"\xc0\x80\": 1},",                       // text that is not UTF-8
        "{\"raw\": {\"\xee\x80\x80\": 1, \"\xf0\x90\x80\x80\": 2},",
        "{\"raw\": [],",
        "{\"color\": {\"r\": 1, \"g\": 1},",
        "{\"color\": {\"r\": 1, \"g\": 1, \"b\": 1, \"r\": 0},",
        "{\"color\": {\"r\": 1, \"g\": 1, \"b\": 1, \"a\": 0},",
        "{\"cells\": {\"01\": {}},",
        "{\"cells\": {\"+1\": {}, \" 2\": {}},",
        "{\"cells\": {\"-1\": {}},",
        "{\"cells\": {\"2\": {\"intensity\": 1}, \"2\": {}},",
        "{\"cells\": {\"3000000000\": {}},",
        "{\"cells\": {\"7\": {\"intensity\": null}},",
        "{\"cells\": {\"7\": {\"color\": 1}},",
        "{\"cells\": 5,",
        "{\"x\": " + std::string(1030, '[').append(1030, ']') + ",",  // deeper than Qt reads
        "{\"x\": " + std::string(20, '[').append(20, ']') + ",",
        "{\"x\": \"\\ud800\",",
        "{\"x\": \"\x01\",",
        "{}, \"0F0E0D0C-0B0A-0908-0706-050403020100\", {",                                        // an empty state
    };
    const QByteArray bytes = fastReadShow(5);
    const std::vector<qsizetype> offsets = stateOffsets(bytes);
    std::mt19937 rng(11);
    for (const std::string& spoil : spoils) {
        // Before a state's own keys (which most spoils then repeat), and as a state of its own.
        std::vector<std::string> ways{spoil};
        if (spoil.back() == ',')
            ways.push_back(spoil.substr(0, spoil.size() - 1) + "}, \"0F0E0D0C-0B0A-0908-0706-050403020100\", {");
        for (const std::string& way : ways) {
            for (int i = 0; i < 3; ++i) {
                const qsizetype at = offsets[rng() % offsets.size()];
                QByteArray text = bytes;
                text.replace(at, 1, QByteArray::fromStdString(way));
                SCOPED_TRACE(way.substr(0, 100));
                expectReadAsThroughDocument(text);
            }
        }
    }
    // A state cut short, or with a zero byte in it.
    for (int i = 0; i < 20; ++i) {
        const qsizetype at = offsets[rng() % offsets.size()] + qsizetype(rng() % 300);
        SCOPED_TRACE(at);
        expectReadAsThroughDocument(bytes.left(at));
        QByteArray zero = bytes;
        zero[at] = '\0';
        expectReadAsThroughDocument(zero);
    }
}

// Every state of a written show is read ahead, wherever the chunks cut it, into the state and
// end the parse would read at its brace; a brace no state follows a UUID at is read by nobody.
TEST(ShowFileCoding, StatesAreReadAheadWhereverTheChunksCut) {
    ShowFile show = test::sampleShow(6, 3);
    show.scenes[1].look.states.begin()->second.gradient = GradientLink{};  // no plain state
    const QByteArray bytes = writeShow(show);
    // The states' braces: after their UUID and a comma (the helper also finds a gradient's).
    std::vector<qsizetype> offsets = stateOffsets(bytes);
    std::erase_if(offsets, [&](qsizetype at) { return bytes.lastIndexOf(',', at) < bytes.lastIndexOf('[', at); });
    ASSERT_GE(offsets.size(), 20u);
    QByteArray text = bytes + QByteArray(16, '\0');
    const char* const begin = text.constData();
    struct Read {
        const char* end;
        FixtureState state;
    };
    std::vector<Read> expected;
    for (const qsizetype at : offsets) {
        Read r{nullptr, {}};
        r.end = fixtureStateFromText(begin + at, r.state);
        expected.push_back(std::move(r));
    }
    ASSERT_EQ(std::count_if(expected.begin(), expected.end(), [](const Read& r) { return !r.end; }), 1);
    for (const size_t chunk : {size_t(1), size_t(5), size_t(64), size_t(4096), size_t(bytes.size())}) {
        for (const int threads : {0, 1, 4}) {
            SCOPED_TRACE(testing::Message() << chunk << " bytes, " << threads << " threads");
            json::StatesAhead ahead;
            // A window of two chunks: the threads wait on the takes.
            ahead.start(begin, begin + bytes.size(), chunk, threads, chunk == 64 ? 2 * chunk : json::StatesAhead::defaultWindow);
            json::StateNode node;
            const char* end = nullptr;
            // The root's brace: no state.
            EXPECT_EQ(ahead.take(begin + bytes.indexOf('{'), node, end), json::StatesAhead::Found::none);
            for (size_t i = 0; i < offsets.size(); ++i) {
                const auto found = ahead.take(begin + offsets[i], node, end);
                if (!expected[i].end) {
                    EXPECT_EQ(found, json::StatesAhead::Found::notPlain);
                    continue;
                }
                ASSERT_EQ(found, json::StatesAhead::Found::state) << i;
                EXPECT_EQ(end, expected[i].end);
                EXPECT_EQ(node.mapped(), expected[i].state);
            }
        }
    }
}

namespace {
LargeText largeTextOf(const QByteArray& bytes) {
    LargeText text(size_t(bytes.size()));
    std::memcpy(text.data(), bytes.constData(), size_t(bytes.size()));
    return text;
}
}  // namespace

// A text of several chunks given back behind the parse reads the same show as one kept whole,
// on any number of threads and whatever the chunks; what was given back is nearly all of it.
TEST(ShowFileCoding, ATextGivenBackBehindTheParseReadsTheSameShow) {
    const QByteArray bytes = writeShow(test::sampleShow(220, 50));
    const size_t size = size_t(bytes.size());
    ASSERT_GT(size, 6 * LargeText::releaseStep) << "several steps of text to give back";
    const Outcome kept = inPlaceRead(bytes);  // a QByteArray's text: nothing given back
    ASSERT_TRUE(kept.error.isEmpty()) << kept.error.toStdString();
    for (const auto& [chunk, threads] : {std::pair{qsizetype(64) << 10, 4}, {qsizetype(1) << 20, 2}, {qsizetype(1) << 20, 1},
                                         {qsizetype(300) << 10, 0}}) {
        SCOPED_TRACE(testing::Message() << chunk << " bytes a chunk, " << threads << " threads");
        ShowReadSplit split;
        split.chunkBytes = chunk;
        split.threads = threads;
        std::optional<ShowRead> read = readShowInPlace(largeTextOf(bytes), split);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->show, kept.show);
        EXPECT_EQ(read->dropped, kept.dropped);

        json::FastDocument doc;
        ASSERT_TRUE(doc.parse(largeTextOf(bytes), true, size_t(chunk), threads));
        // Behind the last look at what the parse passed, a step, the threads' look back and a chunk.
        EXPECT_GE(doc.textReleased(), size - 2 * LargeText::releaseStep - size_t(chunk) - (size_t(64) << 10));
        EXPECT_EQ(doc.textReleased() % LargeText::releaseStep, 0u);
    }
    // A text that is not ours (a QByteArray's block) is never given back.
    json::FastDocument doc;
    ASSERT_TRUE(doc.parse(QByteArray(bytes), true, size_t(1) << 20, 2));
    EXPECT_EQ(doc.textReleased(), 0u);
}

// A text refused near its end has been given back by then: Qt's reader answers for it from the
// bytes read again, as the caller does.
TEST(ShowFileCoding, ATextRefusedAfterItWasGivenBackIsNoneAndReadsAgain) {
    QByteArray bytes = writeShow(test::sampleShow(220, 50));
    // A lone surrogate escape: Qt keeps it, the fast parse refuses it.
    bytes.insert(bytes.lastIndexOf('}'), ", \"zz\": \"\\ud800\"");
    json::FastDocument doc;
    EXPECT_FALSE(doc.parse(largeTextOf(bytes), true, size_t(1) << 20, 4));
    EXPECT_GT(doc.textReleased(), size_t(bytes.size()) / 2);
    EXPECT_FALSE(readShowInPlace(largeTextOf(bytes)));
    const Outcome again = fastRead(bytes);
    ASSERT_TRUE(again.show);
    EXPECT_EQ(again, referenceRead(bytes));
}

// States read ahead go into their look's map as the walk puts them: repeated UUIDs (the last
// counts), UUIDs out of order, objects like states inside texts, and states after other values.
TEST(ShowFileCoding, StatesReadAheadAreMappedAsTheWalkMapsThem) {
    const QByteArray a = "\"0F0E0D0C-0B0A-0908-0706-050403020100\"", b = "\"00000000-0B0A-0908-0706-050403020100\"";
    const QByteArray look = "{\"effects\": [], \"states\": [";
    const QByteArray cases[] = {
        "{\"live\": " + look + a + ", {\"pan\": 1}, " + b + ", {\"pan\": 2}, " + a + ", {\"pan\": 3}]}}",
        "{\"live\": " + look + a + ", {\"pan\": 1}, " + a + ", {\"pan\": 2, \"gradient\": 4}]}}",
        "{\"live\": " + look + a + ", {\"pan\": 1}, " + a + ", {\"pan\": \"x\"}]}}",
        "{\"live\": " + look + a + ", {\"pan\": 1}, " + a + "]}}",
        "{\"live\": " + look + "5, {\"pan\": 1}]}}",
        "{\"fixtures\": [], \"x\": [\"a\\\", {\\\"pan\\\": 4}\", {\"pan\": 5}], \"live\": " + look + a + ", {\"pan\": 1}]}}",
        "{\"scenes\": [{\"name\": \"s\\\", {\\\"pan\\\": 4}\", \"look\": " + look + a + ", {\"pan\": 6}]}}]}",
    };
    for (const QByteArray& text : cases) {
        SCOPED_TRACE(text.toStdString());
        expectReadAsThroughDocument(text);
        expectReadAsThroughDocument(QJsonDocument::fromJson(text).toJson(QJsonDocument::Indented));
    }
}

// Random edits inside states: the reader follows the walk through every kind of damage.
TEST(ShowFileCoding, DamagedStatesReadAsTheDocumentWalk) {
    const QByteArray bytes = fastReadShow(9);
    const std::vector<qsizetype> offsets = stateOffsets(bytes);
    const char alphabet[] = "{}[],:\"\\ 0123456789.-eEtrufalsn\n\x80\xff";
    std::mt19937 rng(3);
    for (int i = 0; i < 400; ++i) {
        QByteArray text = bytes;
        for (int edits = 1 + int(rng() % 3); edits > 0; --edits) {
            const qsizetype at = offsets[rng() % offsets.size()] + qsizetype(rng() % 800);
            const char c = alphabet[rng() % (sizeof alphabet - 1)];
            switch (rng() % 3) {
            case 0: text[at] = c; break;
            case 1: text.insert(at, c); break;
            default: text.remove(at, 1); break;
            }
        }
        SCOPED_TRACE(i);
        expectReadAsThroughDocument(text);
    }
}

// Decimals read by their digits over a power of ten: the same double as Qt's correctly rounded
// reading, at every length up to where that reading stops and beyond.
TEST(ShowFileCoding, DecimalsReadAsQtReadsThem) {
    std::mt19937_64 rng(17);
    for (int i = 0; i < 6000; ++i) {
        const int digits = 1 + int(rng() % 19);
        std::string number = rng() % 4 == 0 ? "-" : "";
        std::string all;
        for (int d = 0; d < digits; ++d) all += char('0' + rng() % 10);
        const size_t point = rng() % size_t(digits);
        std::string whole = all.substr(0, point + 1);
        whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));  // no leading zeros
        number += whole + "." + (point + 1 < all.size() ? all.substr(point + 1) : "5");
        const QByteArray text = "{\"houseFade\": " + QByteArray::fromStdString(number) + "}";
        ASSERT_EQ(withoutFreshIds(fastRead(text)), withoutFreshIds(referenceRead(text))) << number;
    }
}

// UUIDs read from their hex digits where canonical: the same id, or the same error, as Qt's.
TEST(ShowFileCoding, UuidsReadAsQtReadsThem) {
    const char* const ids[] = {
        "0F0E0D0C-0B0A-0908-0706-050403020100", "0f0e0d0c-0b0a-0908-0706-05040302010a", "0F0e0D0c-0B0a-0908-0706-0504030201Ff",
        "00000000-0000-0000-0000-000000000000", "{0F0E0D0C-0B0A-0908-0706-050403020100}", "0F0E0D0C-0B0A-0908-0706-05040302010G",
        "0F0E0D0C-0B0A-0908-0706+050403020100", "0F0E0D0C0-B0A-0908-0706-050403020100", "0F0E0D0C-0B0A-0908-0706-0504030201 0",
        "0F0E0D0C-0B0A-0908-0706-05040302010é",  "0F0E0D0C-0B0A-0908-0706-0504030201:0", "0F0E0D0C-0B0A-0908-0706-0504030201@0",
        "",
    };
    for (const char* id : ids) {
        SCOPED_TRACE(id);
        const QByteArray text = "{\"activeSceneID\": \"" + QByteArray(id) + "\"}";
        EXPECT_EQ(withoutFreshIds(fastRead(text)), withoutFreshIds(referenceRead(text)));
    }
}

TEST(ShowFileCoding, NumbersJsonCannotHoldAreRefusedWhereTheyAre) {
    const ShowFile base = test::sampleShow(3, 2);
    struct Case {
        void (*spoil)(ShowFile&);
        const char* path;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    static double bad;
    const Case cases[] = {
        {[](ShowFile& s) { s.houseFade = bad; }, "houseFade"},
        {[](ShowFile& s) { s.fixtures[2].yaw = bad; }, "fixtures[2].yaw"},
        {[](ShowFile& s) { s.scenes[1].look.states.begin()->second.intensity = bad; }, "scenes[1].look.states[1].intensity"},
        {[](ShowFile& s) { s.live.states.rbegin()->second.cells[1].color->g = bad; }, "live.states[5].cells.1.color.g"},
        {[](ShowFile& s) { s.presets[0].fadeSeconds = bad; }, "presets[0].fadeSeconds"},
        {[](ShowFile& s) { s.scenes[0].bpm = bad; }, "scenes[0].bpm"},
        {[](ShowFile& s) { s.mirroredOrvaneSince = Date{bad}; }, "mirroredOrvaneSince"},
    };
    for (const double value : {nan, inf, -inf}) {
        bad = value;
        for (const Case& c : cases) {
            ShowFile show = base;
            c.spoil(show);
            QString fastPath, referencePath, streamedPath;
            try {
                writeShow(show);
            } catch (const JsonError& e) {
                fastPath = e.path;
            }
            try {
                writeShow(show, [](const char*, size_t) {});
            } catch (const JsonError& e) {
                streamedPath = e.path;
            }
            EXPECT_EQ(streamedPath, c.path) << value;
            try {
                referenceWrite(show);
            } catch (const JsonError& e) {
                referencePath = e.path;
            }
            EXPECT_EQ(fastPath, c.path) << value;
            EXPECT_EQ(fastPath, referencePath) << value;
        }
    }
}

// Texts Qt reads in its own way, or refuses: the show reader answers exactly as Qt did.
TEST(ShowFileCoding, HostileTextsAreReadAsQtReadsThem) {
    const QByteArray uuid = "\"0F0E0D0C-0B0A-0908-0706-050403020100\"";
    const QByteArray state = "{\"live\": {\"effects\": [], \"states\": [" + uuid + ", {\"intensity\": ";
    const QByteArray cases[] = {
        "{}",
        "  {\"version\": 2}  \n",
        "{\"version\": 2} x",
        QByteArray("{\"version\": 2}\0 x", 17),
        "[]",
        "1",
        "\"show\"",
        "",
        "\xef\xbb\xbf{}",
        "{\"version\": 1, \"version\": 3}",
        "{\"houseFade\": -0}",
        "{\"houseFade\": -0.0}",
        "{\"houseFade\": 0.0}",
        "{\"houseFade\": 0e5}",
        "{\"houseFade\": 1e-400}",
        "{\"houseFade\": -1e-400}",
        "{\"houseFade\": 2e-324}",
        "{\"houseFade\": 3e-324}",
        "{\"houseFade\": 1e400}",
        "{\"houseFade\": 1.7976931348623159e308}",
        "{\"houseFade\": 1.}",
        "{\"houseFade\": .5}",
        "{\"houseFade\": 01}",
        "{\"houseFade\": +1}",
        "{\"houseFade\": 1E2}",
        "{\"houseFade\": 0.1000000000000000055511151231257827}",
        "{\"houseFade\": 9007199254740993}",
        "{\"version\": 9007199254740993}",
        "{\"version\": 18446744073709551616}",
        "{\"version\": -9223372036854775809}",
        "{\"version\": 123456789012345678901234567890}",
        "{\"version\": 1.5}",
        "{\"version\": \"1\"}",
        "{\"houseFade\": NaN}",
        "{\"houseFade\": Infinity}",
        "{\"version\": tru}",
        "{\"stage\": \"x\\ud800\"}",
        "{\"stage\": \"x\\udc00\"}",
        "{\"stage\": \"\\ud83c\\udfb6\"}",
        "{\"stage\": \"x\x01y\"}",
        "{\"stage\": \"\\u0000\"}",
        "{\"stage\": \"\xc0\x80\"}",
        "{\"stage\": \"\xed\xa0\x80\"}",
        "{\"stage\": \"\xf4\x90\x80\x80\"}",
        "{\"stage\": \"\xef\xbf\xbe\"}",
        "{\"sta\\u0067e\": 1}",
        "{\"stage\": [}",
        "{\"stage\" 1}",
        "{\"version\": 1,}",
        "{\"scenes\": [{\"name\": \"A\"}, {\"name\": 5}]}",
        "{\"scenes\": {}}",
        "{\"presets\": [{\"name\": 5}]}",
        state + "1}]}}",
        state + "\"1\"}]}}",
        state + "1, \"cells\": {\"x\": {}}}]}}",
        state + "1, \"cells\": {\"2\": {}, \"02\": {\"intensity\": 0.5}, \"10\": {}}}]}}",
        state + "1, \"picks\": {\"\xee\x80\x80\": 1, \"\xf0\x90\x80\x80\": 2, \"b\": 3, \"b\": 4}}]}}",
        state + "1, \"pan\": 1, \"tilt\": 2, \"zoom\": 0.5, \"focus\": 1, \"iris\": 1, \"frost\": 0, \"intensity\": 0.25}]}}",
        state + "1, \"pan\": 1, \"tilt\": 2, \"zoom\": 0.5, \"focus\": 1, \"iris\": 1, \"frost\": 0, \"intensity\": null}]}}",
        state + "1}, \"x\"]}}",
        state + "1}, " + uuid + "]}}",
        "{\"live\": {\"effects\": [], \"states\": [\"not-a-uuid\", {}]}}",
        "{\"live\": {\"effects\": [], \"states\": [" + uuid + ", {}], \"backdrops\": [1, {}]}}",
        "{\"media\": [" + QByteArray("{\"sha256\": 5}") + "], \"heldMedia\": 3}",
        "{\"live\": null, \"stage\": null}",
        QByteArray(1024, '[') + QByteArray(1024, ']'),
        "{\"a\":" + QByteArray(1023, '[') + QByteArray(1023, ']') + "}",
        "{\"a\":" + QByteArray(1024, '[') + QByteArray(1024, ']') + "}",
        "{\"a\":" + QByteArray(5000, '[') + QByteArray(5000, ']') + "}",
    };
    for (const QByteArray& text : cases) {
        SCOPED_TRACE(text.left(200).toStdString());
        const Outcome fast = withoutFreshIds(fastRead(text));
        EXPECT_EQ(fast, withoutFreshIds(referenceRead(text)));
        EXPECT_EQ(withoutFreshIds(inPlaceRead(text)), fast);
    }
}

TEST(ShowFileCoding, LossReasonsNameTheFailureOnceAndMapEntriesByUuid) {
    const QString id = QStringLiteral("0F0E0D0C-0B0A-0908-0706-050403020100");
    const QByteArray text = R"({"media": [{"sha256": 5}],
        "live": {"effects": [], "states": [")" + id.toUtf8() + R"(", {"cells": {"x": {}}}]}})";
    for (const auto& read : {readShow(text), readShow(QJsonDocument::fromJson(text).toJson(QJsonDocument::Compact))}) {
        ASSERT_EQ(read.dropped.size(), 2u);
        EXPECT_EQ(read.dropped[0], (json::Dropped{QStringLiteral("live.states[%1].cells").arg(id), "x is not a whole-number key"}));
        EXPECT_EQ(read.dropped[1], (json::Dropped{"media[0]", "sha256 should be text but is a number"}));
    }

    // A strict failure inside a map entry names the entry by its UUID.
    try {
        readShow(R"({"live": {"effects": [], "states": [")" + id.toUtf8() + R"(", {"intensity": "full"}]}})");
        FAIL() << "an unreadable state was read";
    } catch (const JsonError& e) {
        EXPECT_EQ(e.path, QStringLiteral("live.states[%1].intensity").arg(id));
    }
}

// Out of memory is a failure of the read, never a value reported as dropped.
TEST(ShowFileCoding, OutOfMemoryIsNoLossToReport) {
    const QJsonObject o{{"k", 1}, {"list", QJsonArray{1, 2}}};
    auto exhausted = [](const auto&) -> int { throw std::bad_alloc(); };
    const std::function<void()> reads[] = {
        [&] { json::forgiving(o, "k", 0, exhausted); },
        [&] { json::optionalForgiving(o, "k", exhausted); },
        [&] { json::listPerElement(o.value("list"), exhausted); },
        [&] { Lenient<int>::read(o.value("k"), exhausted); },
        [&] { decodeLenientList(o, "list", exhausted); },
    };
    for (const auto& read : reads) {
        json::ReadReport report;
        EXPECT_THROW(read(), std::bad_alloc);
        EXPECT_TRUE(report.dropped().empty());
    }
    // The same readers still report a value that does not read.
    json::ReadReport report;
    EXPECT_EQ(json::forgiving(o, "k", 7, [](const QJsonValue&) -> int { json::fail("is wrong"); }), 7);
    ASSERT_EQ(report.dropped().size(), 1u);
    EXPECT_EQ(report.dropped()[0], (json::Dropped{"k", "is wrong"}));
}
