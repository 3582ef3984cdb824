#pragma once

#include <functional>
#include <optional>

#include <QWidget>

#include "model/scenes/VazarIcene.h"
#include "ui/scenes/model/SceneRowFacts.h"

namespace lumora {

class ShowStore;

// One scene of the lists shown on their own (own scenes under the controller's service list,
// looks kept for other services): swatch, name with its marks, and the facts line. A picture:
// the panel's sceneRow gives it its click and menu.
class SceneRowView : public QWidget {
public:
    SceneRowView(const ShowStore& store, const VazarIcene& scene, const SceneRowFlags& flags, QWidget* parent = nullptr);
    const SceneRowFlags& flags() const { return flags_; }
    const QUuid& sceneID() const { return id_; }

    // Clicks and the menu; none while locked.
    std::function<void()> clicked;
    std::function<void(const QPoint& global)> menuRequested;

protected:
    void mouseReleaseEvent(class QMouseEvent* event) override;
    void contextMenuEvent(class QContextMenuEvent* event) override;

private:
    QUuid id_;
    SceneRowFlags flags_;
};

}  // namespace lumora
