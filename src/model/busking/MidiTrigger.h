#pragma once

#include <cstddef>
#include <variant>
#include <vector>

#include <QJsonValue>
#include <QString>
#include <QUuid>

#include "model/busking/MidiMessage.h"

namespace lumora {

// Binds one MIDI message to one show action.
struct MidiTrigger {
    struct Action {
        struct Scene {
            QUuid id;  // the scene to recall
            bool operator==(const Scene&) const = default;
        };
        struct Tap {
            bool operator==(const Tap&) const = default;
        };
        struct Blackout {
            bool operator==(const Blackout&) const = default;
        };
        struct NextScene {
            bool operator==(const NextScene&) const = default;
        };
        struct PreviousScene {
            bool operator==(const PreviousScene&) const = default;
        };

        // In case order; the index is the case number.
        std::variant<Scene, Tap, Blackout, NextScene, PreviousScene> value;

        bool operator==(const Action&) const = default;

        // "Tap tempo", "Recall “Welcome”"; `sceneName` is the name of the scene the action recalls
        // when the show still has it.
        QString labelNaming(const QString* sceneName) const;

        // `scenes` is any list of records with `id` and `name`, such as the show's scenes.
        template <class Scenes>
        QString label(const Scenes& scenes) const {
            if (const auto* recall = std::get_if<Scene>(&value))
                for (const auto& scene : scenes)
                    if (scene.id == recall->id) return labelNaming(&scene.name);
            return labelNaming(nullptr);
        }
    };

    QUuid id;
    MidiMessage message;
    Action action;

    bool operator==(const MidiTrigger&) const = default;
};

size_t qHash(const MidiTrigger::Action& a, size_t seed = 0);

QJsonValue toJson(const MidiTrigger::Action& a);
MidiTrigger::Action midiTriggerActionFromJson(const QJsonValue& v);

QJsonValue toJson(const MidiTrigger& t);
MidiTrigger midiTriggerFromJson(const QJsonValue& v);
// The show's triggers: an element whose message is out of MIDI's range is dropped and reported;
// any other fault fails the list.
std::vector<MidiTrigger> midiTriggersFromJson(const QJsonValue& v);

}  // namespace lumora
