#pragma once

#include <array>
#include <map>
#include <optional>
#include <vector>

#include <QJsonValue>
#include <QString>

#include "model/json/Json.h"
#include "model/screens/ScreenLayer.h"
#include "model/screens/ScreenLayout.h"

namespace lumora {

// Who sends a look to the screens app, or drives it: this console or the words-and-pictures app.
enum class ScreenSource { lumora, kestrune };

inline constexpr std::array<json::EnumName<ScreenSource>, 2> screenSourceNames{{
    {ScreenSource::lumora, "lumora"},
    {ScreenSource::kestrune, "kestrune"},
}};

// Only the exact word "lumora" names the console; anything else, null included, the other app.
ScreenSource screenSourceFromJson(const QJsonValue& v);

// What the screens app is asked to show at one moment: layers drawn bottom first.
struct ScreenLook {
    ScreenSource source = ScreenSource::kestrune;
    std::optional<QString> name;
    double fade = 0;  // seconds; never below 0
    std::vector<ScreenLayer> layers;
    // What an output shows between videos, by output id; never an empty map.
    std::optional<std::map<QString, ScreenIdle>> idle;

    bool operator==(const ScreenLook&) const = default;
};

QJsonValue toJson(const ScreenLook& look);
// Fails only for a value that is not an object: bad layers are dropped, bad keys take defaults.
ScreenLook screenLookFromJson(const QJsonValue& v);

}  // namespace lumora
