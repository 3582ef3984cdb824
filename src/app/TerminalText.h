#pragma once

#include <QString>

namespace lumora::CLI {

// Names and labels heard on the network, made safe to print: every control character (C0, DEL
// and C1, escape included), every format character (bidirectional controls, zero-width ones) and
// the line and paragraph separators become U+FFFD, so no peer can move the cursor, recolour the
// terminal or make a line read in another order.
QString terminalSafe(const QString& text);

}  // namespace lumora::CLI
