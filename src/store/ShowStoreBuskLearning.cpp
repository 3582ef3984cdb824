/*
 * Turns an incoming MIDI message into busking mappings and keeps the list of them in order.
 * startBuskLearning arms a request, finishLearning builds mappings from the next message that
 * fits, and storeLearned puts them in the show so that a stored message no longer fires anything
 * older. The other methods edit or remove mappings, tell what a message is used for, and list the
 * profiles and channels that a wheel map can offer.
 */
#include <algorithm>

#include "model/busking/BuskTexts.h"
#include "store/ShowStore.h"

namespace lumora {

namespace {

// Joins several lambdas into one overload set, so std::visit picks the one for the type held. A
// learning type without a lambda here won't compile.
template <class... Ts>
struct LearnVisit : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
LearnVisit(Ts...) -> LearnVisit<Ts...>;  // clang 14 does not deduce it for aggregates yet

}  // namespace

const std::optional<BuskLearning>& ShowStore::buskLearning() const { return services.busking->learning(); }

// Setting an equal value sends no signals. Otherwise one goes out before the change, while the old
// value can still be read, and one after it.
void ShowStore::setBuskLearning(std::optional<BuskLearning> learning) {
    if (busking().learning() == learning) return;
    emit fieldWillChange(Field::buskLearning);
    busking().setLearning(std::move(learning));
    emit fieldChanged(Field::buskLearning);
}

void ShowStore::startBuskLearning(BuskLearning learning) {
    // A learning of the other kind is stopped first, so one message can't answer both.
    if (this->learning()) {
        setLearning(std::nullopt);
        announceMidiConfig();
    }
    setBuskLearning(std::move(learning));
    announceMidiConfig();
}

// Ends in one of three ways: a message that doesn't fit is reported and learning goes on, a wheel
// that no longer exists ends learning with nothing stored, and otherwise the mappings are stored
// and learning ends.
void ShowStore::finishLearning(const MidiMessage& message) {
    if (!busking().isLearning()) return;
    // A copy, since learning is cleared further down while these values may still be needed.
    const BuskLearning armed = *busking().learning();
    const bool note = message.kind == MidiMessage::Kind::note;
    std::optional<QString> refused;
    bool gone = false;
    std::vector<BuskMapping> made;
    std::optional<QUuid> replacing;
    std::visit(LearnVisit{
                   [&](const BuskLearning::Colors& c) {
                       if (!note) {
                           refused = "The color map needs a key";
                           return;
                       }
                       made = busk::paletteKeys(message.channel, message.number, c.palette.colors, c.target);
                   },
                   [&](const BuskLearning::Wheel& w) {
                       if (!note) {
                           refused = "The wheel map needs a key";
                           return;
                       }
                       // The request holds only ids, and the profile or channel may have left the
                       // show since it was armed, so both are looked up now.
                       const auto profile = show().profiles.find(w.profileID);
                       const ChannelDef* channel = nullptr;
                       if (profile != show().profiles.end())
                           if (const auto c = profile->second.channels.find(w.channel); c != profile->second.channels.end())
                               channel = &c->second;
                       if (!channel) {
                           gone = true;
                           return;
                       }
                       made = busk::wheelKeys(message.channel, message.number, w.profileID, *channel, w.target);
                   },
                   [&](const BuskLearning::Rgb& r) {
                       if (message.kind != MidiMessage::Kind::controlChange) {
                           refused = "Red, green and blue need a fader or knob";
                           return;
                       }
                       auto mix = busk::rgbMix(MidiMessage::Kind::controlChange, message.channel, message.number,
                                               r.spread, r.level, r.target);
                       // The mix needs several controllers counted up from the one moved, so a
                       // high number can leave too few above it.
                       if (!mix) {
                           refused = "No room for the rest above it";
                           return;
                       }
                       made = std::move(*mix);
                   },
                   [&](const BuskLearning::One& o) {
                       if (!busk::accepts(o.action, message.kind)) {
                           refused = busk::refusal(o.action);
                           return;
                       }
                       made.push_back(BuskMapping{QUuid::createUuid(), message, o.action, o.target});
                       // Only a single mapping can take the place of an existing one; the maps of
                       // many keys are always added.
                       replacing = o.replacing;
                   },
               },
               armed.value);
    if (refused) {
        // The learning stays armed, waiting for a message that fits.
        writeLastMidi(message, *refused);
        return;
    }
    if (gone) {
        setBuskLearning(std::nullopt);
        announceMidiConfig();
        writeLastMidi(message, "That wheel's fixtures are gone");
        return;
    }
    // A palette or wheel that yields no keys leaves the show untouched, but learning still ends.
    if (!made.empty()) storeLearned(made, replacing);
    setBuskLearning(std::nullopt);
    announceMidiConfig();
    QString text;
    if (made.empty())
        text = "Nothing to learn";
    else if (made.size() == 1)
        text = mappingText(made[0].action, made[0].target,
                           made[0].message.kind == MidiMessage::Kind::controlChange);
    else
        text = QString::number(made.size()) + (note ? " keys, " : " faders, ") + made.front().message.shortLabel() +
               " to " + made.back().message.shortLabel();
    writeLastMidi(message, made.empty() ? text : "Learned: " + text);
}

// Makes each message in the new mappings belong to them alone: MIDI triggers and other mappings on
// the same messages are removed. With one mapping and a known id to replace, that entry is
// overwritten where it stands; otherwise the new ones go to the end.
void ShowStore::storeLearned(std::vector<BuskMapping> mappings, std::optional<QUuid> replacing) {
    std::set<MidiMessage> K;
    for (const BuskMapping& m : mappings) K.insert(m.message);
    // Ids are gathered first because removeMidiTrigger changes the list being read.
    std::vector<QUuid> triggers;
    for (const MidiTrigger& t : show().midiTriggers)
        if (K.contains(t.message)) triggers.push_back(t.id);
    for (const QUuid& id : triggers) removeMidiTrigger(id);
    // Copied only after the triggers are gone, then set back in one step.
    std::vector<BuskMapping> L = show().buskMappings;
    const auto kept = replacing && mappings.size() == 1
                          ? std::find_if(L.begin(), L.end(), [&](const BuskMapping& m) { return m.id == *replacing; })
                          : L.end();
    if (kept != L.end()) {
        *kept = mappings[0];
        // The old id is kept, so whatever refers to the mapping still finds it, and the erase
        // below can spare it. If A on note 60 is relearned on note 61, where B was, A keeps its id
        // and place and B goes.
        kept->id = *replacing;
        std::erase_if(L, [&](const BuskMapping& m) { return m.id != *replacing && K.contains(m.message); });
    } else {
        std::erase_if(L, [&](const BuskMapping& m) { return K.contains(m.message); });
        L.insert(L.end(), mappings.begin(), mappings.end());
    }
    setBuskMappings(std::move(L));
}

// Moves a mapping to another message by way of storeLearned, so whatever used that message gives
// way. A message kind that the action can't take changes nothing.
void ShowStore::setMessage(const MidiMessage& message, const QUuid& mapping) {
    for (const BuskMapping& m : show().buskMappings)
        if (m.id == mapping) {
            if (!busk::accepts(m.action, message.kind)) return;
            BuskMapping moved = m;
            moved.message = message;
            storeLearned({moved}, mapping);
            // The loop must end here, as storeLearned has replaced the list it walks.
            return;
        }
}

// Gives the label of what the message already does, or nothing if it is free. The mapping being
// edited is passed as the exception, so it doesn't report itself; mappings are looked at before
// triggers.
std::optional<QString> ShowStore::messageUse(const MidiMessage& message, const std::optional<QUuid>& except) const {
    for (const BuskMapping& m : show().buskMappings)
        if (m.message == message && (!except || m.id != *except))
            return mappingText(m.action, m.target, message.kind == MidiMessage::Kind::controlChange);
    for (const MidiTrigger& t : show().midiTriggers)
        if (t.message == message) return t.action.label(show().scenes);
    return std::nullopt;
}

void ShowStore::updateBuskMapping(const BuskMapping& mapping) {
    std::vector<BuskMapping> L = show().buskMappings;
    const auto it = std::find_if(L.begin(), L.end(), [&](const BuskMapping& m) { return m.id == mapping.id; });
    if (it == L.end()) return;
    *it = mapping;
    // Amounts are kept by mapping id, so a mapping changed to an action that isn't a mix must not
    // keep its old one.
    if (!busk::isMix(mapping.action)) busking().amounts.erase(mapping.id);
    setBuskMappings(std::move(L));
}

void ShowStore::removeBuskMappings(const std::set<QUuid>& ids) {
    std::vector<BuskMapping> L = show().buskMappings;
    std::erase_if(L, [&](const BuskMapping& m) { return ids.contains(m.id); });
    setBuskMappings(std::move(L));
    // State held by id outside the show goes too, or it would stay behind with no mapping to own
    // it.
    for (const QUuid& id : ids) {
        busking().effectAdded.erase(id);
        busking().amounts.erase(id);
    }
}

// Profiles in use that have at least one channel for a wheel map, each listed once however many
// fixtures share it. They go by model, and equal models stay in id order.
std::vector<FixtureProfile> ShowStore::wheelProfiles() const {
    std::set<QString> ids;
    for (const PatchedFixture& f : show().fixtures) ids.insert(f.profileID);
    std::vector<FixtureProfile> out;
    for (const QString& id : ids)
        if (const auto p = show().profiles.find(id); p != show().profiles.end() && !wheelChannels(id).empty())
            out.push_back(p->second);
    std::stable_sort(out.begin(), out.end(), [](const FixtureProfile& a, const FixtureProfile& b) { return a.model < b.model; });
    return out;
}

// Looks only at modes that are patched, so a channel found in no fixture's mode isn't offered. The
// order is by mode name, then by place in the mode.
std::vector<ChannelDef> ShowStore::wheelChannels(const QString& profileID) const {
    const auto p = show().profiles.find(profileID);
    if (p == show().profiles.end()) return {};
    const FixtureProfile& profile = p->second;
    std::set<QString> modes;
    for (const PatchedFixture& f : show().fixtures)
        if (f.profileID == profileID) modes.insert(f.mode);
    std::vector<ChannelDef> out;
    std::set<QString> taken;
    for (const QString& name : modes) {
        const FixtureProfile::ModeDef* mode = profile.mode(name);
        if (!mode) continue;
        for (const std::optional<QString>& slot : mode->channels) {
            // Skips empty slots and channels an earlier mode gave: modes with dimmer, gobo and
            // with gobo, prism yield gobo once, then prism.
            if (!slot || taken.contains(*slot)) continue;
            const auto c = profile.channels.find(*slot);
            if (c == profile.channels.end()) continue;
            const ChannelFunction fn = c->second.function;
            const bool wheel = fn == ChannelFunction::colorWheel || fn == ChannelFunction::colorMacro ||
                               fn == ChannelFunction::gobo || fn == ChannelFunction::prism ||
                               fn == ChannelFunction::effect;
            // A wheel with nothing to pick would give no keys, so it is left out.
            if (!wheel || c->second.pickable().empty()) continue;
            taken.insert(*slot);
            out.push_back(c->second);
        }
    }
    return out;
}

}  // namespace lumora
