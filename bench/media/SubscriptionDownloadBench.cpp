// A 512 MiB download from a loopback site through a subscription tab on Qt WebEngine, from the
// start until it is filed (aim: 4 s median at most), and the main thread's longest stall meanwhile
// (aim: 25 ms at most). Runs offscreen; as root the engine needs QTWEBENGINE_DISABLE_SANDBOX=1 in
// the environment that starts the bench.
#include <benchmark/benchmark.h>

#include <atomic>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "dmx/UptimeClock.h"
#include "media/subscriptions/SubscriptionBrowser.h"
#include "media/web/SubscriptionWebProfile.h"
#include "media/web/SubscriptionWebTab.h"

namespace {

using namespace lumora;

constexpr qint64 subscriptionDownloadBytes = qint64(512) << 20;

// The site runs on a thread of its own, so its writing is no part of the main thread's stalls.
class SubscriptionBenchSite : public QThread {
public:
    // Zero until the server listens. The benchmark's thread spins on it while the site's thread
    // writes it, hence the atomic.
    std::atomic<quint16> port{0};
    // The server is made here rather than in a constructor, so that it and its sockets belong to
    // this thread and their signals are handled by the loop in exec(). The locals the handlers
    // capture by reference live until that loop ends.
    void run() override {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        const QByteArray chunk(1 << 20, 'v');
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                // Bytes of the body queued so far, or -1 while the request is still awaited. Both
                // handlers of a connection share it, so it lives as long as they do.
                auto sent = std::make_shared<qint64>(-1);
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                // Tops the socket up in 1 MiB chunks while less than 4 MiB waits, so under 5 MiB
                // is ever queued rather than the whole 512 MiB. Exactly 512 chunks make up the
                // promised Content-Length, so the chunk size must divide the total.
                const auto more = [s, sent, &chunk] {
                    while (*sent >= 0 && *sent < subscriptionDownloadBytes && s->bytesToWrite() < (4 << 20)) {
                        s->write(chunk);
                        *sent += chunk.size();
                    }
                };
                // Each time the socket drains a little, the next chunks follow; without this the
                // body would end after the first few.
                QObject::connect(s, &QTcpSocket::bytesWritten, s, more);
                // Answers once the blank line that ends the request head arrives, whatever path
                // was asked for. Later input on the connection is ignored, since the body has
                // begun.
                QObject::connect(s, &QTcpSocket::readyRead, s, [s, sent, more] {
                    if (*sent >= 0 || !s->readAll().contains("\r\n\r\n")) return;
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                             QByteArray::number(subscriptionDownloadBytes) +
                             "\r\nContent-Disposition: attachment; filename=\"sunrise.mov\"\r\nConnection: close\r\n\r\n");
                    *sent = 0;
                    more();
                });
            }
        });
        // Set last, so the benchmark's thread goes on only when connections are already accepted
        // and handled.
        port = server.serverPort();
        exec();
    }
};

void BM_Download512MiBToFiled(benchmark::State& state) {
    SubscriptionBenchSite site;
    site.start();
    while (site.port == 0) QThread::yieldCurrentThread();
    const QUrl base(QStringLiteral("http://127.0.0.1:%1/").arg(site.port.load()));
    QTemporaryDir dir;
    const QString media = QDir(dir.path()).filePath("Media");
    QDir().mkpath(media);
    double longestStall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SystemUptimeClock clock;
        MemorySubscriptionSettings settings;
        SubscriptionLibrary lib;
        lib.folders = [&] { return std::vector<SubscriptionLibrary::Folder>{{QStringLiteral("Media"), media}}; };
        // Declared before it is filled, because the tab factory captures it by reference and reads
        // the pointer when called. A tab made before the assignment below would be given null.
        std::unique_ptr<SubscriptionBrowser> browser;
        browser = std::make_unique<SubscriptionBrowser>(
            lib, settings, [](const MediaSite& s) { return std::make_shared<SubscriptionWebProfile>(s.id, std::nullopt); },
            [&](const MediaSite& s, SubscriptionDataStore& store) {
                return std::make_unique<SubscriptionWebTab>(s, static_cast<SubscriptionWebProfile&>(store), browser.get(), clock);
            },
            std::vector<MediaSite>{MediaSite::custom(base, QStringLiteral("Bench Site"))});
        SubscriptionTab& tab = browser->tab(browser->sites()[0]);
        QElapsedTimer gap;
        double stall = 0;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        // A 1 ms timer on the main thread: whatever blocks the event loop delays the next tick. If
        // something holds the thread for 30 ms, the tick after it reads a gap of about 30 ms. An
        // idle loop still shows about 1 ms.
        QObject::connect(&tick, &QTimer::timeout, [&] {
            stall = std::max(stall, double(gap.nsecsElapsed()) / 1e6);
            gap.restart();
        });
        state.ResumeTiming();

        gap.start();
        tick.start(1);
        browser->startDownload(base.resolved(QUrl("files/sunrise.mov")), tab);
        QEventLoop loop;
        QTimer done;
        // Polled every 2 ms, which can add about that much to the measured time. The list is
        // checked for being empty first, as the download may not be there yet.
        QObject::connect(&done, &QTimer::timeout, &loop, [&] {
            if (!browser->downloads().empty() && !browser->downloads().front()->state().isActive()) loop.quit();
        });
        done.start(2);
        // Gives up after a minute, so a stuck download is reported as an error below instead of
        // hanging the bench.
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        tick.stop();

        state.PauseTiming();
        const auto record = browser->downloads().empty() ? nullptr : browser->downloads().front();
        if (!record || record->state().kind != SubscriptionDownload::State::Kind::finished)
            state.SkipWithError("the download did not finish");
        longestStall = std::max(longestStall, stall);
        browser.reset();
        QDir(media).removeRecursively();
        QDir().mkpath(media);
        state.ResumeTiming();
    }
    state.counters["longest_stall_ms"] = longestStall;
    // The thread must have ended before site is destroyed: Qt aborts the program when a running
    // QThread is destroyed.
    site.quit();
    site.wait();
}
// Real time, because much of the work is done on other threads and in the engine's processes,
// which the main thread's CPU time leaves out.
BENCHMARK(BM_Download512MiBToFiled)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3)->ReportAggregatesOnly();

}  // namespace

int main(int argc, char** argv) {
    // Has to be set before the application object exists, as does the platform below, which is
    // read when that object is built. A platform chosen in the environment is kept.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
