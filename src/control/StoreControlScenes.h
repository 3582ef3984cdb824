#pragma once

#include "control/ControlScenes.h"

namespace lumora {

// The control API's scene side over the store's own scene operations and its following of the
// controller's cues and list. Every call runs on the main thread.
class StoreControlScenes final : public ControlScenes {
public:
    // A controller not heard from for longer than this is reported away.
    static constexpr double awayAfterSeconds = 30;

    std::optional<SceneTaken> takeScene(ShowStore& store, const SceneCue& cue) override;
    std::optional<SceneListReceipt> receiveScenes(ShowStore& store, const QJsonObject& body) override;

    bool changesScenes() const override { return true; }
    void saveLiveAsScene(ShowStore& store, const QString& name, const std::vector<QString>& links) override;
    void recordIntoScene(ShowStore& store, const QUuid& scene) override;
    void updateScene(ShowStore& store, const VazarIcene& scene) override;
    void recallScene(ShowStore& store, const QUuid& scene, std::optional<double> fade) override;

    bool modifiedSinceRecall(const ShowStore& store) const override;
    std::optional<std::pair<QJsonObject, QJsonArray>> listStatus(const ShowStore& store) const override;
    QJsonArray orvaneScenes(const ShowStore& store) const override;
};

}  // namespace lumora
