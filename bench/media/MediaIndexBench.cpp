#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "media/index/FolderMediaSource.h"
#include "media/index/MediaIndexer.h"
#include "media/index/WordNetEmbedder.h"
#include "model/media/Sha256.h"

using namespace lumora;

namespace {

// The corpora are made once and kept under TMPDIR, so a second run of the bench times only the index.
QString benchFolder(const QString& name) {
    const QString folder = QDir::tempPath() + "/lumora-media-bench/" + name;
    QDir().mkpath(folder);
    return folder;
}

bool runQuietly(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    return p.waitForStarted() && p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// 200 JPEGs of 1920×1080, twenty 20-second H.264 clips at 1080p with a keyframe every 2 s, and
// twenty sounds: a service's worth of media.
QString serviceCorpus() {
    const QString folder = benchFolder("service");
    if (QFile::exists(folder + "/complete")) return folder;
    for (int i = 0; i < 200; ++i) {
        QImage photo(1920, 1080, QImage::Format_RGB32);
        photo.fill(QColor::fromHsv((i * 37) % 360, 160, 200));
        QPainter painter(&photo);
        painter.setBrush(QColor::fromHsv((i * 91) % 360, 220, 120));
        painter.drawEllipse(QRect(200 + i, 150, 900, 700));
        painter.end();
        photo.save(QStringLiteral("%1/photo%2.jpg").arg(folder).arg(i, 3, 10, QChar('0')), "JPEG", 85);
    }
    for (int i = 0; i < 20; ++i) {
        runQuietly("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                              QStringLiteral("testsrc2=size=1920x1080:rate=25:duration=20,hue=h=%1").arg(i * 18), "-c:v", "libx264",
                              "-preset", "ultrafast", "-g", "50", "-pix_fmt", "yuv420p",
                              QStringLiteral("%1/clip%2.mp4").arg(folder).arg(i, 2, 10, QChar('0'))});
        runQuietly("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                              QStringLiteral("sine=frequency=%1:duration=30").arg(220 + 20 * i),
                              QStringLiteral("%1/sound%2.m4a").arg(folder).arg(i, 2, 10, QChar('0'))});
    }
    QFile(folder + "/complete").open(QIODevice::WriteOnly);
    return folder;
}

// Ten thousand small pictures.
QString manyFiles() {
    const QString folder = benchFolder("many");
    if (QFile::exists(folder + "/complete")) return folder;
    QImage dot(4, 4, QImage::Format_RGB32);
    for (int i = 0; i < 10000; ++i) {
        const QString sub = QStringLiteral("%1/f%2").arg(folder).arg(i / 500);
        QDir().mkpath(sub);
        dot.fill(QColor::fromRgb(QRgb(0xff000000u | quint32(i) * 2654435761u)));
        dot.save(QStringLiteral("%1/p%2.png").arg(sub).arg(i), "PNG");
    }
    QFile(folder + "/complete").open(QIODevice::WriteOnly);
    return folder;
}

// A thousand pictures of 320×240 and twenty 4-second clips of 640×360: a church's folder of slides
// and loops. The pictures are pieces of the test photographs (people, a cat, a still life) when
// scripts/setup has unpacked them, so the detectors see photographs; drawn shapes otherwise.
QString smallPicturesCorpus() {
    const QString folder = benchFolder("small-pictures");
    if (QFile::exists(folder + "/complete")) return folder;
    const QByteArray data = qgetenv("LUMORA_SKIMAGE_DATA");
    const QString photos = data.isEmpty() ? QStringLiteral("/usr/local/share/lumora-test-data/skimage") : QString::fromLocal8Bit(data);
    std::vector<QImage> sources;
    for (const char* name : {"astronaut.png", "chelsea.png", "coffee.png"})
        if (QImage photo(photos + "/" + name); !photo.isNull()) sources.push_back(photo.convertToFormat(QImage::Format_RGB32));
    QRandomGenerator random(68);
    for (int i = 0; i < 1000; ++i) {
        QImage picture(320, 240, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv((i * 37) % 360, 120, 180));
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!sources.empty()) {
            const QImage& photo = sources[size_t(i) % sources.size()];
            // A piece of between half and all of the photograph, in the picture's shape.
            const double share = 0.5 + 0.5 * random.generateDouble();
            const int w = std::min(photo.width(), int(photo.width() * share)), h = std::min(photo.height(), w * 3 / 4);
            const QRect piece(random.bounded(photo.width() - w + 1), random.bounded(photo.height() - h + 1), w, h);
            painter.drawImage(picture.rect(), photo, piece);
        } else {
            painter.setBrush(QColor::fromHsv((i * 91) % 360, 220, 120));
            painter.drawEllipse(QRect(40 + i % 80, 30, 200, 160));
        }
        painter.end();
        picture.save(QStringLiteral("%1/slide%2.jpg").arg(folder).arg(i, 4, 10, QChar('0')), "JPEG", 85);
    }
    for (int i = 0; i < 20; ++i)
        runQuietly("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                              QStringLiteral("testsrc2=size=640x360:rate=25:duration=4,hue=h=%1").arg(i * 18), "-c:v", "libx264",
                              "-preset", "ultrafast", "-g", "50", "-pix_fmt", "yuv420p",
                              QStringLiteral("%1/loop%2.mp4").arg(folder).arg(i, 2, 10, QChar('0'))});
    QFile(folder + "/complete").open(QIODevice::WriteOnly);
    return folder;
}

