/*
 * Decides whether an item passes a search's filters and words ranges and match reasons for
 * display. The filter check stops at the first test that fails. A filter that isn't set, or an
 * empty set of kinds or sources, lets everything through. A measure the item lacks fails the
 * filter that asks for it, except for motion, which has rules of its own.
 */
#include "model/media/MediaSearch.h"

#include <cmath>

namespace lumora {

QString mediaNumberText(double value) {
    // Only a whole value that fits a 64-bit integer converts without undefined behaviour.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9.2e18)
        return QString::number(qint64(value));
    // Two significant digits turn 1.777 into "1.8", but also 123.5 into "1.2e+02".
    return QString::asprintf("%.2g", value);
}

QString MediaRange::text() const {
    if (!min && !max) return QStringLiteral("any");
    if (!min) return QStringLiteral("≤ ") + mediaNumberText(*max);
    if (!max) return QStringLiteral("≥ ") + mediaNumberText(*min);
    return mediaNumberText(*min) + QStringLiteral("–") + mediaNumberText(*max);
}

// The upper bound follows the ratio itself: 2.4 with a tolerance of 0.1 gives 1.6 to 2.64, while
// 1.0 gives 0.9 to 1.1.
MediaRange MediaRange::around(double ratio, double tolerance) {
    constexpr double wide = 16.0 / 9.0;
    const double floorRatio = std::isfinite(ratio) && ratio > wide ? wide : ratio;
    return {(1 - tolerance) * floorRatio, (1 + tolerance) * ratio};
}

bool MediaSearchFilters::admits(const MediaFacet& facet) const {
    if (kinds && !kinds->empty() && !kinds->contains(facet.kind)) return false;
    if (orientation || aspect) {
        // Positive sizes are needed before the division below; an item of unknown size fails
        // either filter.
        if (!facet.width || !facet.height || *facet.width <= 0 || *facet.height <= 0) return false;
        const double r = double(*facet.width) / double(*facet.height);
        if (orientation && mediaOrientation(r) != *orientation) return false;
        if (aspect && !aspect->contains(r)) return false;
    }
    if (duration && (!facet.duration || !duration->contains(*facet.duration))) return false;
    if (sources && !sources->empty()) {
        // One source in common is enough.
        bool inOne = false;
        for (const QString& s : facet.sources) inOne = inOne || sources->contains(s);
        if (!inOne) return false;
    }
    if (loopsOnly && !facet.loops) return false;
    if (motion) {
        // Audio fails a motion filter whatever its range. A still without a measure counts as 0,
        // so a range from 0.2 up refuses it, and the remaining kinds pass when unmeasured.
        if (facet.kind == IndexedMedia::Kind::audio) return false;
        if (facet.motion) {
            if (!motion->contains(*facet.motion)) return false;
        } else if (facet.kind == IndexedMedia::Kind::still && !motion->contains(0)) {
            return false;
        }
    }
    if (brightness && (!facet.brightness || !brightness->contains(*facet.brightness))) return false;
    // The tests are a plain conjunction, so their order changes no answer: the colour, by far the
    // dearest, comes last, when every cheap test has passed.
    if (color && color->match(facet.colors) < color->minShare) return false;
    return true;
}

QString rawText(MediaMatchReason::Kind kind) {
    switch (kind) {
    case MediaMatchReason::Kind::words: return QStringLiteral("words");
    case MediaMatchReason::Kind::labels: return QStringLiteral("labels");
    case MediaMatchReason::Kind::meaning: return QStringLiteral("meaning");
    case MediaMatchReason::Kind::color: return QStringLiteral("color");
    case MediaMatchReason::Kind::look: return QStringLiteral("look");
    }
    return {};
}

}  // namespace lumora
