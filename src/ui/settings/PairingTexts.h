#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "control/ControlPairing.h"
#include "dmx/NetworkInterface.h"
#include "model/core/Date.h"

namespace lumora::pairing_texts {

inline constexpr int kControlPort = 51770;

// Where a controller reaches this computer: the first interface with a broadcast address, else
// "this computer"; then ":" and the control port.
QString address(const std::vector<NetworkInterface>& interfaces);
// Whole seconds until the code expires, rounded up; 0 or below: no code on show.
int secondsLeft(const ControlPairing::Code& code, Date now);
// Six characters as "123 456"; anything else as stored.
QString spacedCode(const QString& code);
QString codeCaption(const ControlPairing::Code& code);
QString secondsText(int left);
QString pairedLine(const ControlPairing::Client& client, Date now);

// What Orvane does and how it reaches the console: by itself while the console is announced on the
// network (Bonjour), else by the address shown below the text.
QString intro(bool announced);
inline const QString offer =
    QStringLiteral("Pairing another computer usually starts from Orvane; a code can be shown from here too.");
inline const QString nothingPaired = QStringLiteral("Nothing paired yet.");

}  // namespace lumora::pairing_texts
