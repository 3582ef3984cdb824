#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "model/look/RGB.h"

// Where a palette's colours come from when they come from a picture or a video. The media index
// and the picture analysis bring the real source; this one knows no colours and reads no file.
namespace lumora {

// One colour of a picture with how much of it there is.
struct PaletteSwatch {
    RGB color;
    double weight = 0;
    bool operator==(const PaletteSwatch&) const = default;
};

class PaletteSource {
public:
    virtual ~PaletteSource() = default;
    // The colours the media index keeps for the item; none when it does not know them.
    virtual std::optional<std::vector<PaletteSwatch>> indexedColors(const QString& /*sha256*/) const { return std::nullopt; }
    // Where the index has seen the item's file, in its order.
    virtual std::vector<QString> indexedPaths(const QString& /*sha256*/) const { return {}; }
    // The colours of one file, worked out off the main thread; empty when it cannot be read.
    virtual std::vector<PaletteSwatch> analyse(const QString& /*path*/, bool /*video*/) const { return {}; }
    // Runs the job away from the main thread.
    virtual void runInBackground(std::function<void()> job) const;
};

// At most `count` colours from the swatches: heaviest first, near colours merged, dark ones and
// (when enough colour is left) near-whites dropped, each brought to full brightness.
std::vector<RGB> paletteColors(std::vector<PaletteSwatch> swatches, int count);

}  // namespace lumora
