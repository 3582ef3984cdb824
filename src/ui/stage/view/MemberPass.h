#pragma once

#include <optional>
#include <vector>

#include <QPainterPath>
#include <QRectF>

#include "model/rig/Truss.h"
#include "ui/stage/view/StagePassOptions.h"
#include "ui/stage/view/StageScene.h"

namespace lumora {

class StageCamera;

inline constexpr int kMaxTrussBays = 1000;
inline constexpr int kMaxStrutSlots = 2000;
inline constexpr double kSlotStep = 0.0508;

// Bays of a box truss: length over section, at least 1 and at most kMaxTrussBays; none for a section
// of no size, which draws its chords only.
std::optional<int> trussBays(double length, double size);
// A 24-point circle about `centre` in the plane of two unit axes, projected; none unless all project.
std::optional<QPainterPath> ringPath(const StageCamera& camera, const Vec3& centre, double radius, const Vec3& first,
                                     const Vec3& second);
// Slot pitch of a unistrut member, a whole multiple of 2 in that keeps slots 4 points apart on screen.
double slotPitch(double length, double viewLength);
// Slot centres along the member, one per pitch, centred; at most kMaxStrutSlots.
std::vector<double> slotOffsets(double length, double pitch);
// The C-profile of a unistrut end in its own plane: p across the width (along s), q toward the
// opening, metres. Each piece is a rectangle p0…p1 by q0…q1.
struct StrutProfile {
    QRectF outline;
    QRectF cavity;
    QRectF firstLip;
    QRectF firstReturn;
    QRectF secondLip;
    QRectF secondReturn;
    bool operator==(const StrutProfile&) const = default;
};
StrutProfile strutProfile(double width, double depth);
// A member seen nearly end-on: the square its dot fills.
std::optional<QRectF> endOnDot(QPointF a, QPointF b, double width);

// Farther members first, by the distance of their midpoints from the camera's eye; stable.
std::vector<Truss> sortMembers(std::vector<Truss> members, const StageCamera& camera);

StageScene buildMember(const Truss& member, const StageCamera& camera, bool highlighted);
StageScene buildMembers(const std::vector<Truss>& members, const StageCamera& camera, const StagePassOptions& options);

}  // namespace lumora
