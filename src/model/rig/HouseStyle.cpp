#include "model/rig/HouseStyle.h"

#include "model/json/Json.h"

namespace lumora {
namespace {

constexpr std::array<json::EnumName<HouseStyle>, 4> kNames{{
    {HouseStyle::can, "can"},
    {HouseStyle::pendant, "pendant"},
    {HouseStyle::sconce, "sconce"},
    {HouseStyle::cove, "cove"},
}};

}  // namespace

QJsonValue toJson(HouseStyle style) { return json::enumToJson(style, kNames); }

HouseStyle houseStyleFromJson(const QJsonValue& v) { return json::enumFromJson(v, kNames); }

}  // namespace lumora
