/*
 * Checks the word vectors built from WordNet, from reading the database lines up to comparing
 * whole texts. Two tests need the installed database under /usr/share/wordnet and assert that it
 * is there; the parser and block-reading tests bring their own lines or file. Texts become
 * averages of word vectors, which are brought to unit length so that their dot product measures
 * likeness. Loading runs on a thread of the embedder's own, and the embedder's end stops that
 * thread and waits for it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QFile>
#include <QTemporaryDir>

#include "media/index/WordNetEmbedder.h"

namespace lumora {
namespace {

// Built at the first call and shared by the tests after it, so the database is not loaded again
// for each comparison.
const WordNetEmbedder& english() {
    static const WordNetEmbedder embedder;
    return embedder;
}

// The dot product of two unit vectors is their cosine, at most 1. A text without a vector gives
// -1, which is below the 0.3 a related pair has to reach.
double similarity(const char* a, const char* b) {
    const auto va = english().vector(a), vb = english().vector(b);
    if (!va || !vb) return -1;
    return dotProduct(*unitVector(*va), *unitVector(*vb));
}

TEST(WordNetEmbedder, RelatedWordsAreNearAndUnrelatedOnesAreNot) {
    ASSERT_TRUE(QFile::exists("/usr/share/wordnet/index.noun")) << "wordnet-base is not installed";
    struct Case {
        const char* a;
        const char* b;
        bool near;
    } cases[] = {
        {"sea", "ocean", true},      {"sunrise", "dawn", true}, {"worship", "praise", true}, {"seas", "oceans", true},
        {"ocean", "fire", false},    {"church", "ocean", false}, {"candle", "ocean", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " / " << c.b);
        const double s = similarity(c.a, c.b);
        RecordProperty(std::string(c.a) + "-" + c.b, std::to_string(s));
        if (c.near) EXPECT_GE(s, 0.3);
        else EXPECT_LT(s, 0.3);
    }
}

TEST(WordNetEmbedder, TextsAverageTheirWordsAndStopWordsGiveNothing) {
    EXPECT_EQ(english().vector(" \n\t "), std::nullopt);
    EXPECT_EQ(english().vector("the of and"), std::nullopt);
    const auto v = english().vector("sea the");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->size(), size_t(WordNetEmbedder::dimension));
    // The stop word is left out of the average as well as the sum, so one remaining word gives
    // exactly its own vector.
    EXPECT_EQ(*v, english().wordVector("sea"));
    // A word WordNet lacks still counts, from itself.
    EXPECT_NE(english().vector("sea zqxwv"), v);
    EXPECT_EQ(english().version(), "nl-word-en-r1-d256");
    EXPECT_EQ(english().kind(), MediaEmbeddingKind::wordAverage);
}

TEST(WordNetEmbedder, WithoutTheDatabaseThereIsNoEmbedder) {
    // The result is an object even when the folder is missing, and its vector is empty for every
    // word asked here, so callers need no null check.
    const auto none = WordNetEmbedder::english("/nonexistent");
    EXPECT_EQ(none->kind(), MediaEmbeddingKind::none);
    EXPECT_EQ(none->version(), "none");
    EXPECT_EQ(none->vector("sea"), std::nullopt);
    EXPECT_EQ(mediaEmbeddingKindFromText("wordAverage"), MediaEmbeddingKind::wordAverage);
    EXPECT_EQ(mediaEmbeddingKindFromText("average"), std::nullopt);
}

TEST(WordNetData, ReadsItsLinesAndRefusesDamagedOnes) {
    // The first 3 announces three senses and the 4 the four pointer symbols after it, which are
    // skipped to reach the offsets. 09426788 is written 9426788 in the code, since a leading 0
    // would make it an octal literal.
    const auto index = WordNetData::readIndexLine("sea n 3 4 @ ~ #p %p 3 2 09426788 13776971 11521404  ", 'n');
    ASSERT_TRUE(index);
    EXPECT_EQ(index->lemma, "sea");
    EXPECT_EQ(index->senses, (std::vector<WordNetData::Synset>{WordNetData::synset('n', 9426788), WordNetData::synset('n', 13776971),
                                                               WordNetData::synset('n', 11521404)}));
    EXPECT_FALSE(WordNetData::readIndexLine("  1 This software and database", 'n'));
    // Three senses are announced but one offset follows, so the whole line is refused and no
    // partial entry is kept.
    EXPECT_FALSE(WordNetData::readIndexLine("sea n 3 4 @ ~ #p %p 3 2 09426788", 'n'));
    const auto data = WordNetData::readDataLine(
        "06693502 10 n 01 praise 1 002 @ 01028655 n 0000 ~ 06693655 n 0000 | offering words of homage", 'n');
    ASSERT_TRUE(data);
    // Of the two pointers only the one marked @ leads to a hypernym; the ~ pointer goes the other
    // way and is left out.
    EXPECT_EQ(data->hypernyms, std::vector<WordNetData::Synset>{WordNetData::synset('n', 1028655)});
    // The line claims 9 pointers and holds one.
    EXPECT_FALSE(WordNetData::readDataLine("06693502 10 n 01 praise 1 009 @ 01028655 n 0000", 'n'));
    const auto exception = WordNetData::readExceptionLine("geese goose");
    ASSERT_TRUE(exception);
    EXPECT_EQ(exception->bases, std::vector<QByteArray>{"goose"});
}

TEST(WordNetData, ReadsEveryLineOfFilesLongerThanOneBlockAndStopsWhenTold) {
    // Lines of ~40 bytes cross the reader's block edges; the last line has no line break.
    QTemporaryDir dir;
    QFile index(dir.path() + "/index.noun");
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    constexpr int lines = 20000;
    for (int i = 0; i < lines; ++i)
        index.write(QByteArray("lemma") + QByteArray::number(i) + " n 2 1 @ 2 1 " + QByteArray::number(10000000 + i) + " " +
                    QByteArray::number(20000000 + i) + (i + 1 < lines ? "\n" : ""));
    index.close();
    // The lines come to 808,889 bytes, just above the 786,432 asked for here, so a much smaller
    // line count would no longer span the blocks.
    ASSERT_GT(index.size(), 3 * 256 * 1024);
    const WordNetData all = WordNetData::load(dir.path());
    EXPECT_FALSE(all.stopped);
    EXPECT_EQ(all.senses.size(), size_t(lines));
    int whole = 0;
    for (int i = 0; i < lines; ++i) {
        // The pointer is null for a lemma that was lost. Comparing both senses in order also
        // catches a line that was cut or joined wrongly at a block edge.
        const auto* senses = all.sensesOf('n', "lemma" + QByteArray::number(i));
        whole += senses && std::ranges::equal(*senses, std::vector<WordNetData::Synset>{WordNetData::synset('n', quint32(10000000 + i)),
                                                                                        WordNetData::synset('n', quint32(20000000 + i))});
    }
    EXPECT_EQ(whole, lines);
    // The flag is set before the load begins, so nothing at all is read.
    const std::atomic<bool> stop{true};
    const WordNetData none = WordNetData::load(dir.path(), stop);
    EXPECT_TRUE(none.stopped);
    EXPECT_TRUE(none.isEmpty());
}

TEST(WordNetEmbedder, ItsEndStopsItsLoadPartWay) {
    ASSERT_TRUE(QFile::exists("/usr/share/wordnet/data.noun")) << "wordnet-base is not installed";
    // The load takes about a second; the embedder goes at once, as at a quit soon after start.
    std::optional<bool> stopped;
    size_t senses = 0;
    {
        // The callback writes to variables declared before this block, so they outlive the
        // embedder. The optional stays empty if the callback never runs.
        const WordNetEmbedder embedder(QString::fromLatin1(WordNetEmbedder::defaultFolder), [&](const WordNetData& d) {
            stopped = d.stopped;
            senses = d.senses.size();
        });
    }
    // The end waited for the loading thread, so what it saw is here.
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(*stopped);
    // index.noun alone holds some 117,000 lemmas.
    EXPECT_LT(senses, 117000u);
}

TEST(MediaVectors, MeansUnitsAndBytes) {
    EXPECT_EQ(meanVector({{1, 2}, {3, 4}}), (MediaVector{2, 3}));
    // Vectors of different lengths have no mean, and neither has an empty list or a list of empty
    // vectors.
    EXPECT_EQ(meanVector({{1, 2}, {3}}), std::nullopt);
    EXPECT_EQ(meanVector({}), std::nullopt);
    EXPECT_EQ(meanVector({{}}), std::nullopt);
    // The length is 5, so the parts are 3/5 and 4/5. A zero vector has no direction and gives
    // nothing, which avoids a division by 0.
    EXPECT_EQ(unitVector({3, 4}), (MediaVector{0.6f, 0.8f}));
    EXPECT_EQ(unitVector({0, 0}), std::nullopt);
    EXPECT_EQ(unitVector({}), std::nullopt);
    // A float takes 4 bytes: 10 bytes hold two, and the 2 left over are dropped.
    EXPECT_EQ(floatsFromData(QByteArray(10, 0)).size(), 2u);
    EXPECT_TRUE(floatsFromData(QByteArray(3, 0)).empty());
    EXPECT_EQ(floatsFromData(dataFromFloats({1.5f, -2})), (MediaVector{1.5f, -2}));
    EXPECT_EQ(dataFromFloats(MediaVector(512, 1)).size(), 2048);
}

}  // namespace
}  // namespace lumora
