/*
 * Turns the show into the entries of the pop-up pickers for targets, wheel profiles, wheel
 * channels and slots, and settles on a wheel when the present choice does not hold. The list
 * builders keep nothing between calls. When the present choice is not found, an extra entry
 * carries it, so the picker still has an entry for its own value; the wheel lists call that entry
 * "Choose…".
 */
#include "ui/busking/PickerItems.h"

#include <algorithm>

#include "model/rig/FixtureOrder.h"
#include "store/ShowStore.h"

namespace lumora::buskview {

namespace {

QString firstUpper(QString text) {
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    return text;
}

const QString kChooseText = QStringLiteral("Choose…");

}  // namespace

std::vector<PickerItem<BuskTarget>> targetItems(const ShowStore& store, const BuskTarget& current, bool allowSelection) {
    std::vector<PickerItem<BuskTarget>> items;
    bool offered = false;
    // Adds an entry and notes whether it is the current target, which decides on the extra entry
    // at the end.
    const auto offer = [&](QString text, BuskTarget target) {
        offered = offered || target == current;
        items.push_back({std::move(text), std::move(target)});
    };
    if (allowSelection) offer(QStringLiteral("Selected fixtures"), BuskTarget{BuskTarget::Selection{}});
    offer(QStringLiteral("Everything"), BuskTarget{BuskTarget::All{}});
    const ShowFile& show = store.show();
    // The divider goes in together with the groups, so a show without groups has no empty section.
    if (!show.groups.empty()) {
        items.push_back({});
        for (const FixtureGroup& g : show.groups) offer(g.name, BuskTarget{BuskTarget::Group{g.id}});
    }
    if (!show.fixtures.empty()) {
        items.push_back({});
        // Sorted in a copy, as the show is read-only here and keeps its own order.
        std::vector<PatchedFixture> fixtures = show.fixtures;
        sortByFixtureNumber(fixtures);
        for (const PatchedFixture& f : fixtures)
            offer(QStringLiteral("%1 · %2").arg(qlonglong(f.number)).arg(f.name), BuskTarget{BuskTarget::Fixture{f.id}});
    }
    if (!offered) {
        items.push_back({});
        items.push_back({firstUpper(store.targetText(current)), current});
    }
    return items;
}

std::vector<PickerItem<QString>> wheelProfileItems(const ShowStore& store, const QString& profileID) {
    std::vector<PickerItem<QString>> items;
    // The entry carries the unknown id as its value; without a value it would be a divider.
    if (!store.show().profiles.contains(profileID)) items.push_back({kChooseText, profileID});
    for (const FixtureProfile& p : store.wheelProfiles()) items.push_back({p.model, p.id});
    return items;
}

std::vector<PickerItem<QString>> wheelChannelItems(const ShowStore& store, const QString& profileID, const QString& channel) {
    const std::vector<ChannelDef> wheels = store.wheelChannels(profileID);
    std::vector<PickerItem<QString>> items;
    if (std::none_of(wheels.begin(), wheels.end(), [&](const ChannelDef& c) { return c.name == channel; }))
        items.push_back({kChooseText, channel});
    for (const ChannelDef& c : wheels) items.push_back({c.name, c.name});
    return items;
}

std::vector<PickerItem<int>> slotItems(const ShowStore& store, const QString& profileID, const QString& channel, int value) {
    // choices stays empty when the profile or channel is not found, which leaves "Choose…" as the
    // sole entry.
    std::vector<Capability> choices;
    if (const auto p = store.show().profiles.find(profileID); p != store.show().profiles.end())
        if (const auto c = p->second.channels.find(channel); c != p->second.channels.end()) choices = c->second.pickable();
    std::vector<PickerItem<int>> items;
    // A value matches a slot by the slot's first DMX value and not by its range: with slots from 0
    // and 10, a value of 12 matches neither.
    if (std::none_of(choices.begin(), choices.end(), [&](const Capability& c) { return c.min == value; }))
        items.push_back({kChooseText, value});
    for (const Capability& c : choices) items.push_back({c.label, c.min});
    return items;
}

QString defaultWheelChannel(const ShowStore& store, const QString& profileID) {
    const std::vector<ChannelDef> wheels = store.wheelChannels(profileID);
    for (const ChannelDef& c : wheels)
        if (c.function == ChannelFunction::gobo) return c.name;
    return wheels.empty() ? QString() : wheels.front().name;
}

// The profile is settled first, because the channel is looked up in whichever profile results.
// Without wheel profiles an unknown id stays as it was, and a profile with no wheel channels
// leaves the channel empty.
void settleWheelChoice(const ShowStore& store, QString& profileID, QString& channel) {
    if (!store.show().profiles.contains(profileID)) {
        const std::vector<FixtureProfile> wheels = store.wheelProfiles();
        if (!wheels.empty()) profileID = wheels.front().id;
    }
    const std::vector<ChannelDef> channels = store.wheelChannels(profileID);
    if (std::none_of(channels.begin(), channels.end(), [&](const ChannelDef& c) { return c.name == channel; }))
        channel = defaultWheelChannel(store, profileID);
}

}  // namespace lumora::buskview
