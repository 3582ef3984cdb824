#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QImage>
#include <QString>

#include "model/screens/CropEdges.h"

namespace lumora::BlackBars {

struct Options {
    uint8_t black = 32;     // at or below: a black pixel
    double specks = 0.004;  // share of a black line's pixels that may be brighter
    double litShare = 0.03; // share of a frame's pixels that must be lit for it to count
    uint8_t lit = 60;       // above: a lit pixel
    double least = 0.01;    // smaller edges are none
    int frames = 9;
    int fewest = 3;
    int size = 1280;        // longest side of the grey copy

    bool operator==(const Options&) const = default;
};

// The scan of one grey picture: its black rows and columns at each edge, and a 32 by 18
// reduction that recognises a repeated frame.
struct Frame {
    int width = 0;
    int height = 0;
    int top = 0;
    int bottom = 0;
    int left = 0;
    int right = 0;
    std::vector<uint8_t> picture;

    bool operator==(const Frame&) const = default;

    // None when the picture is too small or too dark.
    static std::optional<Frame> scan(const uint8_t* pixels, qsizetype count, int width, int height,
                                     const Options& options = {});
    static std::optional<Frame> scan(const QImage& image, const Options& options = {});
};

// The bars every distinct frame agrees on; none with too few distinct frames.
std::optional<CropEdges> combine(const std::vector<std::optional<Frame>>& frames, const Options& options = {});
std::optional<CropEdges> find(const std::vector<QImage>& images, const Options& options = {});
std::vector<double> sampleTimes(int count, double duration);
// Frames of the video at the sampling moments; none for a file that does not read as a video.
// `cancelled` is asked before each frame.
std::optional<CropEdges> findInVideo(const QString& path, const Options& options = {},
                                     const std::function<bool()>& cancelled = {});

}  // namespace lumora::BlackBars
