#pragma once

#include <QString>

namespace lumora::CLI {

// Names and labels heard on the network, made safe to print: every control character (C0, DEL
// and C1, escape included) becomes U+FFFD, so no peer can move the cursor or recolour the terminal.
QString terminalSafe(const QString& text);

}  // namespace lumora::CLI
