#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <vector>

#include <QImage>
#include <QString>

#include "model/media/IndexedMedia.h"

namespace lumora {

struct MediaAnalysisOptions {
    int thumbnailSize = 320;  // longest side of the thumbnail
    int analysisSize = 512;   // longest side of the decoded picture or frame that is measured
    int colorCount = 5;
    bool operator==(const MediaAnalysisOptions&) const = default;
};

// How long an analysis may go on: cancelled by its run, and held to a time per file so that a
// crafted file cannot keep a run busy.
struct MediaAnalysisControl {
    std::function<bool()> isCancelled;
    double secondsPerFile = 120;
};

// The analysis stopped because its run was cancelled.
struct MediaAnalysisCancelled : std::exception {
    const char* what() const noexcept override { return "cancelled"; }
};

// The measures of one picture, video or sound, on small decoded copies only.
struct MediaAnalysis {
    IndexedMedia::Kind kind = IndexedMedia::Kind::still;
    std::optional<qint64> width;
    std::optional<qint64> height;
    std::optional<double> duration;
    std::optional<double> frameRate;
    bool loops = false;
    std::optional<double> loopSimilarity;
    std::optional<double> motion;
    std::optional<double> brightness;
    std::vector<MediaSwatch> colors;
    std::optional<QImage> thumbnail;
    std::vector<QImage> frames;  // for the labeller

    // Pictures larger than this a side are refused before decoding, as are videos.
    static constexpr int largestSide = 16384;

    // Throw MediaIndexError (unreadable, notMedia) or MediaAnalysisCancelled.
    static MediaAnalysis analyzePicture(const QString& path, const MediaAnalysisOptions& options);
    static MediaAnalysis analyzeVideo(const QString& path, const MediaAnalysisOptions& options,
                                      const MediaAnalysisControl& control = {});
    static MediaAnalysis analyzeAudio(const QString& path, const MediaAnalysisControl& control = {});
    // By the kind of the file's extension.
    static MediaAnalysis analyze(const QString& path, IndexedMedia::Kind kind, const MediaAnalysisOptions& options,
                                 const MediaAnalysisControl& control = {});
    // A JPEG of the given quality (0 to 1); throws MediaIndexError::unreadable with the path, or
    // MediaIndexError::unwritable when the disk is full.
    static void writeJPEG(const QImage& image, const QString& path, double quality);

    // The colours of the n×n square the image is stretched into, row by row, leaving out pixels
    // under half opacity.
    static std::vector<MediaRGB> samplePixels(const QImage& image, int side);
    static std::optional<double> brightnessOf(const std::vector<MediaRGB>& samples);
    // Mean absolute difference over the shorter list, 0 to 1; 1 when either is empty.
    static double difference(const std::vector<MediaRGB>& a, const std::vector<MediaRGB>& b);
    static QImage scaledDown(const QImage& image, int maxSide);
};

// The main colours of a picture or video file; empty for sound, other files and any failure.
std::vector<MediaSwatch> mediaFileColors(const QString& path, int count);

}  // namespace lumora
