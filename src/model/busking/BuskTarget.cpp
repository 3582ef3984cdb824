/*
 * Hashes targets and converts them to and from JSON, where the variant's index picks the case name
 * and a group or fixture carries its id under "_0".
 */
#include "model/busking/BuskTarget.h"

#include <QHashFunctions>
#include <QJsonObject>

#include "model/json/Json.h"
#include "model/json/JsonCase.h"

namespace lumora {
namespace {

// Indexed by the variant's index when writing and matched to the switch when reading, so the order
// must follow the alternatives of BuskTarget::value.
constexpr const char* kTargetCases[] = {"selection", "group", "fixture", "all"};

// Null for the selection and for all fixtures, which have no id; the pointer reaches into `t` and
// must not outlive it.
const QUuid* idOf(const BuskTarget& t) {
    if (const auto* g = std::get_if<BuskTarget::Group>(&t.value)) return &g->id;
    if (const auto* f = std::get_if<BuskTarget::Fixture>(&t.value)) return &f->id;
    return nullptr;
}

}  // namespace

size_t qHash(const BuskTarget& t, size_t seed) {
    const QUuid* id = idOf(t);
    return id ? qHashMulti(seed, int(t.value.index()), *id) : qHashMulti(seed, int(t.value.index()));
}

QJsonValue toJson(const BuskTarget& t) {
    QJsonObject payload;
    if (const QUuid* id = idOf(t)) payload.insert("_0", json::fromUuid(*id));
    return json::writeCase(kTargetCases[t.value.index()], payload);
}

BuskTarget buskTargetFromJson(const QJsonValue& v) {
    return json::readCase(v, kTargetCases, [](int index, const QJsonObject& payload) -> BuskTarget {
        switch (index) {
        case 0: return {BuskTarget::Selection{}};
        case 1: return {BuskTarget::Group{json::required(payload, "_0", json::toUuid)}};
        case 2: return {BuskTarget::Fixture{json::required(payload, "_0", json::toUuid)}};
        default: return {BuskTarget::All{}};
        }
    });
}

}  // namespace lumora
