/*
 * Converts a fixture's home look to and from a JSON object that holds the fixture state beside the
 * list of attribute groups that count.
 */
#include "model/rig/FixtureHome.h"

#include <QJsonArray>
#include <QJsonObject>

namespace lumora {

QJsonValue toJson(const FixtureHome& home) {
    // The state is handed over whole, whatever attributes lists, so the list does not limit what
    // is written.
    return QJsonObject{
        {"state", toJson(home.state)},
        {"attributes", json::writeList(home.attributes, [](FixtureAttribute a) { return toJson(a); })},
    };
}

FixtureHome fixtureHomeFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    FixtureHome home;
    home.state = json::required(o, "state", [](const QJsonValue& s) { return fixtureStateFromJson(s); });
    home.attributes = json::required(o, "attributes", [](const QJsonValue& a) { return json::list(a, fixtureAttributeFromJson); });
    return home;
}

}  // namespace lumora
