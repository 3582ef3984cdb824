/*
 * Reads the machine's IPv4 interfaces and works out what the output needs from them: a broadcast
 * address, the interface to prefer and the addresses to join multicast groups on. all() passes
 * each system entry through fromEntry(), which asks broadcastOf() for the broadcast address;
 * preferred() and joinAddresses() work on a finished list and ask the system nothing. An interface
 * with two IPv4 addresses gives two elements with the same name.
 */
#include "dmx/NetworkInterface.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>

#include <QStringList>

namespace lumora {

namespace {
QString dotted(const sockaddr* sa) {
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(sa);
    if (!inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) return {};
    return QString::fromLatin1(text);
}
}  // namespace

std::vector<NetworkInterface> NetworkInterface::all() {
    std::vector<NetworkInterface> out;
    ifaddrs* list = nullptr;
    // A failed query looks the same as a machine without interfaces.
    if (getifaddrs(&list) != 0) return out;
    for (const ifaddrs* e = list; e; e = e->ifa_next)
        if (auto i = fromEntry(*e)) out.push_back(std::move(*i));
    // The elements hold their own copies of the texts, so the system's list can go.
    freeifaddrs(list);
    return out;
}

std::optional<NetworkInterface> NetworkInterface::fromEntry(const ifaddrs& e) {
    // The system lists an interface once for each address, of other families too, and an entry may
    // have no address at all.
    if (!e.ifa_addr || e.ifa_addr->sa_family != AF_INET) return std::nullopt;
    if (!(e.ifa_flags & IFF_UP) || (e.ifa_flags & IFF_LOOPBACK)) return std::nullopt;
    NetworkInterface i;
    i.name = QString::fromLocal8Bit(e.ifa_name);
    i.address = dotted(e.ifa_addr);
    i.netmask = e.ifa_netmask ? dotted(e.ifa_netmask) : QStringLiteral("255.255.255.0");
    // The flag has to be checked first: on Linux the same field holds the peer's address on a
    // point-to-point link.
    if (e.ifa_flags & IFF_BROADCAST) {
        std::optional<QString> given;
        if (e.ifa_broadaddr && e.ifa_broadaddr->sa_family == AF_INET) given = dotted(e.ifa_broadaddr);
        i.broadcast = broadcastOf(i.address, i.netmask, given);
    }
    return i;
}

std::optional<QString> NetworkInterface::broadcastOf(const QString& address, const QString& netmask,
                                                     const std::optional<QString>& given) {
    const auto self = octets(address);
    const auto givenValue = given ? octets(*given) : std::nullopt;
    if (givenValue && *givenValue != 0 && givenValue != self) return *given;
    const auto mask = octets(netmask);
    // A /31 or /32 has no host part to set: nothing on it hears a broadcast.
    if (!self || !mask || (~*mask & 0xFFFFFFFFu) <= 1) return std::nullopt;
    const uint32_t b = *self | ~*mask;
    return QStringLiteral("%1.%2.%3.%4").arg(b >> 24).arg(b >> 16 & 0xFF).arg(b >> 8 & 0xFF).arg(b & 0xFF);
}

bool NetworkInterface::isWired() const {
    // Predictable names (enp3s0, eno1, enx…) and the kernel's older ethN.
    return name.startsWith(QLatin1String("en")) || name.startsWith(QLatin1String("eth"));
}

bool NetworkInterface::isVirtual() const {
    static const char* const prefixes[] = {"docker", "br-", "virbr", "veth", "lo"};
    for (const char* prefix : prefixes)
        if (name.startsWith(QLatin1String(prefix))) return true;
    return false;
}

std::optional<NetworkInterface> NetworkInterface::preferred(const std::vector<NetworkInterface>& list) {
    if (list.empty()) return std::nullopt;
    const auto first = [&](auto&& test) -> std::optional<NetworkInterface> {
        for (const auto& i : list)
            if (test(i)) return i;
        return std::nullopt;
    };
    const auto artNetRange = [](const NetworkInterface& i) {
        return i.address.startsWith(QLatin1String("2.")) || i.address.startsWith(QLatin1String("10."));
    };
    // Bridges and virtual links (containers, virtual machines) come last, whatever their address:
    // lighting networks hang off a real port.
    if (auto i = first([&](const auto& i) { return i.broadcast && artNetRange(i) && !i.isVirtual(); })) return i;
    if (auto i = first([](const auto& i) { return i.broadcast && i.isWired(); })) return i;
    if (auto i = first([](const auto& i) { return i.broadcast && !i.isVirtual(); })) return i;
    // From here on an interface without a broadcast address will do.
    if (auto i = first([](const auto& i) { return i.isWired(); })) return i;
    if (auto i = first([](const auto& i) { return !i.isVirtual(); })) return i;
    if (auto i = first([](const auto& i) { return i.broadcast.has_value(); })) return i;
    return list.front();
}

std::vector<QString> NetworkInterface::joinAddresses(const std::vector<NetworkInterface>& list) {
    std::vector<QString> addresses;
    // Two interfaces can carry the same address, and a second join on it would be refused.
    for (const auto& i : list)
        if (std::find(addresses.begin(), addresses.end(), i.address) == addresses.end()) addresses.push_back(i.address);
    if (addresses.empty()) addresses.push_back(QStringLiteral("0.0.0.0"));
    return addresses;
}

std::optional<uint32_t> NetworkInterface::octets(const QString& text) {
    std::vector<uint32_t> numbers;
    for (const QString& part : text.split(u'.', Qt::SkipEmptyParts)) {
        bool ok = false;
        const uint32_t n = part.toUInt(&ok);
        if (ok) numbers.push_back(n);
    }
    if (numbers.size() != 4) return std::nullopt;
    return numbers[0] << 24 | numbers[1] << 16 | numbers[2] << 8 | numbers[3];
}

}  // namespace lumora
