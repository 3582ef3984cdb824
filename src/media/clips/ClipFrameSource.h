#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QImage>
#include <QString>

#include "media/index/FrameGrid.h"

namespace lumora {

// Where a clip editor's pictures come from: one open decoder, used on one worker thread only.
class ClipFrameSource {
public:
    virtual ~ClipFrameSource() = default;
    // The file's frame grid; none when it does not read as a video.
    virtual std::optional<FrameGrid> open() = 0;
    // The frame on show at t, at most `maxSide` on its longer side; none when it can't be made.
    virtual std::optional<QImage> frameAt(double t) = 0;
};

// Asked between decoded frames; true ends the work at once.
using ClipCancelled = std::function<bool()>;
using ClipSourceMaker = std::function<std::unique_ptr<ClipFrameSource>(const ClipCancelled&)>;

// FFmpeg's decoder on the file, frames at most `maxSide` on their longer side.
ClipSourceMaker ffmpegClipSource(const QString& path, int maxSide);

}  // namespace lumora
