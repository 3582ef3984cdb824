#pragma once

#include <optional>

#include <QJsonValue>
#include <QRectF>
#include <QString>

namespace lumora {

// What is cut off each edge of a picture or video, as shares of its width (left, right) or
// height (top, bottom). Kept within 0 to 0.5 each, with at least a tenth of each side visible.
struct CropEdges {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    bool operator==(const CropEdges&) const = default;

    static constexpr double largestEdge = 0.5;
    static constexpr double smallestKept = 0.1;

    // Brings the edges into the limits above; a value that is not finite becomes 0.
    void clamp();
    bool isEmpty() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    std::optional<CropEdges> nonEmpty() const;
    double keptWidth() const { return 1 - left - right; }
    double keptHeight() const { return 1 - top - bottom; }
    // The part left in view of a w by h picture, top-left origin.
    QRectF rect(double w, double h) const;
    std::optional<double> aspect(double w, double h) const;
    struct Pixels {
        qint64 left = 0, top = 0, right = 0, bottom = 0;
        bool operator==(const Pixels&) const = default;
    };
    Pixels pixels(qint64 width, qint64 height) const;
    // Moved to whole pixels of a picture of that size, then clamped.
    CropEdges snapped(qint64 width, qint64 height) const;
    bool isClose(const CropEdges& other, double within) const;
    // "Top and bottom 108 px, sides 240 px"; shares as percentages without a size (0 by 0).
    QString description(qint64 width, qint64 height) const;
};

// Black bars found in one media file, and whether the operator set the finding aside.
struct FoundBars {
    CropEdges edges;
    QString sha256;
    bool dismissed = false;

    bool operator==(const FoundBars&) const = default;

    // Whether cropping to the bars is worth offering over the current crop (none: no crop):
    // never for dismissed or empty bars, nor when the crop is already within 0.004 of them.
    bool shouldOffer(const std::optional<CropEdges>& current) const;
    bool hasBars() const { return !edges.isEmpty(); }
};

QJsonValue toJson(const CropEdges& c);
QJsonValue toJson(const FoundBars& b);
// Both fail only for a value that is not an object; read crops are clamped.
CropEdges cropEdgesFromJson(const QJsonValue& v);
FoundBars foundBarsFromJson(const QJsonValue& v);

}  // namespace lumora
