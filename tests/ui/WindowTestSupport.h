/*
 * Gathers what a window under test asks of the application into one object: a store, shortcut
 * keys, a pairing, a clock and callbacks that write to plain fields. A test hands env to the
 * window, assigns now to move time, and reads the counters and lists afterwards.
 */
#pragma once

#include <memory>

#include "control/ControlPairing.h"
#include "keys/KeyShortcutStore.h"
#include "keys/LumoraShortcut.h"
#include "support/QuietStore.h"
#include "ui/kit/WindowEnvironment.h"

namespace lumora::uitest {

// A quiet show store, the catalogue's own keys, an in-memory pairing and a clock the test moves.
struct Window {
    Window() {
        env.store = quiet.store.get();
        env.keys = &keys;
        env.pairing = &pairing;
        // The callbacks capture this, so a Window must stay where it was built.
        env.now = [this] { return now; };
        env.openWindow = [this](const QString& id) { opened << id; };
        env.openSettings = [this] { ++settingsOpened; };
        env.openSettingsTab = [this](const QString& tab) { settingsTabs << tab; };
        env.showAbout = [this] { ++aboutShown; };
    }
    ShowStore& store() { return *quiet.store; }

    test::QuietStore quiet;
    KeyShortcutStore keys{lumora_shortcuts::catalog(), nullptr, QStringLiteral("keyboardShortcuts")};
    ControlPairing pairing;
    Date now{800'000'000};
    QStringList opened;
    int settingsOpened = 0;
    QStringList settingsTabs;
    int aboutShown = 0;
    // Declared last, so it is destroyed before the members it points to.
    WindowEnvironment env;
};

}  // namespace lumora::uitest
