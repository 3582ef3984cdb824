#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QStringList>

class QWidget;

#include "control/ListenAddress.h"
#include "model/core/Date.h"

namespace lumora {

class ControlPairing;
class KeyShortcutStore;
class MidiBeatInput;
class MidiFeedbackPort;
class ShowStore;
class SubscriptionBrowser;
class UndoRegistrar;
class VistrelLink;

// The services the settings window's tabs read and change; a missing one leaves its part empty.
struct SettingsEnvironment {
    ShowStore* store = nullptr;
    KeyShortcutStore* keys = nullptr;
    ControlPairing* pairing = nullptr;
    MidiBeatInput* midi = nullptr;
    MidiFeedbackPort* midiFeedback = nullptr;
    VistrelLink* screens = nullptr;  // none: the Screens tab says there is no link
    std::function<void(const QString& id)> openWindow;
    // Whether controllers on the network find the console by themselves (Bonjour); none: they do.
    std::function<bool()> announced;
    // The history the room and stage edits join; none: the show's own.
    std::shared_ptr<UndoRegistrar> undo;
    std::function<Date()> now = [] { return Date::now(); };
    // Where the control API listens, for the Orvane tab; none: on every address, port 51770.
    std::function<ListenAddress()> listening;
    // Asks for media folders to add; none: the standard folder chooser.
    std::function<QStringList(QWidget* parent)> chooseFolders;
    // The subscription browser, made when first asked for; none: the Media tab leaves its block out.
    std::function<SubscriptionBrowser*()> subscriptions;
};

}  // namespace lumora
