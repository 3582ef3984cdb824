#pragma once

#include <functional>
#include <memory>

#include <QWidget>

#include "dmx/RDMDevice.h"
#include "ui/patch/AddPrefill.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace lumora {

class RDMManager;
class ShowStore;
class UndoRegistrar;

// One RDM device: what and where it is, its address, mode and label, whether it is patched.
class RdmDeviceCard : public QWidget {
public:
    RdmDeviceCard(ShowStore& store, RDMManager* rdm, const RDMDevice& device, std::vector<RDMDevice> overlaps,
                  std::shared_ptr<UndoRegistrar> undo, QWidget* parent = nullptr);

    std::function<void(const AddPrefill&)> addToPatch;
    // The address field's Return: refused texts put the device's values back; a warning stays shown.
    void applyAddress(const QString& typed);
    void applyLabel(const QString& typed);
    // A personality picked in the Mode picker: sent only once the operator confirms the change.
    void pickPersonality(int personality);
    // Stands in for the confirmation dialog ("Change the fixture's mode?"); true sends the change.
    std::function<bool()> confirmModeChange;
    QString warning() const;

    const RDMDevice& shownDevice() const { return device; }
    QCheckBox* identifyBox() const { return identify_; }
    QLineEdit* addressField() const { return address_; }
    QPushButton* setButton() const { return set_; }
    QComboBox* modeField() const { return mode_; }
    QLineEdit* labelField() const { return label_; }
    // Every text the card shows, top to bottom.
    QStringList lines() const;

private:
    ShowStore& store;
    RDMManager* rdm;
    RDMDevice device;
    std::shared_ptr<UndoRegistrar> undo;
    QLabel* warning_ = nullptr;
    QLineEdit* address_ = nullptr;
    QLineEdit* label_ = nullptr;
    QCheckBox* identify_ = nullptr;
    QPushButton* set_ = nullptr;
    QComboBox* mode_ = nullptr;
};

// The RDM tab: discovery buttons and status, the nodes heard with their ports, one card per device.
class RdmTab : public QWidget {
public:
    RdmTab(ShowStore& store, RDMManager* rdm, QWidget* parent = nullptr);

    std::function<void(const AddPrefill&)> addToPatch;
    void setUndo(std::shared_ptr<UndoRegistrar> undo) { this->undo = std::move(undo); }
    // The tab came to the front: a discovery starts unless one runs.
    void opened();
    void rebuild();
    std::vector<RdmDeviceCard*> cards() const;

private:
    void rebuildNodes();

    ShowStore& store;
    RDMManager* rdm;
    std::shared_ptr<UndoRegistrar> undo;
    QPushButton* search_ = nullptr;
    QPushButton* rediscover_ = nullptr;
    QLabel* status_ = nullptr;
    QWidget* nodes_ = nullptr;
    QWidget* devices_ = nullptr;
};

}  // namespace lumora
