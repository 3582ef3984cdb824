#pragma once

#include <optional>

#include <QJsonValue>
#include <QtGlobal>

#include "model/screens/ScreenFit.h"

namespace lumora {

// A rectangle in pixels, origin at the top left, y downward.
struct ScreenRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const ScreenRect&) const = default;

    // The rectangle both cover; none when they only touch or are apart.
    std::optional<ScreenRect> intersection(const ScreenRect& other) const;
};

// A picture size in pixels.
struct ScreenSize {
    qint64 width = 1920;
    qint64 height = 1080;

    bool operator==(const ScreenSize&) const = default;
};

// Where a picture of `width` × `height` pixels lands in `target` under the fit, always centred;
// the target itself for a picture without a size.
ScreenRect frame(ScreenFit fit, double width, double height, const ScreenRect& target);

QJsonValue toJson(const ScreenRect& r);
QJsonValue toJson(const ScreenSize& s);
// Both fail only for a value that is not an object; each field takes its own default.
ScreenRect screenRectFromJson(const QJsonValue& v);
ScreenSize screenSizeFromJson(const QJsonValue& v);

}  // namespace lumora
