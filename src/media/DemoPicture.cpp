/*
 * Paints a vertical gradient through the given colours, lays a lighter translucent band across it,
 * and writes the result as a PNG, throwing Failure when the input, the image or the writing fails.
 */
#include <algorithm>

#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>

#include "media/DemoMedia.h"

namespace lumora::DemoMedia {

namespace {

QColor opaque(const RGB& c) {
    return QColor::fromRgbF(float(std::clamp(c.r, 0.0, 1.0)), float(std::clamp(c.g, 0.0, 1.0)),
                            float(std::clamp(c.b, 0.0, 1.0)));
}

}  // namespace

QString writePicture(const QString& target, int width, int height, const std::vector<RGB>& given) {
    if (width < 1 || height < 1 || given.empty()) throw Failure();
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) throw Failure();
    image.fill(Qt::transparent);

    // One colour still makes a gradient: the same colour at both ends.
    std::vector<RGB> colors = given;
    if (colors.size() == 1) colors.push_back(colors.front());
    {
        // The inner block ends the painter before the writer reads the image.
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 0, height);
        for (size_t i = 0; i < colors.size(); ++i) {
            // Spreads the stops evenly, so three colours sit at 0, 0.5 and 1. With a single colour
            // this would divide by zero.
            gradient.setColorAt(double(i) / double(colors.size() - 1), opaque(colors[i]));
        }
        painter.fillRect(QRectF(0, 0, width, height), gradient);

        const RGB& first = colors.front();
        // A channel of 0.5 becomes 0.65, and anything from about 0.8 up stops at 1.
        const auto lift = [](double c) { return std::min(c * 1.2 + 0.05, 1.0); };
        QColor band = opaque({lift(first.r), lift(first.g), lift(first.b)});
        band.setAlphaF(0.35f);
        painter.fillRect(QRectF(0, 0.42 * height, width, 0.16 * height), band);
    }

    QImageWriter writer(target, "png");
    if (!writer.write(image)) throw Failure();
    return target;
}

}  // namespace lumora::DemoMedia
