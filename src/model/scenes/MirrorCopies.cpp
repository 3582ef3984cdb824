/*
 * Stores and reloads the record of copied scenes and the day's cue counts. The two readers differ
 * in strictness: a ServiceDay needs all its keys, while MirrorCopies reads each key on its own and
 * falls back when one is unreadable. A faulty day is therefore dropped whole, and the scenes and
 * the kept flag beside it survive.
 */
#include "model/scenes/MirrorCopies.h"

#include <QJsonObject>

#include "model/json/Json.h"
#include "model/core/Numbers.h"

namespace lumora {
namespace {

// Counts are kept within the integers a JSON number holds exactly, so that counting on from a
// stored value can never overflow.
int64_t countFromJson(const QJsonValue& v) {
    constexpr int64_t limit = int64_t(1) << 53;
    const auto n = num::exactInt(json::toDouble(v), -limit, limit);
    // fail has to leave the function, since n is dereferenced straight after.
    if (!n) json::fail(QStringLiteral("should be a whole number"));
    return *n;
}

std::vector<QString> textsFromJson(const QJsonValue& v) { return json::list(v, json::toString); }
std::vector<QUuid> uuidsFromJson(const QJsonValue& v) { return json::list(v, json::toUuid); }

}  // namespace

QJsonValue toJson(const ServiceDay& d) {
    return QJsonObject{{"start", json::fromDate(d.start)},
                       {"recalls", qint64(d.recalls)},
                       {"unfollowed", qint64(d.unfollowed)},
                       {"scenes", json::writeList(d.scenes, [](const QString& s) { return QJsonValue(s); })},
                       {"listCount", qint64(d.listCount)},
                       {"last", json::fromDate(d.last)}};
}

ServiceDay serviceDayFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    // The values fill ServiceDay by position, so their order must follow the struct; recalls and
    // unfollowed have the same type and would swap unnoticed.
    return {json::required(o, "start", json::toDate),     json::required(o, "recalls", countFromJson),
            json::required(o, "unfollowed", countFromJson), json::required(o, "scenes", textsFromJson),
            json::required(o, "listCount", countFromJson), json::required(o, "last", json::toDate)};
}

QJsonValue toJson(const MirrorCopies& m) {
    QJsonObject o{{"scenes", json::writeList(m.scenes, json::fromUuid)}, {"kept", m.kept}};
    json::putOptional(o, "day", m.day, [](const ServiceDay& d) { return toJson(d); });
    json::putOptional(o, "goodDay", m.goodDay, json::fromDate);
    return o;
}

MirrorCopies mirrorCopiesFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    return {json::forgiving(o, "scenes", std::vector<QUuid>{}, uuidsFromJson),
            json::optionalForgiving(o, "day", serviceDayFromJson),
            json::optionalForgiving(o, "goodDay", json::toDate), json::forgiving(o, "kept", false, json::toBool)};
}

}  // namespace lumora
