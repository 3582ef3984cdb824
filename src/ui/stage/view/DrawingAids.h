#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QString>

#include "model/geometry/LengthUnit.h"
#include "model/geometry/PlanShape.h"
#include "model/geometry/Stage.h"

namespace lumora {

class SettingsStore;

// How a twin follows a dragged fixture or member.
enum class MirrorMotion { same, mirrored, along };

struct MirrorSide {
    int side = 0;  // −1, 0 on the line, +1
    double distance = 0;
    bool operator==(const MirrorSide&) const = default;
};
MirrorSide mirrorSide(const MirrorLine& line, const PlanPoint& p, double tolerance);

QString rawValue(MirrorLine::Axis axis);

// What the geometry reads of the drawing aids.
struct DrawingSettings {
    bool snapsAngle = false;
    double angleStep = 15;
    bool snapsGrid = false;
    double gridStep = 0.5;
    bool mirrors = false;
    MirrorLine line;
    bool operator==(const DrawingSettings&) const = default;

    // For code that is no view: the same keys, the grid of the unit asked for.
    static DrawingSettings load(const SettingsStore& settings, bool imperial);
};

// The drawing aids as the user defaults keep them; every read goes to the store, so two holders agree.
class DrawingAidsSettings {
public:
    explicit DrawingAidsSettings(SettingsStore& settings) : settings(settings) {}

    bool snapsAngle() const;
    void setSnapsAngle(bool on);
    double angleStep() const;
    void setAngleStep(double degrees);
    bool snapsGrid() const;
    void setSnapsGrid(bool on);
    bool mirrors() const;
    void setMirrors(bool on);
    MirrorLine::Axis mirrorAxis() const;
    void setMirrorAxis(MirrorLine::Axis axis);
    LengthUnit units() const;
    // The step of the current unit; writing sets that unit's key only.
    double gridStep() const;
    void setGridStep(double metres);

    DrawingSettings aids() const;

private:
    SettingsStore& settings;
};

// Near-whole coordinates made whole; vanishing ones 0.
PlanPoint cleanPlanValue(const PlanPoint& p);
bool isOnAngleStep(const PlanPoint& a, const PlanPoint& b, double step);
// A dragged or drawn corner snapped to the angle steps from its neighbours, the grid and the mirror
// line; `force45` is Shift held.
PlanPoint snapCorner(const PlanPoint& p, const std::optional<PlanPoint>& previous, const std::optional<PlanPoint>& next,
                     const DrawingSettings& aids, double tolerance, bool force45);

// A grid step the aids' menu offers, with its label in the current unit.
struct GridChoice {
    double metres = 0.5;
    QString label;
    bool operator==(const GridChoice&) const = default;
};
// "0.50 m" in metric, feet and inches in imperial.
QString gridStepLabel(double metres, LengthUnit units);
// The unit's usual steps, ascending, with the current step put in its place when it is none of them.
std::vector<GridChoice> gridChoices(double current, LengthUnit units);
// The angle steps offered, in degrees.
const std::vector<double>& angleStepChoices();
QString mirrorAxisTitle(MirrorLine::Axis axis);

// The help texts of the aids' toggles.
QString gridHelp(double step, LengthUnit units);
QString angleHelp(double step);
QString mirrorHelp(MirrorLine::Axis axis, bool drawingOutlines);

}  // namespace lumora
