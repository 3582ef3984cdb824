#include "media/index/MediaSearchTable.h"

#include <algorithm>

namespace lumora {

namespace {

// Each item's vector copied into `flat` in item order: the two maps are in key order, so one walk
// through both finds every pair.
void layOutVectors(const std::map<QString, MediaFacet>& facets, const std::map<QString, MediaVector>& stored,
                   std::vector<MediaSearchTable::Row>& rows, std::vector<float>& flat) {
    rows.assign(facets.size(), {});
    // Vectors of one version share a length, bar the odd damaged row: one reservation for all.
    if (!stored.empty()) flat.reserve(stored.size() * stored.begin()->second.size());
    auto v = stored.begin();
    size_t i = 0;
    for (auto f = facets.begin(); f != facets.end() && v != stored.end(); ++f, ++i) {
        // Nearly every item has a vector: equality, a plain comparison of bytes, is tried first.
        if (v->first != f->first) {
            while (v != stored.end() && v->first < f->first) ++v;
            if (v == stored.end() || v->first != f->first) continue;
        }
        rows[i] = {flat.size(), v->second.size(), true};
        flat.insert(flat.end(), v->second.begin(), v->second.end());
        ++v;
    }
}

}  // namespace

std::shared_ptr<const MediaSearchTable> MediaSearchTable::of(std::shared_ptr<const std::map<QString, MediaFacet>> facets,
                                                             const std::map<QString, MediaVector>& meaning,
                                                             const std::map<QString, MediaVector>& look) {
    auto table = std::make_shared<MediaSearchTable>();
    table->keys.reserve(facets->size());
    table->items.reserve(facets->size());
    for (const auto& [key, facet] : *facets) {
        table->keys.push_back(&key);
        table->items.push_back(&facet);
    }
    layOutVectors(*facets, meaning, table->meaningRows, table->meaning);
    layOutVectors(*facets, look, table->lookRows, table->look);
    table->facets = std::move(facets);
    return table;
}

std::ptrdiff_t MediaSearchTable::indexOf(const QString& key) const {
    const auto it = std::lower_bound(keys.begin(), keys.end(), key, [](const QString* entry, const QString& k) { return *entry < k; });
    return it != keys.end() && **it == key ? it - keys.begin() : -1;
}

}  // namespace lumora
