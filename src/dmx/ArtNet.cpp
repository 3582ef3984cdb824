/*
 * Builds and reads Art-Net packets as plain byte buffers, without sockets or kept state. The
 * builders start from a common 12-byte header and fill up to fixed offsets. The parsers ask
 * artNetKind what a packet is and check its length before they read fields, giving none when
 * either does not fit. Both directions use one opcode table, and a port address travels as a net
 * byte and a low byte holding sub-net and universe.
 */
#include "dmx/ArtNet.h"

#include <algorithm>
#include <cstring>

#include <QJsonObject>
#include <QStringList>

#include "dmx/WireText.h"
#include "model/json/Json.h"

namespace lumora::ArtNet {

namespace {

// The closing zero is part of the ID and is copied and compared with the rest.
constexpr uint8_t kID[8] = {'A', 'r', 't', '-', 'N', 'e', 't', 0};

// The one table of the opcodes this console speaks, both ways.
struct OpCode {
    Kind kind;
    uint16_t code;
};
constexpr OpCode kOpCodes[] = {
    {Kind::poll, 0x2000},       {Kind::pollReply, 0x2100},  {Kind::dmx, 0x5000}, {Kind::todRequest, 0x8000},
    {Kind::todData, 0x8100},    {Kind::todControl, 0x8200}, {Kind::rdm, 0x8300},
};

uint16_t opCode(Kind kind) {
    for (const auto& op : kOpCodes)
        if (op.kind == kind) return op.code;
    // A kind without a row in the table, such as Kind::other, gives 0.
    return 0;
}

// The opcode goes low byte first, so 0x2000 is sent as 00 20, while the protocol version 14 after
// it goes high byte first.
void appendHeader(Bytes& out, Kind kind) {
    out.insert(out.end(), std::begin(kID), std::end(kID));
    const uint16_t op = opCode(kind);
    out.push_back(uint8_t(op));
    out.push_back(uint8_t(op >> 8));
    out.push_back(0x00);
    out.push_back(14);
}

// Reads without a bounds check; each caller has tested the packet's length first.
uint16_t be16(ByteView d, size_t i) { return uint16_t(d[i] << 8 | d[i + 1]); }

// Net from byte 21, sub-net and universe from the byte given.
PortAddress addressAt(ByteView d, size_t lowByte) { return {uint16_t((d[21] & 0x7F) << 8 | d[lowByte])}; }

}  // namespace

QString PortAddress::description() const {
    return QStringLiteral("%1:%2:%3").arg(net()).arg(subNet()).arg(universe());
}

QJsonValue toJson(const PortAddress& a) { return QJsonObject{{QStringLiteral("value"), int(a.value)}}; }

PortAddress portAddressFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    return {uint16_t(json::required(o, QStringLiteral("value"), [](const QJsonValue& x) {
        const int n = json::toInt(x);
        // Checked before the cast to 16 bits, which would otherwise turn 65536 into 0.
        if (n < 0 || n > 0xFFFF) json::fail(QStringLiteral("is out of range"));
        return n;
    }))};
}

// Joins IP, bind index and first output, so nodes that share an IP can still be told apart. A node
// without outputs ends in the separator.
QString Node::identity() const {
    const QString dot = QStringLiteral("\u00B7");
    return ip + dot + QString::number(bindIndex) + dot + (outputs.empty() ? QString() : outputs.front().description());
}

Bytes artNetHeader(Kind kind) {
    Bytes out;
    out.reserve(12);
    appendHeader(out, kind);
    return out;
}

Bytes makeArtPoll() {
    Bytes out = artNetHeader(Kind::poll);
    out.push_back(0x02);
    out.push_back(0x10);
    return out;
}

