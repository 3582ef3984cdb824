#pragma once

#include <functional>

#include "ui/busking/BuskingDevices.h"
#include "ui/kit/WindowEnvironment.h"
#include "ui/settings/SettingsEnvironment.h"

namespace lumora {

class AppController;
class AppWindows;

// What the windows are given of the controller's services: the main window's, the settings
// window's and the busking window's. `subscriptions` makes the subscription browser when first
// asked for (none: the Media tab leaves its block out).
struct WindowServices {
    WindowEnvironment window;
    SettingsEnvironment settings;
    BuskingDevices busking;
};
WindowServices windowServices(AppController& controller, AppWindows& windows, std::function<SubscriptionBrowser*()> subscriptions);

// The windowed console: the show store and the main window in the dark appearance, until the
// application controller takes over building the services. `demo` keeps the show in memory.
// `shown`, when given, is called once the main window shows, with what the windows were given (the
// console's own peer tests drive it from there).
int runWindowedApp(int argc, char** argv, bool demo, const std::function<void(const WindowEnvironment&)>& shown = {});

}  // namespace lumora
