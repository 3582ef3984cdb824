#pragma once

#include <optional>

#include <QJsonValue>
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
};

QJsonValue toJson(const CropEdges& c);
QJsonValue toJson(const FoundBars& b);
// Both fail only for a value that is not an object; read crops are clamped.
CropEdges cropEdgesFromJson(const QJsonValue& v);
FoundBars foundBarsFromJson(const QJsonValue& v);

}  // namespace lumora
