/*
 * Turns an incoming MIDI message into one outcome: completing a learn, applying a busk mapping,
 * performing a trigger's action, recalling a scene by program number, or noting that nothing
 * matched. The branches are tried in that order, so learning wins over playing, and a mapping wins
 * over a trigger on the same message. Triggers and mappings are stored in the show and edited
 * through changeShow, followed by scheduleSave. Pad feedback is requested once the message has
 * been handled, through a callback that may be unset.
 */
#include <mutex>

#include "dmx/UptimeClock.h"
#include "engine/LightingEngine.h"
#include "store/BuskWrites.h"
#include "store/StoreLog.h"

namespace lumora {

namespace {

// Merges several lambdas into one overload set, so std::visit picks the handler by the
// alternative's type. An alternative that no handler accepts fails to compile.
template <class... Ts>
struct TriggerVisit : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
TriggerVisit(Ts...) -> TriggerVisit<Ts...>;  // clang 14 does not deduce it for aggregates yet

}  // namespace

void ShowStore::handleMidiMessage(const MidiMessage& message, int value, bool alreadyTapped) {
    if (busking().isLearning()) {
        finishLearning(message);
    } else if (learning()) {
        // Copied because setLearning below clears the value, while the label still needs the
        // action.
        const MidiTrigger::Action action = *learning();
        changeShow([&](ShowFile& show) {
            // Message and action stay paired one to one: learning pad B for a scene that pad A
            // recalled takes it away from pad A, and whatever pad B did before goes too. A busk
            // mapping on the message must also go, since mappings are looked up first and would
            // hide the new trigger.
            std::erase_if(show.midiTriggers,
                          [&](const MidiTrigger& t) { return t.message == message || t.action == action; });
            std::erase_if(show.buskMappings, [&](const BuskMapping& m) { return m.message == message; });
            show.midiTriggers.push_back(MidiTrigger{QUuid::createUuid(), message, action});
        });
        setLearning(std::nullopt);
        writeLastMidi(message, "Learned: " + action.label(show().scenes));
        announceMidiConfig();
        scheduleSave();
    } else if (const auto mapping = std::find_if(show().buskMappings.begin(), show().buskMappings.end(),
                                                 [&](const BuskMapping& m) { return m.message == message; });
               mapping != show().buskMappings.end()) {
        // The iterator points into the show's vector, so the mapping is copied before code runs
        // that may change the show.
        const BuskMapping m = *mapping;
        buskLive(false, [&] { applyBuskMapping(m, value); });
    } else if (const auto trigger = std::find_if(show().midiTriggers.begin(), show().midiTriggers.end(),
                                                 [&](const MidiTrigger& t) { return t.message == message; });
               trigger != show().midiTriggers.end()) {
        const MidiTrigger::Action action = trigger->action;
        buskLive(false, [&] { performMidiAction(action, alreadyTapped); });
        // Named after the action: a recall may have renamed nothing, but next/previous moved on.
        writeLastMidi(message, action.label(show().scenes));
    } else if (message.kind == MidiMessage::Kind::programChange && show().beat.programChangesRecallScenes &&
               message.number >= 0 && size_t(message.number) < show().scenes.size()) {
        // Program numbers count from zero: program 0 recalls the first scene. A number past the
        // end of the list fails the condition above and is reported as nothing learned.
        const VazarIcene scene = show().scenes[size_t(message.number)];
        buskLive(false, [&] {
            if (takeSceneForMidi)
                takeSceneForMidi(scene.id);
            else
                takeScene(scene.id);
        });
        writeLastMidi(message, QStringLiteral("Recall \u201C") + scene.name + QStringLiteral("\u201D"));
    } else {
        writeLastMidi(message, "Nothing learned");
    }
    schedulePadFeedback();
}

void ShowStore::performMidiAction(const MidiTrigger::Action& action, bool alreadyTapped) {
    const auto take = [this](const QUuid& id) {
        if (takeSceneForMidi)
            takeSceneForMidi(id);
        else
            takeScene(id);
    };
    const auto step = [&](int by) {
        const auto& scenes = show().scenes;
        const long n = long(scenes.size());
        if (n == 0) return;
        // Starting point when no scene is active or the active one is no longer in the list: next
        // takes the first scene, previous the last.
        long target = by > 0 ? 0 : n - 1;
        if (const auto& active = show().activeSceneID)
            for (long i = 0; i < n; ++i)
                if (scenes[size_t(i)].id == *active) {
                    target = i + by;
                    break;
                }
        // The second modulo is needed because % keeps the sign in C++. With 4 scenes, previous
        // from index 0 gives -1, then 3; next from index 3 gives 4, then 0.
        target = ((target % n) + n) % n;
        take(scenes[size_t(target)].id);
    };
    std::visit(TriggerVisit{
                   [&](const MidiTrigger::Action::Scene& s) { take(s.id); },
                   [&](const MidiTrigger::Action::Tap&) {
                       // The caller says this press has already reached the clock; a second tap
                       // for it would distort the tempo.
                       if (alreadyTapped) return;
                       // Read before the lock: the frame waits on it.
                       const double t = uptime().uptime();
                       std::lock_guard guard(engine().lock);
                       engine().clock.tap(t);
                   },
                   [&](const MidiTrigger::Action::Blackout&) { setBlackout(!blackout()); },
                   [&](const MidiTrigger::Action::NextScene&) { step(1); },
                   [&](const MidiTrigger::Action::PreviousScene&) { step(-1); },
               },
               action.value);
}

void ShowStore::removeMidiTrigger(const QUuid& id) {
    changeShow([&](ShowFile& show) { std::erase_if(show.midiTriggers, [&](const MidiTrigger& t) { return t.id == id; }); });
    // The removed trigger may have been a tap, and the MIDI input holds its own set of tap
    // messages.
    announceMidiConfig();
    scheduleSave();
}

// Replaces the whole list. No announcement is made, because announceMidiConfig passes on nothing
// taken from the mappings.
void ShowStore::setBuskMappings(std::vector<BuskMapping> mappings) {
    changeShow([&](ShowFile& show) { show.buskMappings = std::move(mappings); });
    scheduleSave();
}

std::optional<MidiTrigger> ShowStore::midiTrigger(const MidiTrigger::Action& action) const {
    for (const MidiTrigger& t : show().midiTriggers)
        if (t.action == action) return t;
    return std::nullopt;
}

void ShowStore::setPadFeedback(std::function<void()> refresh) { padFeedback_ = std::move(refresh); }

void ShowStore::schedulePadFeedback() {
    if (padFeedback_) padFeedback_();
}

}  // namespace lumora
