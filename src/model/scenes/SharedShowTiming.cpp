/*
 * Turns the service timing into a struct and back, with two maps keyed by scene id. The maps treat
 * odd entries differently: lengths lose them one by one, while start times are taken whole or not
 * at all.
 */
#include "model/scenes/SharedShowTiming.h"

#include "model/json/Json.h"
#include "model/json/SharedJson.h"

namespace lumora {

using namespace sharedjson;

SharedShowTiming sharedShowTimingFromJson(const QJsonValue& v) {
    if (!v.isObject()) json::fail(QStringLiteral("The service timing is not an object"));
    const QJsonObject o = v.toObject();
    SharedShowTiming timing;
    timing.showID = text(o, "showID");
    timing.serviceStart = number(o, "serviceStart");
    timing.serviceStartedAt = number(o, "serviceStartedAt");
    // toObject gives an empty object for a missing or other value, so the loop then simply has
    // nothing to do.
    const QJsonObject lengths = o.value(QLatin1String("lengths")).toObject();
    for (auto it = lengths.begin(); it != lengths.end(); ++it) {
        if (!it.value().isObject()) continue;
        const QJsonObject entry = it.value().toObject();
        const std::optional<double> seconds = number(entry, "seconds");
        if (!seconds) continue;
        // A length that doesn't say otherwise counts as an estimate, as in the struct's default.
        timing.lengths.emplace(it.key(), SharedSceneLength{*seconds, flag(entry, "estimate").value_or(true)});
    }
    const QJsonObject started = o.value(QLatin1String("startedAt")).toObject();
    for (auto it = started.begin(); it != started.end(); ++it) {
        if (!it.value().isDouble()) {
            // Entries already stored go too: {"a": 10, "b": "x"} leaves the map empty, not holding
            // "a".
            timing.startedAt.clear();
            break;
        }
        timing.startedAt.emplace(it.key(), it.value().toDouble());
    }
    return timing;
}

QJsonObject toJson(const SharedShowTiming& timing) {
    QJsonObject lengths;
    for (const auto& [id, l] : timing.lengths) lengths.insert(id, QJsonObject{{"seconds", l.seconds}, {"estimate", l.estimate}});
    QJsonObject started;
    for (const auto& [id, t] : timing.startedAt) started.insert(id, t);
    // Both maps are written even when empty, unlike the optional fields after them.
    QJsonObject o{{"lengths", lengths}, {"startedAt", started}};
    putIfSet(o, "showID", timing.showID);
    putIfSet(o, "serviceStart", timing.serviceStart);
    putIfSet(o, "serviceStartedAt", timing.serviceStartedAt);
    return o;
}

}  // namespace lumora
