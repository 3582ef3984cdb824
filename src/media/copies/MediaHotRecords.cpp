/*
 * Turns the cache's manifest into JSON and back, and holds the checks on hashes, extensions and
 * file stamps that go with it. Decoding runs each record through an EntryReader, whose one ok flag
 * gathers every type error, so a record is judged once, after its members have been read, and one
 * bad record does not cost the others. Encoding writes the same member names that decoding looks
 * up, so the two sides must change together or saved records stop loading. Nothing is kept between
 * calls but two compiled patterns.
 */
#include "media/copies/MediaHotRecords.h"

#include <cmath>
#include <set>

#include <sys/stat.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "model/core/Numbers.h"

namespace lumora {

// The hash is lowered but not checked here: text of the wrong length is stored as it is.
// mediaHotHash is the function that refuses it.
MediaHotWant::MediaHotWant(QString hash, std::vector<QString> from, QString extension, std::optional<QString> followed)
    : sha256(hash.toLower()), sources(std::move(from)), fileExtension(extension.toLower()), follows(std::move(followed)) {}

bool MediaHotStamp::matches(const MediaHotStamp& other) const {
    if (size != other.size) return false;
    // Two stamps of unreadable files match each other, since sizes and dates are then all unknown.
    // A match alone does not prove that a file is there.
    if (!modified && !other.modified) return true;
    if (!modified || !other.modified) return false;
    // Seconds are a double put together from whole seconds and nanoseconds, so exact equality
    // would be too strict. Dates 0.0004 s apart match; dates 0.002 s apart count as a change.
    return std::fabs(modified->seconds - other.modified->seconds) < 0.001;
}

MediaHotStamp MediaHotStamp::of(const QString& path) {
    struct stat st {};
    // A failed stat gives neither value and a good one gives both, so a stamp made here is never
    // half known.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return {int64_t(st.st_size), Date::fromUnix(double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) / 1e9)};
}

std::optional<QString> mediaHotHash(const QString& text) {
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    QString lower = text.toLower();
    if (!hex.match(lower).hasMatch()) return std::nullopt;
    return lower;
}

// Nothing is lowered here, so "MOV" is refused where "mov" passes. The empty extension passes too.
bool isMediaHotExtension(const QString& extension) {
    static const QRegularExpression allowed(QStringLiteral("^[a-z0-9]{0,16}$"));
    return allowed.match(extension).hasMatch();
}

namespace {

// A member that is present must have its type; absent optionals stay absent.
struct EntryReader {
    const QJsonObject& object;
    bool ok = true;

