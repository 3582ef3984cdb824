#pragma once

#include <optional>
#include <vector>

#include <QPointF>
#include <QString>
#include <QUuid>

#include "model/geometry/Vec3.h"
#include "ui/stage/view/StageScene.h"

namespace lumora {

class StageCamera;

// A knob that turns a fixture or a member about a pivot; the stage's pointer handling lists them
// and hit-tests the same points.
struct TurnHandle {
    enum class Owner { fixture, truss };
    enum class Kind { turn, tilt, roll };
    Owner owner = Owner::fixture;
    QUuid id;
    Vec3 pivot;
    Vec3 knob;
    Kind kind = Kind::turn;
    std::optional<double> upDown;
    bool operator==(const TurnHandle&) const = default;
};

// A turn, tilt or roll drag as its label reads it.
struct KnobDrag {
    TurnHandle::Kind kind = TurnHandle::Kind::turn;
    QPointF start;
    QPointF current;
    double turned = 0;  // degrees so far
    double from = 0;    // tilt and roll: the angle the swing started from
};

// "+12°", "-12°", "0°": the turn cut toward zero; "—°" for an angle that is not a number.
QString turnLabel(double turned);
// "Roll 170°": the roll brought into −180 … 180.
QString rollLabel(double from, double turned);
QString knobDragLabel(const KnobDrag& drag);

StageScene buildKnobs(const std::vector<TurnHandle>& handles, const std::optional<Vec3>& hoverKnob,
                      const std::optional<KnobDrag>& drag, const StageCamera& camera);

}  // namespace lumora
