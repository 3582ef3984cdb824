// What the page bridge does most often: answering a page's "query" of 500 keys over 20,000 held
// files (aim: 5 ms median at most), and building and change-checking a "progress" push of 50
// downloads (aim: 0.5 ms median at most).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <QUuid>

#include "dmx/UptimeClock.h"
#include "media/subscriptions/SubscriptionDownload.h"
#include "media/subscriptions/SubscriptionPageLogic.h"
#include "media/subscriptions/SubscriptionPageMessages.h"

namespace {

using namespace lumora;

// Puts n into the first eight hex digits of a fixed UUID, so different numbers give different IDs:
// 255 becomes 000000ff-0000-4000-8000-000000000000.
QString pageBenchID(int n) { return QUuid::fromString(QStringLiteral("{%1-0000-4000-8000-000000000000}").arg(n, 8, 16, QLatin1Char('0'))).toString(QUuid::WithoutBraces); }

void BM_QueryOfFiveHundredKeys(benchmark::State& state) {
    std::vector<MediaLibraryHolding> held;
    for (int i = 0; i < 20000; ++i) {
        MediaLibraryHolding h;
        h.provider = QStringLiteral("ZivEredida");
        h.title = QStringLiteral("Loop %1").arg(i);
        h.variant = QStringLiteral("4K, H.264");
        // Ten files in a row share a pack: 0 to 9 have pack number 100000, and 19999 has 101999.
        // Starting packs at 100000 keeps their IDs apart from the asset IDs, which end at 19999.
        h.ids = {{QStringLiteral("asset"), pageBenchID(i)}, {QStringLiteral("pack"), pageBenchID(i / 10 + 100000)}};
        h.file = QStringLiteral("/media/ZivEredida/Pack %1/Loop %2.mp4").arg(i / 10).arg(i);
        h.sidecar = h.file + QStringLiteral(".json");
        h.downloadedAt = Date{double(i)};
        held.push_back(std::move(h));
    }
    const MediaLibraryHoldings holdings(held);
    // Odd numbers ask for asset i * 37, at most 499 * 37 = 18463 and so among the 20,000 held.
    // Even ones ask for 900000 and up, which no holding has. Raising the number of keys much would
    // push the odd ones past the held range.
    QStringList keys;
    // Half held, half not, as a search page of the site asks.
    for (int i = 0; i < 500; ++i) keys.append(QStringLiteral("asset:") + pageBenchID(i % 2 ? i * 37 : 900000 + i));
    for (auto _ : state) {
        const QString text = SubscriptionPageText::jsonText(SubscriptionPageLogic::holdingsMessage(keys, holdings));
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_QueryOfFiveHundredKeys)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly();

void BM_ProgressPushOfFiftyDownloads(benchmark::State& state) {
    SystemUptimeClock clock;
    const MediaSite site = MediaSite::zivEredida();
    std::vector<std::unique_ptr<SubscriptionDownload>> downloads;
    for (int i = 0; i < 50; ++i) {
        auto d = std::make_unique<SubscriptionDownload>(site, nullptr, std::nullopt, clock);
        d->setName(QStringLiteral("Loop %1.mp4").arg(i));
        // File numbers run from 50 to 99, so they never coincide with the asset numbers 0 to 49.
        d->context.downloadURL = QUrl(QStringLiteral("https://ziveredida.com/assets/%1/files/%2/download").arg(pageBenchID(i), pageBenchID(i + 50)));
        d->setState({SubscriptionDownloadState::Kind::downloading, std::nullopt});
        d->setTotalBytes(1000000);
        d->setVariant(MediaVariant{QStringLiteral("4K"), QStringLiteral("3840x2160"), QStringLiteral("H.264"), {}, {}, false});
        downloads.push_back(std::move(d));
    }
    QString last;
    // Picks the download to move and then, once incremented, its new byte count. Step 0 sets
    // download 0 to 1000 bytes, step 50 sets it to 51000, and step 999 wraps download 49 to 0. The
    // count thus stays below the total of 1000000 and differs from that download's previous one.
    qint64 step = 0;
    for (auto _ : state) {
        // One byte count moves between pushes, as while one download runs.
        downloads[size_t(step % 50)]->setReceivedBytes(++step * 1000 % 1000000);
        SubscriptionPageOutbound m;
        m.type = QStringLiteral("progress");
        // The list is optional in the message and must be created before anything is added to it.
        m.downloads.emplace();
        for (const auto& d : downloads) m.downloads->push_back(SubscriptionPageLogic::progress(*d));
        const QString text = SubscriptionPageText::jsonText(m);
        // This comparison with the last push is the change check, so it belongs inside the timed
        // loop.
        if (text != last) last = text;
        benchmark::DoNotOptimize(last);
    }
}
// Shown in microseconds, as the aim is a fraction of a millisecond.
BENCHMARK(BM_ProgressPushOfFiftyDownloads)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
