#pragma once

#include <optional>
#include <utility>

#include <QString>

namespace lumora {

// The frame arithmetic of one clip: frame counts, the frame at a time, timecodes and rate texts.
// A time within a millionth of a frame before a boundary counts as the boundary; a trailing part of
// under a hundredth of a frame is no frame.
class FrameGrid {
public:
    static constexpr double fallbackFrameDuration = 1.0 / 30;

    // A frame duration that is not positive and finite becomes 1/30 s; a length that is not finite
    // and at least 0 becomes 0.
    FrameGrid(double frameDuration, double length);

    double frameDuration() const { return d; }
    double length() const { return L; }
    bool operator==(const FrameGrid&) const = default;

    double framesPerSecond() const { return 1 / d; }
    qint64 frameCount() const;
    qint64 frameIndex(double t) const;
    qint64 lastFrameIndex(double endTime) const;
    std::pair<qint64, double> frame(double t) const;
    double frameStart(qint64 index) const;
    std::optional<double> frameAfter(qint64 index) const;
    QString timecode(qint64 index) const;
    QString timecodeOfFrameAt(double t) const;
    QString timecodeAtTime(double t) const;
    // "25 fps", "29.97 fps", "23.976 fps".
    QString rateText() const;

    // The grid of a video file: its length and its frames' duration (the stream's frame rate, else
    // 1/30 s); none for a file without video or without a positive length.
    static std::optional<FrameGrid> load(const QString& path);

private:
    double d;
    double L;
};

}  // namespace lumora
