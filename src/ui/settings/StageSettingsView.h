#pragma once

#include <functional>
#include <memory>

#include <QWidget>

class QRadioButton;

namespace lumora {

class SettingsStore;
class ShowStore;
class StageShapeEditor;
class UndoRegistrar;

// The "Stage" tab: this computer's choices of length unit, aim key and 3-D look direction, kept in
// the user defaults and seen at once by every view that reads them; and the show's room and stage,
// whose edits undo with Ctrl+Z in the tab.
class StageSettingsView : public QWidget {
    Q_OBJECT
public:
    explicit StageSettingsView(SettingsStore* settings, ShowStore* store = nullptr,
                               std::function<void(const QString& id)> openWindow = {},
                               std::shared_ptr<UndoRegistrar> undo = nullptr, QWidget* parent = nullptr);

    QRadioButton* metric() const { return metric_; }
    QRadioButton* imperial() const { return imperial_; }
    QRadioButton* holdToAim() const { return hold_; }
    QRadioButton* tapToAim() const { return tap_; }
    QRadioButton* dragUpLooksUp() const { return up_; }
    QRadioButton* dragDownLooksUp() const { return down_; }
    // None without a store.
    StageShapeEditor* roomAndStage() const { return shape_; }
    const std::shared_ptr<UndoRegistrar>& undoHistory() const { return undo_; }
    void refresh();

private:
    // Ctrl+Z and Ctrl+Shift+Z on the tab: a step of its history, a refusal shown in a message box.
    void stepHistory(bool redo);

    SettingsStore* settings;
    QRadioButton* metric_ = nullptr;
    QRadioButton* imperial_ = nullptr;
    QRadioButton* hold_ = nullptr;
    QRadioButton* tap_ = nullptr;
    QRadioButton* up_ = nullptr;
    QRadioButton* down_ = nullptr;
    StageShapeEditor* shape_ = nullptr;
    std::shared_ptr<UndoRegistrar> undo_;
};

}  // namespace lumora
