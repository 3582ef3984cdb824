#pragma once

#include <array>
#include <optional>

#include <QJsonValue>
#include <QString>

#include "model/json/Json.h"
#include "model/look/RGB.h"

namespace lumora {

// The kind of service moment a scene or preset serves.
enum class SceneType { worship, speaking, video };

inline constexpr std::array<json::EnumName<SceneType>, 3> sceneTypeNames{{
    {SceneType::worship, "worship"},
    {SceneType::speaking, "speaking"},
    {SceneType::video, "video"},
}};

QString label(SceneType type);
// The system symbol drawn beside the type.
QString symbol(SceneType type);
RGB color(SceneType type);

// Text trimmed and lower-cased, then exactly a case name; anything else (or no text) is none.
std::optional<SceneType> sceneTypeFromText(const std::optional<QString>& text);

QJsonValue toJson(SceneType type);
// Exactly a case name; anything else fails.
SceneType sceneTypeFromJson(const QJsonValue& v);

}  // namespace lumora
