/*
 * Collects a title, description, tags, collections and origin for one media file, from sidecar
 * files beside it and from its extended attributes. GenericSidecarReader finds a sidecar through
 * the folder's lower-cased names, reads it under a size cap, parses it with fromJson or fromText
 * and merges the results, JSON first. FinderMetadataReader takes its tags from the context, so
 * they must be put there before it is asked, and reads comment and origin itself. Neither reader
 * changes its state in a call, and a source that cannot be read or parsed counts as absent.
 */
#include "media/index/MediaTextProviders.h"

#include <sys/xattr.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QUrl>

#include "media/index/MediaFiles.h"

namespace lumora {

namespace {

const QStringList nestedKeys{"metadata", "meta", "info"};
// These lists must stay lower case, as they are compared with lower-cased keys. For JSON their
// order is also the priority: "title" is taken before "name" in the same object.
const QStringList titleKeys{"title", "name", "headline", "displayname", "display_name"};
const QStringList descriptionKeys{"description", "desc", "caption", "summary", "notes", "comment", "comments"};
const QStringList tagKeys{"tags", "tag", "keywords", "keyword", "labels", "subjects", "subject"};
const QStringList collectionKeys{"collections", "collection", "categories", "category", "album", "albums",
                                 "pack",        "packs",      "series",     "set"};
const QStringList originKeys{"origin", "source", "sourceurl", "source_url", "url", "link", "page"};

// Keys lower-cased; of two that differ only by case, the first in key order is kept.
QJsonObject lowerKeys(const QJsonObject& o) {
    // Only this level is lowered; an object inside keeps its spelling until it is passed here
    // itself.
    QJsonObject out;
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QString key = it.key().toLower();
        if (!out.contains(key)) out.insert(key, it.value());
    }
    return out;
}

// Flattens a value depth first, dropping blank strings, with an object standing for its name,
// title or label: [{"name": "Sea"}, ["sun", 3]] gives "Sea", "sun", "3".
QStringList valueStrings(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::String: {
        const QString t = v.toString().trimmed();
        return t.isEmpty() ? QStringList{} : QStringList{t};
    }
    // The fewest digits that read back as the same double, so 0.1 stays "0.1".
    case QJsonValue::Double: return {QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest)};
    case QJsonValue::Bool: return {v.toBool() ? QStringLiteral("1") : QStringLiteral("0")};
    case QJsonValue::Array: {
        QStringList out;
        for (const QJsonValue element : v.toArray()) out << valueStrings(element);
        return out;
    }
    case QJsonValue::Object: {
        const QJsonObject o = lowerKeys(v.toObject());
        // The first key present decides, even if its value yields nothing: {"name": "", "title":
        // "X"} gives no text.
        for (const char* key : {"name", "title", "label"})
            if (o.contains(QLatin1String(key))) return valueStrings(o.value(QLatin1String(key)));
        return {};
    }
    default: return {};
    }
}

// The texts of a value, leaving out numbers and truth values: a title of 5 (an episode, a
// counter) would name every copy of a file "5".
QStringList textStrings(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::String: return valueStrings(v);
    case QJsonValue::Array: {
        QStringList out;
        // Recursing here and not into valueStrings() keeps out numbers inside lists too: [5,
        // "Pilot"] gives "Pilot".
        for (const QJsonValue element : v.toArray()) out << textStrings(element);
        return out;
    }
    case QJsonValue::Object: {
        const QJsonObject o = lowerKeys(v.toObject());
        for (const char* key : {"name", "title", "label"})
            if (o.contains(QLatin1String(key))) return textStrings(o.value(QLatin1String(key)));
        return {};
    }
    default: return {};
    }
}

// The value of the first key of the list present in the first object that has one.
std::optional<QJsonValue> lookUp(const std::vector<QJsonObject>& objects, const QStringList& keys) {
    // Objects rank before keys: a top-level "headline" beats a "title" under "metadata". A key
    // that is present ends the search even when its value is null.
    for (const QJsonObject& o : objects)
        for (const QString& key : keys)
            if (o.contains(key)) return o.value(key);
    return std::nullopt;
}

QStringList splitList(const QString& text) {
    QStringList out;
    // Spaces do not separate, so "night sky; sea" gives "night sky" and "sea".
    for (const QString& part : text.split(QRegularExpression(QStringLiteral("[,;|]")), Qt::SkipEmptyParts)) {
        const QString t = part.trimmed();
        if (!t.isEmpty()) out << t;
    }
    return out;
}

// Drops repeats without regard to case and keeps the order: "Sea", "sea", "Sun" gives "Sea",
// "Sun".
QStringList firstSpellings(const QStringList& list) {
    QStringList out;
    QSet<QString> seen;
    for (const QString& s : list) {
        const QString lower = s.toLower();
        if (seen.contains(lower)) continue;
        seen.insert(lower);
        out << s;
    }
    return out;
}

