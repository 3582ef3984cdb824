#pragma once

#include <optional>

#include <QString>
#include <QWidget>

#include "model/screens/ScreenLayout.h"

class QCheckBox;

namespace lumora {

class LengthField;
class NumberField;
class ShowStore;

// An area's own place in the room: the edits the row allows and its texts.
namespace AreaPlacementRules {
enum class Size { width, height };
enum class Angle { yaw, pitch, roll };
// The placement with one entry of its middle typed (metres); none for no finite number.
std::optional<ScreenAreaPlacement> withCentre(ScreenAreaPlacement placement, int axis, double typed);
// The placement with its width or height typed; none unless it is more than 0.01 m.
std::optional<ScreenAreaPlacement> withSize(ScreenAreaPlacement placement, Size which, double typed);
// The placement with one angle typed, kept as the remainder of a division by 360 with its sign.
std::optional<ScreenAreaPlacement> withAngle(ScreenAreaPlacement placement, Angle which, double typed);
QString angleHelp(Angle which);
inline const QString kOwnHelp = QStringLiteral(
    "Its own place and angle in the room, off the canvas\u2019s plane, like a column turned in. It starts where it is "
    "now. The picture still flows across the canvas by pixels.");
inline const QString kNotInRoom = QStringLiteral("It\u2019s on the canvas, which isn\u2019t in the room.");
inline const QString kWidthHelp = QStringLiteral("Its own width in the room. It needn\u2019t follow the canvas\u2019s pixel scale.");
inline const QString kDragHint = QStringLiteral("Drag it on the stage in Edit Layout to move just it.");
}  // namespace AreaPlacementRules

// Below an area's card: whether the area stands on its own in the room, where, how big and how
// turned, while the picture still flows across the canvas by pixels.
class AreaPlacementRow : public QWidget {
    Q_OBJECT
public:
    AreaPlacementRow(ShowStore& store, const ScreenCanvas& canvas, const ScreenArea& area, QWidget* parent = nullptr);

    void setPlaced(bool on);
    void setCentre(int axis, double meters);
    void setSize(AreaPlacementRules::Size which, double meters);
    void setAngle(AreaPlacementRules::Angle which, double degrees);

    QCheckBox* placedBox() const { return placed_; }
    LengthField* centreField(int axis) const { return axis >= 0 && axis < 3 ? centre_[axis] : nullptr; }
    LengthField* sizeField(AreaPlacementRules::Size which) const { return size_[int(which)]; }
    NumberField* angleField(AreaPlacementRules::Angle which) const { return angle_[int(which)]; }

private:
    void place(const std::optional<ScreenAreaPlacement>& placement);

    ShowStore& store;
    QString canvasID;
    ScreenArea area;
    QCheckBox* placed_;
    LengthField* centre_[3] = {nullptr, nullptr, nullptr};
    LengthField* size_[2] = {nullptr, nullptr};
    NumberField* angle_[3] = {nullptr, nullptr, nullptr};
};

}  // namespace lumora