    // An absent member clears ok only when it is required. A JSON null is not undefined, so it
    // counts as a wrong type and fails the record even for an optional member.
    std::optional<QString> text(const char* key, bool required) {
        const QJsonValue v = object.value(QLatin1String(key));
        if (v.isUndefined()) {
            if (required) ok = false;
            return std::nullopt;
        }
        if (!v.isString()) {
            ok = false;
            return std::nullopt;
        }
        return v.toString();
    }
    std::optional<int64_t> size(const char* key, bool required) {
        const QJsonValue v = object.value(QLatin1String(key));
        if (v.isUndefined()) {
            if (required) ok = false;
            return std::nullopt;
        }
        // The number is read as a double and must come back from exactInt within 0 to INT64_MAX.
        // An empty answer, like a member that is not a number, fails the record.
        const auto n = v.isDouble() ? num::exactInt(v.toDouble(), 0, INT64_MAX) : std::nullopt;
        if (!n) ok = false;
        return n;
    }
    std::optional<Date> date(const char* key, bool required) {
        const QJsonValue v = object.value(QLatin1String(key));
        if (v.isUndefined()) {
            if (required) ok = false;
            return std::nullopt;
        }
        // Negative seconds pass; the value only has to be a finite number.
        if (!v.isDouble() || !std::isfinite(v.toDouble())) {
            ok = false;
            return std::nullopt;
        }
        return Date{v.toDouble()};
    }
    // Absent stays apart from false, so an entry written without the flag reads back without it.
    std::optional<bool> flag(const char* key) {
        const QJsonValue v = object.value(QLatin1String(key));
        if (v.isUndefined()) return std::nullopt;
        if (!v.isBool()) {
            ok = false;
            return std::nullopt;
        }
        return v.toBool();
    }
    // An optional hash: present means 64 hexadecimal digits.
    std::optional<QString> hash(const char* key) {
        const auto t = text(key, false);
        if (!t) return std::nullopt;
        auto h = mediaHotHash(*t);
        if (!h) ok = false;
        return h;
    }
};

std::optional<MediaHotEntry> entryFromJson(const QString& key, const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    EntryReader r{o};
    MediaHotEntry e;
    const auto sha = r.text("sha256", true);
    const auto extension = r.text("fileExtension", true);
    // The fallbacks here and below never reach a caller: a required member that is absent or wrong
    // has cleared ok, and the record is dropped before it is returned.
    e.bytes = r.size("bytes", true).value_or(0);
    e.copiedAt = r.date("copiedAt", true).value_or(Date{});
    e.lastUsed = r.date("lastUsed", true).value_or(Date{});
    e.sourcePath = r.text("sourcePath", false);
    e.sourceSize = r.size("sourceSize", false);
    e.sourceModified = r.date("sourceModified", false);
    e.sourceChanged = r.flag("sourceChanged");
    e.followedPath = r.text("followedPath", false);
    e.followedSize = r.size("followedSize", false);
    e.followedModified = r.date("followedModified", false);
    e.replaces = r.hash("replaces");
    e.updatedAt = r.date("updatedAt", false);
    e.replacedBy = r.hash("replacedBy");
    if (!r.ok || !sha || !extension) return std::nullopt;
    // The key and the hash name the copy file that eviction deletes: both must be the same hash.
    const auto hash = mediaHotHash(*sha);
    // A malformed key yields no hash and so differs from the entry's, which drops the entry.
    // Upper-case digits in either are fine, since both sides are lowered before they are compared.
    if (!hash || mediaHotHash(key) != hash || !isMediaHotExtension(*extension)) return std::nullopt;
    e.sha256 = *hash;
    e.fileExtension = *extension;
    return e;
}

std::optional<MediaHotUpdate> updateFromJson(const QString& key, const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    EntryReader r{o};
    MediaHotUpdate u;
    const auto old = r.text("old", true);
    const auto newer = r.text("new", true);
    u.path = r.text("path", true).value_or(QString());
    u.at = r.date("at", true).value_or(Date{});
    u.bytes = r.size("bytes", true).value_or(0);
    if (!r.ok || !old || !newer) return std::nullopt;
    const auto oldHash = mediaHotHash(*old);
    const auto newHash = mediaHotHash(*newer);
    // An update whose old and new hashes are equal is let through; mediaHotUpdateChain ends on it
    // after one record.
    if (!oldHash || !newHash || mediaHotHash(key) != oldHash) return std::nullopt;
    u.old = *oldHash;
    u.newer = *newHash;
    return u;
}

QJsonObject toJson(const MediaHotEntry& e) {
    QJsonObject o;
    o.insert(QStringLiteral("sha256"), e.sha256);
    o.insert(QStringLiteral("fileExtension"), e.fileExtension);
    // The cast picks QJsonValue's integer constructor: int64_t is long on 64-bit Linux, which
    // would be ambiguous between the numeric ones.
    o.insert(QStringLiteral("bytes"), qint64(e.bytes));
    o.insert(QStringLiteral("copiedAt"), e.copiedAt.seconds);
    o.insert(QStringLiteral("lastUsed"), e.lastUsed.seconds);
    // Absent members are left out rather than written as null, because EntryReader would take a
    // null for a wrong type and drop the whole entry.
    if (e.sourcePath) o.insert(QStringLiteral("sourcePath"), *e.sourcePath);
    if (e.sourceSize) o.insert(QStringLiteral("sourceSize"), qint64(*e.sourceSize));
    if (e.sourceModified) o.insert(QStringLiteral("sourceModified"), e.sourceModified->seconds);
    if (e.sourceChanged) o.insert(QStringLiteral("sourceChanged"), *e.sourceChanged);
    if (e.followedPath) o.insert(QStringLiteral("followedPath"), *e.followedPath);
    if (e.followedSize) o.insert(QStringLiteral("followedSize"), qint64(*e.followedSize));
    if (e.followedModified) o.insert(QStringLiteral("followedModified"), e.followedModified->seconds);
    if (e.replaces) o.insert(QStringLiteral("replaces"), *e.replaces);
    if (e.updatedAt) o.insert(QStringLiteral("updatedAt"), e.updatedAt->seconds);
    if (e.replacedBy) o.insert(QStringLiteral("replacedBy"), *e.replacedBy);
    return o;
}

QJsonObject toJson(const MediaHotUpdate& u) {
    return {{QStringLiteral("old"), u.old},
            {QStringLiteral("new"), u.newer},
            {QStringLiteral("path"), u.path},
            {QStringLiteral("at"), u.at.seconds},
            {QStringLiteral("bytes"), qint64(u.bytes)}};
}

}  // namespace

QByteArray encodeMediaHotManifest(const MediaHotManifest& manifest) {
    QJsonObject entries;
    for (const auto& [key, e] : manifest.entries) entries.insert(key, toJson(e));
    QJsonObject updates;
    for (const auto& [key, u] : manifest.updates) updates.insert(key, toJson(u));
    // QJsonObject keeps its keys sorted, which is the file's order.
    return QJsonDocument(QJsonObject{{QStringLiteral("entries"), entries}, {QStringLiteral("updates"), updates}})
        .toJson(QJsonDocument::Indented);
}

MediaHotManifest decodeMediaHotManifest(const QByteArray& json) {
    MediaHotManifest m;
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isObject()) return m;
    const QJsonObject root = doc.object();
    // toObject gives an empty object when the section is absent or of another type, so the other
    // section still loads.
    const QJsonObject entries = root.value(QStringLiteral("entries")).toObject();
    // The map key is the checked, lowered hash and not the file's own key. Two keys that differ
    // only in case meet in one slot, and the first one read stays.
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (auto e = entryFromJson(it.key(), it.value())) m.entries.emplace(e->sha256, std::move(*e));
    const QJsonObject updates = root.value(QStringLiteral("updates")).toObject();
    for (auto it = updates.begin(); it != updates.end(); ++it)
        if (auto u = updateFromJson(it.key(), it.value())) m.updates.emplace(u->old, std::move(*u));
    return m;
}

std::vector<MediaHotUpdate> mediaHotUpdateChain(const MediaHotManifest& manifest, const QString& hash) {
    std::vector<MediaHotUpdate> chain;
    std::set<QString> met{hash};
    QString at = hash;
    for (;;) {
        const auto found = manifest.updates.find(at);
        if (found == manifest.updates.end()) break;
        chain.push_back(found->second);
        // The record is added before the loop test, so the step that closes a loop is part of the
        // chain. From A, with A to B and B to A on record, the result holds both records and the
        // walk stops on meeting A again.
        if (!met.insert(found->second.newer).second) break;
        at = found->second.newer;
    }
    return chain;
}

}  // namespace lumora
