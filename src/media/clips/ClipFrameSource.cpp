#include "media/clips/ClipFrameSource.h"

#include "media/index/VideoDecoding.h"

namespace lumora {
namespace {

constexpr int decodeThreads = 4;

class FfmpegClipSource : public ClipFrameSource {
public:
    FfmpegClipSource(QString path, int maxSide, const ClipCancelled& cancelled)
        : path(std::move(path)), maxSide(maxSide) {
        // An editor stays open as long as the operator likes: no deadline, only the cancel check.
        control.secondsPerFile = 1e9;
        control.isCancelled = cancelled;
    }

    std::optional<FrameGrid> open() override {
        const std::optional<FrameGrid> grid = FrameGrid::load(path);
        if (!grid) return std::nullopt;
        try {
            decoding = std::make_unique<video::Decoding>(path, control);
            const int stream = decoding->videoStream();
            if (stream < 0) return std::nullopt;
            // A seek decodes up to a keyframe interval of frames at once: several threads make it short.
            decoding->openVideo(stream, maxSide, decodeThreads);
        } catch (const MediaIndexError&) {
            decoding.reset();
            return std::nullopt;
        }
        return grid;
    }

    std::optional<QImage> frameAt(double t) override {
        if (!decoding || !std::isfinite(t)) return std::nullopt;
        try {
            return decoding->frameAt(std::max(0.0, t));
        } catch (const MediaIndexError&) {
            return std::nullopt;
        }
    }

private:
    QString path;
    int maxSide;
    MediaAnalysisControl control;
    std::unique_ptr<video::Decoding> decoding;
};

}  // namespace

ClipSourceMaker ffmpegClipSource(const QString& path, int maxSide) {
    return [path, maxSide](const ClipCancelled& cancelled) -> std::unique_ptr<ClipFrameSource> {
        return std::make_unique<FfmpegClipSource>(path, maxSide, cancelled);
    };
}

}  // namespace lumora
