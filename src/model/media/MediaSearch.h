#pragma once

#include <limits>
#include <optional>
#include <set>
#include <vector>

#include <QString>
#include <QStringList>

#include "model/media/IndexedMedia.h"
#include "model/media/MediaColors.h"
#include "model/media/MediaFacet.h"

namespace lumora {

// An inclusive range of one measure; a missing bound is open.
struct MediaRange {
    std::optional<double> min;
    std::optional<double> max;

    bool operator==(const MediaRange&) const = default;

    bool contains(double v) const { return (!min || v >= *min) && (!max || v <= *max); }
    // "any", "≤ 30", "≥ 10", "1.2–1.4".
    QString text() const;
    // Around a ratio; the lower bound stops at that of 16:9 for wider ratios, so a wide screen
    // also takes 16:9 media.
    static MediaRange around(double ratio, double tolerance);
};

// A bound as the operator reads it: whole numbers plain, others with two significant digits.
QString mediaNumberText(double value);

struct MediaSearchFilters {
    std::optional<std::set<IndexedMedia::Kind>> kinds;
    std::optional<MediaOrientation> orientation;
    std::optional<MediaRange> aspect;
    std::optional<MediaRange> duration;
    std::optional<MediaColorTarget> color;
    std::optional<std::set<QString>> sources;
    bool loopsOnly = false;
    std::optional<MediaRange> motion;
    std::optional<MediaRange> brightness;

    bool operator==(const MediaSearchFilters&) const = default;

    // Whether the item passes every filter that is set.
    bool admits(const MediaFacet& facet) const;
};

struct MediaSearchWeights {
    double words = 1.0;
    double meaning = 1.0;
    double color = 0.5;
    double look = 1.0;
    double rrfK = 60.0;
    double minMeaning = 0.3;
    int meaningDepth = 100;

    bool operator==(const MediaSearchWeights&) const = default;
};

struct MediaSearchQuery {
    QString text;
    MediaSearchFilters filters;
    int limit = 50;
    bool typeAhead = false;
    MediaSearchWeights weights;

    bool operator==(const MediaSearchQuery&) const = default;
};

struct MediaMatchReason {
    enum class Kind { words, labels, meaning, color, look };

    Kind kind = Kind::words;
    QStringList terms;
    std::optional<double> score;

    bool operator==(const MediaMatchReason&) const = default;
};

QString rawText(MediaMatchReason::Kind kind);

struct MediaSearchResult {
    IndexedMedia item;
    double score = 0;
    std::vector<MediaMatchReason> reasons;

    bool operator==(const MediaSearchResult&) const = default;
    const QString& id() const { return item.sha256; }
};

}  // namespace lumora
