#pragma once

#include <optional>

#include <QFrame>
#include <QPointer>
#include <QString>

#include "model/geometry/LengthUnit.h"
#include "model/geometry/Stage.h"
#include "model/screens/ScreenLayout.h"

class QCheckBox;
class QPushButton;

namespace lumora {

class LengthField;
class NumberField;
class ShowStore;

// Where a canvas stands in the room: the rules of the placement section.
namespace PlacementRules {
// Centred across the stage, 0.15 m in front of its back, its bottom 0.6 m above the deck,
// 0.6 of the stage's width across and 9 m at most.
ScreenPlacement defaultPlacement(const ScreenSize& size, const Stage& stage);
// The same spot with the width kept, facing the audience.
ScreenPlacement backOfStage(double width, const ScreenSize& size, const Stage& stage);
// The remainder of a division by 360, with the value's sign; none for no finite number.
std::optional<double> yaw(double typed);
// Metres: a finite value held within 1 km of centre stage.
std::optional<double> centreValue(double typed);
// The height text: "2.3 m" in metric, feet and inches in imperial.
QString heightText(double meters, LengthUnit unit);
QString explanation(const ScreenPlacement& placement, const ScreenSize& size, const Stage& stage, LengthUnit unit);
struct ColumnsRow {
    bool angle = false;
    bool flat = false;
    bool carry = false;
    bool shown() const { return angle || flat || carry; }
};
ColumnsRow columnsRow(const ScreenCanvas& canvas);
inline const QString kCarryKey = QStringLiteral("screensCarryPlacedAreas");
inline const QString kCarryVazariKey = QStringLiteral("screensColumnsCarryVazari");
}  // namespace PlacementRules

// The canvas detail's last block: in the room or not, at the back of the stage or where typed,
// turned, the columns flattened again, and whether placed areas ride along.
class PlacementSection : public QFrame {
    Q_OBJECT
public:
    PlacementSection(ShowStore& store, const ScreenCanvas& canvas, QWidget* parent = nullptr);

    QCheckBox* inRoomToggle() const { return inRoom_; }
    QPushButton* backOfStageButton() const { return back_; }
    LengthField* centreField(int axis) const { return axis >= 0 && axis < 3 ? centre_[axis] : nullptr; }
    LengthField* widthField() const { return width_; }
    NumberField* facesField() const { return faces_; }
    QPushButton* angleButton() const { return angle_; }
    // The open angling form's popup, if any.
    QWidget* anglingPopup() const { return angling_; }
    QPushButton* flatAgainButton() const { return flat_; }
    QCheckBox* carryBox() const { return carry_; }

    void setInRoom(bool on);
    void toBackOfStage();
    void setCentre(int axis, double meters);
    void setWidth(double meters);
    void setFaces(double degrees);
    void openAngling();
    void flatAgain();

private:
    void place(const std::optional<ScreenPlacement>& placement, bool carry);
    bool carries() const;
    bool carriesVazari() const;

    ShowStore& store;
    ScreenCanvas canvas;
    QCheckBox* inRoom_;
    QPushButton* back_ = nullptr;
    LengthField* centre_[3] = {nullptr, nullptr, nullptr};
    LengthField* width_ = nullptr;
    NumberField* faces_ = nullptr;
    QPushButton* angle_ = nullptr;
    QPointer<QWidget> angling_;
    QPushButton* flat_ = nullptr;
    QCheckBox* carry_ = nullptr;
};

}  // namespace lumora
