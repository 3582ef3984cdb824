/*
 * Turns what RDM discovery reports about ports and devices into chip texts, card texts and checks
 * against the patch. Ranges are inclusive at both ends, and a device without a start address or
 * with a footprint below 1 has none. Devices are compared with each other through rdmRange, while
 * checkDeviceAddress compares a typed start with the patch's used slots. For a typed address,
 * offersSet decides whether there is something to set, and checkDeviceAddress then gives a
 * refusal, a warning or a plain address. The functions keep no state.
 */
#include "ui/patch/logic/RdmTexts.h"

#include <algorithm>
#include <tuple>

#include <QStringList>

namespace lumora::patch {

// The mask keeps the 15 bits of an Art-Net port address, so a higher bit in the stored route can't
// prevent a match. When several routes send to one port, the earliest in the list wins.
std::optional<int> showUniverse(const std::vector<UniverseRoute>& routes, ArtNet::PortAddress port) {
    for (const UniverseRoute& route : routes)
        if (route.artNet && (route.artNetAddress & 0x7FFF) == port.value) return route.universe;
    return std::nullopt;
}

// The order of the tests sets the priority. RDM being off outranks a running discovery, and a
// running discovery hides the previous count. Zero devices is an answer and stays muted; a port
// that was asked but has no table is the amber case.
ToneText portStatus(const PortFacts& facts) {
    if (!facts.ours) return {QString(), Tone::muted};
    if (facts.rdmOff) return {QStringLiteral("RDM off in its settings"), Tone::amber};
    if (facts.discovering) return {QStringLiteral("asking\u2026"), Tone::muted};
    if (facts.asked && facts.devices) {
        const int n = *facts.devices;
        if (n == 0) return {QStringLiteral("answered, no devices"), Tone::muted};
        return {n == 1 ? QStringLiteral("1 device") : QStringLiteral("%1 devices").arg(n), Tone::green};
    }
    if (facts.asked) return {QStringLiteral("didn\u2019t answer"), Tone::amber};
    return {QString(), Tone::primary};
}

QString portChipText(ArtNet::PortAddress port, std::optional<int> universe, const QString& status) {
    QStringList parts{port.description(),
                      universe ? QStringLiteral("universe %1").arg(*universe) : QStringLiteral("not ours")};
    // An empty status is left out so the chip doesn't end in a stray separator.
    if (!status.isEmpty()) parts << status;
    return parts.join(QStringLiteral(" \u00B7 "));
}

namespace {

// 999 lies above the last DMX slot, 512, which puts devices without a start address after the
// others on their port.
int rdmStartKey(const RDMDevice& d) { return d.info && d.info->startAddress ? *d.info->startAddress : 999; }

// First and last slot, both included: start 17 with 16 channels gives 17–32.
std::optional<std::pair<int, int>> rdmRange(const RDMDevice& d) {
    if (!d.info || !d.info->startAddress || d.info->footprint < 1) return std::nullopt;
    return std::pair{*d.info->startAddress, *d.info->startAddress + d.info->footprint - 1};
}

}  // namespace

// Takes its own copy to sort. The ids break ties between equal addresses, so cards don't swap
// places when discovery reports devices in another order.
std::vector<RDMDevice> sortedDevices(std::vector<RDMDevice> devices) {
    std::stable_sort(devices.begin(), devices.end(), [](const RDMDevice& a, const RDMDevice& b) {
        return std::tuple(a.portAddress.value, rdmStartKey(a), a.uid.manufacturer, a.uid.device) <
               std::tuple(b.portAddress.value, rdmStartKey(b), b.uid.manufacturer, b.uid.device);
    });
    return devices;
}

std::vector<RDMDevice> overlapping(const RDMDevice& device, const std::vector<RDMDevice>& all) {
    std::vector<RDMDevice> out;
    const auto mine = rdmRange(device);
    if (!mine) return out;
    for (const RDMDevice& other : all) {
        if (other.uid == device.uid || other.portAddress != device.portAddress) continue;
        const auto theirs = rdmRange(other);
        // Two inclusive ranges share a slot when each starts no later than the other ends. 1–16
        // and 16–20 overlap; 1–16 and 17–32 don't, since 17 > 16.
        if (theirs && theirs->first <= mine->second && theirs->second >= mine->first) out.push_back(other);
    }
    return out;
}

QString overlapText(const std::vector<RDMDevice>& others) {
    QStringList titles;
    for (const RDMDevice& d : others) titles << d.title();
    return QStringLiteral("Overlaps %1 on the same universe").arg(titles.join(QStringLiteral(", ")));
}

QString deviceSearchText(const RDMDevice& device) {
    QStringList parts;
    if (device.manufacturer) {
        const QStringList words = device.manufacturer->split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // A maker name made of blanks splits into no words, so the list is checked before its
        // front is read. "Acme Stage Lighting" with model "Wash 300" becomes "Acme Wash 300".
        if (!words.isEmpty()) parts << words.front();
    }
    if (device.model && !device.model->isEmpty()) parts << *device.model;
    return parts.join(QLatin1Char(' '));
}

// A personality that isn't in the device's table shows its number alone. One that is there without
// a name still shows its footprint, as "Mode 3 · 12ch".
QString personalityEntry(const RDMDevice& device, int number) {
    const auto it = device.personalities.find(number);
    if (it == device.personalities.end()) return QStringLiteral("Mode %1").arg(number);
    const QString name = it->second.name.isEmpty() ? QStringLiteral("Mode %1").arg(number) : it->second.name;
    return QStringLiteral("%1 \u00B7 %2ch").arg(name).arg(it->second.footprint);
}

QString deviceDetails(const RDMDevice& device, std::optional<int> universe) {
    QString text = QStringLiteral("%1 \u00B7 node %2 \u00B7 Art-Net %3")
                       .arg(device.uid.text(), device.node, device.portAddress.description());
    text += universe ? QStringLiteral(" (universe %1)").arg(*universe) : QStringLiteral(" \u2014 not one of ours");
    if (device.software && !device.software->isEmpty()) text += QStringLiteral(" \u00B7 v") + *device.software;
    return text;
}

QString rangeEnd(const RDMDevice& device) {
    if (!device.info || !device.info->startAddress || device.info->footprint < 1) return {};
    return QStringLiteral("\u2013%1").arg(*device.info->startAddress + device.info->footprint - 1);
}

// Compares numbers, not text, and doesn't test the range: 600 returns true here and is refused by
// checkDeviceAddress. With no known start address, a readable number is enough.
bool offersSet(const RDMDevice& device, const QString& typed) {
    const std::optional<qint64> n = readWholeNumber(typed);
    if (!n) return false;
    if (!device.info || !device.info->startAddress) return true;
    return *n != *device.info->startAddress;
}

// A refusal leaves the address empty; a warning keeps it, so the caller can still send it. The
// range is tested on the 64-bit number before it is narrowed to int, so a huge entry can't wrap
// into a valid address.
AddressCheck checkDeviceAddress(const RDMDevice& device, const QString& typed, const std::vector<bool>& others) {
    const std::optional<qint64> n = readWholeNumber(typed);
    if (!n || *n < 1 || *n > 512) return {std::nullopt, QStringLiteral("A start address is a whole number from 1 to 512."), {}};
    const int start = int(*n);
    // A device that hasn't reported its info, or reports no channels, is checked as one slot.
    const int footprint = device.info ? std::max(1, device.info->footprint) : 1;
    const int end = start + footprint - 1;
    // With 16 channels, a start of 500 would end at 515, and the last start that fits is 513 − 16
    // = 497.
    if (end > 512)
        return {std::nullopt,
                QStringLiteral("%1 channels from %2 would run past slot 512: the last start that fits is %3.")
                    .arg(footprint)
                    .arg(start)
                    .arg(513 - footprint),
                {}};
    // Slots start at 1, so 0 can mark that no used slot has been found yet. Start 10 with 4
    // channels, where 12 and 13 are used, gives first 12 and count 2. Slots beyond the end of the
    // list count as free.
    int first = 0, count = 0;
    for (int slot = start; slot <= end; ++slot)
        if (size_t(slot) < others.size() && others[size_t(slot)]) {
            if (!first) first = slot;
            ++count;
        }
    if (!count) return {start, {}, {}};
    return {start, {},
            QStringLiteral("%1\u2013%2 lands on %3 slots other fixtures use, from %4: both will answer them.")
                .arg(start)
                .arg(end)
                .arg(count)
                .arg(first)};
}

QString patchedAsText(const PatchedFixture& fixture) {
    // The number is filled in first, then name and mode together in one pass, so a percent sign in
    // the name can't take the mode's place.
    return QStringLiteral("Patched as %1 \u00B7 %2 (%3)").arg(fixture.number).arg(fixture.name, fixture.mode);
}

// No patched count means there is nothing to compare, so it stays silent. The text starts with a
// dash because it continues the sentence before it.
std::optional<QString> footprintMismatch(int deviceFootprint, std::optional<int> patchedCount) {
    if (!patchedCount || *patchedCount == deviceFootprint) return std::nullopt;
    return QStringLiteral("\u2014 but the fixture is in a %1-channel mode and the patch expects %2")
        .arg(deviceFootprint)
        .arg(*patchedCount);
}

}  // namespace lumora::patch
