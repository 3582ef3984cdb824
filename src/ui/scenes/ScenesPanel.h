#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include "model/core/Date.h"
#include "model/scenes/VazarIcene.h"
#include "ui/kit/NameSheet.h"
#include "ui/scenes/ScenesPanelHost.h"
#include "ui/scenes/model/SceneMenus.h"

class QAbstractButton;
class QLabel;
class QStackedWidget;
class QTimer;
class QVBoxLayout;

namespace lumora {

class ChangesBar;
class CopiesBar;
class OrvaneCard;
class OwnScenesFooter;
class OwnScenesList;
class PresetsList;
class ServiceList;
class SceneEditor;
class ShowStore;
class UndoRegistrar;

// The panel at the left of the main window where the show's scenes are kept and run: the Scenes
// and Presets tabs, the changes bar, the list, and the tempo panel at its foot. It keeps no show
// data: everything is read from the store, and every action is one store call.
//
// The controller's half: the copies bar under the changes bar, the service list in place of the
// own scenes while a list with scenes is mirrored, the controller card above the tempo panel, and
// the presets list on the Presets tab. The panel makes them; the slots below can replace them.
class ScenesPanel : public QWidget, public ScenesPanelHost {
public:
    static constexpr const char* kShowsPresetsKey = "scenesPanelShowsPresets";
    static constexpr const char* kShowsOtherServicesKey = "scenesPanelShowsOtherServices";

    explicit ScenesPanel(ShowStore* store, QWidget* parent = nullptr);
    ~ScenesPanel() override;

    ShowStore& store() const override { return *store_; }

    // View state shared by everything inside the panel.
    const std::optional<NameRequest>& naming() const { return naming_; }
    const std::optional<VazarIcene>& editing() const { return editing_; }
    const std::optional<VazarIcene>& deleting() const { return deleting_; }
    bool showingPresets() const { return showingPresets_; }
    void setShowingPresets(bool on);
    bool showingOtherServices() const override { return showingOtherServices_; }
    void setShowingOtherServices(bool on) override;
    const std::set<QString>& foldedScenes() const override { return folded_; }
    void toggleFold(const QString& id) override;
    bool isExpanded(const QString& id, const std::optional<QString>& openGroup) const;

    // What rows, bars and menus call.
    void recall(const VazarIcene& scene, bool instantly);
    void saveAs(const QString& suggestion, const std::optional<QUuid>& parent);
    void savePresetAs(const QString& suggestion, const std::optional<QUuid>& parent);
    void setEditing(std::optional<VazarIcene> scene);
    void setDeleting(std::optional<VazarIcene> scene);
    // Deletes at once; the step goes on the panel's undo.
    void deleteScene(const QUuid& id);
    std::vector<MenuEntry> sceneMenu(const VazarIcene& scene) override;
    // One scene row for the lists shown on their own: recalls on click and opens the scene menu,
    // or carries the lock tooltip while locked.
    QWidget* sceneRow(const VazarIcene& scene, bool locked, const std::optional<QString>& part, QWidget* parent) override;
    ScenePanelActions actions() override;
    // Pops up a menu of these entries.
    void showMenu(const std::vector<MenuEntry>& entries, const QPoint& global) override;

    // The panel's clock (the store's wall clock unless a test gives one).
    using Clock = std::function<Date()>;
    Date now() const { return now_(); }
    void setClock(Clock now);

    // The sheets' answers (their buttons call these; so may tests).
    void confirmNaming(const QString& name);
    void cancelNaming();
    void confirmDelete();
    void cancelDelete();

    // The console's undo: the show's history unless the window gives another.
    const std::shared_ptr<UndoRegistrar>& undo() const { return undo_; }
    void setUndo(std::shared_ptr<UndoRegistrar> undo);

    // The slots of the controller's half; the panel takes ownership.
    void setCopiesBar(QWidget* bar);
    void setServiceList(QWidget* list);
    void setControllerCard(QWidget* card);
    void setPresetsList(QWidget* list);
    void setTempoPanel(QWidget* tempo);

    // Redraws from the store now (store changes redraw on the next turn of the event loop).
    void refresh();

    QAbstractButton* scenesTab() const { return scenesTab_; }
    QAbstractButton* presetsTab() const { return presetsTab_; }
    QAbstractButton* plusButton() const { return plus_; }
    ChangesBar* changesBar() const { return changes_; }
    OwnScenesList* ownScenes() const { return own_; }
    OwnScenesFooter* ownFooter() const { return ownFooter_; }
    ServiceList* serviceList() const { return service_; }
    OrvaneCard* controllerCard() const { return card_; }
    PresetsList* presetsList() const { return presets_; }
    CopiesBar* copiesBar() const { return copies_; }
    // Which list is shown now.
    QWidget* currentList() const;
    QWidget* openSheet() const { return sheet_; }

private:
    void scheduleRefresh();
    void showSceneMenu(const QUuid& id, const QPoint& global);
    void presentNameSheet();
    void presentDeleteConfirmation();
    void presentEditor();
    void closeSheet();

    ShowStore* store_;
    std::shared_ptr<UndoRegistrar> undo_;
    std::optional<NameRequest> naming_;
    std::optional<VazarIcene> editing_;
    std::optional<VazarIcene> deleting_;
    bool showingPresets_ = false;
    bool showingOtherServices_ = false;
    std::set<QString> folded_;
    bool refreshPending_ = false;
    Clock now_;

    QAbstractButton* scenesTab_;
    QAbstractButton* presetsTab_;
    QAbstractButton* plus_;
    ChangesBar* changes_;
    QWidget* changesFrame_;
    QWidget* copiesSlot_ = nullptr;
    QStackedWidget* lists_;
    OwnScenesList* own_;
    QWidget* ownPage_;
    OwnScenesFooter* ownFooter_;
    ServiceList* service_ = nullptr;
    OrvaneCard* card_ = nullptr;
    PresetsList* presets_ = nullptr;
    CopiesBar* copies_ = nullptr;
    QWidget* serviceList_ = nullptr;
    QWidget* presetsList_;
    QWidget* cardFrame_;
    QVBoxLayout* cardSlot_;
    QVBoxLayout* tempoSlot_;
    QVBoxLayout* column_;
    QPointer<QWidget> sheet_;
};

}  // namespace lumora