class CountingFileOpener : public MediaFileOpener {
public:
    std::unique_ptr<MediaByteSource> open(const QString& path) override {
        ++opened;
        return systemMediaFileOpener()->open(path);
    }
    std::atomic<int> opened{0};
};

std::unique_ptr<MediaIndexer> indexerOver(const QString& media, const QString& index, std::shared_ptr<MediaFileOpener> opener,
                                          bool labels) {
    return std::make_unique<MediaIndexer>(
        index, MediaIndexer::Sources{std::make_shared<FolderMediaSource>("folder-bench", std::nullopt, QStringList{media})},
        WordNetEmbedder::english(), labels ? MediaIndexer::defaultLabeller() : nullptr, MediaIndexOptions{2, {}}, true,
        std::move(opener));
}

}  // namespace

// One first index of `media` per round, labeller on, two at a time, from the start until
// everything is searchable (the run's end).
static void timeFirstIndex(benchmark::State& state, const QString& media) {
    int items = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir index;
        auto indexer = indexerOver(media, index.path(), systemMediaFileOpener(), true);
        state.ResumeTiming();
        const MediaIndexReport report = indexer->start().wait();
        items = report.described;
        if (!report.failures.empty()) state.SkipWithError(report.failures.front().message.toUtf8().constData());
    }
    state.counters["described"] = items;
}

// The first index of a service's media, as the application builds it. Aim: a median of 20 s or
// less on two cores.
static void BM_FirstIndexOfAService(benchmark::State& state) { timeFirstIndex(state, serviceCorpus()); }
BENCHMARK(BM_FirstIndexOfAService)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(3);

// The first index of a folder of small pictures and short clips. Aim: 10 s or less on two cores
// (taskset -c 0,1).
static void BM_FirstIndexOfSmallPictures(benchmark::State& state) { timeFirstIndex(state, smallPicturesCorpus()); }
BENCHMARK(BM_FirstIndexOfSmallPictures)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(3);

// A run over 10,000 files none of which changed: nothing is read. Aim: 1 s or less.
static void BM_RunOverUnchangedFiles(benchmark::State& state) {
    const QString media = manyFiles();
    const QString index = benchFolder("many-index");
    auto opener = std::make_shared<CountingFileOpener>();
    auto indexer = indexerOver(media, index, opener, false);
    indexer->start().wait();
    int unchanged = 0;
    opener->opened = 0;
    for (auto _ : state) unchanged = indexer->start().wait().unchanged;
    state.counters["unchanged"] = unchanged;
    state.counters["files_read"] = opener->opened.load();
}
BENCHMARK(BM_RunOverUnchangedFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The SHA-256 of 1 GiB against `openssl dgst -sha256` of the same file. Aim: at least 80 % of its speed.
static void BM_Sha256OfOneGibibyte(benchmark::State& state) {
    const QString file = benchFolder("hash") + "/one.gib";
    constexpr qint64 size = qint64(1) << 30;
    if (QFileInfo(file).size() != size) {
        QFile f(file);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (qint64 i = 0; i < size; i += block.size()) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
            f.write(block);
        }
    }
    QElapsedTimer openssl;
    openssl.start();
    runQuietly("openssl", {"dgst", "-sha256", file});
    const double opensslSeconds = double(openssl.nsecsElapsed()) / 1e9;
    double ours = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        Sha256 sha;
        QByteArray buffer(1 << 20, Qt::Uninitialized);
        for (qint64 n; (n = f.read(buffer.data(), buffer.size())) > 0;) sha.add(buffer.constData(), size_t(n));
        benchmark::DoNotOptimize(sha.finishHex());
        ours = double(timer.nsecsElapsed()) / 1e9;
    }
    state.counters["GB_per_s"] = double(size) / 1e9 / ours;
    state.counters["openssl_GB_per_s"] = double(size) / 1e9 / opensslSeconds;
    state.counters["share_of_openssl"] = opensslSeconds / ours;
}
BENCHMARK(BM_Sha256OfOneGibibyte)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
