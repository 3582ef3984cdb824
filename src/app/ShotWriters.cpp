/*
 * Builds the stage view or the whole main window over a given store and writes it at a fixed size,
 * so that picture groups share one framing.
 */
#include "app/ShotWriters.h"

#include <memory>

#include "control/ControlPairing.h"
#include "keys/KeyShortcutStore.h"
#include "keys/LumoraShortcut.h"
#include "store/ShowStore.h"
#include "ui/kit/Snapshot.h"
#include "ui/kit/WindowEnvironment.h"
#include "ui/main/MainView.h"

namespace lumora {

void writeStageShot(ShowStore& store, const QString& folder, const QString& name, StageCamera::Mode mode, StageDrawTool tool,
                    std::optional<View3D> walker) {
    auto view = std::make_unique<StageView>(&store, true);
    view->setMode(mode);
    view->setTool(tool);
    view->setInteractive(true);
    // None given leaves the view's own walker as it is.
    if (walker) view->setWalker(walker);
    writeSnapshot(std::move(view), name, folder, 1100, 650);
}

void writeWindowShot(ShowStore& store, const QString& folder, const QString& name, bool editingLayout) {
    // Both are locals so that they outlast the view, whose environment holds plain pointers to
    // them.
    KeyShortcutStore keys(lumora_shortcuts::catalog(), nullptr, QStringLiteral("keyboardShortcuts"));
    ControlPairing pairing;
    WindowEnvironment env;
    env.store = &store;
    env.keys = &keys;
    env.pairing = &pairing;
    writeSnapshot(std::make_unique<MainView>(env, editingLayout), name, folder, 1440, 900);
}

}  // namespace lumora