// Only a lone string is split at separators; the elements of a JSON list are taken whole, so
// ["a,b"] is the one entry "a,b".
QStringList listValue(const std::optional<QJsonValue>& v) {
    if (!v) return {};
    if (v->isString()) return firstSpellings(splitList(v->toString()));
    return firstSpellings(valueStrings(*v));
}

// The first argument has priority for title and origin, while descriptions are joined and lists
// merged. The provider comes from it alone, so it must be set there.
MediaProviderText combined(const MediaProviderText& a, const MediaProviderText& b) {
    MediaProviderText out;
    out.provider = a.provider;
    out.title = a.title ? a.title : b.title;
    QStringList descriptions;
    if (a.description) descriptions << *a.description;
    if (b.description) descriptions << *b.description;
    if (!descriptions.isEmpty()) out.description = descriptions.join(u' ');
    out.tags = firstSpellings(a.tags + b.tags);
    out.collections = firstSpellings(a.collections + b.collections);
    out.origin = a.origin ? a.origin : b.origin;
    return out;
}

QString decodedText(const QByteArray& bytes) {
    // Stateless makes a sequence cut off at the end an error, where a stateful decoder would wait
    // for more bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // Latin-1 has a character for every byte, so this cannot fail; the whole text is decoded
    // again, not just the bad bytes.
    if (utf8.hasError()) text = QString::fromLatin1(bytes);
    return text;
}

QString stemOf(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    // A leading dot starts no extension: ".clip" stays whole, while "clip.old.mp4" gives
    // "clip.old".
    return dot <= 0 ? name : name.left(dot);
}

QString folderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    // A file in the root gives an empty folder, which the slash added by the caller turns back
    // into "/".
    return slash < 0 ? QString() : path.left(slash);
}

}  // namespace

// Text with "://" must be a strictly valid URL with a host. Other text passes as a bare host name
// when it has a dot but no space or slash, so "my photos" and "a.b/c" give none.
std::optional<QString> mediaSiteName(const QString& text) {
    QString taken;
    if (text.contains(QLatin1String("://"))) {
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
        taken = url.host();
    } else {
        if (!text.contains(u'.') || text.contains(u' ') || text.contains(u'/')) return std::nullopt;
        taken = text;
    }
    taken = taken.toLower();
    if (taken.startsWith(QLatin1String("www."))) taken.remove(0, 4);
    if (taken.isEmpty()) return std::nullopt;
    return taken;
}

std::optional<MediaProviderText> GenericSidecarReader::fromJson(const QByteArray& bytes, const QString& id) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject top = lowerKeys(document.object());
    std::vector<QJsonObject> objects{top};
    for (const QString& key : nestedKeys) {
        const QJsonValue nested = top.value(key);
        if (nested.isObject()) objects.push_back(lowerKeys(nested.toObject()));
    }
    MediaProviderText t;
    t.provider = id;
    if (const auto v = lookUp(objects, titleKeys)) {
        const QStringList strings = textStrings(*v);
        // A list gives its first text as the title, whereas the description below joins all of its
        // texts.
        if (!strings.isEmpty()) t.title = strings.first();
    }
    if (const auto v = lookUp(objects, descriptionKeys)) {
        const QString joined = valueStrings(*v).join(u' ');
        if (!joined.isEmpty()) t.description = joined;
    }
    t.tags = listValue(lookUp(objects, tagKeys));
    t.collections = listValue(lookUp(objects, collectionKeys));
    // The origin does not count as content: an object with nothing but a link gives none.
    if (!t.title && !t.description && t.tags.isEmpty() && t.collections.isEmpty()) return std::nullopt;
    // Only the first origin key found is tried, but each of its strings in turn until one names a
    // site.
    if (const auto v = lookUp(objects, originKeys))
        for (const QString& s : valueStrings(*v))
            if (const auto site = mediaSiteName(s)) {
                t.origin = site;
                break;
            }
    return t;
}

// Reads "key: value" lines and free text. The result may be empty and its tags may repeat; texts()
// merges it through combined(), which drops repeats, and tests for emptiness at the end.
MediaProviderText GenericSidecarReader::fromText(const QByteArray& bytes, const QString& id) {
    MediaProviderText t;
    t.provider = id;
    QStringList body;
    const QString text = decodedText(bytes);
    for (const QString& raw : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r|\u2028|\u2029")))) {
        const QString line = raw.trimmed();
        if (line.isEmpty()) continue;
        // The first colon splits, so a value may hold more of them. A line whose key is in no
        // list, such as "Shot at 10:30", goes whole into the description.
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0) {
            body << line;
            continue;
        }
        const QString key = line.left(colon).trimmed().toLower();
        const QString value = line.mid(colon + 1).trimmed();
        // A later title line replaces an earlier one, and one without a value clears it; tags and
        // collections add up instead.
        if (titleKeys.contains(key)) t.title = value.isEmpty() ? std::nullopt : std::optional<QString>(value);
        else if (descriptionKeys.contains(key)) body << value;
        else if (tagKeys.contains(key)) t.tags << splitList(value);
        else if (collectionKeys.contains(key)) t.collections << splitList(value);
        else body << line;
    }
    const QString description = body.join(u' ');
    if (!description.isEmpty()) t.description = description;
    return t;
}

