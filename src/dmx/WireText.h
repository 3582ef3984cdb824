#pragma once

#include <QByteArray>
#include <QString>

#include "dmx/Bytes.h"

// Texts that cross the wire: fixed-size fields read leniently, texts cut to a byte limit.
namespace lumora::wire {

// UTF-8 of `text`, cut to at most `maxBytes` without splitting a character.
QByteArray utf8Prefix(const QString& text, qsizetype maxBytes);

// The bytes up to the first 0x00 (or all of them) as UTF-8, invalid sequences replaced by U+FFFD.
QString decodeUntilNul(ByteView bytes);

// Without leading and trailing space separators and tabs; line breaks stay.
QString trimSpacesAndTabs(const QString& text);

// Without control characters: names from the network reach the windows, logs and terminals.
QString printable(const QString& text);

// Ascending order of texts in which runs of digits compare by their value ("10.0.0.9" < "10.0.0.10").
bool naturalLess(const QString& a, const QString& b);

}  // namespace lumora::wire
