/*
 * Turns messages from the events socket into VistrelEvent values, and such values back into JSON,
 * with the "type" key choosing the form. A message is first tried as a samples event on the fast
 * parser; whatever that declines goes through Qt's parser and `vistrelEventFromJson`. Reading is
 * lenient: a type that isn't known, or a health, video or message event whose content can't be
 * read, becomes Unknown with its type kept. Only text that is no JSON object gives no event at
 * all.
 */
#include "screens/VistrelEvent.h"

#include <cmath>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "model/json/FastJson.h"
#include "model/json/Json.h"
#include "model/screens/ScreensLenient.h"

namespace lumora {

namespace {

// Missing, null and rejected by `read` all come out as none, so the caller needs one check. Only
// JsonError is caught; another exception passes through.
template <class Read>
auto eventMember(const QJsonObject& o, const char* key, Read read) -> std::optional<decltype(read(QJsonValue()))> {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    try {
        return read(v);
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

// A JSON integer as it is; anything else (text, a fraction, out of range) reads as 0.
qint64 eventRevision(const QJsonValue& v) {
    if (!v.isDouble()) return 0;
    const double d = v.toDouble();
    // The limit lies just under 2^53 (9,007,199,254,740,992), up to which a double holds every
    // integer exactly. So 7 stays 7, while 7.5 and 1e16 become 0.
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e15) return 0;
    return qint64(d);
}

std::vector<QString> eventOutputs(const QJsonValue& v) {
    if (!v.isArray()) return {};
    std::vector<QString> out;
    for (const auto& e : v.toArray()) {
        // One wrong entry empties the whole list: ["a", 3] gives no outputs, not just "a".
        if (!e.isString()) return {};
        out.push_back(e.toString());
    }
    return out;
}

}  // namespace

QJsonValue toJson(const VistrelEvent& e) {
    // One overload for each form the event can take; `std::visit` won't compile if a form is added
    // without one.
    struct Write {
        QJsonObject operator()(const VistrelEvent::Samples& s) const {
            QJsonArray a;
            for (const auto& x : s.samples) a.append(toJson(x));
            return {{"type", "samples"}, {"samples", a}};
        }
        QJsonObject operator()(const VistrelEvent::Health& h) const { return {{"type", "health"}, {"health", toJson(h.health)}}; }
        QJsonObject operator()(const VistrelEvent::Layout& l) const {
            return {{"type", "layout"}, {"revision", double(l.revision)}};
        }
        QJsonObject operator()(const VistrelEvent::Preview& p) const {
            QJsonArray a;
            for (const auto& x : p.outputs) a.append(x);
            return {{"type", "preview"}, {"outputs", a}};
        }
        QJsonObject operator()(const VistrelEvent::Video& v) const { return {{"type", "video"}, {"video", toJson(v.video)}}; }
        QJsonObject operator()(const VistrelEvent::Message& m) const {
            return {{"type", "message"}, {"messages", toJson(m.messages)}};
        }
        // Only the type is written, as Unknown keeps nothing else of the message it came from.
        QJsonObject operator()(const VistrelEvent::Unknown& u) const { return {{"type", u.type}}; }
    };
    return std::visit(Write{}, e.value);
}

VistrelEvent vistrelEventFromJson(const QJsonValue& v) {
    if (!v.isObject()) throw JsonError({}, QStringLiteral("is not an object"));
    const QJsonObject o = v.toObject();
    const QJsonValue typeValue = o.value(QLatin1String("type"));
    // A missing or non-text type reads as empty text, matches no branch below and ends as Unknown.
    const QString type = typeValue.isString() ? typeValue.toString() : QString();
    if (type == u"samples")
        return {VistrelEvent::Samples{decodeLenientList(o, "samples", screenSampleFromJson)}};
    if (type == u"health") {
        if (auto h = eventMember(o, "health", vistrelHealthFromJson)) return {VistrelEvent::Health{std::move(*h)}};
        return {VistrelEvent::Unknown{type}};
    }
    // Layout and preview have no Unknown way out: a bad revision still reports a layout, with 0,
    // and bad outputs still report a preview, with an empty list.
    if (type == u"layout") return {VistrelEvent::Layout{eventRevision(o.value(QLatin1String("revision")))}};
    if (type == u"preview") return {VistrelEvent::Preview{eventOutputs(o.value(QLatin1String("outputs")))}};
    if (type == u"video") {
        auto state = eventMember(o, "video", screenVideoStateFromJson);
        // A state whose `play` is empty is treated like an unreadable one and gives Unknown of
        // type "video".
        if (state && !state->play.isEmpty()) return {VistrelEvent::Video{std::move(*state)}};
        return {VistrelEvent::Unknown{type}};
    }
    if (type == u"message") {
        if (auto m = eventMember(o, "messages", screenMessageStateFromJson)) return {VistrelEvent::Message{std::move(*m)}};
        return {VistrelEvent::Unknown{type}};
    }
    return {VistrelEvent::Unknown{type}};
}

namespace {

// Samples events come many times a second with hundreds of points: they are read straight from
// the fast parser's document. None for anything else, which Qt's parser then reads.
std::optional<VistrelEvent> fastSamplesEvent(const QByteArray& message) {
    json::FastDocument doc;
    // A parse failure is not final here: none only sends the message on to Qt's parser, which
    // decides.
    if (!doc.parse(message)) return std::nullopt;
    const json::FastValue root = doc.root();
    if (!root.isObject()) return std::nullopt;
    const json::FastObject o = root.toObject();
    const json::FastValue type = o.value("type");
    if (!type.isString() || type.toString() != u"samples") return std::nullopt;
    return VistrelEvent{VistrelEvent::Samples{
        decodeLenientList(o, "samples", [](const json::FastValue& v) { return screenSampleFromFastJson(v); })}};
}

}  // namespace

std::optional<VistrelEvent> readVistrelEvent(const QByteArray& message) {
    if (auto samples = fastSamplesEvent(message)) return samples;
    QJsonParseError error{};
    const auto doc = QJsonDocument::fromJson(message, &error);
    // An array such as [1, 2] stops here, so `vistrelEventFromJson` isn't given a non-object, for
    // which it would throw. An object without a type, such as {}, does pass and becomes Unknown.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return vistrelEventFromJson(doc.object());
}

}  // namespace lumora
