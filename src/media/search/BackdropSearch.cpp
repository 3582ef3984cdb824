/*
 * Turns filter choices or a plain sentence into a media search, and puts the results into words.
 * searchForAPI() parses the sentence, limits it to videos and stills and to the screen's shape if
 * one is given, then gives up one filter after another until something is found. mediaFilters()
 * builds the same kind of filters from explicit choices without searching, and both take the shape
 * from screenRange(). reasons() explains a result against the filters it was found with, using
 * aspectText() for ratios, while title() and aspect() read a target's name and ratio from the
 * screen layout. Nothing is remembered between calls.
 */
#include "media/search/BackdropSearch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <utility>

#include "media/index/MediaIndexer.h"
#include "media/search/NaturalMediaQuery.h"
#include "model/core/Numbers.h"

namespace lumora::BackdropSearch {

namespace {

const std::set<IndexedMedia::Kind>& pictureKinds() {
    static const std::set<IndexedMedia::Kind> kinds{IndexedMedia::Kind::video, IndexedMedia::Kind::still};
    return kinds;
}

// Which colour names one look colour earns; a colour may earn several.
bool earnsName(MediaColorName name, double h, double s, double v) {
    // Hue is in degrees from 0 up to 360, the other two from 0 to 1. The eight ranges from red to
    // pink cover the circle without overlapping, so a colour that passes this test earns exactly
    // one of them.
    const bool coloured = v >= 0.16 && s >= 0.2;
    switch (name) {
    // Red lies across the point where hue wraps round, hence the two ends.
    case MediaColorName::red: return coloured && (h < 15 || h >= 345);
    case MediaColorName::orange: return coloured && h >= 15 && h < 45;
    case MediaColorName::yellow: return coloured && h >= 45 && h < 70;
    case MediaColorName::green: return coloured && h >= 70 && h < 165;
    case MediaColorName::teal: return coloured && h >= 165 && h < 195;
    case MediaColorName::blue: return coloured && h >= 195 && h < 255;
    case MediaColorName::purple: return coloured && h >= 255 && h < 290;
    case MediaColorName::pink: return coloured && h >= 290 && h < 345;
    // Overlaps orange and the end of red on purpose of the ranges: hue 30, saturation 0.5 and
    // value 0.4 earn both orange and brown.
    case MediaColorName::brown: return v >= 0.16 && v < 0.6 && s >= 0.3 && h >= 10 && h < 45;
    case MediaColorName::black: return v < 0.16;
    case MediaColorName::white: return v > 0.85 && s < 0.12;
    // Saturation between 0.15 and 0.2 at a middle value is neither gray nor coloured and earns no
    // name.
    case MediaColorName::gray: return v >= 0.16 && v <= 0.85 && s < 0.15;
    }
    return false;
}

// Compares whole entries, case included, so the list has to agree with what the sentence parser
// writes into `understood`.
bool isShapeWord(const QString& entry) {
    static const std::array<QString, 5> words{QStringLiteral("wide"), QStringLiteral("ultra-wide"), QStringLiteral("landscape"),
                                              QStringLiteral("portrait"), QStringLiteral("square")};
    return entry.startsWith(QLatin1String("aspect ")) || std::find(words.begin(), words.end(), entry) != words.end();
}

// Ratio × 10 rounded half away from zero, ÷ 10: "n" when whole, else one decimal.
QString oneDecimal(double ratio) {
    // Rounding comes before the test for a whole number, so 1.98 gives "2" rather than "2.0", and
    // 2.39 gives "2.4".
    const double r = std::round(ratio * 10) / 10;
    if (r == std::floor(r)) return QString::number(qint64(r));
    return QString::asprintf("%.1f", r);
}

// A missing score reads as 0%; 0.256 reads as 26%.
QString percentOfPicture(const std::optional<double>& score) {
    return QString::asprintf("%.0f%% of the picture", score.value_or(0) * 100);
}

}  // namespace

QString rawText(Filters::Kind kind) {
    switch (kind) {
    case Filters::Kind::any: return QStringLiteral("any");
    case Filters::Kind::video: return QStringLiteral("video");
    case Filters::Kind::still: return QStringLiteral("still");
    }
    return {};
}

// Compares with rawText(), so the two directions can't drift apart. The match is exact, and a new
// kind must be added to this list as well as to the switch.
std::optional<Filters::Kind> kindFromText(const QString& text) {
    for (Filters::Kind k : {Filters::Kind::any, Filters::Kind::video, Filters::Kind::still})
        if (rawText(k) == text) return k;
    return std::nullopt;
}

QString rawText(Filters::Length length) {
    switch (length) {
    case Filters::Length::any: return QStringLiteral("any");
    case Filters::Length::shortClip: return QStringLiteral("short");
    case Filters::Length::medium: return QStringLiteral("medium");
    case Filters::Length::longClip: return QStringLiteral("long");
    }
    return {};
}

// Works as kindFromText() does, and its list needs the same care when a length is added.
std::optional<Filters::Length> lengthFromText(const QString& text) {
    for (Filters::Length l : {Filters::Length::any, Filters::Length::shortClip, Filters::Length::medium, Filters::Length::longClip})
        if (rawText(l) == text) return l;
    return std::nullopt;
}

// A 16:9 screen takes ratios from 1.6 to about 1.96. The cap acts on wider screens only: at 32:9
// the range is 1.6 to about 3.91, so that ordinary 16:9 pictures still qualify.
MediaRange screenRange(double aspect) { return {0.9 * std::min(aspect, 16.0 / 9.0), 1.1 * aspect}; }

MediaSearchFilters mediaFilters(const Filters& filters, std::optional<double> aspect, const std::vector<RGB>& lookColors) {
    MediaSearchFilters out;
    switch (filters.kind) {
    case Filters::Kind::any: out.kinds = pictureKinds(); break;
    case Filters::Kind::video: out.kinds = std::set{IndexedMedia::Kind::video}; break;
    case Filters::Kind::still: out.kinds = std::set{IndexedMedia::Kind::still}; break;
    }
    // With no known ratio the wish to suit the screen sets no filter at all.
    if (filters.suitsScreen && aspect) out.aspect = screenRange(*aspect);
    // Lengths are in seconds; 15 and 60 each end one range and begin the next.
    switch (filters.length) {
    case Filters::Length::any: break;
    case Filters::Length::shortClip: out.duration = MediaRange{std::nullopt, 15.0}; break;
    case Filters::Length::medium: out.duration = MediaRange{15.0, 60.0}; break;
    case Filters::Length::longClip: out.duration = MediaRange{60.0, std::nullopt}; break;
    }
    // A named colour is matched by name alone, with no RGB value. Otherwise the look's colours are
    // used, and an empty look leaves the colour filter unset.
    if (filters.colour) {
        if (filters.colour->named)
            out.color = MediaColorTarget{{*filters.colour->named}, std::nullopt, 25, 0.2};
        else
            out.color = lookColorTarget(lookColors, 0.2);
    }
    if (filters.source) out.sources = std::set{*filters.source};
    out.loopsOnly = filters.loopsOnly;
    return out;
}

std::optional<MediaColorTarget> lookColorTarget(const std::vector<RGB>& colors, double minShare) {
    // The code further down reads colors.front(), which needs at least one colour.
    if (colors.empty()) return std::nullopt;
    MediaColorTarget target;
    for (const RGB& c : colors) {
        const double r = num::clamp01(c.r), g = num::clamp01(c.g), b = num::clamp01(c.b);
        const double v = std::max({r, g, b});
        const double chroma = v - std::min({r, g, b});
        // Black has no largest channel to divide by, so its saturation is set to 0.
        const double s = v > 0 ? chroma / v : 0;
        double h = 0;
        // Gray keeps hue 0, which does no harm since the hue names also demand saturation. For
        // (0.2, 0.4, 0.8) the chroma is 0.6 and the hue (0.2 − 0.4) / 0.6 + 4, times 60, or 220:
        // blue.
        if (chroma > 0) {
            if (v == r) h = std::fmod((g - b) / chroma, 6.0);
            else if (v == g) h = (b - r) / chroma + 2;
            else h = (r - g) / chroma + 4;
            h *= 60;
            // Negative when red leads and blue exceeds green: (1, 0, 0.5) gives −30, which becomes
            // 330, a pink.
            if (h < 0) h += 360;
        }
        for (MediaColorName name : allMediaColorNames)
            if (earnsName(name, h, s, v) && std::find(target.names.begin(), target.names.end(), name) == target.names.end())
                target.names.push_back(name);
    }
    // Every colour adds its names, but only the first supplies the RGB value.
    const RGB& first = colors.front();
    target.rgb = MediaRGB{num::clamp01(first.r), num::clamp01(first.g), num::clamp01(first.b)};
    target.tolerance = 30;
    target.minShare = minShare;
    return target;
}

Answer searchForAPI(const QString& sentence, std::optional<double> aspect, int limit,
                    const std::map<QString, QString>& sourceNames, const Searcher& search) {
    NaturalMediaQuery parsed = NaturalMediaQuery::parse(sentence, sourceNames);
    Answer answer;
    MediaSearchQuery query = std::move(parsed.query);
    query.limit = limit;
    // A reference into `query`, so each change made through it is seen by the next run().
    MediaSearchFilters& f = query.filters;
    std::set<IndexedMedia::Kind> kinds;
    if (f.kinds)
        for (IndexedMedia::Kind k : *f.kinds)
            if (pictureKinds().contains(k)) kinds.insert(k);
    // Kinds that aren't pictures are taken out. If none is left, or the sentence named none, both
    // videos and stills are searched.
    f.kinds = kinds.empty() ? pictureKinds() : kinds;
    answer.understood = std::move(parsed.understood);
    if (aspect) {
        // The screen's ratio overrides a shape asked for in the sentence, so the shape words leave
        // `understood`, which would otherwise list something that wasn't applied.
        if (f.orientation || f.aspect) answer.understood.removeIf(isShapeWord);
        f.aspect = screenRange(*aspect);
        f.orientation.reset();
    }
    // An empty searcher gives no results instead of throwing on the call.
    const auto run = [&] { return search ? search(query) : std::vector<MediaSearchResult>{}; };
    answer.results = run();
    struct Step {
        std::function<bool(MediaSearchFilters&)> drop;  // true when it changed something
        QString name;
    };
    const QString shapeName =
        aspect ? QStringLiteral("the screen's shape (") + aspectText(*aspect) + QStringLiteral(")") : QStringLiteral("shape");
    // The order decides what is given up first: brightness goes at once, the shape last. The kinds
    // and the limit are never loosened.
    const std::array<Step, 7> steps{{
        {[](MediaSearchFilters& m) { return std::exchange(m.brightness, std::nullopt).has_value(); }, QStringLiteral("brightness")},
        {[](MediaSearchFilters& m) { return std::exchange(m.motion, std::nullopt).has_value(); }, QStringLiteral("motion")},
        {[](MediaSearchFilters& m) { return std::exchange(m.color, std::nullopt).has_value(); }, QStringLiteral("colour")},
        {[](MediaSearchFilters& m) { return std::exchange(m.duration, std::nullopt).has_value(); }, QStringLiteral("length")},
        {[](MediaSearchFilters& m) { return std::exchange(m.loopsOnly, false); }, QStringLiteral("loops")},
        {[](MediaSearchFilters& m) { return std::exchange(m.sources, std::nullopt).has_value(); }, QStringLiteral("source")},
        {[](MediaSearchFilters& m) {
             // Both are cleared together and count as one step, true if either was set.
             const bool had = m.orientation || m.aspect;
             m.orientation.reset();
             m.aspect.reset();
             return had;
         },
         shapeName},
    }};
    // Filters dropped stay dropped. With only brightness and colour set and nothing found, there
    // are three searches in all, and `relaxed` names both.
    for (const Step& step : steps) {
        if (!answer.results.empty()) break;
        // A filter that wasn't set costs no further search and isn't named.
        if (!step.drop(f)) continue;
        answer.relaxed << step.name;
        answer.results = run();
    }
    // The query is moved out only now, after the last run(), and carries the filters as loosened.
    answer.query = std::move(query);
    return answer;
}

Answer searchForAPI(const QString& sentence, std::optional<double> aspect, int limit,
                    const std::map<QString, QString>& sourceNames, const MediaIndexer* indexer) {
    Searcher search;
    // The indexer is captured as a plain pointer, which is enough because the searcher is used
    // only during this call. A null one leaves it empty and so finds nothing.
    if (indexer) search = [indexer](const MediaSearchQuery& q) { return indexer->search(q); };
    return searchForAPI(sentence, aspect, limit, sourceNames, search);
}

QStringList reasons(const MediaSearchResult& result, const MediaSearchFilters& filters,
                    const std::optional<QString>& colourWords, std::optional<double> aspect) {
    QStringList out;
    for (const MediaMatchReason& reason : result.reasons) {
        // The caller's colour words stand in for the matched names; the share is shown either way.
        if (reason.kind == MediaMatchReason::Kind::color && colourWords)
            out << *colourWords + QStringLiteral(": ") + percentOfPicture(reason.score);
        else
            out << reasonText(reason);
    }
    const IndexedMedia& item = result.item;
    // Both sides must be known and above zero, or there is no ratio to compare.
    if (filters.aspect && item.width && item.height && *item.width > 0 && *item.height > 0) {
        const MediaRange& range = *filters.aspect;
        const double r = double(*item.width) / double(*item.height);
        if (range.contains(r)) {
            // Without a given ratio the middle of the range stands for the screen. For screens up
            // to 16:9 that gives back the ratio itself, (0.9 + 1.1) / 2 being 1.
            const double s = aspect ? *aspect : (range.min.value_or(r) + range.max.value_or(r)) / 2;
            const QString screen = aspectText(s), own = aspectText(r);
            // Compares the texts, so small differences vanish: 1.77 and 1.78 are both "16:9".
            // Beyond that, less than a tenth apart still suits; the rest is called cropped, a 16:9
            // picture on a 32:9 screen losing top and bottom.
            if (screen == own)
                out << QStringLiteral("suits a %1 screen").arg(screen);
            else if (std::abs(r - s) / s < 0.1)
                out << QStringLiteral("suits a %1 screen (it's %2)").arg(screen, own);
            else
                out << QStringLiteral("fills a %1 screen (it's %2, cropped %3)")
                           .arg(screen, own, s > r ? QStringLiteral("top and bottom") : QStringLiteral("at the sides"));
        }
    }
    // Mentioned only when loops were asked for.
    if (filters.loopsOnly && item.loops) out << QStringLiteral("loops");
    return out;
}

QString reasonText(const MediaMatchReason& reason) {
    switch (reason.kind) {
    case MediaMatchReason::Kind::words: return QStringLiteral("words: ") + reason.terms.join(QStringLiteral(", "));
    case MediaMatchReason::Kind::labels: {
        // A copy, so that replacing the underscores leaves the result's own terms alone.
        QStringList terms = reason.terms;
        for (QString& t : terms) t.replace(u'_', u' ');
        return QStringLiteral("seen in it: ") + terms.join(QStringLiteral(", "));
    }
    case MediaMatchReason::Kind::meaning: return QString::asprintf("close in meaning (%.2f)", reason.score.value_or(0));
    case MediaMatchReason::Kind::color:
        return reason.terms.join(QStringLiteral(", ")) + QStringLiteral(": ") + percentOfPicture(reason.score);
    case MediaMatchReason::Kind::look: return QStringLiteral("looks alike");
    }
    return {};
}

QString aspectText(double ratio) {
    // Also keeps zero away from the division at the end.
    if (!std::isfinite(ratio) || ratio <= 0) return QStringLiteral("?");
    static constexpr std::array<std::array<int, 2>, 6> common{{{16, 9}, {9, 16}, {4, 3}, {3, 4}, {16, 10}, {21, 9}}};
    // The common ratios lie more than 0.04 apart, so at most one can fit: 1.79 becomes "16:9",
    // while 2.0 fits none and becomes "2:1".
    for (const auto& [w, h] : common)
        if (std::abs(ratio - double(w) / h) <= 0.02) return QStringLiteral("%1:%2").arg(w).arg(h);
    if (ratio >= 1) return oneDecimal(ratio) + QStringLiteral(":1");
    // Tall shapes are turned over so that the larger number comes second: 0.5 gives "1:2".
    return QStringLiteral("1:") + oneDecimal(1 / ratio);
}

QString title(const BackdropTarget& target, const ScreenLayout& layout) {
    const ScreenCanvas* canvas = layout.canvas(target.canvas);
    // A canvas or area the layout doesn't have is shown by its identifier, so the title still says
    // what was meant.
    if (!canvas) return target.area ? target.canvas + u'/' + *target.area : target.canvas;
    if (!target.area) return canvas->name;
    const ScreenArea* area = canvas->area(*target.area);
    return canvas->name + QStringLiteral(" · ") + (area ? area->name : *target.area);
}

std::optional<double> aspect(const BackdropTarget& target, const ScreenLayout& layout) {
    const ScreenCanvas* canvas = layout.canvas(target.canvas);
    // None means the shape is unknown; passed on to mediaFilters() or searchForAPI(), it adds no
    // shape filter.
    if (!canvas) return std::nullopt;
    if (!target.area) {
        if (canvas->size.height > 0) return double(canvas->size.width) / double(canvas->size.height);
        return std::nullopt;
    }
    const ScreenArea* area = canvas->area(*target.area);
    if (!area) return std::nullopt;
    // The placement goes first, and the area's rect is used only when there is no placement or one
    // of its sides isn't above zero.
    if (area->placement && area->placement->width > 0 && area->placement->height > 0)
        return area->placement->width / area->placement->height;
    if (area->rect.width > 0 && area->rect.height > 0) return area->rect.width / area->rect.height;
    return std::nullopt;
}

}  // namespace lumora::BackdropSearch
