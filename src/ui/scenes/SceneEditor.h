#pragma once

#include <QDialog>

#include "model/scenes/VazarIcene.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QVBoxLayout;
class QWidget;

namespace lumora {

class ShowStore;

// The sheet that edits one scene's name, fade, move in black, tempo, type, preset, haze and
// aliases. It works on a copy: nothing reaches the store before Save, which makes one call.
class SceneEditor : public QDialog {
public:
    SceneEditor(ShowStore* store, VazarIcene scene, QWidget* parent = nullptr);

    const VazarIcene& copy() const { return scene_; }
    // Save: refused (the sentence shown, the old name back) for a name of nothing but blanks.
    bool save();

    QLabel* titleLabel() const { return title_; }
    QLineEdit* nameField() const { return name_; }
    QSlider* fadeSlider() const { return fade_; }
    QLabel* fadeLabel() const { return fadeText_; }
    QCheckBox* moveInBlackToggle() const { return moveInBlack_; }
    QCheckBox* ownTempoToggle() const { return ownTempo_; }
    QSpinBox* tempoStepper() const { return tempo_; }
    QComboBox* typePicker() const { return type_; }
    QComboBox* presetPicker() const { return preset_; }
    QComboBox* hazePicker() const { return haze_; }
    QSlider* hazeSlider() const { return hazeLevel_; }
    QLabel* hazePercentLabel() const { return hazePercent_; }
    QWidget* aliasesBlock() const { return aliases_; }
    QLineEdit* aliasField() const { return aliasField_; }
    QPushButton* addAliasButton() const { return addAlias_; }
    QComboBox* todaysMenu() const { return todays_; }
    QLabel* problem() const { return problem_; }
    QPushButton* saveButton() const { return saveButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    // The alias rows' texts, in order.
    QStringList aliasRows() const;
    void addTypedAlias();

private:
    void fillPresetPicker();
    void showHaze();
    void showAliases();

    ShowStore* store_;
    VazarIcene scene_;
    QString savedName_;
    QLabel* title_;
    QLineEdit* name_;
    QSlider* fade_;
    QLabel* fadeText_;
    QCheckBox* moveInBlack_;
    QCheckBox* ownTempo_;
    QSpinBox* tempo_;
    QComboBox* type_ = nullptr;
    QComboBox* preset_ = nullptr;
    QWidget* hazeBlock_ = nullptr;
    QComboBox* haze_ = nullptr;
    QWidget* hazeRow_ = nullptr;
    QSlider* hazeLevel_ = nullptr;
    QLabel* hazePercent_ = nullptr;
    QWidget* aliases_ = nullptr;
    QVBoxLayout* aliasRows_ = nullptr;
    QLineEdit* aliasField_ = nullptr;
    QPushButton* addAlias_ = nullptr;
    QComboBox* todays_ = nullptr;
    QLabel* problem_;
    QPushButton* saveButton_;
    QPushButton* cancelButton_;
};

}  // namespace lumora
