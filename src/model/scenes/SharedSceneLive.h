#pragma once

#include <optional>

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include "model/scenes/SceneLineageKey.h"
#include "model/scenes/SceneType.h"

namespace lumora {

struct SharedLivePart {
    QString id;
    QString name;
    QString parentID;
    bool operator==(const SharedLivePart&) const = default;
};

// What the controller app has on air; every member may be missing.
struct SharedSceneLive {
    std::optional<QString> showID;
    std::optional<int> revision;
    std::optional<QString> sceneID;
    std::optional<QString> sceneName;
    std::optional<SceneLineageKey> lineage;
    std::optional<SceneType> type;
    std::optional<SharedLivePart> part;
    std::optional<QString> nextID;
    std::optional<double> startedAt;       // seconds since 1970: when the current part started
    std::optional<double> sceneStartedAt;  // when the scene started
    std::optional<double> fade;
    std::optional<double> bpm;
    bool operator==(const SharedSceneLive&) const = default;
};

// Fails (a thrown json error) only when the value is not an object.
SharedSceneLive sharedSceneLiveFromJson(const QJsonValue& v);
QJsonObject toJson(const SharedSceneLive& live);

}  // namespace lumora
