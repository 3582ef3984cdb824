#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "media/search/BackdropSearch.h"
#include "model/look/RGB.h"
#include "model/media/MediaColors.h"
#include "model/screens/Backdrop.h"
#include "ui/media/DrawerSearch.h"

namespace lumora {

class MediaIndexer;

// What the media search panel searches for: a search runs again only when one of these changes.
struct SearchPanelKey {
    QString text;  // as typed
    BackdropSearch::Filters filters;
    std::optional<BackdropTarget> target;
    std::optional<QString> like;  // the hash whose look-alikes are shown
    qint64 revision = 0;          // the index's revision
    int library = 0;              // how many media items the show holds
    QStringList look;             // the look's colours as "#rrggbb", only while matching them

    bool operator==(const SearchPanelKey&) const = default;
};

// Everything one panel search reads, copied on the main thread.
struct SearchPanelInput {
    SearchPanelKey key;
    std::optional<double> aspect;  // the target's shape; none when unknown
    std::vector<RGB> lookColors;
    std::shared_ptr<const MediaIndexer> indexer;
    std::map<QString, QString> sourceNames;
};

namespace SearchPanel {

constexpr int lookColorLimit = 3;

// The look's colours count only while the colour control asks for them.
std::vector<RGB> colorsToMatch(const BackdropSearch::Filters& filters, const std::vector<RGB>& lookColors);
QStringList lookKey(const BackdropSearch::Filters& filters, const std::vector<RGB>& lookColors);
MediaSearchFilters baseFilters(const BackdropSearch::Filters& filters, std::optional<double> aspect,
                               const std::vector<RGB>& lookColors);
// The text as typed waits, spaces too; an empty one searches at once.
bool waits(const QString& text);
// Any thread: the look-alikes while `like` is set, else the words (or none) over the controls.
DrawerSearchAnswer run(const SearchPanelInput& input);

// The lit result after Up (-1) or Down (+1): the first when nothing among `ids` is lit; none
// when there are no results.
std::optional<QString> movedLit(const std::optional<QString>& lit, const QStringList& ids, int step);

}  // namespace SearchPanel

// The search panel's sentences, worked out from plain values.
namespace SearchPanelTexts {

QString placeholder();
QString boxHelp();
QString targetHelp();
QString noTarget();
QString kindLabel(BackdropSearch::Filters::Kind kind);
QString loopsOnly();
QString loopsHelp();
QString suitsScreen(std::optional<double> aspect);
QString suitsHelp();
QString lengthLabel(BackdropSearch::Filters::Length length);
QString colourName(MediaColorName name);
QString colourLabel(const std::optional<BackdropSearch::Filters::Colour>& colour);
QString anyColour();
QString lookColours();
QString matchLook();
QString matchLookHelp(bool hasLookColours);
QString allSources();
QString sourceLabel(const std::optional<QString>& source, const std::map<QString, QString>& names);
QString sourceHelp();
QString readAs(const QStringList& understood);
QString moreLike(const QString& name);
QString backToSearch();
QString emptyText(int itemCount, bool indexing);
QString clickHelp(const std::optional<QString>& targetTitle);
QString inShowHelp();
QString desktopButton();
QString desktopHelp();

}  // namespace SearchPanelTexts

}  // namespace lumora
