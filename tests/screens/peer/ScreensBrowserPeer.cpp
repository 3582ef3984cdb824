// Browses for screens apps for browser_peer_test.sh, for at most SECONDS:
//   screens_browser_peer SECONDS WANTED
// prints "state <text>" once a second, "found <name>,<name>,…" per change and, once WANTED
// services are listed, "resolved <name> <url> <ms>" and "health <app>" for each, then ends.
#include <cstdio>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include "screens/ScreensClient.h"
#include "screens/ScreensVistrelBrowser.h"

using namespace lumora;

// Two things end the event loop: the time limit, or an answer for every service in the round.
// Failed lookups and failed health requests count as answers, so one silent service does not hold
// up the rest. A wrong number of arguments gives exit code 2.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) return 2;
    const int seconds = QString::fromLatin1(argv[1]).toInt();
    const size_t wanted = size_t(QString::fromLatin1(argv[2]).toInt());
    ScreensVistrelBrowser browser;
    std::vector<std::unique_ptr<ScreensClient>> clients;
    bool resolving = false;
    int answered = 0;
    browser.setOnChange([&](const std::vector<ScreensVistrelBrowser::Found>& list) {
        QStringList names;
        for (const auto& f : list) names << f.name;
        std::printf("found %s\n", qPrintable(names.join(u',')));
        // Output into a pipe is buffered, so without the flush a reader would see the line late.
        std::fflush(stdout);
        // The list can change again while answers are pending; `resolving` keeps that from
        // starting a second round. With WANTED at 0 nothing is resolved and the list is just
        // watched.
        if (resolving || wanted == 0 || list.size() < wanted) return;
        resolving = true;
        // Fixed here, as the list may hold more than WANTED and may change later.
        const int total = int(list.size());
        for (const auto& f : list) {
            auto clock = std::make_shared<QElapsedTimer>();
            clock->start();
            // The service and its timer are copied because the answer can come after this loop has
            // ended.
            browser.resolve(f, 3, [&, f, clock, total](std::optional<QUrl> url) {
                std::printf("resolved %s %s %lld\n", qPrintable(f.name), url ? qPrintable(url->toString()) : "none",
                            clock->elapsed());
                std::fflush(stdout);
                if (!url) {
                    if (++answered == total) app.quit();
                    return;
                }
                // Kept in the vector so that the client outlives its request.
                clients.push_back(std::make_unique<ScreensClient>(*url));
                clients.back()->health([&, total](ScreensOutcome<ScreensClient::HealthReply> r) {
                    std::printf("health %s\n", r.ok() ? qPrintable(r.value().health.app) : qPrintable(r.failure().message));
                    std::fflush(stdout);
                    if (++answered == total) app.quit();
                });
            });
        }
    });
    browser.start();
    QTimer states;
    QObject::connect(&states, &QTimer::timeout, [&] {
        std::printf("state %s\n", qPrintable(browser.stateText()));
        std::fflush(stdout);
    });
    states.start(1000);
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    browser.stop();
    return 0;
}
