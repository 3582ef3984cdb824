#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>

#include "media/index/MediaAnalysis.h"
#include "media/index/MediaLabeller.h"

using namespace lumora;

namespace {

// The test photographs unpacked by scripts/setup, as the indexer hands them over (decoded at the
// analysis size), or a drawn picture of that size when they are missing.
QImage labellerPhoto(const char* name) {
    const QByteArray data = qgetenv("LUMORA_SKIMAGE_DATA");
    const QString folder = data.isEmpty() ? QStringLiteral("/usr/local/share/lumora-test-data/skimage") : QString::fromLocal8Bit(data);
    try {
        return MediaAnalysis::analyzePicture(folder + "/" + name, {}).frames.at(0);
    } catch (const std::exception&) {
        QImage drawn(512, 384, QImage::Format_RGB32);
        drawn.fill(QColor::fromHsv(200, 120, 180));
        return drawn;
    }
}

}  // namespace

// The look of one picture (labels and print) on one thread: the astronaut at 512×512 and a slide
// of 320×240 cut from it, the labeller's own cost per picture in an index run.
static void BM_LookOfOnePicture(benchmark::State& state) {
    const QImage photo = labellerPhoto("astronaut.png");
    const QImage picture = state.range(0) == 512 ? photo : photo.scaled(320, 240, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    VisionMediaLabeller::look(picture);  // the detectors load once per thread
    for (auto _ : state) benchmark::DoNotOptimize(VisionMediaLabeller::look(picture));
}
BENCHMARK(BM_LookOfOnePicture)->Arg(512)->Arg(320)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
