#pragma once

#include <optional>
#include <vector>

#include <QImage>
#include <QString>

#include "media/index/MediaVectors.h"
#include "model/media/IndexedMedia.h"

namespace lumora {

struct MediaVisualDescription {
    std::vector<MediaLabel> labels;
    std::optional<MediaVector> featurePrint;
    bool operator==(const MediaVisualDescription&) const = default;
};

// Describes pictures with labels and a look vector; the index keeps its version with them.
class MediaLabeller {
public:
    virtual ~MediaLabeller() = default;
    virtual QString version() const = 0;
    // May throw; the indexer then keeps no labels.
    virtual MediaVisualDescription describe(const std::vector<QImage>& pictures) const = 0;
};

// What one picture gives: label confidences and a print.
struct MediaPictureLook {
    std::vector<MediaLabel> labels;
    std::optional<MediaVector> print;
};

// The averaging of several pictures' looks: a label's confidence is its total over the pictures
// (only those above 0.01 counted) divided by their number; kept from `minConfidence`, highest
// first, ties by identifier, at most `maxLabels`; the print is the mean print.
MediaVisualDescription mediaVisualAverage(const std::vector<MediaPictureLook>& looks, int maxLabels, double minConfidence);

// The labeller over OpenCV's object detection (people, faces, cats) and a feature print of our own
// from the pixels (colour layout and edge directions, unit length).
class VisionMediaLabeller : public MediaLabeller {
public:
    // 2: faces and cats are looked for on a smaller copy at coarser steps of scale.
    // 3: none smaller than 28 pixels of that copy, a face from four overlapping findings.
    static constexpr int classifierRevision = 3;
    static constexpr int printRevision = 1;

    explicit VisionMediaLabeller(int maxLabels = 12, double minConfidence = 0.1);
    QString version() const override;
    MediaVisualDescription describe(const std::vector<QImage>& pictures) const override;

    int maxLabels() const { return labels; }
    double minConfidence() const { return least; }
    // The start-up probe, run once: the cascades load and a plain picture gets a print.
    static bool isAvailable();
    // The look of one picture.
    static MediaPictureLook look(const QImage& picture);
    // The print alone: 8×8 colour layout in CIELAB and a 4×4 grid of edge directions.
    static MediaVector featurePrint(const QImage& picture);

private:
    int labels;
    double least;
};

}  // namespace lumora
