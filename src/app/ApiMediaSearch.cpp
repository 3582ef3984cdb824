/*
 * Answers a sentence with matching media as JSON, and reports on the media folders and the index
 * behind them. searchMedia reads the query, works out the target's aspect ratio if a canvas or
 * area is named, and passes both to BackdropSearch. Each result then goes through resultReport,
 * while foldersReport describes the index and emptySearchNote explains an empty list. The code
 * only reads the store and the search, so asking changes neither the show nor its library. A
 * missing search object is refused in searchMedia but merely reported in mediaFoldersSection.
 */
#include "app/ApiMediaSearch.h"

#include <algorithm>
#include <cmath>

#include <QJsonArray>
#include <QRegularExpression>

#include "control/ApiStore.h"
#include "control/LumoraAPI.h"
#include "media/search/BackdropSearch.h"
#include "media/search/LumoraMediaSearch.h"
#include "store/ShowStore.h"

namespace lumora::LumoraAPI {

namespace {

// Halves away from zero, as std::round does.
double searchRounded(double value, int decimals) {
    // Scales up, rounds to a whole number and scales back: 1.7778 with two decimals becomes
    // 177.78, then 178, then 1.78.
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

// Gives a limit from 1 to 50 whatever the query holds. A missing or non-integer value such as
// "ten" or "5.5" falls back to 10, while an integer out of range moves to the nearer end: 0 gives
// 1 and 200 gives 50.
int searchLimit(const std::map<QString, QString>& query) {
    const auto given = query.find(QStringLiteral("limit"));
    if (given == query.end()) return 10;
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    const QString text = given->second.trimmed();
    if (!integer.match(text).hasMatch()) return 10;
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok, 10);
    // Digits past what a number holds still say which end they lie beyond.
    if (!ok) return text.startsWith(u'-') ? 1 : 50;
    return int(std::clamp<qlonglong>(n, 1, 50));
}

QString searchKindWord(IndexedMedia::Kind kind) {
    switch (kind) {
    case IndexedMedia::Kind::video: return QStringLiteral("video");
    case IndexedMedia::Kind::still: return QStringLiteral("image");
    case IndexedMedia::Kind::audio: return QStringLiteral("audio");
    }
    // Reached only by a value outside the enumeration, which is then reported as an image.
    return QStringLiteral("image");
}

const QString mediaSearchNextStep = QStringLiteral(
    "Put one on a screen with POST /look {\"screens\": {\"canvas\": …, \"area\": …, \"media\": \"<id>\"}}, or let /look pick "
    "with \"media_search\": \"<sentence>\". Either brings it into the show's media library (from a share it's linked, with "
    "a copy kept on this computer while the show uses it).");

}  // namespace

QJsonObject searchMedia(const std::map<QString, QString>& query, const ShowStore& store, const LumoraMediaSearch* search) {
    if (!search) throw Failure(QStringLiteral("Media search isn't set up in this Lumora."));
    // Keeps a missing parameter apart from an empty one: "canvas=" counts as given and so still
    // leads to a target being resolved below.
    const auto text = [&](const char* key) -> std::optional<QString> {
        const auto found = query.find(QLatin1String(key));
        return found == query.end() ? std::nullopt : std::optional(found->second);
    };
    const QString sentence = text("q").value_or(QString()).trimmed();
    const int limit = searchLimit(query);

    std::optional<ResolvedTarget> target;
    std::optional<double> ratio;
    // Either parameter is enough. They are put in the form of a /look entry so that backdropTarget
    // resolves them just as it does for media_search there. With neither, the ratio stays empty
    // and no screen shape takes part in the search.
    if (text("canvas") || text("area")) {
        QJsonObject entry;
        if (const auto canvas = text("canvas")) entry.insert(QStringLiteral("canvas"), *canvas);
        if (const auto area = text("area")) entry.insert(QStringLiteral("area"), *area);
        target = backdropTarget(entry, store.show());
        ratio = BackdropSearch::aspect(BackdropTarget{target->canvas, target->area}, store.show().screens);
    }

    const BackdropSearch::Answer answer = BackdropSearch::searchForAPI(sentence, ratio, limit, search->sourceNames(), search->indexer());
    QJsonArray results;
    for (const MediaSearchResult& r : answer.results) results.append(resultReport(r, answer.query, store, search, ratio));
    QJsonObject reply{{"query", sentence},
                      {"understood", QJsonArray::fromStringList(answer.understood)},
                      {"relaxed", QJsonArray::fromStringList(answer.relaxed)},
                      {"results", results},
                      {"index", foldersReport(*search)},
                      {"next", mediaSearchNextStep}};
    if (target) {
        QJsonObject screen{{"canvas", target->canvas}, {"name", target->title}};
        // The area is named only when the resolved target has one, so its absence means the target
        // is the canvas without an area.
        if (target->area) screen.insert(QStringLiteral("area"), *target->area);
        if (ratio) {
            screen.insert(QStringLiteral("aspect"), searchRounded(*ratio, 2));
            screen.insert(QStringLiteral("shape"), BackdropSearch::aspectText(*ratio));
        }
        reply.insert(QStringLiteral("for"), screen);
    }
    if (results.isEmpty()) reply.insert(QStringLiteral("note"), emptySearchNote(sentence, *search));
    return reply;
}

// Describes one result, for both the search reply and the note on a pick. `search` may be null,
// which only leaves out "from"; without `ratio` the reasons are made with no screen shape to
// compare. "in_library" is looked up at the moment of the call, so it depends on whether the file
// was taken in before.
QJsonObject resultReport(const MediaSearchResult& result, const MediaSearchQuery& query, const ShowStore& store,
                         const LumoraMediaSearch* search, std::optional<double> ratio) {
    const IndexedMedia& item = result.item;
    QJsonArray colors;
    // Lists at most the first five colors, in the order the item holds them.
    for (size_t i = 0; i < item.colors.size() && i < 5; ++i) colors.append(item.colors[i].color.hex());
    QJsonObject o{{"id", item.sha256},
                  {"name", item.name},
                  {"kind", searchKindWord(item.kind)},
                  {"loops", item.loops},
                  {"colors", colors},
                  {"why", QJsonArray::fromStringList(BackdropSearch::reasons(result, query.filters, std::nullopt, ratio))},
                  {"in_library", store.mediaItem(item.sha256).has_value()}};
    // JSON has no infinity or NaN, so such a duration is left out; 12.34 seconds is given as 12.3.
    if (item.duration && std::isfinite(*item.duration)) o.insert(QStringLiteral("seconds"), searchRounded(*item.duration, 1));
    if (item.width && item.height) {
        // A zero side would make the division meaningless, so aspect and shape are left out then,
        // while "size_px" still gives the stored numbers. 1920 by 1080 gives an aspect of 1.78.
        if (*item.width > 0 && *item.height > 0) {
            const double r = double(*item.width) / double(*item.height);
            o.insert(QStringLiteral("aspect"), searchRounded(r, 2));
            o.insert(QStringLiteral("shape"), BackdropSearch::aspectText(r));
        }
        o.insert(QStringLiteral("size_px"), QJsonArray{qint64(*item.width), qint64(*item.height)});
    }
    if (search)
        if (const QString from = search->sourceText(item); !from.isEmpty()) o.insert(QStringLiteral("from"), from);
    return o;
}

QString indexOpeningNote() { return QStringLiteral("The media index is still being opened: ask again in a moment."); }

// Picks the first explanation that holds, so the order matters: still opening, items but no match,
// a problem with the index, no folders, folders without media, and last an index still being made.
// Testing the folders before the problem could blame the settings for an index that failed to
// open.
QString emptySearchNote(const QString& sentence, const LumoraMediaSearch& search) {
    // Nothing is known of what the index holds until it is open: not "empty".
    if (search.opening()) return indexOpeningNote();
    // The count is filled in before the sentence, so a "%1" typed by the user isn't taken for the
    // count's place.
    if (search.itemCount() > 0)
        return QStringLiteral("Nothing in %1 indexed items matches “%2”, even with its filters let go. Try other words.")
            .arg(search.itemCount())
            .arg(sentence);
    // An index that could not be opened, read or written is not an empty one.
    if (const std::optional<QString> problem = search.problem()) return *problem;
    if (search.folders().empty()) return QStringLiteral("The media index is empty: no media folders are set up (Settings ▸ Media in Lumora).");
    // With folders set up, no items and no indexing under way, the folders themselves must have
    // yielded nothing.
    if (!search.status().indexing) return QStringLiteral("The media folders have no pictures or videos in them.");
    return QStringLiteral("The media index is still being made: ") + search.status().line;
}

QJsonObject foldersReport(const LumoraMediaSearch& search) {
    QJsonArray folders;
    for (const MediaFolder& f : search.folders()) {
        QJsonObject o{{"name", f.name}, {"path", f.path}};
        // "reachable" is written only when false; a folder without it isn't among those away.
        if (search.away().contains(f.id)) o.insert(QStringLiteral("reachable"), false);
        folders.append(o);
    }
    return QJsonObject{{"folders", folders},
                       {"items", search.itemCount()},
                       {"indexing", search.status().indexing},
                       {"status", search.status().line}};
}

QJsonObject mediaFoldersSection(const LumoraMediaSearch* search) {
    // Unlike searchMedia, this doesn't throw, so a report that includes this section can still be
    // given without media search.
    if (!search) return QJsonObject{{"set_up", false}, {"note", "Media search isn't set up in this Lumora."}};
    QJsonObject section = foldersReport(*search);
    section.insert(QStringLiteral("search"),
                   QStringLiteral("GET /media/search?q=<sentence>&canvas=<id>&area=<id> finds pictures and videos in these "
                                  "folders and the show's library; /look's screens media_search picks the best for a screen."));
    return section;
}

}  // namespace lumora::LumoraAPI
