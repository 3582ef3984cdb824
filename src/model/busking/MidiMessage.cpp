/*
 * Names, hashes and stores MIDI messages. Channels and numbers are held counting from 0, and the
 * labels add one for channels and programs, which people count from 1, but not for controllers.
 * Reading from JSON refuses values outside MIDI's ranges, while the label code copes with any int,
 * since a message can also be built without passing through the reader.
 */
#include "model/busking/MidiMessage.h"

#include <array>

#include <QHashFunctions>
#include <QJsonObject>

#include "model/json/Json.h"

namespace lumora {
namespace {

constexpr std::array<json::EnumName<MidiMessage::Kind>, 3> kKindNames{{
    {MidiMessage::Kind::note, "note"},
    {MidiMessage::Kind::controlChange, "controlChange"},
    {MidiMessage::Kind::programChange, "programChange"},
}};

// Numbers from a file are not range-checked, so the arithmetic of labels is done wide and
// with floor division to stay defined for any int.
qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

QString kindText(const MidiMessage& m) {
    switch (m.kind) {
    case MidiMessage::Kind::note: return MidiMessage::noteName(m.number);
    case MidiMessage::Kind::controlChange: return QStringLiteral("CC %1").arg(m.number);
    // Widened before the addition, because adding one to the largest int would overflow. Program 0
    // reads "Program 1".
    case MidiMessage::Kind::programChange: return QStringLiteral("Program %1").arg(qint64(m.number) + 1);
    }
    return {};
}

QString channelText(const MidiMessage& m) { return QStringLiteral(" · ch %1").arg(qint64(m.channel) + 1); }

}  // namespace

QString MidiMessage::noteName(int number) {
    static const std::array<const char16_t*, 12> names{u"C", u"C♯", u"D", u"D♯", u"E", u"F",
                                                      u"F♯", u"G", u"G♯", u"A", u"A♯", u"B"};
    // Note 60 gives octave 5 and pitch 0, shown as "C3" after the shift by 2. Rounding down keeps
    // the pitch within 0 to 11 for negative numbers too: -1 gives octave -1 and pitch 11, so the
    // array index stays valid.
    const qint64 octave = floorDiv(number, 12);
    const qint64 pitch = qint64(number) - octave * 12;
    return QString::fromUtf16(names[size_t(pitch)]) + QString::number(octave - 2);
}

QString MidiMessage::label() const {
    const QString what = kind == Kind::note ? QStringLiteral("Note ") + kindText(*this) : kindText(*this);
    return what + channelText(*this);
}

QString MidiMessage::shortLabel() const {
    // The first channel goes unmentioned: controller 7 reads "CC 7" on channel 0 and "CC 7 · ch 2"
    // on channel 1.
    return channel == 0 ? kindText(*this) : kindText(*this) + channelText(*this);
}

size_t qHash(const MidiMessage& m, size_t seed) {
    return qHashMulti(seed, int(m.kind), m.channel, m.number);
}

QJsonValue toJson(MidiMessage::Kind kind) { return json::enumToJson(kind, kKindNames); }

MidiMessage::Kind midiMessageKindFromJson(const QJsonValue& v) { return json::enumFromJson(v, kKindNames); }

QJsonValue toJson(const MidiMessage& m) {
    return QJsonObject{{"kind", toJson(m.kind)}, {"channel", m.channel}, {"number", m.number}};
}

MidiMessage midiMessageFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    const MidiMessage m{json::required(o, "kind", midiMessageKindFromJson), json::required(o, "channel", json::toInt),
                        json::required(o, "number", json::toInt)};
    if (m.channel < 0 || m.channel > 15) {
        // Opened before the path is taken, so that the error points at this key and not just at
        // the message around it.
        json::KeyScope scope(QStringLiteral("channel"));
        throw MidiRangeError(json::currentPath(), QStringLiteral("%1 is not a MIDI channel (0 to 15)").arg(m.channel));
    }
    if (m.number < 0 || m.number > 127) {
        json::KeyScope scope(QStringLiteral("number"));
        throw MidiRangeError(json::currentPath(), QStringLiteral("%1 is not a MIDI number (0 to 127)").arg(m.number));
    }
    return m;
}

}  // namespace lumora
