/*
 * Converts feedback outputs and their pad styles to and from JSON, and tells which styles have
 * colour pads. Styles are stored by name, through one table that serves both directions.
 */
#include "model/busking/MidiFeedbackOutput.h"

#include <QJsonObject>

#include "model/json/Json.h"

namespace lumora {
namespace {

// A new style needs a row here and a larger array size. The strings are the stored form, so
// changing one stops existing files from matching it.
constexpr std::array<json::EnumName<MidiFeedbackStyle>, 5> kStyleNames{{
    {MidiFeedbackStyle::off, "off"},
    {MidiFeedbackStyle::generic, "generic"},
    {MidiFeedbackStyle::apcMiniMK2, "apcMiniMK2"},
    {MidiFeedbackStyle::launchpadX, "launchpadX"},
    {MidiFeedbackStyle::launchpadMiniMK3, "launchpadMiniMK3"},
}};

}  // namespace

bool hasColorPads(MidiFeedbackStyle style) {
    return style == MidiFeedbackStyle::apcMiniMK2 || style == MidiFeedbackStyle::launchpadX ||
           style == MidiFeedbackStyle::launchpadMiniMK3;
}

QJsonValue toJson(MidiFeedbackStyle style) { return json::enumToJson(style, kStyleNames); }

MidiFeedbackStyle midiFeedbackStyleFromJson(const QJsonValue& v) { return json::enumFromJson(v, kStyleNames); }

QJsonValue toJson(const MidiFeedbackOutput& o) {
    return QJsonObject{{"destination", o.destination}, {"style", toJson(o.style)}, {"exactColors", o.exactColors}};
}

MidiFeedbackOutput midiFeedbackOutputFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    // Destination and style are required, while `exactColors` has false as its fallback, so an
    // object without that key can still be read.
    return {json::required(o, "destination", json::toString), json::required(o, "style", midiFeedbackStyleFromJson),
            json::forgiving(o, "exactColors", false, json::toBool)};
}

}  // namespace lumora
