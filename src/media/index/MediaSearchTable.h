#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

#include <QString>

#include "media/index/MediaVectors.h"
#include "model/media/MediaFacet.h"

namespace lumora {

// One generation of the index laid out for searches that score every item: the items in key order
// with their facets, and each kind of vector in one contiguous array of floats. A search then walks
// memory in order, allocates nothing per item and compares no keys; an item's position stands for
// its key, as positions follow key order.
struct MediaSearchTable {
    struct Row {
        size_t offset = 0;
        size_t length = 0;
        bool present = false;  // false: no stored vector of the version
    };

    // Made from the generation's cached reads; the table keeps `facets` for the keys it points at.
    static std::shared_ptr<const MediaSearchTable> of(std::shared_ptr<const std::map<QString, MediaFacet>> facets,
                                                      const std::map<QString, MediaVector>& meaning,
                                                      const std::map<QString, MediaVector>& look);

    size_t size() const { return keys.size(); }
    // The position of `key`; -1 when the index has no such item.
    std::ptrdiff_t indexOf(const QString& key) const;

    std::shared_ptr<const std::map<QString, MediaFacet>> facets;
    std::vector<const QString*> keys;  // ascending
    std::vector<const MediaFacet*> items;
    std::vector<Row> meaningRows, lookRows;  // by position
    std::vector<float> meaning, look;
};

}  // namespace lumora
