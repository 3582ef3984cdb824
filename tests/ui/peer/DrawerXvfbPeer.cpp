// The library drawer in a running console on a real X server (Xvfb with openbox), driven by real
// key events (xdotool) as a person drives it: a media folder of two pictures is indexed, then
// Ctrl+F opens the drawer, "blue" is typed, Down lights the find and Return puts it on the wall.
// The run then says "put up" and waits to be killed; drawer_xvfb_peer_test.sh asks GET /rig.
#include <functional>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include "XvfbPeerSteps.h"
#include "app/WindowedApp.h"
#include "media/search/LumoraMediaSearch.h"
#include "model/screens/ScreenTemplate.h"
#include "store/ShowStore.h"
#include "ui/kit/WindowEnvironment.h"
#include "ui/media/MediaDrawerView.h"

namespace lumora::drawerpeer {

using namespace xvfbpeer;

QWidget* mainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isWindow() && w->width() > 600) return w;
    return nullptr;
}

void run(const WindowEnvironment& env) {
    if (!check(env.store != nullptr, QStringLiteral("the console opened a show"))) return;
    ShowStore& store = *env.store;
    auto* search = dynamic_cast<LumoraMediaSearch*>(store.mediaSearch().get());
    if (!check(search != nullptr, QStringLiteral("the console has media search"))) return;

    const QString folder = QString::fromLocal8Bit(qgetenv("LUMORA_PEER_MEDIA"));
    QDir().mkpath(folder);
    for (const auto& [name, colour] : {std::pair{"Blue Sky", Qt::blue}, std::pair{"Red Fire", Qt::red}}) {
        QImage picture(320, 180, QImage::Format_RGB32);
        picture.fill(colour);
        picture.save(folder + u'/' + QString::fromLatin1(name) + QStringLiteral(".png"));
    }
    const ScreenLayout wall = screenTemplateLayout(ScreenTemplate::videoWall, store.show().stage);
    store.setScreens(wall.canvases, wall.outputs, wall.inputs);
    search->addFolders({folder});
    if (!check(QTest::qWaitFor([&] { return !search->running() && search->itemCount() >= 2; }, 30000),
               QStringLiteral("the media folder is indexed")))
        return;

    QWidget* window = mainWindow();
    if (!check(window != nullptr, QStringLiteral("the main window is up"))) return;
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window->winId())});
    QTest::qWait(300);
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+f")});
    MediaDrawerView* drawer = nullptr;
    if (!check(QTest::qWaitFor([&] { return (drawer = visibleWidget<MediaDrawerView>()) && drawer->searchField()->hasFocus(); }, 5000),
               QStringLiteral("Ctrl+F opens the drawer with the keyboard in its field")))
        return;
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("blue")});
    const auto names = [&] {
        QStringList out;
        for (const MediaSearchResult& r : drawer->found()) out << r.item.name;
        return out;
    };
    const bool found =
        QTest::qWaitFor([&] { return store.drawer().text() == QStringLiteral("blue") && names().value(0) == QStringLiteral("Blue Sky"); }, 5000);
    screenshot(QStringLiteral("drawer-typed.png"));
    if (!check(found, QStringLiteral("\"blue\" finds Blue Sky first (typed \"%1\", found %2)")
                          .arg(store.drawer().text(), names().join(QStringLiteral(", ")))))
        return;
    xdotool({QStringLiteral("key"), QStringLiteral("Down")});
    if (!check(QTest::qWaitFor([&] { return store.drawer().lit().has_value(); }, 3000), QStringLiteral("Down lights it")))
        return;
    screenshot(QStringLiteral("drawer-found.png"));
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    const QString sha = *store.drawer().lit();
    if (!check(QTest::qWaitFor([&] { return Backdrop::usesAsset(store.show().live.backdrops, sha); }, 15000),
               QStringLiteral("Return puts it on the wall")))
        return;
    screenshot(QStringLiteral("drawer-put-up.png"));
    qInfo().noquote() << "put up";
}

}  // namespace lumora::drawerpeer

int main(int argc, char** argv) {
    using namespace lumora::drawerpeer;
    return lumora::runWindowedApp(argc, argv, false, [](const lumora::WindowEnvironment& env) {
        QTimer::singleShot(0, [env] {
            run(env);
            // Waits for the test to ask the control API and kill it, unless a step failed.
            if (failures) QCoreApplication::exit(1);
        });
    });
}
