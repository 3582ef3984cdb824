// Pairs a link with one screens app, then points it at a second app that names the same host on
// another port, then back, for link_wire_peer_test.sh; each move is made from inside the link's
// own change signal, as a window's slot may:
//   screens_link_wire_peer SECONDS FIRST_PORT SECOND_PORT FIRST_LOG
// prints "status <kind> <port>" on each change and "done" at the end.
#include <cstdio>

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include "dmx/UptimeClock.h"
#include "screens/VistrelLink.h"
#include "screens/VistrelTokens.h"
#include "store/StoreTasks.h"

using namespace lumora;
using Kind = VistrelLink::Status::Kind;

namespace {

// The newest pairing code the app logged.
QString loggedCode(const QString& path) {
    QFile f(path);
    QString code;
    if (!f.open(QIODevice::ReadOnly)) return code;
    while (!f.atEnd()) {
        const QJsonObject line = QJsonDocument::fromJson(f.readLine()).object();
        if (line.contains(QStringLiteral("code"))) code = line.value(QStringLiteral("code")).toString();
    }
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 5) return 2;
    const int seconds = QString::fromLatin1(argv[1]).toInt();
    const QString first = QStringLiteral("127.0.0.1:") + QString::fromLatin1(argv[2]);
    const QString second = QStringLiteral("127.0.0.1:") + QString::fromLatin1(argv[3]);
    const QString firstLog = QString::fromLocal8Bit(argv[4]);
    VistrelSettings settings = VistrelSettings::defaults();
    settings.place = VistrelSettings::Place::otherMac;
    settings.address = first;
    settings.startWithLumora = false;
    QtTaskScheduler tasks;
    SystemUptimeClock clock;
    VistrelLink::Services s;
    s.settingsStore = std::make_shared<MemoryVistrelSettings>(settings);
    s.tokens = std::make_shared<MemoryVistrelTokens>();
    s.tasks = &tasks;
    s.clock = &clock;
    s.hostName = QStringLiteral("Front of House");
    s.timing.health = 0.3;
    s.timing.retry = 0.2;
    s.timing.retryMax = 0.5;
    s.timing.healthWithEvents = 0.3;
    VistrelLink link(std::move(s));

    enum class Step { pairFirst, toSecond, backToFirst, done } step = Step::pairFirst;
    const auto port = [&] { return link.baseURL() ? link.baseURL()->port() : 0; };
    QObject::connect(&link, &VistrelLink::statusChanged, [&] {
        static const char* const kinds[] = {"versionMismatch", "off", "connecting", "connected", "needsPairing", "notFound"};
        std::printf("status %s %d\n", kinds[int(link.status().kind())], port());
        std::fflush(stdout);
        const Kind kind = link.status().kind();
        if (step == Step::pairFirst && kind == Kind::needsPairing) {
            link.askForCode();
        } else if (step == Step::pairFirst && kind == Kind::connected) {
            step = Step::toSecond;
            link.useAddress(second);
        } else if (step == Step::toSecond && kind == Kind::needsPairing) {
            step = Step::backToFirst;
            link.useAddress(first);
        } else if (step == Step::backToFirst && kind == Kind::connected) {
            step = Step::done;
            std::printf("done\n");
            std::fflush(stdout);
            app.quit();
        }
    });
    QObject::connect(&link, &VistrelLink::pairingChanged, [&] {
        if (link.pairing().kind == VistrelLink::PairingKind::codeShowing) link.pair(loggedCode(firstLog));
    });
    link.start();
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    link.stop();
    return step == Step::done ? 0 : 1;
}
