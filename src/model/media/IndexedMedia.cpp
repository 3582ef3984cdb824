/*
 * Turns the media index's records into JSON and back, and derives from them what the rest of the
 * program asks for: aspect and orientation, source ids, the file to read and the sentence of an
 * error. The writers build an item from the inside out, so an item holds its paths and a path its
 * provided texts. The readers go the same way, and the list readers pass each element to a single
 * reader through lenientList, so a record that throws costs its list one element and not the whole
 * item. The rawText functions and the readers of those texts have to stay in step, as both sides
 * spell the same words.
 */
#include "model/media/IndexedMedia.h"

#include <algorithm>
#include <limits>
#include <type_traits>

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include "model/core/Numbers.h"
#include "model/json/Json.h"

namespace lumora {

namespace {

// A missing key gives an undefined value, which is no string and so reads as none, like a number
// or null would. An empty text is kept as a present one.
std::optional<QString> optionalText(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

// A missing key takes the same way as a value that is no list and gives an empty list.
QStringList textsOrEmpty(const QJsonObject& o, const char* key) { return mediaTextListFromJson(o.value(QLatin1String(key))); }

// Reads a number as T, and anything that is not a JSON number, a text such as "12" included, as
// none.
template <class T>
std::optional<T> numberOrNone(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble()) return std::nullopt;
    if constexpr (std::is_same_v<T, double>) {
        return v.toDouble();
    } else {
        // JSON numbers arrive as doubles, so a whole number goes through exactInt with the bounds
        // of qint64 before it is cast. What exactInt turns down reads as none, just like a missing
        // key.
        const auto n = num::exactInt(v.toDouble(), std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
        if (!n) return std::nullopt;
        return T(*n);
    }
}

// No text and an empty text count alike here, although the readers and writers keep them apart.
bool isEmptyText(const std::optional<QString>& t) { return !t || t->isEmpty(); }

// No text leaves the key out, while an empty text is written as "". optionalText reads both back
// as they were.
void putText(QJsonObject& o, const char* key, const std::optional<QString>& t) {
    if (t) o.insert(QLatin1String(key), *t);
}

// Reads a list element by element in its order. Only JsonError is caught, so any other exception,
// such as running out of memory, still reaches the caller.
template <class T, class Read>
std::vector<T> lenientList(const QJsonValue& v, Read read) {
    std::vector<T> out;
    if (!v.isArray()) return out;
    for (const QJsonValue element : v.toArray()) {
        try {
            out.push_back(read(element));
        } catch (const JsonError&) {
            // A lenient list drops what does not read and keeps the rest.
        }
    }
    return out;
}

}  // namespace

// The provider's name is not looked at, so a text that carries nothing but its provider is empty.
// A tag list holding one empty tag is not.
bool MediaProviderText::isEmpty() const {
    return isEmptyText(title) && isEmptyText(description) && isEmptyText(origin) && tags.isEmpty() && collections.isEmpty();
}

QString MediaLabel::words() const {
    // replace changes the text in place, so it works on a copy and the identifier stays as it is:
    // "night_sky" gives "night sky".
    QString w = identifier;
    return w.replace(u'_', u' ');
}

// The bounds themselves are square. 1920 by 1080 gives about 1.78 and is landscape, 1080 by 1920
// gives about 0.56 and is portrait, and 1040 by 1000 gives 1.04 and is still square.
MediaOrientation mediaOrientation(double aspect) {
    if (aspect > 1.05) return MediaOrientation::landscape;
    if (aspect < 0.95) return MediaOrientation::portrait;
    return MediaOrientation::square;
}

QString rawText(MediaOrientation orientation) {
    switch (orientation) {
    case MediaOrientation::landscape: return QStringLiteral("landscape");
    case MediaOrientation::portrait: return QStringLiteral("portrait");
    case MediaOrientation::square: return QStringLiteral("square");
    }
    // Reached only by a value outside the enumerators. It gives the same fallback as
    // mediaOrientationFromJson.
    return QStringLiteral("landscape");
}

// The comparison minds case, so "Portrait" falls through to landscape.
MediaOrientation mediaOrientationFromJson(const QJsonValue& v) {
    const QString text = v.isString() ? v.toString() : QString();
    if (text == QLatin1String("portrait")) return MediaOrientation::portrait;
    if (text == QLatin1String("square")) return MediaOrientation::square;
    return MediaOrientation::landscape;
}

std::optional<double> IndexedMedia::aspect() const {
    // Both sides must be known and above zero, which also keeps the division below from a zero
    // height.
    if (!width || !height || *width <= 0 || *height <= 0) return std::nullopt;
    // The sides are converted before dividing, as whole numbers would turn 1920 / 1080 into 1.
    return double(*width) / double(*height);
}

std::optional<MediaOrientation> IndexedMedia::orientation() const {
    const auto a = aspect();
    // An unknown aspect stays unknown here and is not passed on as some number that would come out
    // as square or landscape.
    if (!a) return std::nullopt;
    return mediaOrientation(*a);
}

// Ids are gathered in path order, and contains drops repeats with a linear search, which suits a
// file with few paths. A path with an empty source id adds an empty text to the result.
QStringList IndexedMedia::sourceIDs() const {
    QStringList ids;
    for (const MediaPath& p : paths)
        if (!ids.contains(p.sourceID)) ids << p.sourceID;
    // By character code, as a plain text comparison does.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Joins the texts of all paths in path order. Repeats and empty texts stay in, so a provider that
// speaks for two paths shows up twice.
std::vector<MediaProviderText> IndexedMedia::providedTexts() const {
    std::vector<MediaProviderText> out;
    for (const MediaPath& p : paths) out.insert(out.end(), p.provided.begin(), p.provided.end());
    return out;
}

// A plain path wins over links wherever it stands: with a link first and a plain path second, the
// second is returned. Among several plain paths, the first wins.
std::optional<QString> IndexedMedia::filePath() const {
    if (paths.empty()) return std::nullopt;
    for (const MediaPath& p : paths)
        if (!p.target) return p.filePath();
    // Every path here is a link, so this gives the first one's target.
    return paths.front().filePath();
}

// Expects the extension without its dot, since ".mp4" is in none of the sets. The sets are built
// on the first call and kept for later ones.
std::optional<IndexedMedia::Kind> IndexedMedia::forExtension(const QString& extension) {
    static const QSet<QString> videos{"mp4", "mov", "m4v"};
    static const QSet<QString> stills{"png", "jpg", "jpeg", "heic", "heif", "tif", "tiff", "gif", "bmp", "webp"};
    static const QSet<QString> sounds{"mp3", "m4a", "aac", "wav", "aif", "aiff", "caf", "flac"};
    const QString e = extension.toLower();
    if (videos.contains(e)) return Kind::video;
    if (stills.contains(e)) return Kind::still;
    if (sounds.contains(e)) return Kind::audio;
    return std::nullopt;
}

QString rawText(IndexedMedia::Kind kind) {
    switch (kind) {
    case IndexedMedia::Kind::video: return QStringLiteral("video");
    case IndexedMedia::Kind::still: return QStringLiteral("still");
    case IndexedMedia::Kind::audio: return QStringLiteral("audio");
    }
    // Reached only by a value outside the enumerators, with the fallback that mediaKindFromText
    // also takes.
    return QStringLiteral("still");
}

// Exact and case-sensitive, so the texts must stay those that rawText writes.
IndexedMedia::Kind mediaKindFromText(const QString& text) {
    if (text == QLatin1String("video")) return IndexedMedia::Kind::video;
    if (text == QLatin1String("audio")) return IndexedMedia::Kind::audio;
    return IndexedMedia::Kind::still;
}

// The sentence is built once and stored, because what() returns a pointer into it and must not
// throw. That pointer lasts as long as the error object. description() reads the kind and the
// text, so both have to be set before it is called.
MediaIndexError::MediaIndexError(Case kind, QString text) : which(kind), carried(std::move(text)) {
    sentence = description().toUtf8();
}

QString MediaIndexError::description() const {
    switch (which) {
    case Case::database: return QStringLiteral("The media index couldn't be read or written: ") + carried;
    case Case::unreadable: return QStringLiteral("“") + carried + QStringLiteral("” couldn't be read.");
    case Case::notMedia: return QStringLiteral("“") + carried + QStringLiteral("” isn't a video, a picture or audio.");
    case Case::unknownItem: return QStringLiteral("No indexed media has the hash ") + carried + QStringLiteral(".");
    case Case::unwritable: return QStringLiteral("The media index couldn't be written: ") + carried;
    }
    // Reached only by a value outside the enumerators, where the carried text stands alone.
    return carried;
}

// Provider, tags and collections are written even when empty. Title, description and origin appear
// only when they are set.
QJsonValue toJson(const MediaProviderText& text) {
    QJsonObject o{{"provider", text.provider},
                  {"tags", QJsonArray::fromStringList(text.tags)},
                  {"collections", QJsonArray::fromStringList(text.collections)}};
    putText(o, "title", text.title);
    putText(o, "description", text.description);
    putText(o, "origin", text.origin);
    return o;
}

QJsonValue toJson(const MediaPath& path) {
    QJsonObject o{{"path", path.path},
                  {"sourceID", path.sourceID},
                  {"folders", QJsonArray::fromStringList(path.folders)},
                  {"provided", json::writeList(path.provided, [](const MediaProviderText& t) { return toJson(t); })}};
    // Only a link has this key, so its absence on reading marks a plain path again.
    putText(o, "target", path.target);
    return o;
}

QJsonValue toJson(const MediaLabel& label) {
    return QJsonObject{{"identifier", label.identifier}, {"confidence", label.confidence}};
}

// Numbers go out as doubles, which hold whole numbers exactly up to 2^53, far beyond usual file
// sizes and picture sides. A field added to IndexedMedia needs a line here and one in
// indexedMediaFromJson, or it is lost on the way through JSON.
QJsonValue toJson(const IndexedMedia& item) {
    QJsonObject o{
        {"sha256", item.sha256},
        {"kind", rawText(item.kind)},
        {"name", item.name},
        {"paths", json::writeList(item.paths, [](const MediaPath& p) { return toJson(p); })},
        {"size", double(item.size)},
        {"loops", item.loops},
        {"colors", json::writeList(item.colors, [](const MediaSwatch& s) { return toJson(s); })},
        {"labels", json::writeList(item.labels, [](const MediaLabel& l) { return toJson(l); })},
        {"added", json::fromDate(item.added)},
        {"updated", json::fromDate(item.updated)},
    };
    const auto number = [](double d) { return QJsonValue(d); };
    json::putOptional(o, "duration", item.duration, number);
    json::putOptional(o, "width", item.width, [](qint64 v) { return QJsonValue(double(v)); });
    json::putOptional(o, "height", item.height, [](qint64 v) { return QJsonValue(double(v)); });
    json::putOptional(o, "frameRate", item.frameRate, number);
    json::putOptional(o, "loopSimilarity", item.loopSimilarity, number);
    json::putOptional(o, "motion", item.motion, number);
    json::putOptional(o, "brightness", item.brightness, number);
    putText(o, "thumbnail", item.thumbnail);
    return o;
}

// No key is required, so an empty object reads as a text with an empty provider and nothing to
// say.
MediaProviderText mediaProviderTextFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    MediaProviderText t;
    t.provider = optionalText(o, "provider").value_or(QString());
    t.title = optionalText(o, "title");
    t.description = optionalText(o, "description");
    t.tags = textsOrEmpty(o, "tags");
    t.collections = textsOrEmpty(o, "collections");
    t.origin = optionalText(o, "origin");
    return t;
}

MediaPath mediaPathFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    MediaPath p;
    // The one required key: without it the whole path fails, and mediaPathsFromJson then drops it.
    p.path = json::required(o, "path", json::toString);
    p.sourceID = optionalText(o, "sourceID").value_or(QString());
    p.target = optionalText(o, "target");
    p.folders = textsOrEmpty(o, "folders");
    // Goes through the lenient list, so a bad provided text is dropped and the path survives.
    p.provided = mediaProviderTextsFromJson(o.value(QLatin1String("provided")));
    return p;
}

MediaLabel mediaLabelFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    MediaLabel l;
    l.identifier = json::required(o, "identifier", json::toString);
    // A missing confidence becomes 0. A given one is taken as it stands and not brought into a
    // range.
    l.confidence = numberOrNone<double>(o, "confidence").value_or(0);
    return l;
}

