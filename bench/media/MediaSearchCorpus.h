#pragma once

// The media search benchmarks' index: 20,000 items written through the store, made once and kept
// under TMPDIR so that later runs time only the searches.
#include <QDir>
#include <QFile>
#include <QStringList>

#include "media/index/MediaEmbedder.h"
#include "media/index/MediaIndexStore.h"
#include "model/media/Sha256.h"

namespace lumora::bench {

inline constexpr int searchCorpusItems = 20000;

// Deterministic numbers for the corpus, so every run searches the same index.
struct CorpusNumbers {
    quint64 state = 0x9e3779b97f4a7c15ULL;
    quint64 next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    double unit() { return double(next() >> 11) / double(1ULL << 53); }
};

// Keys as real ones are: hashes, which differ from their first digits.
inline QString corpusKey(int i) { return Sha256::hexOf(QByteArray::number(i)); }

// Items written through the store into the index at folder, as the indexer writes them: five
// swatches, a label, a name of three words, a 256-float embedding and a feature print.
inline void writeSearchCorpus(const QString& folder, const MediaEmbedder& embedder, int itemCount = searchCorpusItems) {
    MediaIndexStore store(folder, true);
    static const QStringList words{"blue", "ocean", "waves", "sunrise", "worship", "cross", "candle", "forest", "clouds",
                                   "fire", "abstract", "particles", "light", "rays", "stage", "snow", "city", "night",
                                   "gold", "bokeh", "water", "mountain", "sky", "loop", "calm", "praise", "easter", "hills"};
    CorpusNumbers n;
    for (int i = 0; i < itemCount; ++i) {
        MediaIndexStore::ItemRecord r;
        r.sha = corpusKey(i);
        r.kind = i % 3 == 0 ? IndexedMedia::Kind::still : IndexedMedia::Kind::video;
        r.size = 1000000 + i;
        r.width = 1920;
        r.height = i % 7 == 0 ? 1920 : 1080;
        if (r.kind == IndexedMedia::Kind::video) r.duration = 5 + n.unit() * 60;
        r.loops = i % 2 == 0;
        r.motion = n.unit() * 0.2;
        r.brightness = n.unit();
        for (int s = 0; s < 5; ++s) r.colors.push_back({MediaRGB{n.unit(), n.unit(), n.unit()}, 0.2});
        r.labels = {{words[int(n.next() % words.size())], 0.5}};
        MediaVector print(64);
        for (float& x : print) x = float(n.unit());
        r.featurePrint = print;
        r.visualVersion = "none";  // the indexer without a labeller compares prints of this version
        r.analysisVersion = 1;
        const QString name = QStringList{words[int(n.next() % words.size())], words[int(n.next() % words.size())],
                                         words[int(n.next() % words.size())]}
                                 .join(u' ') +
                             QStringLiteral(" %1.mp4").arg(i);
        store.saveDescription(r, {MediaPath{"/media/Backgrounds/" + name, "folder-1", std::nullopt, {"Backgrounds"}, {}}});
        const auto text = store.saveTexts(r.sha);
        MediaVector meaning(256);
        for (float& x : meaning) x = float(n.unit() - 0.5);
        store.storeEmbedding(r.sha, unitVector(meaning), embedder.version(), text ? text->passageHash() : QString());
    }
}

// The benchmarks' 20,000 items, kept under TMPDIR between runs.
inline QString searchCorpus(const MediaEmbedder& embedder) {
    const QString folder = QDir::tempPath() + "/lumora-media-bench/search-hashed-" + embedder.version();
    if (QFile::exists(folder + "/complete")) return folder;
    QDir(folder).removeRecursively();
    writeSearchCorpus(folder, embedder);
    QFile(folder + "/complete").open(QIODevice::WriteOnly);
    return folder;
}

}  // namespace lumora::bench
