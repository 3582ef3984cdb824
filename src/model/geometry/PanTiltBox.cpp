/*
 * Builds a pan and tilt box round a centre, within the fixture's travel, and converts boxes to and
 * from JSON.
 */
#include "model/geometry/PanTiltBox.h"

#include <algorithm>
#include <limits>

#include <QJsonObject>

namespace lumora {

PanTiltBox PanTiltBox::centered(double pan, double tilt, double halfPan, double halfTilt,
                                const std::optional<PanTiltTravel>& travel) {
    // Without a known travel the limits are infinite and clamp nothing.
    const double inf = std::numeric_limits<double>::infinity();
    const double limitPan = travel ? travel->panRange / 2 : inf;
    const double limitTilt = travel ? travel->tiltRange / 2 : inf;
    // The centre is clamped before the edges. With a pan range of 540, pan 300 and half size 20,
    // the centre becomes 270 and the box runs from 250 to 270.
    const double centrePan = std::min(std::max(pan, -limitPan), limitPan);
    const double centreTilt = std::min(std::max(tilt, -limitTilt), limitTilt);
    return {std::max(-limitPan, centrePan - halfPan), std::min(centrePan + halfPan, limitPan),
            std::max(-limitTilt, centreTilt - halfTilt), std::min(centreTilt + halfTilt, limitTilt)};
}

QJsonValue toJson(const PanTiltBox& box) {
    return QJsonObject{{"panMin", box.panMin}, {"panMax", box.panMax}, {"tiltMin", box.tiltMin}, {"tiltMax", box.tiltMax}};
}

PanTiltBox panTiltBoxFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    // The values fill the fields by position, so keep the order of declaration.
    return {json::required(o, "panMin", json::toDouble), json::required(o, "panMax", json::toDouble),
            json::required(o, "tiltMin", json::toDouble), json::required(o, "tiltMax", json::toDouble)};
}

}  // namespace lumora
