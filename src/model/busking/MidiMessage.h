#pragma once

#include <compare>
#include <cstddef>

#include <QJsonValue>
#include <QString>

#include "model/json/Json.h"

namespace lumora {

// One key, pad, fader or program of a MIDI controller: the key of every MIDI mapping in the show.
struct MidiMessage {
    enum class Kind { note, controlChange, programChange };

    Kind kind = Kind::note;
    int channel = 0;  // counted from 0; shown from 1
    int number = 0;   // note, controller or program as on the wire; a program is shown as number + 1

    // Sorts by kind in declared order, then channel, then number.
    auto operator<=>(const MidiMessage&) const = default;
    bool operator==(const MidiMessage&) const = default;

    // "Note C3 · ch 1", "CC 7 · ch 3", "Program 1 · ch 1".
    QString label() const;
    // As the label without the kind word for notes, and without the channel when it is the first.
    QString shortLabel() const;
    // "C3" for 60, "C♯3" for 61, "C-2" for 0.
    static QString noteName(int number);
};

size_t qHash(const MidiMessage& m, size_t seed = 0);

// A channel outside 0 to 15 or a number outside 0 to 127: lists drop the element that holds it
// (a status byte built from it would be another message on the wire).
class MidiRangeError : public JsonError {
public:
    using JsonError::JsonError;
};

QJsonValue toJson(MidiMessage::Kind kind);
MidiMessage::Kind midiMessageKindFromJson(const QJsonValue& v);

QJsonValue toJson(const MidiMessage& m);
// Throws MidiRangeError for a channel or number outside MIDI's range.
MidiMessage midiMessageFromJson(const QJsonValue& v);

}  // namespace lumora
