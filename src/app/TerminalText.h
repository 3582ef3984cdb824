#pragma once

#include <QString>

namespace lumora::CLI {

// Any text from outside (names and labels heard on the network, read from a fixture file), made
// safe to print. As on the wire (`wire::printable`), control characters are dropped: C0, DEL and
// C1, escape and line breaks among them. A terminal also drops every format character
// (bidirectional controls, zero-width ones, tags) and the line and paragraph separators, so no
// sender can move the cursor, recolour the terminal, break a line or make it read in another order.
QString terminalSafe(const QString& text);

}  // namespace lumora::CLI
