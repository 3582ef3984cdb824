/*
 * Turns a show's patch and output routes into what the monitor displays, as free functions that
 * keep no state between calls. The patch becomes a table of slot owners, and an entry of that
 * table feeds the hover text. Cell drawing and hit testing derive the same cell size from the same
 * width, height and column count, so both must be given equal values for a pointer to find the
 * cell it is over.
 */
#include "dmx/DMXMonitorModel.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <QStringList>

#include "dmx/ArtNet.h"
#include "model/show/ShowFile.h"

namespace lumora::DMXMonitorModel {

std::vector<int> universeList(const ShowFile& show) {
    std::set<int> universes;
    for (const auto& f : show.fixtures) universes.insert(f.universe);
    for (const auto& r : show.output.universes) universes.insert(r.universe);
    return {universes.begin(), universes.end()};
}

int startingUniverse(const std::vector<int>& list, int current) {
    if (std::find(list.begin(), list.end(), current) != list.end()) return current;
    return list.empty() ? 1 : list.front();
}

std::vector<std::optional<SlotOwner>> slotOwners(const ShowFile& show, int universe) {
    std::vector<std::optional<SlotOwner>> owners(kSlots);
    for (const auto& f : show.fixtures) {
        if (f.universe != universe) continue;
        // A fixture whose profile or mode can't be found claims no slots, so they read as
        // unpatched unless another fixture covers them.
        const auto profile = show.profiles.find(f.profileID);
        if (profile == show.profiles.end()) continue;
        const auto* mode = profile->second.mode(f.mode);
        if (!mode) continue;
        for (size_t i = 0; i < mode->channels.size(); ++i) {
            // Addresses count from 1, indexes from 0. A five-channel fixture at 510 yields indexes
            // 509 to 513; the last two are dropped below. The 64-bit sum keeps a huge address from
            // overflowing.
            const int64_t index = int64_t(f.address) + int64_t(i) - 1;
            if (index < 0 || index >= kSlots) continue;
            const auto& entry = mode->channels[i];
            owners[size_t(index)] = SlotOwner{f.id, f.number, f.name,
                                              entry && !entry->isEmpty() ? *entry : QStringLiteral("unused"), f.isHeld()};
        }
    }
    return owners;
}

QString routeLabel(const OutputSettings& output, int universe) {
    // With several routes for one universe, only the first is described.
    const auto route = std::find_if(output.universes.begin(), output.universes.end(),
                                    [&](const UniverseRoute& r) { return r.universe == universe; });
    const QString name = QStringLiteral("Universe %1").arg(universe);
    if (route == output.universes.end()) return name + QStringLiteral(" (not routed)");
    QStringList parts;
    // Masked to 15 bits as in sending: 0x8123 becomes 0x0123, shown as 1:2:3.
    if (route->artNet) parts << QStringLiteral("Art-Net ") + ArtNet::PortAddress{uint16_t(route->artNetAddress & 0x7FFF)}.description();
    if (route->sacn) parts << QStringLiteral("sACN %1").arg(route->sacnUniverse);
    if (parts.isEmpty()) return name + QStringLiteral(" (not sent)");
    return name + QStringLiteral(" \u2192 ") + parts.join(QStringLiteral(", "));
}

QString slotText(const SlotOwner& owner) {
    // Name and channel go in with one call, so a "%3" inside a fixture's name stays literal text.
    QString text = QStringLiteral(" \u00B7 %1 %2 \u00B7 %3").arg(owner.number).arg(owner.name, owner.channel);
    if (owner.disabled) text += QStringLiteral(" \u00B7 disabled");
    return text;
}

QString hoverText(int slot, int value, const std::optional<SlotOwner>& owner) {
    // Integer division rounds down: 254 gives 99%, and 100% needs the full 255.
    return QStringLiteral("%1 = %2 (%3%)").arg(slot).arg(value).arg(value * 100 / 255) +
           (owner ? slotText(*owner) : QStringLiteral(" \u00B7 unpatched"));
}

QString outputStateText(bool enabled) {
    return enabled ? QStringLiteral("Live \u2014 what's on the wire") : QStringLiteral("Output paused \u2014 what would be sent");
}

RGB outputStateColor(bool enabled) {
    return enabled ? RGB{0x34 / 255.0, 0xD3 / 255.0, 0x99 / 255.0} : RGB{0x98 / 255.0, 0xA6 / 255.0, 0xB3 / 255.0};
}

// Fixture 1 gives spread 37, hue 0.37 and sector 2, hence about (0.45, 1.0, 0.57). As 37 and 100
// share no factor, 100 consecutive numbers get 100 different hues before they repeat.
RGB cellColor(int fixtureNumber) {
    // The remainder of a negative number wraps into 0...99.
    const int64_t spread = ((int64_t(fixtureNumber) * 37) % 100 + 100) % 100;
    const double h = double(spread) / 100.0;
    const double chroma = 0.55;
    const double x = chroma * (1 - std::abs(std::fmod(6 * h, 2.0) - 1));
    // Added to all three components, so the strongest is 1 and none falls below 0.45.
    const double lift = 1 - chroma;
    double r = 0, g = 0, b = 0;
    switch (int(std::floor(6 * h))) {
    case 0: r = chroma, g = x; break;
    case 1: r = x, g = chroma; break;
    case 2: g = chroma, b = x; break;
    case 3: g = x, b = chroma; break;
    case 4: r = x, b = chroma; break;
    default: r = chroma, b = x; break;
    }
    return {r + lift, g + lift, b + lift};
}

Rect cellRect(int index, double width, double height, int columns) {
    const int perRow = std::max(columns, 1);
    // At least one row, so more than 512 columns doesn't lead to a division by zero.
    const int rows = std::max(kSlots / perRow, 1);
    const double cellWidth = width / perRow;
    const double cellHeight = height / rows;
    const int row = index / perRow;
    const int column = index % perRow;
    return {column * cellWidth, row * cellHeight, cellWidth - 1, cellHeight - 1};
}

// In a 640 by 320 grid of 32 columns, cells are 20 by 20: point (45, 25) is column 2, row 1, index
// 34, slot 35. The gap after a cell counts as that cell.
std::optional<int> slotAt(double x, double y, double width, double height, int columns) {
    const int perRow = std::max(columns, 1);
    const int rows = std::max(kSlots / perRow, 1);
    const double cellWidth = width / perRow;
    const double cellHeight = height / rows;
    // Written as negations so that NaN sizes are rejected too.
    if (!(cellWidth > 0) || !(cellHeight > 0)) return std::nullopt;
    const double column = std::trunc(x / cellWidth);
    const double row = std::trunc(y / cellHeight);
    // Without the column limit, a point past the right edge would land on the next row's slots.
    if (!std::isfinite(column) || !std::isfinite(row) || column < 0 || column >= perRow || row < 0) return std::nullopt;
    const int64_t index = int64_t(row) * perRow + int64_t(column);
    if (index < 0 || index >= kSlots) return std::nullopt;
    return int(index + 1);
}

}  // namespace lumora::DMXMonitorModel
