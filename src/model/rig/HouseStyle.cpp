/*
 * Holds the texts for each house style: the singular and plural names to display, and the separate
 * names used in JSON.
 */
#include "model/rig/HouseStyle.h"

#include "model/json/Json.h"

namespace lumora {
namespace {

// Writing and reading share this table, so changing a string here changes which stored styles are
// recognised. The display names below can change without touching stored data.
constexpr std::array<json::EnumName<HouseStyle>, 4> kNames{{
    {HouseStyle::can, "can"},
    {HouseStyle::pendant, "pendant"},
    {HouseStyle::sconce, "sconce"},
    {HouseStyle::cove, "cove"},
}};

}  // namespace

QString houseStyleName(HouseStyle style) {
    switch (style) {
    case HouseStyle::can: return QStringLiteral("Overhead can");
    case HouseStyle::pendant: return QStringLiteral("Pendant");
    case HouseStyle::sconce: return QStringLiteral("Wall sconce");
    case HouseStyle::cove: return QStringLiteral("Cove / strip");
    }
    // Reached just for a value outside the enumerators; the result is then a null string.
    return {};
}

QString houseZoneName(HouseStyle style) {
    switch (style) {
    case HouseStyle::can: return QStringLiteral("Overhead cans");
    case HouseStyle::pendant: return QStringLiteral("Pendants");
    case HouseStyle::sconce: return QStringLiteral("Sconces");
    case HouseStyle::cove: return QStringLiteral("Coves");
    }
    return {};
}

QJsonValue toJson(HouseStyle style) { return json::enumToJson(style, kNames); }

HouseStyle houseStyleFromJson(const QJsonValue& v) { return json::enumFromJson(v, kNames); }

}  // namespace lumora
