#pragma once

#include <optional>
#include <vector>

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include "control/LumoraControlTarget.h"

namespace lumora {

class ShowStore;
struct VazarIcene;

// What the control API asks of the scenes and of following the controller's service. This base
// class answers as the console does while that service is missing: no cue is followed, no list
// is kept, nothing is saved or recalled; the requests that need it answer "not ready". The part
// that brings scenes overrides it. Every call runs on the main thread.
class ControlScenes {
public:
    virtual ~ControlScenes() = default;

    // A cue of the controller; none: nothing answers cues here.
    virtual std::optional<SceneTaken> takeScene(ShowStore&, const SceneCue&) { return std::nullopt; }
    // The controller's list and timing from a POST /scenes body; none: no list can be kept here.
    virtual std::optional<SceneListReceipt> receiveScenes(ShowStore&, const QJsonObject& /*body*/) { return std::nullopt; }

    // Whether the scene operations below work; without them save and recall answer "not ready".
    virtual bool changesScenes() const { return false; }
    // The live look as a new scene, which becomes the current scene.
    virtual void saveLiveAsScene(ShowStore&, const QString& /*name*/, const std::vector<QString>& /*links*/) {}
    // The live look written into the scene.
    virtual void recordIntoScene(ShowStore&, const QUuid& /*scene*/) {}
    virtual void updateScene(ShowStore&, const VazarIcene&) {}
    // The scene goes live with a cross-fade; none: the scene's own fade.
    virtual void recallScene(ShowStore&, const QUuid& /*scene*/, std::optional<double> /*fade*/) {}

    // The live look differs from the current scene's.
    virtual bool modifiedSinceRecall(const ShowStore&) const { return false; }
    // GET /status's "list" and "looks" for the controller's list the store holds; none while the
    // list cannot be read here (both are then left out).
    virtual std::optional<std::pair<QJsonObject, QJsonArray>> listStatus(const ShowStore&) const { return std::nullopt; }
    // GET /rig's "orvane_scenes".
    virtual QJsonArray orvaneScenes(const ShowStore&) const { return {}; }
};

}  // namespace lumora
