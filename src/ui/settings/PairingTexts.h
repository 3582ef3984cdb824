#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "control/ControlPairing.h"
#include "control/ListenAddress.h"
#include "dmx/NetworkInterface.h"
#include "model/core/Date.h"

namespace lumora::pairing_texts {

inline constexpr int kControlPort = 51770;

// Who can reach the control API where it listens: controllers on the network, only programs on
// this computer (the demo listens on 127.0.0.1 alone), or no one (it isn't listening).
enum class Reach { network, thisComputer, nowhere };
Reach reach(const ListenAddress& listening);

// Where a controller reaches this computer: listening on every address, the first interface with a
// broadcast address, else "this computer"; listening on one address, that one; then ":" and the
// port. "Not listening" when it isn't.
QString address(const std::vector<NetworkInterface>& interfaces, const ListenAddress& listening = {});
// Whole seconds until the code expires, rounded up; 0 or below: no code on show.
int secondsLeft(const ControlPairing::Code& code, Date now);
// Six characters as "123 456"; anything else as stored.
QString spacedCode(const QString& code);
QString codeCaption(const ControlPairing::Code& code);
QString secondsText(int left);
QString pairedLine(const ControlPairing::Client& client, Date now);

// What Orvane does and how it reaches the console: by itself while the console is announced on the
// network (Bonjour), else by the address shown below the text; from this computer only, or not at
// all, when the control API listens no further.
QString intro(bool announced, Reach reach = Reach::network);
inline const QString offer =
    QStringLiteral("Pairing another computer usually starts from Orvane; a code can be shown from here too.");
inline const QString nothingPaired = QStringLiteral("Nothing paired yet.");

}  // namespace lumora::pairing_texts
