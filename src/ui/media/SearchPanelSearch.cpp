/*
 * Turns the media search panel's state into one search answer, and plain values into the sentences
 * the panel shows. run chooses between a look-alike search and a word search, and both get their
 * filters from baseFilters. The look's colours pass through colorsToMatch for the filters and for
 * lookKey alike, so the search key and the search agree on them when given the same inputs. The
 * functions keep no state of their own between calls.
 */
#include "ui/media/SearchPanelSearch.h"

#include <algorithm>

#include "media/index/MediaIndexer.h"

namespace lumora {

namespace SearchPanel {

// The colour filter has three states: unset, a named colour, and set without a name, which stands
// for the look's colours. Just the last lets lookColors through; the other two give an empty list.
std::vector<RGB> colorsToMatch(const BackdropSearch::Filters& filters, const std::vector<RGB>& lookColors) {
    const bool matchesLook = filters.colour && !filters.colour->named;
    return matchesLook ? lookColors : std::vector<RGB>{};
}

// Empty unless the look is being matched, so a change in the look's colours leaves the key equal,
// and causes no new search, while the filter is off or names a colour. The list compares in order,
// so the same colours in another order make a different key.
QStringList lookKey(const BackdropSearch::Filters& filters, const std::vector<RGB>& lookColors) {
    QStringList out;
    for (const RGB& c : colorsToMatch(filters, lookColors)) out << c.hex();
    return out;
}

MediaSearchFilters baseFilters(const BackdropSearch::Filters& filters, std::optional<double> aspect,
                               const std::vector<RGB>& lookColors) {
    return BackdropSearch::mediaFilters(filters, aspect, colorsToMatch(filters, lookColors));
}

bool waits(const QString& text) { return !text.isEmpty(); }

DrawerSearchAnswer run(const SearchPanelInput& input) {
    const SearchPanelKey& key = input.key;
    const MediaSearchFilters base = baseFilters(key.filters, input.aspect, input.lookColors);
    // A set like wins over the typed text, which this branch doesn't read. The controls still
    // narrow the look-alikes through base.
    if (key.like) {
        DrawerSearchAnswer answer;
        // The raw pointer stays valid for the call because input holds a shared owner; it is null
        // when there is no indexer.
        answer.found = DrawerSearch::similar(*key.like, base, input.indexer.get());
        answer.used = base;
        return answer;
    }
    // The comparison is true only while the kind control is at Any, which tells the word search
    // that the control has not picked a kind.
    DrawerSearchAnswer answer = DrawerSearch::searchWords(key.text, base, key.filters.kind == BackdropSearch::Filters::Kind::any,
                                                          input.indexer.get(), input.sourceNames);
    // With no indexer, the filters reported as used are the controls' own, replacing whatever the
    // word search reported.
    if (!input.indexer) answer.used = base;
    return answer;
}

// Steps stop at the ends and don't wrap. With three ids and the last lit, index 2 plus 1 gives 3,
// which is clamped back to 2; Up from index 0 stays at 0.
std::optional<QString> movedLit(const std::optional<QString>& lit, const QStringList& ids, int step) {
    if (ids.isEmpty()) return std::nullopt;
    // A lit id that has left the results gives -1, the same as nothing lit, and both start again
    // at the first result whatever the step. A repeated id would be found at its first place, so
    // ids should be distinct.
    const qsizetype at = lit ? ids.indexOf(*lit) : -1;
    if (at < 0) return ids.front();
    return ids.at(std::clamp<qsizetype>(at + step, 0, ids.size() - 1));
}

}  // namespace SearchPanel

namespace SearchPanelTexts {

using Filters = BackdropSearch::Filters;

QString placeholder() { return QStringLiteral("Words, or a sentence: slow blue loops"); }

QString boxHelp() {
    return QStringLiteral("Search the media folders. ↑ ↓ pick a result; Return puts it on the screen, Alt+Return copies it into "
                          "the show only, Ctrl+Return sets it in Blind.");
}

QString targetHelp() { return QStringLiteral("The screen a picked result goes on, and whose shape “Suits this screen” means"); }

QString noTarget() { return QStringLiteral("No screen"); }

QString kindLabel(Filters::Kind kind) {
    switch (kind) {
    case Filters::Kind::any: return QStringLiteral("Any");
    case Filters::Kind::video: return QStringLiteral("Videos");
    case Filters::Kind::still: return QStringLiteral("Pictures");
    }
    // Reached only by a value outside the enum. Leaving out a default case lets the compiler warn
    // when a kind is added without a label.
    return {};
}

QString loopsOnly() { return QStringLiteral("Loops only"); }

QString loopsHelp() { return QStringLiteral("Videos whose last frame runs back into the first"); }

QString suitsScreen(std::optional<double> aspect) {
    if (!aspect) return QStringLiteral("Suits this screen");
    return QStringLiteral("Suits this screen (") + BackdropSearch::aspectText(*aspect) + QStringLiteral(")");
}

QString suitsHelp() {
    return QStringLiteral("Only pictures and videos that fill the screen it's for, scaled to fill: its own shape within a tenth, "
                          "and on a screen wider than 16:9 anything down to 16:9 (a provider's 4K, cropped top and bottom, is "
                          "the picture its wide versions are cut from)");
}

QString lengthLabel(Filters::Length length) {
    switch (length) {
    case Filters::Length::any: return QStringLiteral("Any length");
    case Filters::Length::shortClip: return QStringLiteral("Under 15 s");
    case Filters::Length::medium: return QStringLiteral("15 s to a minute");
    case Filters::Length::longClip: return QStringLiteral("Over a minute");
    }
    return {};
}

QString colourName(MediaColorName name) {
    const QString raw = rawText(name);
    // Raises the first letter alone and keeps the rest as it is, so "blue" would become "Blue".
    return raw.isEmpty() ? raw : raw.left(1).toUpper() + raw.mid(1);
}

QString anyColour() { return QStringLiteral("Any colour"); }

QString lookColours() { return QStringLiteral("The look's colours"); }

// Reads the same three states as colorsToMatch: unset is any colour, set without a name is the
// look's colours, otherwise the name.
QString colourLabel(const std::optional<Filters::Colour>& colour) {
    if (!colour) return anyColour();
    if (!colour->named) return lookColours();
    return colourName(*colour->named);
}

QString matchLook() { return QStringLiteral("Match the look's colours"); }

QString matchLookHelp(bool hasLookColours) {
    return hasLookColours ? QStringLiteral("Pictures and videos near the main colours of the lights in the look")
                          : QStringLiteral("No lights are lit in the look, so it has no colours to match");
}

QString allSources() { return QStringLiteral("All sources"); }

// An id without an entry in names is labelled like no source at all; only the text falls back, the
// source itself is untouched.
QString sourceLabel(const std::optional<QString>& source, const std::map<QString, QString>& names) {
    if (!source) return allSources();
    const auto it = names.find(*source);
    return it == names.end() ? allSources() : it->second;
}

QString sourceHelp() { return QStringLiteral("Search one media folder, or the show's own library"); }

QString readAs(const QStringList& understood) { return QStringLiteral("Read as: ") + understood.join(QStringLiteral(", ")); }

QString moreLike(const QString& name) { return QStringLiteral("More like “") + name + QStringLiteral("”"); }

QString backToSearch() { return QStringLiteral("Back to the search"); }

// The item count is tested before indexing, so once there are items an empty result reads as no
// match even while indexing goes on.
QString emptyText(int itemCount, bool indexing) {
    if (itemCount > 0) return QStringLiteral("Nothing matches. Try other words, or fewer filters.");
    if (indexing) return QStringLiteral("Indexing the media folders…");
    return QStringLiteral("Nothing indexed yet. Add media folders in Settings ▸ Media.");
}

QString clickHelp(const std::optional<QString>& targetTitle) {
    return targetTitle ? QStringLiteral("Click to put it on ") + *targetTitle + QStringLiteral(".")
                       : QStringLiteral("Click to copy it into the show.");
}

QString inShowHelp() { return QStringLiteral("Already in the show's media library"); }

QString desktopButton() { return QStringLiteral("Add the Desktop (where downloads usually go)"); }

QString desktopHelp() {
    return QStringLiteral("Search the Desktop for backdrops. ZivEredida and Sermon Spice downloads usually land there.");
}

}  // namespace SearchPanelTexts

}  // namespace lumora
