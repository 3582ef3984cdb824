#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <QUuid>

#include "model/look/RGB.h"

namespace lumora {

struct OutputSettings;
struct ShowFile;

// What the DMX monitor shows, without drawing it: universes, the owner of every slot, the
// header's texts, cell colours and the grid's geometry.
namespace DMXMonitorModel {

inline constexpr int kSlots = 512;

// The patched fixture and channel behind one slot.
struct SlotOwner {
    QUuid fixtureID;
    int number = 0;
    QString name;
    QString channel;  // "unused" where the mode's entry is empty
    bool disabled = false;
    bool operator==(const SlotOwner&) const = default;
};

// Every universe a fixture is patched in or a route sends, once each, ascending.
std::vector<int> universeList(const ShowFile& show);
// The universe shown when the monitor appears: the current one if listed, else the first, else 1.
int startingUniverse(const std::vector<int>& list, int current);
// 512 entries; where fixtures overlap, the later one in the patch owns the slot.
std::vector<std::optional<SlotOwner>> slotOwners(const ShowFile& show, int universe);

// "Universe 1 → Art-Net 0:1:2, sACN 5", "Universe 2 (not routed)", "Universe 3 (not sent)".
QString routeLabel(const OutputSettings& output, int universe);
// " · 12 Spot 3 · Dimmer", with " · disabled" for a disabled fixture.
QString slotText(const SlotOwner& owner);
// "17 = 128 (50%)" and the slot's description.
QString hoverText(int slot, int value, const std::optional<SlotOwner>& owner);
// Whether the values are really going out, and its colour.
QString outputStateText(bool enabled);
RGB outputStateColor(bool enabled);

// A fixture's cell colour from its number: hues spread by 37 per number.
RGB cellColor(int fixtureNumber);

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const Rect&) const = default;
};
// Slot index 0...511 in a grid of `columns` cells per row; one-point gaps between cells.
Rect cellRect(int index, double width, double height, int columns);
// The slot (1...512) under a point of the grid, or nothing.
std::optional<int> slotAt(double x, double y, double width, double height, int columns);

}  // namespace DMXMonitorModel
}  // namespace lumora
