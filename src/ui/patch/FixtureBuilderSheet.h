#pragma once

#include <functional>

#include <QDialog>
#include <QPointer>

#include "fixtures/builder/FixtureBuild.h"
#include "model/geometry/LengthUnit.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

namespace lumora {

class CellLayoutEditor;

// "Build a fixture profile": the operator types a fixture's maker, model, kind and channel table,
// and its pixel cells, and saves it as a profile. Fresh each time it opens.
class FixtureBuilder : public QDialog {
public:
    // True when the profile was kept; false leaves the sheet open (the operator chose not to replace).
    using Save = std::function<bool(const FixtureProfile&)>;

    FixtureBuilder(LengthUnit unit, Save save, QWidget* parent = nullptr);

    const FixtureBuildForm& form() const { return form_; }
    // Save Profile, as its button does.
    void saveProfile();

    QLineEdit* makerField() const { return maker_; }
    QLineEdit* modelField() const { return model_; }
    QComboBox* kindPicker() const { return kind_; }
    QListWidget* channelList() const { return list_; }
    QSpinBox* cellsStepper() const { return cells_; }
    QLabel* cellsLabel() const { return cellsLabel_; }
    QCheckBox* cellsFirstBox() const { return cellsFirst_; }
    QPushButton* layoutButton() const { return layoutButton_; }
    QLabel* countLabel() const { return count_; }
    QWidget* cellLines() const { return cellLines_; }
    QPushButton* addChannelButton() const { return addChannel_; }
    QPushButton* addCellChannelButton() const { return addCellChannel_; }
    QWidget* panTiltFields() const { return panTilt_; }
    QLineEdit* beamField() const { return beam_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    // The layout popover, while open.
    QFrame* openLayoutPopover();
    CellLayoutEditor* layoutEditor() const;

    // Removes the main line at `index`, as its minus button does; moves one as a drag does.
    void removeChannel(int index);
    void moveChannel(int from, int to);

private:
    void rebuildChannels();
    void rebuildCellLines();
    void refresh();
    QWidget* lineRow(FixtureBuildForm::Row& row, int position, bool cell);

    FixtureBuildForm form_;
    LengthUnit unit_;
    Save saveAction_;
    QLineEdit* maker_ = nullptr;
    QLineEdit* model_ = nullptr;
    QComboBox* kind_ = nullptr;
    QListWidget* list_ = nullptr;
    QSpinBox* cells_ = nullptr;
    QLabel* cellsLabel_ = nullptr;
    QCheckBox* cellsFirst_ = nullptr;
    QPushButton* layoutButton_ = nullptr;
    QLabel* count_ = nullptr;
    QWidget* cellLines_ = nullptr;
    QVBoxLayout* cellColumn_ = nullptr;
    QPushButton* addChannel_ = nullptr;
    QPushButton* addCellChannel_ = nullptr;
    QWidget* panTilt_ = nullptr;
    QLineEdit* pan_ = nullptr;
    QLineEdit* tilt_ = nullptr;
    QLineEdit* beam_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPointer<QFrame> popover_;
};

}  // namespace lumora
