#pragma once

#include <map>
#include <optional>
#include <vector>

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUuid>

#include "model/geometry/PanTiltBox.h"
#include "model/look/PositionPattern.h"

namespace lumora {

// The position effect graph's frame: degrees at the centre and one scale for both axes.
struct GraphFrame {
    double centerPan = 0;
    double centerTilt = 0;
    double scale = 1;  // points per degree
    QSizeF size;
    bool operator==(const GraphFrame&) const = default;

    QPointF point(double pan, double tilt) const;
    QRectF rect(const PanTiltBox& box) const;
    // Fitted round the boxes and the aimed points, with room to spare; −20…20 when there is nothing.
    static GraphFrame fit(const std::vector<PanTiltBox>& boxes, const std::vector<PanTilt>& points, QSizeF size);
};

// What a press on the graph takes hold of, and where the boxes go as the drag goes on.
namespace PositionGraph {
struct Grab {
    enum class Kind { edges, whole, nothing };
    Kind kind = Kind::nothing;
    std::vector<PanTiltBox::Edge> edges;  // at most one pan edge, then one tilt edge
    bool operator==(const Grab&) const = default;
};
// The boxes in the effect's fixture order, with their fixture ids.
using Boxed = std::vector<std::pair<QUuid, PanTiltBox>>;
Grab grab(QPointF press, const Boxed& boxes, const GraphFrame& frame);
// Half each fixture's travel; a fixture missing here is held to ±360 pan and ±180 tilt.
using Reach = std::map<QUuid, PanTilt>;
// The boxes after a drag of (pan, tilt) degrees from `start`, kept inside each fixture's travel;
// none for a grab of nothing.
std::optional<std::map<QUuid, PanTiltBox>> moved(const Grab& grab, const std::map<QUuid, PanTiltBox>& start,
                                                 double pan, double tilt, const Reach& reach);
// "−45…30°", or "—" for none.
QString rangeText(const std::vector<double>& degrees);
// The 241 points of the pattern's path inside the box, in degrees.
std::vector<PanTilt> path(PositionPattern pattern, const PanTiltBox& box);
}  // namespace PositionGraph

}  // namespace lumora
