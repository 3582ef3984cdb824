#pragma once

#include <optional>
#include <set>
#include <vector>

#include <QPointF>
#include <QRectF>
#include <QUuid>

#include "model/show/ShowFile.h"
#include "ui/stage/view/KnobPass.h"
#include "ui/stage/view/StageCamera.h"

namespace lumora {

// A screen under the pointer: its canvas and, when one is meant, its area.
struct ScreenHit {
    QString canvas;
    std::optional<QString> area;
    bool operator==(const ScreenHit&) const = default;
};

// What lies under a view point of the stage, for the press, the click, the hover and the menus.
namespace StageHits {

// The nearest knob within 10 points; the earlier one on a tie.
std::optional<TurnHandle> knobAt(const std::vector<TurnHandle>& knobs, const StageCamera& camera, QPointF at);
// The last group whose drawn pill holds the point; `pills` stand in the order of `groups`.
std::optional<QUuid> groupPillAt(const std::vector<QUuid>& groups, const std::vector<QRectF>& pills, QPointF at);
// The fixture nearest under 16 points, the earlier on a tie; else the last practical or cell
// outline holding the point (a set piece drawn as itself by its shape alone).
std::optional<QUuid> fixtureAt(const ShowFile& show, const StageCamera& camera, QPointF at);
// The member nearest the point within its drawn width (at least 10 points).
std::optional<QUuid> trussAt(const ShowFile& show, const StageCamera& camera, QPointF at);
// The placed screen under the point: areas standing on their own first, then the canvases; in the
// top view also within 8 points of the line across a screen's middle. The area only for an area
// standing on its own.
std::optional<ScreenHit> screenAt(const ScreenLayout& layout, const StageCamera& camera, QPointF at);
// The same, a whole canvas narrowed to the first of its areas riding its plane that holds the point.
std::optional<ScreenHit> pickableScreenAt(const ScreenLayout& layout, const StageCamera& camera, QPointF at);
// The fixtures whose projected points lie in the rectangle (left and top edges in, right and bottom out).
std::set<QUuid> insideMarquee(const ShowFile& show, const StageCamera& camera, const QRectF& rect);
// The rectangle of a marquee from its two corners.
QRectF marqueeRect(QPointF start, QPointF current);
double segmentDistance(QPointF p, QPointF a, QPointF b);

}  // namespace StageHits
}  // namespace lumora
