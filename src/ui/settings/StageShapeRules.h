#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "model/geometry/LengthUnit.h"
#include "model/geometry/Stage.h"
#include "model/geometry/Vec3.h"

namespace lumora::stage_shape {

// One length slider of the room and stage form: which field of the stage, its bounds in metres
// and whether it steps by the fine step.
struct LengthRow {
    QString label;
    double Stage::*field = nullptr;
    bool fine = false;
    QString help;
    double min = 0;
    double max = 0;
    bool operator==(const LengthRow&) const = default;
};

// A slider's ends in metres: on the unit's grid when the grid fits between the bounds.
struct SliderRange {
    double lo = 0;
    double hi = 0;
    bool snapped = false;
    bool operator==(const SliderRange&) const = default;
};

// 0.5 m or one foot; fine: 0.1 m or one inch.
double lengthStep(LengthUnit unit, bool fine);
SliderRange sliderRange(double min, double max, double step);
// A value the slider reports, on the grid (halves away from zero) and inside its range.
double snappedLength(double value, double step, const SliderRange& range);
// "6.0 m", or feet and inches.
QString lengthText(double meters, LengthUnit unit);

// The slope's whole degrees (halves away from zero); "Level" at 0.01° or less, else "12°".
double roundedRake(double degrees);
QString slopeText(double rake);
bool showsPit(const Stage& stage);

// The rows of each section for the stage as it is now.
std::vector<LengthRow> roomRows(const Stage& stage);
std::vector<LengthRow> stageRows(const Stage& stage);
LengthRow pitRow(const Stage& stage);
LengthRow trimRow();

// The stage after choosing a room kind, and how far the rig moves with it; none when the drawn
// room is asked for without a usable drawing (the drawing window opens instead).
struct RoomChange {
    Stage stage;
    Vec3 shift;
    bool operator==(const RoomChange&) const = default;
};
std::optional<RoomChange> roomKindChange(const Stage& stage, Stage::Room kind);

QString footnote(LengthUnit unit);

}  // namespace lumora::stage_shape
