/*
 * Writes and reads the screens app's health report, its outputs and the claim of whoever drives
 * it. Reading goes member by member, and a missing or wrong member throws instead of falling back
 * to a default. The exceptions are values whose key must be there but whose content may be
 * unknown; these go through keyThere() first.
 */
#include "model/screens/VistrelHealth.h"

#include <QJsonObject>

namespace lumora {

namespace {

// The key must be there; its value, null included, is left to the caller's rule.
QJsonValue keyThere(const QJsonObject& o, const char* key) {
    json::KeyScope scope(key);
    // contains() tells a key that holds null from one that is absent; only the absent one fails.
    if (!o.contains(QLatin1String(key))) json::fail(QStringLiteral("is missing"));
    return o.value(QLatin1String(key));
}

}  // namespace

QJsonValue toJson(const VistrelClaim& c) {
    return QJsonObject{{"app", json::enumToJson(c.app, screenSourceNames)}, {"host", c.host}};
}

QJsonValue toJson(const VistrelHealth::Output& out) {
    QJsonObject o{{"id", out.id}, {"state", json::enumToJson(out.state, vistrelOutputStateNames)}};
    json::putOptional(o, "detail", out.detail, [](const QString& d) { return QJsonValue(d); });
    json::putOptional(o, "fps", out.fps, [](double f) { return QJsonValue(f); });
    return o;
}

QJsonValue toJson(const VistrelHealth& h) {
    // The revision is written as a double, which holds whole numbers exactly up to 2^53.
    QJsonObject o{
        {"app", h.app},
        {"version", h.version},
        {"host", h.host},
        {"layoutRevision", double(h.layoutRevision)},
        {"outputs", json::writeList(h.outputs, [](const VistrelHealth::Output& out) { return toJson(out); })},
        {"looks", json::writeStringMap(h.looks, [](const QString& s) { return QJsonValue(s); })},
    };
    json::putOptional(o, "owner", h.owner, [](const VistrelClaim& c) { return toJson(c); });
    json::putOptional(o, "sound", h.sound, [](const VistrelSound& s) { return toJson(s); });
    json::putOptional(o, "trims", h.trims, [](bool t) { return QJsonValue(t); });
    return o;
}

VistrelClaim vistrelClaimFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    VistrelClaim c;
    // Two steps, so that an absent key fails while the source rule still decides on an odd value.
    // The host below gets no such leeway.
    c.app = screenSourceFromJson(keyThere(o, "app"));
    c.host = json::required(o, "host", json::toString);
    return c;
}

VistrelHealth::Output vistrelHealthOutputFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    VistrelHealth::Output out;
    out.id = json::required(o, "id", json::toString);
    const QJsonValue state = keyThere(o, "state");
    // An unknown name such as "starting", or a value that is no string, reads as failed, the
    // default of a fresh Output. So a new state name does not make the whole report unreadable.
    out.state = state.isString() ? json::enumFromName(state.toString(), vistrelOutputStateNames).value_or(out.state) : out.state;
    out.detail = json::optional(o, "detail", json::toString);
    out.fps = json::optional(o, "fps", json::toDouble);
    return out;
}

// The first member that does not read ends the work, so the error speaks of that one alone. An app
// without outputs or looks still has to send both keys, with an empty list and an empty map.
VistrelHealth vistrelHealthFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    VistrelHealth h;
    h.app = json::required(o, "app", json::toString);
    h.version = json::required(o, "version", json::toString);
    h.host = json::required(o, "host", json::toString);
    // Whole and in range only: 1e300 or 2.5 is no revision.
    h.layoutRevision = json::required(o, "layoutRevision", json::toInt64);
    h.outputs = json::required(o, "outputs", [](const QJsonValue& list) { return json::list(list, vistrelHealthOutputFromJson); });
    h.owner = json::optional(o, "owner", vistrelClaimFromJson);
    h.looks = json::required(o, "looks", [](const QJsonValue& m) { return json::stringMap(m, json::toString); });
    h.sound = json::optional(o, "sound", vistrelSoundFromJson);
    // Stays unset when the app does not say, which callers can tell apart from false.
    h.trims = json::optional(o, "trims", json::toBool);
    return h;
}

}  // namespace lumora
