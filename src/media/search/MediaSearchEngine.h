#pragma once

#include <limits>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "media/index/MediaEmbedder.h"
#include "model/media/MediaSearch.h"

namespace lumora {

class MediaIndexStore;

// Answers a query from the index: the items the filters admit, ranked by words, meaning and
// colour (and look, for items like one), fused by weighted reciprocal rank, with their reasons.
// Made per request; any thread may use one.
class MediaSearchEngine {
public:
    struct Ranking {
        double weight = 0;
        QStringList keys;  // best first
    };
    struct Fused {
        QString key;
        double score = 0;
        bool operator==(const Fused&) const = default;
    };

    MediaSearchEngine(const MediaIndexStore& store, std::shared_ptr<const MediaEmbedder> embedder, QString visualVersion);

    // Best first; a store that cannot be read gives fewer results, never an error.
    std::vector<MediaSearchResult> search(const MediaSearchQuery& query) const;
    // Items like the one with `sha`, never that item; throws MediaIndexError::unknownItem.
    std::vector<MediaSearchResult> similar(const QString& sha, const MediaSearchFilters& filters, int limit,
                                           const MediaSearchWeights& weights = {}) const;

    // The best `limit` entries, best first.
    static std::vector<Fused> fuse(const std::vector<Ranking>& rankings, double k,
                                   size_t limit = std::numeric_limits<size_t>::max());
    // `texts`: names, tags, description, labels.
    static std::vector<MediaMatchReason> wordReasons(const QStringList& words, const QList<QStringList>& phrases,
                                                     const QStringList& prefixes, const QStringList& texts);

private:
    const MediaIndexStore& store;
    std::shared_ptr<const MediaEmbedder> embedder;
    QString visualVersion;
};

}  // namespace lumora
