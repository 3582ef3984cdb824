// Runs a link that follows a screens app by its Bonjour name, for link_bonjour_peer_test.sh:
//   screens_link_bonjour_peer SECONDS NAME
// prints "status <kind> <base URL>" on each change of either, and ends after SECONDS.
#include <cstdio>

#include <QCoreApplication>
#include <QTimer>

#include "dmx/UptimeClock.h"
#include "screens/AvahiVistrelBrowser.h"
#include "screens/VistrelLink.h"
#include "screens/VistrelTokens.h"
#include "store/StoreTasks.h"

using namespace lumora;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The exit code 2 tells the script of a wrong call.
    if (argc != 3) return 2;
    const int seconds = QString::fromLatin1(argv[1]).toInt();
    VistrelSettings settings = VistrelSettings::defaults();
    settings.place = VistrelSettings::Place::otherMac;
    settings.serviceName = QString::fromUtf8(argv[2]);
    settings.startWithLumora = false;
    // The link gets plain pointers to the scheduler and the clock, so both are declared before it
    // and outlive it.
    QtTaskScheduler tasks;
    SystemUptimeClock clock;
    VistrelLink::Services s;
    s.settingsStore = std::make_shared<MemoryVistrelSettings>(settings);
    s.tokens = std::make_shared<MemoryVistrelTokens>();
    s.browser = std::make_shared<AvahiVistrelBrowser>();
    s.tasks = &tasks;
    s.clock = &clock;
    s.hostName = QStringLiteral("Front of House");
    s.timing.health = 0.3;
    s.timing.retry = 0.2;
    s.timing.retryMax = 0.5;
    s.timing.healthWithEvents = 0.3;
    VistrelLink link(std::move(s));
    const auto print = [&] {
        // Indexed by the number of the status kind, so the order must match the enum's; a kind
        // added there needs its word here.
        static const char* const kinds[] = {"versionMismatch", "off", "connecting", "connected", "needsPairing", "notFound"};
        std::printf("status %s %s\n", kinds[int(link.status().kind())],
                    link.baseURL() ? qPrintable(link.baseURL()->toString()) : "none");
        // Output to a pipe is held back in blocks, and the script would see the lines late without
        // this flush.
        std::fflush(stdout);
    };
    // Both signals are connected before start(), so that the first change is printed too. One
    // event that changes status and URL may print two lines.
    QObject::connect(&link, &VistrelLink::statusChanged, print);
    QObject::connect(&link, &VistrelLink::baseURLChanged, print);
    link.start();
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    link.stop();
    return 0;
}