std::optional<MediaProviderText> GenericSidecarReader::texts(const MediaTextContext& context) const {
    const QString name = context.file.section(u'/', -1);
    const QString stem = stemOf(name);
    const QString folder = folderOf(context.file);
    // At most one byte past the limit is read: a file that grows after a size check cannot make
    // the reader take more.
    const auto sidecar = [&](const QString& candidate) -> std::optional<QByteArray> {
        if (!context.siblings) return std::nullopt;
        // The lookup ignores case, but the file is opened by the spelling on disk, which a
        // case-sensitive file system needs.
        const auto found = context.siblings->find(candidate.toLower());
        if (found == context.siblings->end()) return std::nullopt;
        // The extra byte tells a file over the limit from one exactly at it: with a limit of
        // 262144, getting 262145 bytes means the file is refused, not cut short.
        auto bytes = readRegularMediaFile(folder + u'/' + found->second, limit + 1);
        if (!bytes || bytes->size() > limit) return std::nullopt;
        return bytes;
    };
    MediaProviderText running;
    running.provider = readerID;
    bool found = false;
    for (const QString& candidate : {stem + QStringLiteral(".json"), name + QStringLiteral(".json")}) {
        const auto bytes = sidecar(candidate);
        if (!bytes) continue;
        // JSON that does not parse or holds no text leaves the loop running, so the second name
        // still gets its turn.
        if (const auto t = fromJson(*bytes, readerID)) {
            running = combined(running, *t);
            found = true;
            break;
        }
    }
    for (const QString& candidate : {stem + QStringLiteral(".txt"), name + QStringLiteral(".txt")}) {
        const auto bytes = sidecar(candidate);
        if (!bytes) continue;
        // As second argument, the plain text fills in a missing title and adds its description
        // after the JSON one.
        running = combined(running, fromText(*bytes, readerID));
        found = true;
        // Unlike the JSON loop, this one ends at the first file that can be read, even a blank
        // one.
        break;
    }
    if (!found || running.isEmpty()) return std::nullopt;
    return running;
}

std::optional<QByteArray> mediaAttribute(const QString& path, const char* name) {
    const QByteArray file = QFile::encodeName(path);
    // With a size of 0 the call only reports how long the value is.
    const ssize_t size = ::getxattr(file.constData(), name, nullptr, 0);
    // The lower bound also catches -1, the answer for a missing attribute or an error.
    if (size < 1 || size > 1048575) return std::nullopt;
    QByteArray bytes(size, Qt::Uninitialized);
    const ssize_t read = ::getxattr(file.constData(), name, bytes.data(), size_t(size));
    // The value can change between the two calls: a grown one fails and a shrunk one reads short.
    // Both give none, so no uninitialized bytes are handed out.
    if (read != size) return std::nullopt;
    return bytes;
}

QStringList mediaFileTags(const QString& path) {
    const auto bytes = mediaAttribute(path, "user.xdg.tags");
    if (!bytes) return {};
    QStringList tags;
    // Only commas separate here, unlike in splitList(), so "a;b" is one tag. Repeats are kept.
    for (const QString& part : decodedText(*bytes).split(u',', Qt::SkipEmptyParts)) {
        const QString t = part.trimmed();
        if (!t.isEmpty()) tags << t;
    }
    return tags;
}

std::optional<MediaProviderText> FinderMetadataReader::texts(const MediaTextContext& context) const {
    MediaProviderText t;
    t.provider = id();
    // Not read from the file here, so tags are given even where the attributes below are skipped.
    t.tags = context.finderTags;
    if (readsOnShares || context.isLocalVolume) {
        if (const auto comment = mediaAttribute(context.file, "user.xdg.comment")) {
            const QString text = decodedText(*comment).trimmed();
            if (!text.isEmpty()) t.description = text;
        }
        if (const auto origin = mediaAttribute(context.file, "user.xdg.origin.url")) {
            const QUrl url(decodedText(*origin).trimmed(), QUrl::StrictMode);
            // A bare host name is not accepted here, unlike in mediaSiteName(): without a scheme
            // QUrl takes it for a path and the host is empty.
            if (url.isValid() && !url.host().isEmpty()) {
                QString host = url.host(QUrl::FullyDecoded);
                if (host.startsWith(QLatin1String("www."))) host.remove(0, 4);
                t.origin = host;
            }
        }
    }
    if (t.isEmpty()) return std::nullopt;
    return t;
}

}  // namespace lumora
