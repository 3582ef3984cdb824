/*
 * Converts RDM UIDs to and from text, six wire bytes and JSON, and supplies the console's own UID.
 * Text and JSON input is checked, but read takes its pointer as it is and needs six readable
 * bytes.
 */
#include "dmx/RDMUID.h"

#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>

#include "model/json/Json.h"
#include "model/show/SettingsStore.h"

namespace lumora {

QString RDMUID::text() const {
    return QStringLiteral("%1:%2")
        .arg(manufacturer, 4, 16, QLatin1Char('0'))
        .arg(device, 8, 16, QLatin1Char('0'))
        .toUpper();
}

// Surrounding whitespace is dropped and hex digits may be in either case, though text() writes
// upper case.
std::optional<RDMUID> RDMUID::fromText(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^([0-9A-Fa-f]{4}):([0-9A-Fa-f]{8})$"));
    const auto match = pattern.match(text.trimmed());
    if (!match.hasMatch()) return std::nullopt;
    return RDMUID{uint16_t(match.captured(1).toUInt(nullptr, 16)), uint32_t(match.captured(2).toUInt(nullptr, 16))};
}

RDMUID RDMUID::controller(SettingsStore& defaults) {
    const QString key = QStringLiteral("rdmControllerDeviceID");
    bool ok = false;
    // Read as 64 bits because device numbers above 0x7FFFFFFF do not fit a signed int. A missing
    // or unreadable value becomes 0 and leads to a new draw.
    uint32_t device = uint32_t(defaults.value(key).toLongLong(&ok));
    if (!ok) device = 0;
    if (device == 0) {
        // Never 0 and never 0xFFFFFFFF, the broadcast device number.
        device = QRandomGenerator::system()->bounded(4294967294u) + 1;
        defaults.setValue(key, qlonglong(device));
    }
    return {0x7FF0, device};
}

// 7FF0:0000002A becomes 7F F0 00 00 00 2A.
void RDMUID::appendTo(Bytes& out) const {
    out.push_back(uint8_t(manufacturer >> 8));
    out.push_back(uint8_t(manufacturer));
    out.push_back(uint8_t(device >> 24));
    out.push_back(uint8_t(device >> 16));
    out.push_back(uint8_t(device >> 8));
    out.push_back(uint8_t(device));
}

RDMUID RDMUID::read(const uint8_t* b) {
    // The casts come before the shifts because a plain byte is promoted to signed int, and 0x80 or
    // more shifted by 24 would reach its sign bit.
    return {uint16_t(b[0] << 8 | b[1]), uint32_t(b[2]) << 24 | uint32_t(b[3]) << 16 | uint32_t(b[4]) << 8 | b[5]};
}

QJsonValue toJson(const RDMUID& uid) {
    return QJsonObject{{QStringLiteral("manufacturer"), int(uid.manufacturer)},
                       {QStringLiteral("device"), qint64(uid.device)}};
}

RDMUID rdmUIDFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    // The range is checked on the 64-bit number before it is narrowed; otherwise 65536 would wrap
    // to manufacturer 0.
    const auto inRange = [](qint64 max) {
        return [max](const QJsonValue& x) {
            const qint64 n = json::toInt64(x);
            if (n < 0 || n > max) json::fail(QStringLiteral("is out of range"));
            return n;
        };
    };
    RDMUID uid;
    uid.manufacturer = uint16_t(json::required(o, QStringLiteral("manufacturer"), inRange(0xFFFF)));
    uid.device = uint32_t(json::required(o, QStringLiteral("device"), inRange(0xFFFFFFFFLL)));
    return uid;
}

}  // namespace lumora
