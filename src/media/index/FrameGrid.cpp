/*
 * Converts between times and frame numbers of one clip by dividing by or multiplying with the
 * frame duration, with small tolerances so that rounding in doubles does not move a time to the
 * wrong frame. The constructor replaces unusable values, so the other methods can divide by the
 * duration unchecked. frameCount bounds the rest: frameIndex stays below it, while frameStart also
 * takes the count itself, as the clip's end. load builds a grid from what libavformat reports
 * about a file.
 */
#include "media/index/FrameGrid.h"

#include <cmath>
#include <limits>

extern "C" {
#include <libavformat/avformat.h>
}

#include "model/core/Numbers.h"

namespace lumora {

namespace {

// Frame numbers of any clip fit; a time beyond them is held at the largest.
constexpr qint64 largestFrame = qint64(1) << 53;

// Up to 2^53 a double holds each whole number exactly, so a limited frame number survives the way
// back to a time.
qint64 floorToFrame(double v) { return num::clampToInt(std::floor(v), -largestFrame, largestFrame); }
qint64 ceilToFrame(double v) { return num::clampToInt(std::ceil(v), -largestFrame, largestFrame); }

}  // namespace

FrameGrid::FrameGrid(double frameDuration, double length)
    : d(std::isfinite(frameDuration) && frameDuration > 0 ? frameDuration : fallbackFrameDuration),
      L(std::isfinite(length) && length >= 0 ? length : 0) {}

// With d = 0.04, a length of 10.0002 s gives 250.005 - 0.01, rounded up to 250 frames and not 251.
// An empty clip still has one frame, which keeps the range 0 to frameCount() - 1 valid.
qint64 FrameGrid::frameCount() const { return std::max<qint64>(1, ceilToFrame(L / d - 0.01)); }

qint64 FrameGrid::frameIndex(double t) const {
    if (!std::isfinite(t)) return 0;
    return std::clamp<qint64>(floorToFrame(t / d + 0.000001), 0, frameCount() - 1);
}

// The end is exclusive, so half a frame is taken off: at 25 fps an end of 1.0 s becomes 0.98 s,
// which is frame 24.
qint64 FrameGrid::lastFrameIndex(double endTime) const { return frameIndex(std::max(0.0, endTime - d / 2)); }

std::pair<qint64, double> FrameGrid::frame(double t) const {
    const qint64 i = frameIndex(t);
    return {i, frameStart(i)};
}

double FrameGrid::frameStart(qint64 index) const { return d * double(std::clamp<qint64>(index, 0, frameCount())); }

std::optional<double> FrameGrid::frameAfter(qint64 index) const {
    if (index >= frameCount() - 1) return std::nullopt;
    return frameStart(std::clamp<qint64>(index + 1, 0, frameCount()));
}

QString FrameGrid::timecode(qint64 index) const {
    const qint64 k = std::clamp<qint64>(index, 0, frameCount());
    const qint64 s = floorToFrame(double(k) * d + 0.000001);
    // The first frame that starts within second s; the frame field counts from it. At 29.97 fps
    // frame 30 starts at 1.001 s, so s = 1, f0 = 30 and the text is 0:01:00.
    const qint64 f0 = ceilToFrame(double(s) / d - 0.000001);
    const qint64 frameField = std::max<qint64>(0, index - f0);
    const QString field = QString::asprintf(framesPerSecond() > 100 ? "%03lld" : "%02lld", frameField);
    if (s < 3600) return QString::asprintf("%lld:%02lld:", s / 60, s % 60) + field;
    return QString::asprintf("%lld:%02lld:%02lld:", s / 3600, (s / 60) % 60, s % 60) + field;
}

QString FrameGrid::timecodeOfFrameAt(double t) const { return timecode(frameIndex(t)); }

// Not held to the last frame, unlike timecodeOfFrameAt: the end of a 10 s clip at 25 fps reads
// 0:10:00, not 0:09:24.
QString FrameGrid::timecodeAtTime(double t) const {
    if (!std::isfinite(t)) return timecode(0);
    return timecode(std::max<qint64>(0, floorToFrame(t / d + 0.000001)));
}

QString FrameGrid::rateText() const {
    const double r = 1 / d;
    const double w = std::round(r);
    if (std::abs(r - w) < 0.005) return QString::number(qint64(w)) + QStringLiteral(" fps");
    QString text = QString::asprintf("%.3f", r);
    while (text.endsWith(u'0')) text.chop(1);
    return text + QStringLiteral(" fps");
}

std::optional<FrameGrid> FrameGrid::load(const QString& path) {
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.toUtf8().constData(), nullptr, nullptr) < 0) return std::nullopt;
    std::optional<FrameGrid> grid;
    if (avformat_find_stream_info(input, nullptr) >= 0) {
        const int index = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (index >= 0) {
            const AVStream* stream = input->streams[index];
            double length = stream->duration != AV_NOPTS_VALUE ? double(stream->duration) * av_q2d(stream->time_base)
                                                               : double(input->duration) / AV_TIME_BASE;
            // A stream duration of zero or less gives way to the container's.
            if (input->duration > 0 && !(length > 0)) length = double(input->duration) / AV_TIME_BASE;
            if (std::isfinite(length) && length > 0) {
                // The frames' own rate first, then the container's average; else the fallback.
                double frameDuration = fallbackFrameDuration;
                for (const AVRational rate : {stream->r_frame_rate, stream->avg_frame_rate})
                    if (rate.num > 0 && rate.den > 0) {
                        frameDuration = av_q2d(av_inv_q(rate));
                        break;
                    }
                grid = FrameGrid(frameDuration, length);
            }
        }
    }
    avformat_close_input(&input);
    return grid;
}

}  // namespace lumora
