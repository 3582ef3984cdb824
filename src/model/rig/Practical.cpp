/*
 * Looks up a set piece in two constant tables, one giving its JSON name and the other its label,
 * sizes and footing.
 */
#include "model/rig/Practical.h"

#include "model/json/Json.h"

namespace lumora {
namespace {

constexpr std::array<json::EnumName<Practical>, 5> kPracticalNames{{
    {Practical::tree, "tree"},
    {Practical::wreath, "wreath"},
    {Practical::tableLamp, "tableLamp"},
    {Practical::floorLamp, "floorLamp"},
    {Practical::edisonBulb, "edisonBulb"},
}};

struct Facts {
    const char* label;
    double height;
    double halo;
    bool standsOnFloor;
};

// The enumerator's value is the row index, so the rows must stay in the enumerators' order and a
// new enumerator needs a row here. floorLamp is 3, which gives a height of 1.65 m.
const Facts& facts(Practical p) {
    static constexpr Facts table[] = {
        {"Christmas tree", 2.1, 1.1, true}, {"Wreath", 0.6, 0, false},       {"Table lamp", 0.6, 0.47, true},
        {"Floor lamp", 1.65, 1.5, true},    {"Edison bulb", 0.14, 0, false},
    };
    return table[size_t(p)];
}

}  // namespace

QString label(Practical p) { return QString::fromUtf8(facts(p).label); }
bool standsOnFloor(Practical p) { return facts(p).standsOnFloor; }
double overallHeight(Practical p) { return facts(p).height; }
double haloHeight(Practical p) { return facts(p).halo; }

QJsonValue toJson(Practical p) { return json::enumToJson(p, kPracticalNames); }

Practical practicalFromJson(const QJsonValue& v) { return json::enumFromJson(v, kPracticalNames); }

}  // namespace lumora
