#pragma once

#include <optional>
#include <vector>

#include <QJsonArray>
#include <QJsonValue>
#include <QString>
#include <QStringView>

#include "model/screens/ScreenColor.h"

namespace lumora {

// The console's tempo for the screens' beat effects.
struct ScreenTempo {
    double bpm = 120;
    double beatAt = 0;  // a moment a beat falls on, seconds since 1970

    bool operator==(const ScreenTempo&) const = default;
};

// A point of a canvas whose colour a fixture (or one of its cells) takes.
struct ScreenSamplePoint {
    QString id;      // the fixture's UUID text, with "#" and the cell number for a cell
    QString canvas;  // canvas id
    double x = 0;    // canvas pixels from the left
    double y = 0;    // canvas pixels from the top
    double radius = 8;

    bool operator==(const ScreenSamplePoint&) const = default;
};

// The colour the screens app measured at one sample point.
struct ScreenSample {
    QString id;
    ScreenColor color{0, 0, 0, 1};

    bool operator==(const ScreenSample&) const = default;
};

// Decimal digits with an optional sign as a whole number; none for anything else or out of range.
std::optional<qint64> decimalInteger(QStringView text);

QJsonValue toJson(const ScreenTempo& t);
QJsonValue toJson(const ScreenSamplePoint& p);
QJsonValue toJson(const ScreenSample& s);
// The body of PUT /samples: a bare list of points.
QJsonArray samplePointsToJson(const std::vector<ScreenSamplePoint>& points);
// Fails only for a value that is not an object.
ScreenTempo screenTempoFromJson(const QJsonValue& v);
// Fail without a readable id (and, for a point, canvas).
ScreenSamplePoint screenSamplePointFromJson(const QJsonValue& v);
ScreenSample screenSampleFromJson(const QJsonValue& v);
// The same rule over the fast reader's value (events read in bulk).
ScreenSample screenSampleFromFastJson(const json::FastValue& v);

}  // namespace lumora
