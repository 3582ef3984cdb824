/*
 * Turns typed words into numbers and bytes, refusing anything that does not read completely
 * instead of taking the part that does. `readHex` handles the UID halves and the PID with a limit
 * for each, while the data goes digit by digit because its length matters and its value has no
 * single limit. `isDottedQuad` stands apart and checks an address without converting it.
 */
#include "app/HexArguments.h"

#include <QStringList>

namespace lumora::CLI {

namespace {

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<uint64_t> readHex(QStringView text, uint64_t max) {
    bool negative = false;
    if (text.startsWith(u'+') || text.startsWith(u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty()) return std::nullopt;
    uint64_t value = 0;
    for (QChar c : text) {
        const int d = hexDigit(c);
        if (d < 0) return std::nullopt;
        // Checks before multiplying, so `value` cannot overflow; the first test keeps `max - d`
        // from wrapping below zero. With max 0xFFFF, 0x0FFF followed by F passes, as (65535 − 15)
        // / 16 = 4095, but a fifth digit after 0xFFFF is refused.
        if (uint64_t(d) > max || value > (max - uint64_t(d)) / 16) return std::nullopt;
        value = value * 16 + uint64_t(d);
    }
    // "-0" reads as 0, "-1" is refused.
    if (negative && value != 0) return std::nullopt;
    return value;
}

std::optional<RdmArguments> readRdmArguments(const QString& uidText, const QString& pidText, const QString& dataText) {
    RdmArguments out;

    const QStringList pieces = uidText.split(':', Qt::SkipEmptyParts);
    if (pieces.size() != 2) return std::nullopt;
    const auto manufacturer = readHex(pieces[0], 0xFFFF);
    const auto device = readHex(pieces[1], 0xFFFFFFFF);
    if (!manufacturer || !device) return std::nullopt;
    out.manufacturer = uint16_t(*manufacturer);
    out.device = uint32_t(*device);

    QString pid = pidText;
    // `readHex` refuses the letter x, so the prefix has to go first.
    pid.remove(QStringLiteral("0x"));
    const auto pidValue = readHex(pid, 0xFFFF);
    if (!pidValue) return std::nullopt;
    out.pid = uint16_t(*pidValue);

    QStringView data(dataText);
    if (data.startsWith(u"0x")) data = data.mid(2);
    // Counted in digits: 462 of them make the 231 bytes allowed. Empty text passes and gives no
    // data.
    if (data.size() % 2 != 0 || data.size() / 2 > maxRdmData) return std::nullopt;
    for (qsizetype i = 0; i < data.size(); i += 2) {
        const int hi = hexDigit(data[i]);
        const int lo = hexDigit(data[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.data.push_back(uint8_t(hi * 16 + lo));
    }
    return out;
}

bool isDottedQuad(const QString& text) {
    const QStringList parts = text.split(u'.');
    // Empty parts are kept by this split, so "1..2.3" counts as four and fails on the empty one
    // below.
    if (parts.size() != 4) return false;
    for (const QString& part : parts) {
        // At most three digits, so `toInt` cannot overflow; a lone "0" passes, "00" and "01" do
        // not.
        if (part.isEmpty() || part.size() > 3 || (part.size() > 1 && part[0] == u'0')) return false;
        for (const QChar c : part)
            if (c < u'0' || c > u'9') return false;
        if (part.toInt() > 255) return false;
    }
    return true;
}

}  // namespace lumora::CLI
