#pragma once

#include <memory>

#include "store/PaletteSource.h"

namespace lumora {

class LumoraMediaSearch;

// A palette's colours as the media index knows them, else measured from the file itself: the
// running console's source behind "Colour the Lights from This…".
class IndexPaletteSource final : public PaletteSource {
public:
    explicit IndexPaletteSource(std::weak_ptr<const LumoraMediaSearch> search) : search(std::move(search)) {}

    std::optional<std::vector<PaletteSwatch>> indexedColors(const QString& sha256) const override;
    std::vector<QString> indexedPaths(const QString& sha256) const override;
    std::vector<PaletteSwatch> analyse(const QString& path, bool video) const override;

    // The index's colours as the palette takes them.
    static std::vector<PaletteSwatch> swatches(const std::vector<MediaSwatch>& colors);

private:
    std::weak_ptr<const LumoraMediaSearch> search;
};

}  // namespace lumora
