/*
 * Supplies palette colours for a piece of media, either looked up in the search index by hash or
 * measured afresh from a file. The search is held weakly, so each lookup locks it first and copes
 * with it being gone. Both routes end in `swatches`, so the caller gets the same form from either.
 */
#include "app/IndexPaletteSource.h"

#include "media/index/MediaAnalysis.h"
#include "media/search/LumoraMediaSearch.h"

namespace lumora {

std::vector<PaletteSwatch> IndexPaletteSource::swatches(const std::vector<MediaSwatch>& colors) {
    std::vector<PaletteSwatch> out;
    out.reserve(colors.size());
    for (const MediaSwatch& s : colors) out.push_back({RGB{s.color.r, s.color.g, s.color.b}, s.weight});
    return out;
}

// Nothing means there is no indexer or it does not know the hash; an empty list means the item is
// known but has no colours. The locked pointer keeps the service alive for the whole lookup.
std::optional<std::vector<PaletteSwatch>> IndexPaletteSource::indexedColors(const QString& sha256) const {
    const std::shared_ptr<const LumoraMediaSearch> service = search.lock();
    const std::shared_ptr<const MediaIndexer> indexer = service ? service->sharedIndexer() : nullptr;
    if (!indexer) return std::nullopt;
    const std::optional<IndexedMedia> item = indexer->store().item(sha256);
    if (!item) return std::nullopt;
    return swatches(item->colors);
}

std::vector<QString> IndexPaletteSource::indexedPaths(const QString& sha256) const {
    const std::shared_ptr<const LumoraMediaSearch> service = search.lock();
    return service ? service->indexedPlaces(sha256) : std::vector<QString>{};
}

// Works without the search service. A file that cannot be analysed and a cancelled analysis both
// give an empty list, so the caller cannot tell them apart.
std::vector<PaletteSwatch> IndexPaletteSource::analyse(const QString& path, bool video) const {
    // The index's own measure: thumbnail 320, analysis 512, five colours.
    const MediaAnalysisOptions options;
    try {
        const MediaAnalysis analysis =
            video ? MediaAnalysis::analyzeVideo(path, options) : MediaAnalysis::analyzePicture(path, options);
        return swatches(analysis.colors);
    } catch (const MediaIndexError&) {
        return {};
    } catch (const MediaAnalysisCancelled&) {
        return {};
    }
}

}  // namespace lumora
