/*
 * Reads the steady clock's time since its epoch as fractional seconds.
 */
#include "dmx/UptimeClock.h"

#include <chrono>

namespace lumora {

double SystemUptimeClock::uptime() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace lumora
