// The Output tab's nodes list on the real network: DMX output on, "Find Art-Net nodes" pressed, and
// the list read once a second (as the tab does) until the node named on the command line shows, for
// at most 15 s. Prints every line of the list; exits 0 when the node was listed, 1 otherwise.
// Usage: settings_nodes_peer "OLA peer — 169.254.10.1"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

#include "engine/LightingEngine.h"
#include "fixtures/FixtureLibrary.h"
#include "model/show/SettingsStore.h"
#include "store/ShowStore.h"
#include "ui/kit/Palette.h"
#include "ui/settings/OutputSettingsView.h"

using namespace lumora;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    applyDarkAppearance(app);
    if (argc < 2) return 2;
    const QString wanted = QString::fromUtf8(argv[1]);

    InMemorySettingsStore settings;
    ShowStore::Options options;
    options.library = std::make_unique<FixtureLibrary>(QDir::tempPath() + "/lumora-peer-profiles");
    ShowStore::Environment env;
    env.settings = &settings;
    ShowStore store(std::move(options), std::move(env));
    OutputSettings on = store.show().output;
    on.enabled = true;
    store.setOutputSettings(on);
    store.engine().start(store.show().output);

    OutputSettingsView view(&store);
    view.resize(640, 900);
    view.show();
    view.nodes()->findButton()->click();

    bool found = false;
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer check;
    check.setInterval(200);
    QObject::connect(&check, &QTimer::timeout, [&] {
        view.nodes()->refresh();
        found = view.nodes()->lines().contains(wanted);
        if (found || elapsed.elapsed() > 15000) app.quit();
    });
    check.start();
    app.exec();
    for (const QString& line : view.nodes()->lines()) std::printf("%s\n", line.toUtf8().constData());
    store.engine().stop();
    return found ? 0 : 1;
}
