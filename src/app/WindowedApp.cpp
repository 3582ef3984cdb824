#include "app/WindowedApp.h"

#include <QApplication>
#include <QDir>

#include "app/AppFolders.h"
#include "app/DemoShow.h"
#include "control/ControlPairing.h"
#include "keys/KeyShortcutStore.h"
#include "keys/LumoraShortcut.h"
#include "store/ShowStore.h"
#include "ui/AppWindows.h"
#include "ui/MainWindow.h"
#include "ui/Palette.h"

namespace lumora {

int runWindowedApp(int argc, char** argv, bool demo) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumora"));
    applyDarkAppearance(app);

    ShowStore::Options options;
    if (!demo) options.fileURL = showFilePath();
    ShowStore store(std::move(options));
    if (demo) makeDemoShow(store);
    // A demo run keeps the catalogue's own keys, unsaved.
    KeyShortcutStore keys(lumora_shortcuts::catalog(), demo ? nullptr : &store.settings(),
                          QStringLiteral("keyboardShortcuts"));
    ControlPairing pairing(demo ? QString() : QDir(ShowStore::appSupportFolder()).filePath(QStringLiteral("pairing.json")));

    AppWindows windows(&store);
    WindowEnvironment env;
    env.openWindow = [&windows](const QString& id) { windows.open(id); };
    env.openSettings = [&windows] { windows.openSettings(); };
    env.store = &store;
    env.keys = &keys;
    env.pairing = &pairing;
    MainWindow window(env);
    window.show();
    const int status = app.exec();
    store.saveAndWait();
    return status;
}

}  // namespace lumora
