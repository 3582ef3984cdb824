/*
 * Builds requests for the site's WordPress REST API and turns the JSON answers and page addresses
 * into posts, term names and references. Requests go through one URL builder, while the readers
 * test the type of a JSON value before they take it, so a wrong shape gives an empty result rather
 * than an error. A caller sends a request and hands the body to posts or termNames, which lean on
 * integer and renderedText for single fields. No state is kept between calls.
 */
#include "media/sites/MotionWorship.h"

#include <cmath>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>

#include "media/sites/MediaSiteText.h"

namespace lumora {

namespace {

// The path is appended to the text of the root, not resolved against it, so the root has to end in
// a slash.
MediaSiteRequest wordPressRequest(const QUrl& root, const QString& path, const QList<std::pair<QString, QString>>& query) {
    QUrl url(root.toString(QUrl::FullyEncoded) + QStringLiteral("wp-json/wp/v2/") + path);
    // Encoded here so that a "+" or "&" in a search reaches the site as itself.
    QStringList items;
    // A comma in a value is exempt from the encoding, so a list of ids goes out as "include=3,7".
    for (const auto& [name, value] : query)
        items.append(QString::fromLatin1(QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value, ",")));
    // The items are encoded already; decoded mode would encode each "%" a second time.
    url.setQuery(items.join(QLatin1Char('&')), QUrl::StrictMode);
    return {url, {{QStringLiteral("Accept"), QStringLiteral("application/json")}}};
}

// Takes a whole number with an optional sign: "12" gives 12, while "12a" and empty text give none.
std::optional<qint64> decimalText(const QString& text) {
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    if (!whole.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // Digits beyond the 64-bit range pass the pattern but fail here, so they count as no number.
    if (!ok) return std::nullopt;
    return value;
}

// Elements that aren't usable numbers are dropped and the rest keep their order. A value that
// isn't an array reads as an empty one, so a missing field gives an empty list.
std::vector<qint64> integers(const QJsonValue& value) {
    std::vector<qint64> out;
    for (const QJsonValue& element : value.toArray())
        if (auto n = MotionWorship::integer(element)) out.push_back(*n);
    return out;
}

// Line breaks don't count here, unlike in QString::trimmed, but the no-break space does.
bool isSpaceOrTabOnly(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }

}  // namespace

std::optional<MotionWorshipPost> MotionWorshipPost::fromJson(const QJsonValue& json) {
    if (!json.isObject()) return std::nullopt;
    const QJsonObject o = json.toObject();
    const auto id = MotionWorship::integer(o.value(QLatin1String("id")));
    if (!id) return std::nullopt;
    MotionWorshipPost post;
    post.id = *id;
    const QJsonValue slug = o.value(QLatin1String("slug"));
    post.slug = slug.isString() ? slug.toString() : QString();
    const auto title = MotionWorship::renderedText(o.value(QLatin1String("title")));
    // The slug has to be read before this, since it stands in for a missing title. A title that is
    // present but blank doesn't fall back.
    post.title = title ? MediaSiteText::htmlToPlainText(*title) : post.slug;
    const QJsonValue link = o.value(QLatin1String("link"));
    if (link.isString()) {
        // A malformed link is left unset instead of being repaired; the rest of the post still
        // counts.
        const QUrl url(link.toString(), QUrl::StrictMode);
        if (url.isValid() && !url.isEmpty()) post.link = url;
    }
    post.categories = integers(o.value(QLatin1String("categories")));
    post.tags = integers(o.value(QLatin1String("tags")));
    if (const auto excerpt = MotionWorship::renderedText(o.value(QLatin1String("excerpt")))) {
        const QString clean = MotionWorship::cleanExcerpt(*excerpt);
        if (!clean.isEmpty()) post.excerpt = clean;
    }
    return post;
}

namespace MotionWorship {

MediaSiteRequest postRequest(qint64 id, const QUrl& root) {
    return wordPressRequest(root, QStringLiteral("posts/%1").arg(id), {{QStringLiteral("_fields"), QString::fromLatin1(postFields)}});
}

MediaSiteRequest slugRequest(const QString& slug, const QUrl& root) {
    return wordPressRequest(root, QStringLiteral("posts"),
                            {{QStringLiteral("slug"), slug}, {QStringLiteral("_fields"), QString::fromLatin1(postFields)}});
}

// Asks for twenty posts at most, which bestMatch then ranks by title.
MediaSiteRequest searchRequest(const QString& search, const QUrl& root) {
    return wordPressRequest(root, QStringLiteral("posts"),
                            {{QStringLiteral("search"), search},
                             {QStringLiteral("per_page"), QStringLiteral("20")},
                             {QStringLiteral("_fields"), QString::fromLatin1(postFields)}});
}

// With no ids the request would carry an empty include and name no terms, so the termNames that
// fetches returns before it gets here.
MediaSiteRequest termsRequest(const QString& taxonomy, const std::vector<qint64>& ids, const QUrl& root) {
    QStringList text;
    for (qint64 id : ids) text.append(QString::number(id));
    return wordPressRequest(root, taxonomy,
                            {{QStringLiteral("include"), text.join(QLatin1Char(','))},
                             {QStringLiteral("per_page"), QStringLiteral("100")},
                             {QStringLiteral("_fields"), QStringLiteral("id,name,slug")}});
}

// Reads both shapes the API answers with: an array for a slug or a search, a bare object for a
// post asked for by id. Elements without a usable id are skipped, and a body that isn't JSON gives
// an empty list.
std::vector<MotionWorshipPost> posts(const QByteArray& body) {
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    std::vector<MotionWorshipPost> out;
    if (doc.isArray()) {
        for (const QJsonValue& element : doc.array())
            if (auto post = MotionWorshipPost::fromJson(element)) out.push_back(std::move(*post));
    } else if (doc.isObject()) {
        if (auto post = MotionWorshipPost::fromJson(doc.object())) out.push_back(std::move(*post));
    }
    return out;
}

std::map<qint64, QString> termNames(const QByteArray& body) {
    std::map<qint64, QString> names;
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isArray()) return names;
    for (const QJsonValue& element : doc.array()) {
        if (!element.isObject()) continue;
        const QJsonObject o = element.toObject();
        const auto id = integer(o.value(QLatin1String("id")));
        const QJsonValue name = o.value(QLatin1String("name"));
        // Terms without a usable id or a text name are skipped; if an id comes twice, the later
        // name wins.
        if (!id || !name.isString()) continue;
        names[*id] = MediaSiteText::htmlToPlainText(name.toString());
    }
    return names;
}

// Booleans read as 1 and 0, numbers lose their fraction toward zero, and text must be a whole
// number: 7.9 gives 7 and -7.9 gives -7, but "7.9" gives none.
std::optional<qint64> integer(const QJsonValue& value) {
    if (value.isBool()) return value.toBool() ? 1 : 0;
    if (value.isDouble()) {
        const double d = std::trunc(value.toDouble());
        // A cast of a value outside the range is undefined: only those that fit are numbers here.
        if (!std::isfinite(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0) return std::nullopt;
        return qint64(d);
    }
    if (value.isString()) return decimalText(value.toString());
    return std::nullopt;
}

// WordPress wraps titles and excerpts as an object with a "rendered" text; a bare string is taken
// as well.
std::optional<QString> renderedText(const QJsonValue& value) {
    if (value.isString()) return value.toString();
    if (value.isObject()) {
        const QJsonValue rendered = value.toObject().value(QLatin1String("rendered"));
        if (rendered.isString()) return rendered.toString();
    }
    return std::nullopt;
}

QString cleanExcerpt(const QString& text) {
    QString out = MediaSiteText::htmlToPlainText(text);
    // Each tail is tried once, in this order, and a cut lays the text before it open to the tails
    // still to come: "Dawn Read more […]" loses the brackets first, then "Read more", and ends as
    // "Dawn".
    for (const QString& tail : {QStringLiteral("[\u2026]"), QStringLiteral("[...]"), QStringLiteral("\u2026"),
                                QStringLiteral("Read More"), QStringLiteral("Read more"), QStringLiteral("Continue reading")}) {
        if (!out.endsWith(tail)) continue;
        out.chop(tail.size());
        // Trimmed after each cut, because the next endsWith needs its tail at the very end.
        qsizetype start = 0, end = out.size();
        while (start < end && isSpaceOrTabOnly(out[start])) ++start;
        while (end > start && isSpaceOrTabOnly(out[end - 1])) --end;
        out = out.mid(start, end - start);
    }
    return out;
}

// A path of two to four pieces that begins with a number is read as id, category and slug:
// "/123/loops/blue-sky/" gives 123, "loops" and "blue-sky", and "/123/blue-sky" has no category.
// Other addresses are searched for a p or post_id in the query. A result always has an id.
std::optional<PostReference> postID(const std::optional<QUrl>& address) {
    if (!address) return std::nullopt;
    const QStringList path = address->path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!path.isEmpty() && path.size() >= 2 && path.size() <= 4) {
        if (const auto id = decimalText(path.first())) {
            PostReference ref;
            ref.id = id;
            if (path.size() > 2) ref.category = path[1];
            ref.slug = path.last();
            return ref;
        }
    }
    const QUrlQuery query(*address);
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (name != QLatin1String("p") && name != QLatin1String("post_id")) continue;
        if (const auto id = decimalText(value)) return PostReference{id, std::nullopt, std::nullopt};
        // The first p or post_id decides; if it isn't a number, a later one isn't looked at.
        return std::nullopt;
    }
    return std::nullopt;
}

// True if a whole path piece is PRV in any case, or if the file name ends in _PRV before its
// extension: "/a/prv/b.mov" and "/a/Clouds_prv.mp4" are previews, "/a/PRVs/b.mov" isn't.
bool isPreview(const QUrl& address) {
    const QStringList path = address.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& piece : path)
        if (piece.compare(QLatin1String("PRV"), Qt::CaseInsensitive) == 0) return true;
    QString last = path.isEmpty() ? QString() : path.last();
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) last.truncate(dot);
    return last.toUpper().endsWith(QLatin1String("_PRV"));
}

}  // namespace MotionWorship

}  // namespace lumora
