/*
 * Builds the drawer's labels, tooltips, key hints and messages from the values passed in, keeping
 * no state between calls. kindLabel() is shared: the messages about an empty result put it into
 * their sentences, some in lower case. Tooltips are built in steps, since folderHelp() and
 * showHelp() take a finished putUp sentence such as putUpHelp() gives. playedLength() stands apart
 * by returning a number, the seconds left after a trim.
 */
#include "ui/media/DrawerTexts.h"

#include <algorithm>

#include "media/search/BackdropSearch.h"

namespace lumora::DrawerTexts {

QString kindLabel(MediaDrawerKind kind) {
    switch (kind) {
    case MediaDrawerKind::all: return QStringLiteral("All");
    case MediaDrawerKind::pictures: return QStringLiteral("Pictures");
    case MediaDrawerKind::videos: return QStringLiteral("Videos");
    case MediaDrawerKind::loops: return QStringLiteral("Loops");
    }
    // Reached only by a value outside the enum, which gets an empty label.
    return {};
}

QString kindSymbol(MediaDrawerKind kind) {
    switch (kind) {
    case MediaDrawerKind::all: return {};
    case MediaDrawerKind::pictures: return QStringLiteral("photo");
    case MediaDrawerKind::videos: return QStringLiteral("film");
    case MediaDrawerKind::loops: return QStringLiteral("repeat");
    }
    return {};
}

QString fieldHelp(bool hasSearch) {
    return hasSearch ? QStringLiteral("Search the show's pictures and videos and the media folders. ↑ ↓ pick one; Return puts it "
                                      "on the screen, Alt+Return copies it into the show only, Ctrl+Return sets it in Blind, Esc clears.")
                     : QStringLiteral("Searches the show's pictures and videos once media search is set up (Settings ▸ Media)");
}

QString putUpHelp(const std::optional<QString>& targetTitle) {
    // Without a target the double-click only copies; with a target titled "Main" the text reads
    // "Double-click to put it on Main."
    return targetTitle ? QStringLiteral("Double-click to put it on ") + *targetTitle + QStringLiteral(".")
                       : QStringLiteral("Double-click to copy it into the show.");
}

QString folderDetail(const IndexedMedia& item, const QString& sourceText) {
    QStringList parts{item.kind == IndexedMedia::Kind::video ? QStringLiteral("Video") : QStringLiteral("Picture")};
    // Both sizes must be known and above 0 for the ratio to mean anything; otherwise the shape is
    // left out, as in "Video · A".
    if (item.width && item.height && *item.width > 0 && *item.height > 0)
        parts << BackdropSearch::aspectText(double(*item.width) / double(*item.height));
    if (!sourceText.isEmpty()) parts << sourceText;
    return parts.join(QStringLiteral(" · "));
}

QString folderHelp(const IndexedMedia& item, const QString& detail, const QStringList& reasons, const QString& putUp) {
    QStringList lines{item.name, detail};
    if (!item.paths.empty()) lines << item.paths.front().path;
    if (!reasons.isEmpty()) lines << QStringLiteral("Matched: ") + reasons.join(QStringLiteral("; "));
    lines << putUp;
    // An empty detail or putUp would leave a blank line, so empty entries are dropped; a null
    // QString compares equal to an empty one.
    lines.removeAll(QString());
    return lines.join(QLatin1Char('\n'));
}

QString showHelp(const MediaItem& item, const QString& putUp) {
    // putUp has to end with its own full stop, as the drag sentence follows it directly.
    return item.name + QStringLiteral(" · ") + item.detailText() + QStringLiteral(". ") + putUp +
           QStringLiteral(" Drag it onto a screen.");
}

std::optional<double> playedLength(const MediaItem& item) {
    if (!item.duration) return std::nullopt;
    const double duration = *item.duration;
    if (!item.trim) return duration;
    // The end is held to the file's length: 10 seconds trimmed from 2 to 15 play for 10 - 2 = 8. A
    // start past the end, such as 12, gives -2 and so 0.
    const double end = std::min(duration, item.trim->end.value_or(duration));
    return std::max(0.0, end - item.trim->start);
}

QStringList keyHints(bool hasTarget, bool hasSearch) {
    QStringList hints;
    if (hasTarget) hints << QStringLiteral("Return Put It Up");
    // Return names the first action there is: with a target it puts the item up and copying moves
    // to Alt+Return; without one Return copies.
    if (hasSearch) hints << (hasTarget ? QStringLiteral("Alt+Return Copy Into the Show") : QStringLiteral("Return Copy Into the Show"));
    if (hasTarget) hints << QStringLiteral("Ctrl+Return Blind");
    hints << QStringLiteral("Esc Clear");
    return hints;
}

QString needsSearch() { return QStringLiteral("Searching needs media search, which isn’t set up in this Lumora."); }

QString nothingFound(const QString& text, MediaDrawerKind kind) {
    QString s = QStringLiteral("Nothing found for “") + text + QStringLiteral("”");
    if (kind != MediaDrawerKind::all) s += QStringLiteral(" in ") + kindLabel(kind);
    return s + QStringLiteral(". Try other words.");
}

QString readAs(const QStringList& understood) { return QStringLiteral("Read as: ") + understood.join(QStringLiteral(", ")); }

QString noShowMedia(MediaDrawerKind kind) {
    if (kind == MediaDrawerKind::all) return QStringLiteral("No pictures or videos in the show yet. Drop them on the window, or Import…");
    return QStringLiteral("No ") + kindLabel(kind).toLower() + QStringLiteral(" in the show.");
}

QString nothingElse(MediaDrawerKind kind) {
    QString s = QStringLiteral("Nothing else in the media folders");
    if (kind != MediaDrawerKind::all) s += QStringLiteral(" is ") + kindLabel(kind).toLower();
    return s + QStringLiteral(".");
}

QString indexing() { return QStringLiteral("Indexing the media folders…"); }
QString nothingIndexed() { return QStringLiteral("Nothing indexed yet. Add media folders in Settings ▸ Media."); }
QString moreLike(const QString& name) { return QStringLiteral("More like “") + name + QStringLiteral("”"); }
QString inUseTitle(const QString& name) { return QStringLiteral("“") + name + QStringLiteral("” is in use"); }

// Needs at least one use, since the sentence is built around the places.
QString inUseMessage(const QStringList& uses) {
    // The store's uses read "on the screens now", "the blind look", "the “Easter” scene": each
    // gets the word it goes with, and the last comes after "and".
    QStringList places;
    for (const QString& use : uses)
        places << (use.startsWith(QLatin1String("on ")) || use.startsWith(QLatin1String("in ")) ? use : QStringLiteral("in ") + use);
    // A single place is already right as it stands; the next line rewrites two or more. The three
    // uses above give "on the screens now, in the blind look and in the “Easter” scene".
    QString where = places.join(QStringLiteral(", "));
    if (places.size() > 1) where = QStringList(places.mid(0, places.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" and ") + places.back();
    return QStringLiteral("It's ") + where + QStringLiteral(". Take it off there first, then delete it.");
}

}  // namespace lumora::DrawerTexts
