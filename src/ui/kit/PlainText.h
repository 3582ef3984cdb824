#pragma once

#include <QString>

namespace lumora {

// A name that came from outside (a node, a peer, another source): control characters removed and
// cut to `maxChars` characters with "…", so it can never break a line or a layout.
QString outsideName(const QString& text, int maxChars = 64);

// A help text shown exactly as written: Qt takes a tooltip that looks like markup for markup, so
// the text goes in escaped, its line breaks as breaks.
QString plainToolTip(const QString& text);

// A name shown in a menu exactly as typed: Qt takes a single "&" for the mnemonic's mark.
QString menuText(const QString& text);

}  // namespace lumora
