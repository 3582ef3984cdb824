#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "model/core/Date.h"

namespace lumora {

class ControlPairing;
class KeyShortcutStore;
class RDMManager;
class ShowStore;
class VistrelLink;
struct StagePreviewSource;

// What the application puts on its main window: the services every view below it reads.
struct WindowEnvironment {
    ShowStore* store = nullptr;
    KeyShortcutStore* keys = nullptr;         // none: no keys anywhere
    ControlPairing* pairing = nullptr;        // none: no pairing banner
    RDMManager* rdm = nullptr;                // none: the patch window's RDM tab finds nothing
    VistrelLink* screens = nullptr;           // none: no screens pill
    // The screens app's output pictures for the stage's screens; none: no live pictures.
    std::shared_ptr<StagePreviewSource> stagePreviews;
    std::function<void()> openSettings;       // the settings window
    std::function<void(const QString& tab)> openSettingsTab;  // the settings window at one tab ("Keyboard")
    std::function<void()> showAbout;          // what the program is, its version
    std::function<void(const QString& id)> openWindow;  // "busking", "draw-room", "subscriptions"
    std::function<Date()> now = [] { return Date::now(); };  // the banners' clock
};

}  // namespace lumora