void writeArtDmx(Bytes& out, ByteView values, uint16_t address, uint8_t sequence, uint8_t physical) {
    const size_t count = std::min<size_t>(values.size(), 512);
    // The length is even and at least 2: no values give 2, 3 give 4, and 600 are cut to 512.
    const size_t n = std::max<size_t>(2, count + (count & 1));
    // Every byte written in place: the buffer is kept from frame to frame, and a byte at a time
    // costs more than the 512 values.
    out.resize(18 + n);
    uint8_t* const p = out.data();
    std::copy(std::begin(kID), std::end(kID), p);
    const uint16_t op = opCode(Kind::dmx);
    const uint8_t rest[10] = {uint8_t(op), uint8_t(op >> 8), 0x00, 14, sequence, physical, uint8_t(address),
                              uint8_t(address >> 8), uint8_t(n >> 8), uint8_t(n)};
    std::copy(std::begin(rest), std::end(rest), p + 8);
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (count) std::memcpy(p + 18, values.data(), count);
    // A reused buffer can still hold the last frame's value here, since resize clears only bytes
    // it adds.
    if (n > count) std::memset(p + 18 + count, 0, n - count);
}

Bytes makeArtDmx(ByteView values, uint16_t address, uint8_t sequence, uint8_t physical) {
    Bytes out;
    writeArtDmx(out, values, address, sequence, physical);
    return out;
}

// One packet covers one net, taken from the first address; addresses on other nets, and those past
// 32, are left out. Nets 0, 1, 0 give two entries. The size is 56 bytes whatever the count: 24
// before the list and 32 for it.
Bytes makeArtTodRequest(const std::vector<PortAddress>& addresses) {
    const int net = addresses.empty() ? 0 : addresses.front().net();
    Bytes out;
    out.reserve(56);
    appendHeader(out, Kind::todRequest);
    out.resize(21, 0);
    out.push_back(uint8_t(net));
    out.push_back(0x00);
    Bytes low;
    for (const PortAddress& a : addresses)
        if (a.net() == net && low.size() < 32) low.push_back(uint8_t(a.value));
    out.push_back(uint8_t(low.size()));
    out.insert(out.end(), low.begin(), low.end());
    out.resize(56, 0);
    return out;
}

Bytes makeArtTodControl(uint16_t address) {
    Bytes out;
    out.reserve(24);
    appendHeader(out, Kind::todControl);
    out.resize(21, 0);
    // The address is split in two, 0x0123 becoming 01 here and 23 in the last byte; the mask drops
    // the top bit, which is not part of the net.
    out.push_back(uint8_t((address >> 8) & 0x7F));
    out.push_back(0x01);
    out.push_back(uint8_t(address));
    return out;
}

Bytes makeArtRdm(ByteView message, uint16_t address) {
    Bytes out;
    out.reserve(24 + message.size());
    appendHeader(out, Kind::rdm);
    out.push_back(0x01);
    // Pads after the byte just added, so that the net lands at 21, the low address byte at 23 and
    // the message at 24, where parseArtRdm reads them.
    out.resize(21, 0);
    out.push_back(uint8_t((address >> 8) & 0x7F));
    out.push_back(0x00);
    out.push_back(uint8_t(address));
    out.insert(out.end(), message.begin(), message.end());
    return out;
}

Kind artNetKind(ByteView d) {
    // Ten bytes cover the ID and the opcode, the only parts looked at here; the version is not
    // checked.
    if (d.size() < 10 || std::memcmp(d.data(), kID, 8) != 0) return Kind::other;
    const uint16_t code = uint16_t(d[9] << 8 | d[8]);
    for (const auto& op : kOpCodes)
        if (op.code == code) return op.kind;
    return Kind::other;
}

QString fixedText(ByteView d, size_t start, size_t length) {
    // Written as a subtraction so that a large start and length cannot wrap around; a field that
    // runs past the packet gives an empty string.
    if (start > d.size() || length > d.size() - start) return {};
    return wire::trimSpacesAndTabs(wire::decodeUntilNul(d.subspan(start, length)));
}

