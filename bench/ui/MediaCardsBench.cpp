// The inspector's Screens and Media cards built afresh (as every change of the show does) for 12
// canvases of 4 areas each and 300 media items whose thumbnails are in the picture cache: the
// column alone, and the column laid out and drawn as the window shows it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QImage>

#include "support/QuietStore.h"
#include "ui/inspector/InspectorView.h"
#include "ui/kit/PictureCache.h"

namespace lumora::mediacardsbench {

struct BenchCards {
    // Fills a copy of the store's show and hands it over in one setShow, so the store takes one
    // change and not 312.
    BenchCards() {
        ShowStore& store = *quiet.store;
        ShowFile show = store.show();
        for (int c = 0; c < 12; ++c) {
            ScreenCanvas canvas;
            canvas.id = QStringLiteral("canvas%1").arg(c);
            canvas.name = QStringLiteral("Screen %1").arg(c + 1);
            // Area ids run from area0 to area3 in every canvas, so they are unique only within
            // their own canvas.
            for (int a = 0; a < 4; ++a) {
                ScreenArea area;
                area.id = QStringLiteral("area%1").arg(a);
                area.name = QStringLiteral("Area %1").arg(a + 1);
                canvas.areas.push_back(area);
            }
            show.screens.canvases.push_back(canvas);
        }
        // QImage::save creates no folders, so the thumbnail folder has to exist before the loop
        // below.
        QDir().mkpath(store.mediaFolder() + QStringLiteral("/Thumbnails"));
        for (int i = 0; i < 300; ++i) {
            MediaItem item;
            // The index in hex, padded with zeros to 64 digits: item 255 gets 62 zeros and then
            // ff. Each item thus has its own key, which also names its media file and finds its
            // thumbnail.
            item.sha256 = QStringLiteral("%1").arg(i, 64, 16, QLatin1Char('0'));
            item.name = QStringLiteral("Item %1").arg(i + 1);
            // Every third item is a video, which makes 100 videos and 200 images. Only videos get
            // a duration, from 30 for item 0 to 327 for item 297.
            item.kind = i % 3 == 0 ? MediaItem::Kind::video : MediaItem::Kind::image;
            item.fileName = item.sha256 + (item.kind == MediaItem::Kind::video ? QStringLiteral(".mp4") : QStringLiteral(".jpg"));
            item.width = 1920;
            item.height = 1080;
            if (item.kind == MediaItem::Kind::video) item.duration = 30 + i;
            QImage thumb(320, 180, QImage::Format_RGB32);
            thumb.fill(QColor::fromHsv(i % 360, 160, 200));
            thumb.save(store.thumbnailPath(item.sha256), "JPG", 80);
            show.media.push_back(item);
        }
        // The local show is moved from here, so the code below reads the media back from the
        // store.
        store.setShow(std::move(show));
        view = std::make_unique<InspectorView>(store, nullptr, nullptr);
        view->resize(340, 900);
        // Every thumbnail read once: the cache holds them from here on.
        for (const MediaItem& item : store.show().media) cachedImage(store.thumbnailPath(item.sha256));
        // Draws the column once before timing, so the work of a first paint stays out of the
        // results.
        view->grab();
    }
    // The body runs before the members are destroyed, so the store can still name its media
    // folder, which is then deleted from disk.
    ~BenchCards() { QDir(quiet.store->mediaFolder()).removeRecursively(); }

    test::QuietStore quiet;
    std::unique_ptr<InspectorView> view;
};

void BM_ScreensAndMediaCardsRebuilt(benchmark::State& state) {
    BenchCards b;
    for (auto _ : state) b.view->rebuild();
}
// Five repetitions, of which only the summary figures, such as mean and median, are printed.
BENCHMARK(BM_ScreensAndMediaCardsRebuilt)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ScreensAndMediaCardsRebuiltAndDrawn(benchmark::State& state) {
    BenchCards b;
    for (auto _ : state) {
        b.view->rebuild();
        // grab() brings the layout up to date and paints into a pixmap, so the difference from the
        // benchmark above is the cost of layout and drawing.
        benchmark::DoNotOptimize(b.view->grab());
    }
}
BENCHMARK(BM_ScreensAndMediaCardsRebuiltAndDrawn)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace lumora::mediacardsbench

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
