#pragma once

#include <QJsonValue>
#include <QtGlobal>

namespace lumora {

// A rectangle in pixels, origin at the top left, y downward.
struct ScreenRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const ScreenRect&) const = default;
};

// A picture size in pixels.
struct ScreenSize {
    qint64 width = 1920;
    qint64 height = 1080;

    bool operator==(const ScreenSize&) const = default;
};

QJsonValue toJson(const ScreenRect& r);
QJsonValue toJson(const ScreenSize& s);
// Both fail only for a value that is not an object; each field takes its own default.
ScreenRect screenRectFromJson(const QJsonValue& v);
ScreenSize screenSizeFromJson(const QJsonValue& v);

}  // namespace lumora
