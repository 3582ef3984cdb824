/*
 * Plain value with the measures that MediaSearchFilters::admits tests, where an empty optional
 * means the measure isn't known.
 */
#pragma once

#include <optional>
#include <set>
#include <vector>

#include <QString>

#include "model/media/IndexedMedia.h"
#include "model/media/MediaColors.h"

namespace lumora {

// The filterable columns of one item.
struct MediaFacet {
    QString sha;
    IndexedMedia::Kind kind = IndexedMedia::Kind::still;
    std::optional<qint64> width;
    std::optional<qint64> height;
    std::optional<double> duration;
    bool loops = false;
    // Without a value, admits counts a still as 0, while audio fails a motion filter either way.
    std::optional<double> motion;
    std::optional<double> brightness;
    std::vector<MediaSwatch> colors;
    double added = 0;  // seconds since 1970
    std::set<QString> sources;

    bool operator==(const MediaFacet&) const = default;
};

}  // namespace lumora
