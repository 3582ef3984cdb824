#pragma once

#include <functional>

#include <QString>

#include "model/core/Date.h"

namespace lumora {

class ControlPairing;
class KeyShortcutStore;
class MidiBeatInput;
class MidiFeedbackPort;
class ShowStore;

// The services the settings window's tabs read and change; a missing one leaves its part empty.
struct SettingsEnvironment {
    ShowStore* store = nullptr;
    KeyShortcutStore* keys = nullptr;
    ControlPairing* pairing = nullptr;
    MidiBeatInput* midi = nullptr;
    MidiFeedbackPort* midiFeedback = nullptr;
    std::function<void(const QString& id)> openWindow;
    std::function<Date()> now = [] { return Date::now(); };
};

}  // namespace lumora
