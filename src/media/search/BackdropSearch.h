#pragma once

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "model/look/RGB.h"
#include "model/media/MediaColors.h"
#include "model/media/MediaSearch.h"
#include "model/screens/Backdrop.h"
#include "model/screens/ScreenLayout.h"

namespace lumora {

class MediaIndexer;

// What the library drawer, the search panel and the control API share when they look for a
// backdrop: the panels' filters, the sentence search fitted to a screen, and the texts that say
// why a result matched. Pure functions; main thread.
namespace BackdropSearch {

struct Filters {
    enum class Kind { any, video, still };
    enum class Length { any, shortClip, medium, longClip };
    // A named colour, or the colours of the look on stage.
    struct Colour {
        std::optional<MediaColorName> named;  // none: the look's colours
        bool operator==(const Colour&) const = default;
        static Colour look() { return {}; }
        static Colour of(MediaColorName name) { return {name}; }
    };

    Kind kind = Kind::any;
    bool suitsScreen = true;
    Length length = Length::any;
    std::optional<Colour> colour;
    bool loopsOnly = false;
    std::optional<QString> source;

    bool operator==(const Filters&) const = default;
};

QString rawText(Filters::Kind kind);
std::optional<Filters::Kind> kindFromText(const QString& text);
QString rawText(Filters::Length length);
std::optional<Filters::Length> lengthFromText(const QString& text);

struct Answer {
    std::vector<MediaSearchResult> results;
    QStringList understood;
    QStringList relaxed;
    MediaSearchQuery query;

    bool operator==(const Answer&) const = default;
};

// Media that suits a screen of this width-to-height ratio: 16:9 material still counts for screens
// wider than 16:9.
MediaRange screenRange(double aspect);

MediaSearchFilters mediaFilters(const Filters& filters, std::optional<double> aspect, const std::vector<RGB>& lookColors);
std::optional<MediaColorTarget> lookColorTarget(const std::vector<RGB>& colors, double minShare);

// Runs a query; none for a search without an index.
using Searcher = std::function<std::vector<MediaSearchResult>(const MediaSearchQuery&)>;
Answer searchForAPI(const QString& sentence, std::optional<double> aspect, int limit,
                    const std::map<QString, QString>& sourceNames, const Searcher& search);
Answer searchForAPI(const QString& sentence, std::optional<double> aspect, int limit,
                    const std::map<QString, QString>& sourceNames, const MediaIndexer* indexer);

QStringList reasons(const MediaSearchResult& result, const MediaSearchFilters& filters,
                    const std::optional<QString>& colourWords, std::optional<double> aspect);
QString reasonText(const MediaMatchReason& reason);
QString aspectText(double ratio);

QString title(const BackdropTarget& target, const ScreenLayout& layout);
std::optional<double> aspect(const BackdropTarget& target, const ScreenLayout& layout);

}  // namespace BackdropSearch

}  // namespace lumora
