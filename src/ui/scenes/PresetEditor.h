#pragma once

#include <set>
#include <vector>

#include <QDialog>
#include <QUuid>

#include "model/scenes/LightPreset.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSlider;
class QVBoxLayout;

namespace lumora {

class ShowStore;

// The sheet that edits one preset's name, the preset it builds on, its fade, the scene types it
// serves, the scenes that pick it and whether scenes keeping a complete look start building on it.
// It works on a copy; Save makes the store calls, Cancel drops everything.
class PresetEditor : public QDialog {
public:
    PresetEditor(ShowStore* store, LightPreset preset, QWidget* parent = nullptr);

    const LightPreset& copy() const { return preset_; }
    const std::set<QUuid>& picked() const { return picked_; }
    bool buildOnIt() const { return buildOnIt_; }
    void save();

    QLineEdit* nameField() const { return name_; }
    QComboBox* basePicker() const { return base_; }
    QSlider* fadeSlider() const { return fade_; }
    QLabel* fadeLabel() const { return fadeText_; }
    const std::vector<QCheckBox*>& typeBoxes() const { return types_; }
    // The scene boxes, in the listed scenes' order.
    const std::vector<QCheckBox*>& sceneBoxes() const { return sceneBoxes_; }
    QCheckBox* buildOnBox() const { return buildOn_; }
    QLabel* buildOnNote() const { return buildOnNote_; }
    QPushButton* saveButton() const { return saveButton_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadPicks();
    void redrawScenes();

    ShowStore* store_;
    LightPreset preset_;
    std::set<QUuid> picked_;
    bool buildOnIt_ = true;
    bool loaded_ = false;
    QLineEdit* name_;
    QComboBox* base_;
    QSlider* fade_;
    QLabel* fadeText_;
    std::vector<QCheckBox*> types_;
    QWidget* scenesBlock_;
    QScrollArea* scenesScroll_;
    QVBoxLayout* scenesColumn_;
    std::vector<QCheckBox*> sceneBoxes_;
    std::vector<QWidget*> sceneLines_;
    QWidget* buildOnBlock_;
    QCheckBox* buildOn_;
    QLabel* buildOnNote_;
    QPushButton* saveButton_;
};

}  // namespace lumora