IndexedMedia indexedMediaFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    IndexedMedia item;
    // Read first, because a failure here ends the item at once and because the name falls back on
    // it.
    item.sha256 = json::required(o, "sha256", json::toString);
    // toString gives an empty text for a value that is no string, which mediaKindFromText takes as
    // a still.
    item.kind = mediaKindFromText(o.value(QLatin1String("kind")).toString());
    // Only a missing name or one that is no text is replaced by the hash. An empty name stays
    // empty.
    item.name = optionalText(o, "name").value_or(item.sha256);
    item.paths = mediaPathsFromJson(o.value(QLatin1String("paths")));
    item.size = numberOrNone<qint64>(o, "size").value_or(0);
    item.duration = numberOrNone<double>(o, "duration");
    item.width = numberOrNone<qint64>(o, "width");
    item.height = numberOrNone<qint64>(o, "height");
    item.frameRate = numberOrNone<double>(o, "frameRate");
    const QJsonValue loops = o.value(QLatin1String("loops"));
    // Only a real JSON true counts; 1 and "true" read as false.
    item.loops = loops.isBool() && loops.toBool();
    item.loopSimilarity = numberOrNone<double>(o, "loopSimilarity");
    item.motion = numberOrNone<double>(o, "motion");
    item.brightness = numberOrNone<double>(o, "brightness");
    item.colors = mediaSwatchesFromJson(o.value(QLatin1String("colors")));
    item.thumbnail = optionalText(o, "thumbnail");
    item.labels = mediaLabelsFromJson(o.value(QLatin1String("labels")));
    // Each on its own: a missing "updated" does not copy "added".
    item.added = Date{numberOrNone<double>(o, "added").value_or(IndexedMedia::unixEpoch().seconds)};
    item.updated = Date{numberOrNone<double>(o, "updated").value_or(IndexedMedia::unixEpoch().seconds)};
    return item;
}

