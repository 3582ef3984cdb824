#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "ui/kit/NameSheet.h"

class QDoubleSpinBox;
class QLabel;
class QMenu;
class QSlider;
class QVBoxLayout;

namespace lumora {

class ShowStore;
class UndoRegistrar;
struct HouseZone;

// One fader of the house panel: a name with an optional note, a slider and its percentage.
class ZoneRow : public QWidget {
    Q_OBJECT
public:
    ZoneRow(const QString& name, double level, const std::optional<QString>& detail, bool bold,
            std::function<void(double)> set, QWidget* parent);
    QSlider* slider() const { return slider_; }
    QString percentText() const;
    QString name() const { return name_; }
    // Shows a level set elsewhere without handing it back.
    void setLevel(double level);

private:
    QString name_;
    QSlider* slider_;
    QLabel* percent_;
    std::function<void(double)> set_;
};

// The house lights: the fade every house change takes, the house looks, one fader for all zones
// and one per zone, and the commands that make zones and looks. Every change goes through the
// store, live, also while Blind is open.
class HousePanel : public QWidget {
    Q_OBJECT
public:
    explicit HousePanel(ShowStore& store, QWidget* parent = nullptr);

    // Shows the name sheet; tests answer the request themselves.
    std::function<void(NameRequest)> askName;
    // The show's history, where the panel's deletions go; its own Undo button offers the last of
    // them while it is the history's last step.
    const std::shared_ptr<UndoRegistrar>& undo() const { return undo_; }
    static constexpr QLatin1StringView kHouseSteps{"house panel"};

    QDoubleSpinBox* fadeStepper() const { return fade_; }
    QString fadeText() const;
    ZoneRow* allRow() const { return all_; }
    const std::vector<ZoneRow*>& zoneRows() const { return zones_; }
    const std::vector<QPushButton*>& lookButtons() const { return looks_; }
    QPushButton* zoneFromSelectionButton() const { return zoneFromSelection_; }
    QPushButton* saveLookButton() const { return saveLook_; }
    QPushButton* undoButton() const { return undoButton_; }
    QLabel* emptyText() const { return empty_; }
    // The zone's right-click menu as it opens now.
    std::unique_ptr<QMenu> zoneMenu(const HouseZone& zone);
    std::unique_ptr<QMenu> lookMenu(const QUuid& look);
    void askZoneFromSelection();
    void askSaveLook();
    void askRename(const QUuid& zone);

    void refresh();
    // The faders' levels from the live look, the rows kept.
    void refreshLevels();
    void refreshUndo();

private:
    ShowStore& store;
    std::shared_ptr<UndoRegistrar> undo_;
    std::vector<QUuid> zoneIDs_;
    QDoubleSpinBox* fade_;
    QWidget* body_;
    QVBoxLayout* bodyLayout_;
    QLabel* empty_ = nullptr;
    ZoneRow* all_ = nullptr;
    std::vector<ZoneRow*> zones_;
    std::vector<QPushButton*> looks_;
    QPushButton* zoneFromSelection_;
    QPushButton* saveLook_;
    QPushButton* undoButton_;
    bool dragging_ = false;
};

// The top bar's house button: "House 60%" with a bulb lit above 1%; opens the panel.
class HouseButton : public QPushButton {
    Q_OBJECT
public:
    explicit HouseButton(ShowStore& store, QWidget* parent = nullptr);
    void refresh();
    bool bulbLit() const { return lit_; }
    HousePanel* openPanel();
    HousePanel* panel() const { return panel_; }

private:
    ShowStore& store;
    bool lit_ = false;
    QPointer<HousePanel> panel_;  // goes with its popover
};

}  // namespace lumora
