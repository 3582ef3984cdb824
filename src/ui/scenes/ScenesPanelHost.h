#pragma once

#include <optional>
#include <set>
#include <vector>

#include <QString>

#include "model/scenes/VazarIcene.h"
#include "ui/scenes/model/SceneMenus.h"

class QPoint;
class QWidget;

namespace lumora {

class ShowStore;

// What the lists inside the scenes panel ask of the panel: its store, the view state they share,
// and the rows and menus it makes. The panel owns the lists, so they know it only by this.
class ScenesPanelHost {
public:
    virtual ~ScenesPanelHost() = default;

    virtual ShowStore& store() const = 0;
    virtual bool showingOtherServices() const = 0;
    virtual void setShowingOtherServices(bool on) = 0;
    virtual const std::set<QString>& foldedScenes() const = 0;
    virtual void toggleFold(const QString& id) = 0;
    virtual std::vector<MenuEntry> sceneMenu(const VazarIcene& scene) = 0;
    virtual QWidget* sceneRow(const VazarIcene& scene, bool locked, const std::optional<QString>& part,
                              QWidget* parent) = 0;
    virtual ScenePanelActions actions() = 0;
    virtual void showMenu(const std::vector<MenuEntry>& entries, const QPoint& global) = 0;
};

}  // namespace lumora
