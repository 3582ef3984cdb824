#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "model/busking/BuskTarget.h"

namespace lumora {

class ShowStore;

// What the busking window's pop-up pickers list, worked out from the show on every redraw.
namespace buskview {

// One entry of a pop-up: a divider when it carries no value.
template <class T>
struct PickerItem {
    QString text;
    std::optional<T> value;
    bool operator==(const PickerItem&) const = default;
};

// "Selected fixtures" (when allowed), "Everything", the groups, the fixtures by number, and the
// current target when none of those is it (a deleted group or fixture, a selection not allowed).
std::vector<PickerItem<BuskTarget>> targetItems(const ShowStore& store, const BuskTarget& current, bool allowSelection);

// The rig's wheel profiles by model, after "Choose…" while the id names no profile of the show.
std::vector<PickerItem<QString>> wheelProfileItems(const ShowStore& store, const QString& profileID);
// The profile's wheel channels, after "Choose…" while the channel is not one of them.
std::vector<PickerItem<QString>> wheelChannelItems(const ShowStore& store, const QString& profileID, const QString& channel);
// The slots of the channel by their first DMX value, after "Choose…" while no slot starts at `value`.
std::vector<PickerItem<int>> slotItems(const ShowStore& store, const QString& profileID, const QString& channel, int value);

// The first gobo wheel of the profile, else its first wheel, else nothing.
QString defaultWheelChannel(const ShowStore& store, const QString& profileID);
// What a wheel picker settles on when it comes on screen.
void settleWheelChoice(const ShowStore& store, QString& profileID, QString& channel);

}  // namespace buskview
}  // namespace lumora
