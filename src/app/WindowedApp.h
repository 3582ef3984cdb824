#pragma once

namespace lumora {

// The windowed console: the show store and the main window in the dark appearance, until the
// application controller takes over building the services. `demo` keeps the show in memory.
int runWindowedApp(int argc, char** argv, bool demo);

}  // namespace lumora
