/*
 * Turns a stage and a length unit into what a room and stage form needs: rows of length sliders
 * with bounds, the grid a slider snaps to, and the texts beside it. Lengths are metres throughout,
 * and the unit only picks the step and the wording. A row's raw bounds go through sliderRange with
 * a step from lengthStep, and the resulting range then limits snappedLength. The functions keep no
 * state, so rows whose bounds or presence depend on the stage must be asked for again after it
 * changes.
 */
#include "ui/settings/StageShapeRules.h"

#include <algorithm>
#include <cmath>

#include "model/geometry/StageGeometry.h"

namespace lumora::stage_shape {

double lengthStep(LengthUnit unit, bool fine) {
    if (unit == LengthUnit::imperial) return fine ? 0.0254 : 0.3048;
    return fine ? 0.1 : 0.5;
}

// Moves both bounds inward to multiples of the step: 0.5 to 20 by 0.3048 gives 0.6096 to 19.812.
// The 1e-9 absorbs division error, since 0.3 / 0.1 comes out just under 3 and a bare floor would
// lose a step. The test is strict, so a single fitting grid point also falls back to the raw
// bounds.
SliderRange sliderRange(double min, double max, double step) {
    const double lo = std::ceil(min / step - 1e-9) * step;
    const double hi = std::floor(max / step + 1e-9) * step;
    if (hi > lo) return {lo, hi, true};
    // No grid point fits: the bounds themselves, in order even when the maximum fell below the minimum.
    return {std::min(min, max), std::max(min, max), false};
}

double snappedLength(double value, double step, const SliderRange& range) {
    const double onGrid = std::round(value / step) * step;  // std::round takes halves away from zero
    // With step 0.5, 2.3 becomes 2.5. On an unsnapped range of 0.25 to 0.5, 0.2 rounds to 0 and is
    // lifted to 0.25, off the grid. std::clamp needs lo no greater than hi, which sliderRange
    // ensures.
    return std::clamp(onGrid, range.lo, range.hi);
}

QString lengthText(double meters, LengthUnit unit) {
    if (unit == LengthUnit::imperial) return feetAndInches(meters);
    return lengthNumber(meters, 1) + QStringLiteral(" m");
}

double roundedRake(double degrees) { return std::round(degrees); }

QString slopeText(double rake) {
    if (rake <= 0.01) return QStringLiteral("Level");
    return QStringLiteral("%1°").arg(qlonglong(std::llround(rake)));
}

// Uses the same limit as slopeText, so a floor that reads "Level" has no pit.
bool showsPit(const Stage& stage) { return stage.rake > 0.01; }

std::vector<LengthRow> roomRows(const Stage& stage) {
    const LengthRow height{QStringLiteral("Height"), &Stage::roomHeight, false,
                           QStringLiteral("Floor to ceiling where the floor's lowest; the back wall goes this high"), 2, 25};
    if (stage.room == Stage::Room::drawn)
        return {{QStringLiteral("Width"), &Stage::roomWidth, false, QStringLiteral("Wall to wall, where the room is widest"), 4, 100},
                {QStringLiteral("Length"), &Stage::roomLength, false,
                 QStringLiteral("Front wall to back wall, where the room is longest"), 4, 120},
                height};
    return {{QStringLiteral("Width"), &Stage::roomWidth, false, QStringLiteral("Wall to wall"), 4, 60},
            {QStringLiteral("House"), &Stage::houseDepth, false,
             QStringLiteral("From the stage's front edge to the back of the room"), 1, 60},
            height};
}

std::vector<LengthRow> stageRows(const Stage& stage) {
    const bool box = stage.room == Stage::Room::box;
    std::vector<LengthRow> rows{
        {QStringLiteral("Width"), &Stage::width, false,
         box ? QStringLiteral("Across the deck") : QStringLiteral("Across the stage, where it's widest"), 2, 40},
        {QStringLiteral("Depth"), &Stage::depth, false,
         box ? QStringLiteral("Back wall to the front edge (before any thrust or curve)")
             : QStringLiteral("Back to front, where it's deepest"),
         1, 30}};
    // A thrust or a curve counts only in a box room. The runway can't be set wider than the deck,
    // so its upper bound follows the current width.
    if (box && stage.shape == Stage::Shape::thrust) {
        rows.push_back({QStringLiteral("Thrust width"), &Stage::thrustWidth, false,
                        QStringLiteral("How wide the runway out from the front is"), 1, stage.width});
        rows.push_back({QStringLiteral("Thrust depth"), &Stage::thrustDepth, false,
                        QStringLiteral("How far it reaches into the house"), 0.5, 20});
    }
    // The bow goes up to half the deck's width: 6 for a width of 12. The floor of 0.5 keeps the
    // maximum above the 0.25 minimum on a very narrow deck.
    if (box && stage.shape == Stage::Shape::rounded)
        rows.push_back({QStringLiteral("Curve"), &Stage::frontCurve, false,
                        QStringLiteral("How far the front edge bows out at center"), 0.25, std::max(stage.width / 2, 0.5)});
    rows.push_back({QStringLiteral("Deck height"), &Stage::deckHeight, true,
                    QStringLiteral("How high the stage stands above the room floor"), 0, 3});
    return rows;
}

// The maximum leaves one metre of floor behind the pit: a back at 18 and an edge at 6 give 11. In
// a short house it stays at 1.
LengthRow pitRow(const Stage& stage) {
    return {QStringLiteral("Pit"), &Stage::pitDepth, true,
            QStringLiteral("How far the floor stays level past the stage's front edge before it starts to slope"), 0,
            std::max(backOfHouse(stage) - downstageEdge(stage) - 1, 1.0)};
}

LengthRow trimRow() {
    return {QStringLiteral("Trim"), &Stage::height, false,
            QStringLiteral("The usual height of the overhead truss: where new fixtures and trusses go"), 2, 20};
}

// Switches a copy, so a refused switch leaves the caller's stage as it was. The shift is half the
// lost depth: going from 8 to 6 gives z +1, from 6 to 8 gives -1.
std::optional<RoomChange> roomKindChange(const Stage& stage, Stage::Room kind) {
    Stage next = stage;
    if (!next.switchRoom(kind)) return std::nullopt;
    return RoomChange{next, Vec3{0, 0, (stage.depth - next.depth) / 2}};
}

QString footnote(LengthUnit unit) {
    return (unit == LengthUnit::imperial ? QStringLiteral("In feet and inches") : QStringLiteral("In meters")) +
           QStringLiteral(" (Settings ▸ Stage ▸ Units). Beams land on the deck, the room's floor and its walls; Aim points "
                          "at them.");
}

}  // namespace lumora::stage_shape
