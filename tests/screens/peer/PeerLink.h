#pragma once

#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonObject>

#include "FakeVistrel.h"
#include "dmx/UptimeClock.h"
#include "screens/VistrelLink.h"
#include "screens/VistrelTokens.h"
#include "store/StoreTasks.h"

namespace lumora::test {

// Runs the event loop until `done` holds, `seconds` at most.
template <class Done>
bool within(double seconds, Done done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < seconds * 1000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// A link on real timers and the system clock, talking to one fake screens app.
struct PeerLink {
    QtTaskScheduler tasks;
    SystemUptimeClock clock;
    std::shared_ptr<MemoryVistrelTokens> tokens = std::make_shared<MemoryVistrelTokens>();
    std::shared_ptr<VistrelLink> link;

    PeerLink(const FakeVistrel& app, VistrelSettings settings, VistrelLink::Services s = {}) {
        s.settingsStore = std::make_shared<MemoryVistrelSettings>(settings);
        s.tokens = tokens;
        s.tasks = &tasks;
        s.clock = &clock;
        s.hostName = QStringLiteral("Front of House");
        s.thisMacURL = app.url();
        link = std::make_shared<VistrelLink>(std::move(s));
    }
};

// Waits short enough that a fault cleared is noticed within a second.
inline VistrelLink::Timing brisk() {
    VistrelLink::Timing t;
    t.health = 0.2;
    t.retry = 0.1;
    t.retryMax = 0.3;
    t.healthWithEvents = 0.2;
    return t;
}

inline VistrelSettings onThisComputer() {
    VistrelSettings s = VistrelSettings::defaults();
    s.startWithLumora = false;
    s.preloadMedia = true;
    return s;
}

inline std::vector<QJsonObject> requestsTo(const FakeVistrel& app, const QString& method, const QString& path) {
    std::vector<QJsonObject> out;
    for (const auto& r : app.requests())
        if (r.value("method").toString() == method && r.value("path").toString() == path) out.push_back(r);
    return out;
}

}  // namespace lumora::test
