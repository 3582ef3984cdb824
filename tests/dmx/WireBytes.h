/*
 * Builds the bytes of expected packets from hex text, ASCII or joined parts, and turns bytes and
 * QStrings back into text that a failed test can print.
 */
#pragma once

#include <initializer_list>
#include <ostream>
#include <string_view>

#include <QString>

#include "dmx/Bytes.h"

namespace lumora::test {

// "01 18 0a" → {0x01, 0x18, 0x0A}; spaces and line breaks between bytes are ignored.
inline Bytes hex(std::string_view text) {
    Bytes out;
    // -1 means that no high digit is waiting. In "0a" the 0 waits, then 0 << 4 | 10 gives 0x0A; a
    // single digit left at the end is dropped.
    int high = -1;
    for (char c : text) {
        int v;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        else continue;
        if (high < 0) high = v;
        else {
            out.push_back(uint8_t(high << 4 | v));
            high = -1;
        }
    }
    return out;
}

inline Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes ascii(std::string_view text) { return Bytes(text.begin(), text.end()); }

inline QString hexText(const Bytes& b) {
    QString s;
    for (uint8_t x : b) s += QStringLiteral("%1 ").arg(x, 2, 16, QLatin1Char('0'));
    return s.trimmed();
}

}  // namespace lumora::test

// Readable failure messages for texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