// Replies from 197 bytes on are taken. Fields beyond that have their own length tests, so a
// shorter reply leaves them at their fallback.
std::optional<Node> parsePollReply(ByteView d) {
    if (artNetKind(d) != Kind::pollReply || d.size() < 197) return std::nullopt;
    Node node;
    node.ip = QStringLiteral("%1.%2.%3.%4").arg(d[10]).arg(d[11]).arg(d[12]).arg(d[13]);
    // Net 1 and sub-net 2 give 0x0120; a port whose low four bits are 3 then becomes 0x0123.
    const uint16_t base = uint16_t((d[18] & 0x7F) << 8 | (d[19] & 0x0F) << 4);
    // Capped at 4 because each per-port field has four places; a larger count would read into the
    // next field.
    const size_t ports = std::min<size_t>(be16(d, 172), 4);
    for (size_t i = 0; i < ports; ++i) {
        if (!(d[174 + i] & 0x80)) continue;
        const PortAddress a{uint16_t(base + (d[190 + i] & 0x0F))};
        node.outputs.push_back(a);
        if (d.size() > 213 + i && (d[213 + i] & 0x80)) node.rdmOff.push_back(a);
    }
    // Six zero bytes count as no MAC and leave it unset. Otherwise each byte becomes two hex
    // digits, 10 giving "0a".
    if (d.size() >= 207 && std::any_of(d.begin() + 201, d.begin() + 207, [](uint8_t b) { return b != 0; })) {
        QStringList parts;
        for (size_t i = 201; i < 207; ++i) parts << QStringLiteral("%1").arg(d[i], 2, 16, QLatin1Char('0'));
        node.mac = parts.join(u':');
    }
    node.shortName = fixedText(d, 26, 18);
    node.longName = fixedText(d, 44, 64);
    node.report = fixedText(d, 108, 64);
    node.oem = be16(d, 20);
    node.rdmCapable = d[23] & 0x02;
    // Low byte first, unlike the OEM code above.
    node.esta = uint16_t(d[25] << 8 | d[24]);
    node.style = d.size() >= 201 ? d[200] : 0;
    node.bindIndex = d.size() >= 212 ? d[211] : 0;
    return node;
}

std::optional<Dmx> parseArtDmx(ByteView d) {
    if (artNetKind(d) != Kind::dmx || d.size() < 20) return std::nullopt;
    const size_t n = be16(d, 16);
    // The stated length must fit inside the packet; bytes after it are ignored.
    if (n < 2 || n > 512 || d.size() < 18 + n) return std::nullopt;
    Dmx dmx;
    dmx.address = {uint16_t((d[15] & 0x7F) << 8 | d[14])};
    dmx.sequence = d[12];
    dmx.slotValues.assign(d.begin() + 18, d.begin() + std::ptrdiff_t(18 + n));
    return dmx;
}

std::optional<TodData> parseTodData(ByteView d) {
    if (artNetKind(d) != Kind::todData || d.size() < 28) return std::nullopt;
    const size_t count = d[27];
    // Each UID takes six bytes, so a count of 3 needs 46 bytes in all. The count covers this
    // packet, and total is read from a field of its own.
    if (d.size() < 28 + 6 * count) return std::nullopt;
    TodData tod;
    tod.address = addressAt(d, 23);
    tod.total = be16(d, 24);
    tod.uids.reserve(count);
    for (size_t i = 0; i < count; ++i) tod.uids.push_back(RDMUID::read(&d[28 + 6 * i]));
    return tod;
}

std::optional<Rdm> parseArtRdm(ByteView d) {
    // At least 25 bytes, so the address bytes are there and the message from byte 24 is not empty.
    if (artNetKind(d) != Kind::rdm || d.size() < 25) return std::nullopt;
    auto packet = RDMPacket::fromBytes(d.subspan(24));
    if (!packet) return std::nullopt;
    return Rdm{addressAt(d, 23), std::move(*packet)};
}

}  // namespace lumora::ArtNet
