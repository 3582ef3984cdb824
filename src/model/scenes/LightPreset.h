#pragma once

#include <optional>
#include <vector>

#include <QJsonValue>
#include <QString>
#include <QUuid>

#include "model/screens/Backdrop.h"
#include "model/look/LookState.h"
#include "model/look/OwnedAttributes.h"
#include "model/scenes/SceneType.h"

namespace lumora {
namespace json {
class Writer;
class FastValue;
}  // namespace json

// A saved look that scenes build on. It carries no tempo, haze or move-in-black choice: those
// belong to scenes.
struct LightPreset {
    QUuid id;
    QString name = QStringLiteral("Preset");
    LookState look;
    std::optional<QUuid> parentID;  // the preset this one builds on
    std::optional<OwnedAttributes> owned;  // absent: a whole look
    bool ownsEffects = false;
    std::vector<BackdropTarget> ownedBackdrops;
    // A scene of one of these types that names no preset builds on the first such preset.
    std::vector<SceneType> types;
    double fadeSeconds = 2;
    std::optional<QUuid> madeFromSceneID;

    bool operator==(const LightPreset&) const = default;
};

QJsonValue toJson(const LightPreset& preset);
// A missing id gets a fresh one. Only an unreadable id, name or look fails the preset.
LightPreset lightPresetFromJson(const QJsonValue& v);
LightPreset lightPresetFromJson(const json::FastValue& v);
// The same object as toJson, streamed.
void writeJson(json::Writer& w, const LightPreset& preset);

}  // namespace lumora
