// The running console (the demo, offscreen) opens the Subscriptions window as root, with nothing
// about the web engine's sandbox in its environment, as View ▸ Subscriptions… does: the window shows
// its page (here the console's own, since the namespace has no way out) and the console goes on.
// It then says "window up" and waits to be ended; SubscriptionRootPeerTest.sh judges the rest.
#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include "app/WindowedApp.h"
#include "ui/kit/WindowEnvironment.h"
#include "ui/subscriptions/SubscriptionBrowserView.h"

namespace {

lumora::SubscriptionBrowserView* shownBrowser() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            if (auto* view = w->findChild<lumora::SubscriptionBrowserView*>()) return view;
    return nullptr;
}

void run(const lumora::WindowEnvironment& env) {
    if (!env.openWindow) {
        qCritical().noquote() << "FAIL: the console has no way to open a window";
        return QCoreApplication::exit(1);
    }
    env.openWindow(QStringLiteral("subscriptions"));
    lumora::SubscriptionBrowserView* view = nullptr;
    const bool shown = QTest::qWaitFor([&] {
        view = shownBrowser();
        // A page of the site with its title, or the console's own in its place.
        return view && (!view->shownView() || !view->shownView()->title().isEmpty());
    }, 60000);
    if (!shown) {
        qCritical().noquote() << "FAIL: the Subscriptions window shows no page";
        return QCoreApplication::exit(1);
    }
    QTest::qWait(500);
    const QString shots = qEnvironmentVariable("LUMORA_PEER_SHOTS");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        view->window()->grab().save(shots + QStringLiteral("/subscriptions-root.png"));
    }
    qInfo().noquote() << "window up";
}

}  // namespace

int main(int argc, char** argv) {
    return lumora::runWindowedApp(argc, argv, true, [](const lumora::WindowEnvironment& env) {
        QTimer::singleShot(1000, [env] { run(env); });
    });
}