// The path reader throws on a path without its "path", and lenientList turns that into one dropped
// element.
std::vector<MediaPath> mediaPathsFromJson(const QJsonValue& v) { return lenientList<MediaPath>(v, mediaPathFromJson); }
std::vector<MediaSwatch> mediaSwatchesFromJson(const QJsonValue& v) {
    return lenientList<MediaSwatch>(v, mediaSwatchFromJson);
}
std::vector<MediaLabel> mediaLabelsFromJson(const QJsonValue& v) { return lenientList<MediaLabel>(v, mediaLabelFromJson); }
// Elements are dropped here only for not being objects, as the reader asks for no key.
std::vector<MediaProviderText> mediaProviderTextsFromJson(const QJsonValue& v) {
    return lenientList<MediaProviderText>(v, mediaProviderTextFromJson);
}

QStringList mediaTextListFromJson(const QJsonValue& v) {
    QStringList out;
    if (!v.isArray()) return out;
    for (const QJsonValue element : v.toArray()) {
        // Unlike lenientList, one wrong element discards what was gathered so far: ["a", 1, "b"]
        // gives an empty list, not "a" and "b".
        if (!element.isString()) return {};
        out << element.toString();
    }
    return out;
}

// Goes with operator==, so equal texts must hash equal. The title's presence is hashed to tell
// none from an empty title. For description and origin the two share a hash, which costs a
// collision at most, since operator== still separates them.
size_t qHash(const MediaProviderText& text, size_t seed) {
    return qHashMulti(seed, text.provider, text.title.value_or(QString()), text.title.has_value(),
                      text.description.value_or(QString()), text.tags, text.collections, text.origin.value_or(QString()));
}

size_t qHash(const MediaPath& path, size_t seed) {
    size_t h = qHashMulti(seed, path.path, path.sourceID, path.target.value_or(QString()), path.target.has_value(),
                          path.folders);
    // Each text's hash seeds the next one, so the order of the provided texts counts, as it does
    // in operator==.
    for (const MediaProviderText& t : path.provided) h = qHash(t, h);
    return h;
}

}  // namespace lumora
