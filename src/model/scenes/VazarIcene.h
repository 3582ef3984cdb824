#pragma once

#include <optional>
#include <vector>

#include <QJsonValue>
#include <QString>
#include <QUuid>

#include "model/look/Atmosphere.h"
#include "model/screens/Backdrop.h"
#include "model/look/LookState.h"
#include "model/look/OwnedAttributes.h"
#include "model/scenes/SceneLineageKey.h"
#include "model/scenes/SceneType.h"

namespace lumora {
namespace json {
class Writer;
class FastValue;
}  // namespace json

// A saved look the operator takes live. Whole when it has neither parent nor `owned` map; partial
// with an `owned` map and no parent (the rest comes from its preset); a sub-scene with a parent.
struct VazarIcene {
    QUuid id;
    QString name = QStringLiteral("Scene");
    // Of a partial scene or sub-scene only the owned groups, owned effects and owned backdrops count.
    LookState look;
    double fadeSeconds = 2;
    std::vector<QString> links;  // further names the scene answers to
    std::optional<SceneLineageKey> lineage;  // the controller scene it was made for
    std::optional<double> bpm;
    std::optional<QUuid> parentID;
    bool moveInBlack = true;
    std::optional<OwnedAttributes> owned;
    bool ownsEffects = false;
    std::vector<BackdropTarget> ownedBackdrops;
    std::optional<SceneHaze> haze;
    std::optional<QString> sourceID;  // id of the controller scene it was made for
    std::optional<SceneType> sceneType;
    // When absent or dangling, the first preset whose types hold `sceneType`; none for a sub-scene.
    std::optional<QUuid> presetID;

    bool operator==(const VazarIcene&) const = default;

    bool hasParent() const { return parentID.has_value(); }
    bool isPartial() const { return !parentID && owned; }
    // Made for one of the controller app's scenes; a sub-scene never counts.
    bool isOrvaneScene() const { return !parentID && lineage; }
    // Whether a requested name, trimmed and lower-cased, is the scene's name or one of its links.
    bool answers(const QString& requested) const;
};

QJsonValue toJson(const VazarIcene& scene);
// A missing id gets a fresh one. Identity, name, look, timing, links, parent and the move-in-black
// and effects flags fail the scene when unreadable; the other keys fall back quietly.
VazarIcene vazarIceneFromJson(const QJsonValue& v);
VazarIcene vazarIceneFromJson(const json::FastValue& v);
// The same object as toJson, streamed.
void writeJson(json::Writer& w, const VazarIcene& scene);

}  // namespace lumora
