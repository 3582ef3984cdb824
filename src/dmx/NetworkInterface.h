#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QString>

struct ifaddrs;

namespace lumora {

// One IPv4 address of a network interface that is up and not loopback.
struct NetworkInterface {
    QString name;       // Linux interface name, for example eth0
    QString address;    // dotted quad
    QString netmask;    // dotted quad; 255.255.255.0 when the system gives none
    std::optional<QString> broadcast;

    bool operator==(const NetworkInterface&) const = default;
    QString id() const { return name + address; }

    // The machine's interfaces in the order the system lists them.
    static std::vector<NetworkInterface> all();
    // One entry of the system's list; none unless it is an IPv4 address of an interface that is up
    // and not loopback.
    static std::optional<NetworkInterface> fromEntry(const ifaddrs& entry);
    // The subnet's broadcast address: the system's, unless it gives none, 0.0.0.0 or the address
    // itself (an address added without "brd" comes back so), then the address with every host bit
    // set. None for a /31 or /32, which have no broadcast, and for texts that are no addresses.
    static std::optional<QString> broadcastOf(const QString& address, const QString& netmask,
                                              const std::optional<QString>& given);
    // Wired Ethernet by its name: "en…" (predictable names) or "eth…".
    bool isWired() const;
    // A bridge or virtual link: docker, br-, virbr, veth, lo.
    bool isVirtual() const;
    // The interface for lighting traffic, by passes in list order: one with a broadcast address on
    // 2.x or 10.x (the Art-Net ranges), then wired with a broadcast address, then any other with a
    // broadcast address; virtual links only when nothing else is there.
    static std::optional<NetworkInterface> preferred(const std::vector<NetworkInterface>& list);
    // The addresses to join a multicast group on: each interface's once, or "0.0.0.0" (the
    // system's choice) when there is none. A join with the any-address alone fails on a network
    // without a default route (ENODEV), as static lighting networks are.
    static std::vector<QString> joinAddresses(const std::vector<NetworkInterface>& list);
    // A dotted quad as a 32-bit address, first number in the top byte.
    static std::optional<uint32_t> octets(const QString& text);
};

}  // namespace lumora
