#pragma once

#include <functional>

namespace lumora {

struct WindowEnvironment;

// The windowed console: the show store and the main window in the dark appearance, until the
// application controller takes over building the services. `demo` keeps the show in memory.
// `shown`, when given, is called once the main window shows, with what the windows were given (the
// console's own peer tests drive it from there).
int runWindowedApp(int argc, char** argv, bool demo, const std::function<void(const WindowEnvironment&)>& shown = {});

}  // namespace lumora
