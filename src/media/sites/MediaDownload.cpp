/*
 * Turns what a web page and a download request reveal into the details a download is filed with,
 * and carries those structures to and from JSON. The page script's answer becomes page facts,
 * these travel inside a download context, and the resolver condenses the context into details.
 * Writers leave out unset optionals but always write lists and id maps, which the strict readers
 * demand. Page facts, contexts and pack items are read strictly, while the details reader falls
 * back on defaults for many of its keys.
 */
#include "media/sites/MediaDownload.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVariantMap>

#include "media/sites/MediaSite.h"
#include "media/sites/MediaSiteText.h"
#include "model/json/Json.h"

namespace lumora {

namespace {

// Gives no value for a missing key, for anything that is not a string (such as a script null) and
// for text that is blank once trimmed. Facts taken through here are therefore either absent or
// hold visible text.
std::optional<QString> scriptText(const QVariantMap& map, const char* key) {
    const QVariant v = map.value(QLatin1String(key));
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    const QString text = v.toString().trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

// Unlike QString::trimmed, this leaves line breaks and other white space in place. Text of blanks
// alone brings start up to end and gives an empty string.
QString trimmedOfSpacesAndTabs(const QString& text) {
    qsizetype start = 0, end = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text[start])) ++start;
    while (end > start && blank(text[end - 1])) --end;
    return text.mid(start, end - start);
}

void putText(QJsonObject& o, const char* key, const std::optional<QString>& text) {
    if (text) o.insert(QLatin1String(key), *text);
}

void putUrl(QJsonObject& o, const char* key, const std::optional<QUrl>& url) {
    if (url) o.insert(QLatin1String(key), url->toString(QUrl::FullyEncoded));
}

QStringList textList(const QJsonValue& v) {
    QStringList out;
    for (const QString& s : json::list(v, json::toString)) out.append(s);
    return out;
}

// The map is handed back only when every value could be read, so a failure on one id yields no
// partial map.
std::map<QString, QString> idsFromJson(const QJsonValue& v) {
    std::map<QString, QString> ids;
    const QJsonObject o = json::toObject(v);
    for (auto it = o.begin(); it != o.end(); ++it) {
        json::KeyScope scope(it.key());
        ids[it.key()] = json::toString(it.value());
    }
    return ids;
}

// Lenient keys of the details: a value of the wrong type gives the fallback without a report,
// since a sidecar written by another version may hold anything there.
template <class T, class Read>
T quietly(const QJsonObject& o, const char* key, T fallback, Read read) {
    // A missing key takes the same way out as a mistyped one.
    const QJsonValue v = o.value(QLatin1String(key));
    if (!json::present(v)) return fallback;
    try {
        // The conversion to T lets a reader of a plain QUrl or MediaVariant fill an optional. A
        // JsonError halfway through a list or map discards all of it, not just the bad element.
        return T(read(v));
    } catch (const JsonError&) {
        return fallback;
    }
}

}  // namespace

// Strict parsing refuses malformed text instead of repairing it, and "media/12" is refused for
// lacking a scheme. What a refusal costs depends on the caller: through quietly the one address is
// dropped, elsewhere the error goes on up.
QUrl mediaUrlFromJson(const QJsonValue& v) {
    const QUrl url(json::toString(v), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) json::fail(QStringLiteral("should be an address"));
    return url;
}

QJsonValue toJson(const std::map<QString, QString>& ids) {
    QJsonObject o;
    for (const auto& [k, v] : ids) o.insert(k, v);
    return o;
}

// Any other answer is replaced by an empty map, so each lookup below finds nothing and no separate
// error path is needed.
MediaPageInfo MediaPageInfo::fromScriptResult(const QVariant& result) {
    const QVariantMap map = result.typeId() == QMetaType::QVariantMap ? result.toMap() : QVariantMap{};
    MediaPageInfo info;
    info.title = scriptText(map, "title");
    info.headline = scriptText(map, "headline");
    info.description = scriptText(map, "description");
    if (auto keywords = scriptText(map, "keywords")) {
        // Empty pieces are dropped both before and after trimming: "worship, easter,," gives
        // "worship" and "easter".
        for (const QString& part : keywords->split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString word = trimmedOfSpacesAndTabs(part);
            if (!word.isEmpty()) info.keywords.append(word);
        }
    }
    info.siteName = scriptText(map, "siteName");
    if (auto canonical = scriptText(map, "canonical")) {
        const QUrl url(*canonical, QUrl::StrictMode);
        // A canonical address that is malformed or relative is ignored, since a page may put
        // anything there and the other facts are still of use.
        if (url.isValid() && !url.isRelative()) info.canonicalURL = url;
    }
    info.inertiaPage = scriptText(map, "inertia");
    return info;
}

// The keys of the returned object must match those looked up in fromScriptResult. The history
// state is turned into text because only strings are accepted there; if it is missing or reading
// it throws, the data-page attribute is used instead. Wrapping everything in a function call makes
// the script a single expression and keeps its names out of the page.
const QString& MediaPageInfo::pageInfoScript() {
    static const QString script = QStringLiteral(R"JS((() => {
  const meta = (n) => {
    const el = document.querySelector('meta[property="' + n + '"], meta[name="' + n + '"]');
    return el ? el.getAttribute('content') : null;
  };
  let inertia = null;
  try {
    if (history.state && history.state.page) inertia = JSON.stringify(history.state.page);
  } catch (e) {}
  if (!inertia) {
    const holder = document.querySelector('[data-page]');
    inertia = holder ? holder.getAttribute('data-page') : null;
  }
  const link = document.querySelector('link[rel="canonical"]');
  const og = meta('og:description');
  return {
    title: document.title || '',
    headline: meta('og:title'),
    description: og ? og : meta('description'),
    keywords: meta('keywords'),
    siteName: meta('og:site_name'),
    canonical: link ? link.href : null,
    inertia: inertia,
  };
})())JS");
    return script;
}

std::optional<QString> MediaDownloadDetails::folderTitle() const {
    if (pack && !pack->isEmpty()) return pack;
    if (title && !title->isEmpty()) return title;
    return std::nullopt;
}

// Works on plain text, so entities and markup can't hide a separator. Each separator is tried
// once, in the listed order, on what the earlier ones left. With the site "Grace Media", "Easter -
// Grace Media | Grace" first loses " | Grace" and then " - Grace Media", leaving "Easter".
QString MediaDownloadResolver::title(const QString& title, const QString& droppingSiteName) {
    QString x = MediaSiteText::htmlToPlainText(title);
    const QString name = droppingSiteName.toLower();
    for (const QString& separator : {QStringLiteral(" | "), QStringLiteral(" \u2013 "), QStringLiteral(" \u2014 "),
                                     QStringLiteral(" - "), QStringLiteral(" :: ")}) {
        // The last occurrence is taken so that separators within the title survive: "Rise - Part 2
        // - Grace Media" is cut at 13 and keeps "Rise - Part 2".
        const qsizetype at = x.lastIndexOf(separator);
        if (at < 0) continue;
        const QString tail = x.mid(at + separator.size()).toLower();
        // Checked both ways, without regard to case, because a page may write the site's name
        // longer or shorter than it is known here.
        if (tail.contains(name) || name.contains(tail)) x.truncate(at);
    }
    return trimmedOfSpacesAndTabs(x);
}

// Without page facts only the provider, the variant, the source address and readBy are filled in.
// The page's heading goes into the pack, not the title, and folderTitle looks at the pack first.
MediaDownloadDetails MediaDownloadResolver::basicDetails(const MediaDownloadContext& context, const MediaSite& site) {
    MediaDownloadDetails d;
    d.provider = site.name;
    d.providerID = site.id;
    if (const auto& p = context.page) {
        if (p->description) {
            // Checked again after conversion, since a description made of markup alone can leave
            // no text.
            const QString text = MediaSiteText::htmlToPlainText(*p->description);
            if (!text.isEmpty()) d.description = text;
        }
        d.tags = p->keywords;
        // The headline wins whenever it is present. If cleaning leaves nothing of it, the page
        // title is not tried and the pack stays unset.
        if (const auto& heading = p->headline ? p->headline : p->title) {
            const QString pack = title(*heading, p->siteName.value_or(site.name));
            if (!pack.isEmpty()) d.pack = pack;
        }
    }
    d.variant = MediaVariant::fromFile(context.responseURL ? context.responseURL : context.downloadURL,
                                       context.suggestedFilename);
    // The canonical address is preferred because the visited one may carry parameters that differ
    // from visit to visit.
    d.sourceURL = context.page && context.page->canonicalURL ? context.page->canonicalURL : context.pageURL;
    d.readBy = QStringLiteral("page");
    return d;
}

// Keywords are written even when empty, because mediaPageInfoFromJson requires the key.
QJsonValue toJson(const MediaPageInfo& info) {
    QJsonObject o{{QStringLiteral("keywords"), QJsonArray::fromStringList(info.keywords)}};
    putText(o, "title", info.title);
    putText(o, "headline", info.headline);
    putText(o, "description", info.description);
    putText(o, "siteName", info.siteName);
    putUrl(o, "canonicalURL", info.canonicalURL);
    putText(o, "inertiaPage", info.inertiaPage);
    return o;
}

QJsonValue toJson(const MediaDownloadContext& context) {
    QJsonObject o{{QStringLiteral("suggestedFilename"), context.suggestedFilename}};
    putUrl(o, "downloadURL", context.downloadURL);
    putUrl(o, "responseURL", context.responseURL);
    putText(o, "mimeType", context.mimeType);
    putUrl(o, "pageURL", context.pageURL);
    if (context.page) o.insert(QStringLiteral("page"), toJson(*context.page));
    return o;
}

QJsonValue toJson(const MediaDownloadItem& item) {
    QJsonObject o{{QStringLiteral("title"), item.title},
                  {QStringLiteral("tags"), QJsonArray::fromStringList(item.tags)},
                  {QStringLiteral("categories"), QJsonArray::fromStringList(item.categories)},
                  {QStringLiteral("ids"), toJson(item.ids)}};
    putText(o, "description", item.description);
    putText(o, "kind", item.kind);
    putUrl(o, "sourceURL", item.sourceURL);
    putUrl(o, "thumbnailURL", item.thumbnailURL);
    return o;
}

QJsonValue toJson(const MediaDownloadDetails& d) {
    QJsonArray contents;
    for (const MediaDownloadItem& item : d.contents) contents.append(toJson(item));
    QJsonObject o{{QStringLiteral("provider"), d.provider},
                  {QStringLiteral("providerID"), d.providerID},
                  {QStringLiteral("tags"), QJsonArray::fromStringList(d.tags)},
                  {QStringLiteral("categories"), QJsonArray::fromStringList(d.categories)},
                  {QStringLiteral("ids"), toJson(d.ids)},
                  {QStringLiteral("readBy"), d.readBy},
                  {QStringLiteral("contents"), contents}};
    putText(o, "title", d.title);
    putText(o, "description", d.description);
    putText(o, "pack", d.pack);
    putText(o, "packDescription", d.packDescription);
    if (d.variant) o.insert(QStringLiteral("variant"), toJson(*d.variant));
    putUrl(o, "sourceURL", d.sourceURL);
    putUrl(o, "packURL", d.packURL);
    putText(o, "kind", d.kind);
    putUrl(o, "thumbnailURL", d.thumbnailURL);
    return o;
}

MediaPageInfo mediaPageInfoFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    MediaPageInfo info;
    info.title = json::optional(o, "title", json::toString);
    info.headline = json::optional(o, "headline", json::toString);
    info.description = json::optional(o, "description", json::toString);
    info.keywords = json::required(o, "keywords", textList);
    info.siteName = json::optional(o, "siteName", json::toString);
    info.canonicalURL = json::optional(o, "canonicalURL", mediaUrlFromJson);
    info.inertiaPage = json::optional(o, "inertiaPage", json::toString);
    return info;
}

MediaDownloadContext mediaDownloadContextFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    MediaDownloadContext c;
    c.downloadURL = json::optional(o, "downloadURL", mediaUrlFromJson);
    c.responseURL = json::optional(o, "responseURL", mediaUrlFromJson);
    c.suggestedFilename = json::required(o, "suggestedFilename", json::toString);
    c.mimeType = json::optional(o, "mimeType", json::toString);
    c.pageURL = json::optional(o, "pageURL", mediaUrlFromJson);
    // The page may be absent, but one that is there is read strictly, and its failure fails the
    // whole context.
    c.page = json::optional(o, "page", mediaPageInfoFromJson);
    return c;
}

MediaDownloadItem mediaDownloadItemFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    MediaDownloadItem item;
    item.title = json::required(o, "title", json::toString);
    item.description = json::optional(o, "description", json::toString);
    item.tags = json::required(o, "tags", textList);
    item.categories = json::required(o, "categories", textList);
    item.kind = json::optional(o, "kind", json::toString);
    item.sourceURL = json::optional(o, "sourceURL", mediaUrlFromJson);
    item.ids = json::required(o, "ids", idsFromJson);
    item.thumbnailURL = json::optional(o, "thumbnailURL", mediaUrlFromJson);
    return item;
}

// The plain json::optional texts are still checked for type; the values read through quietly can't
// fail the details with a JsonError.
MediaDownloadDetails mediaDownloadDetailsFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    MediaDownloadDetails d;
    d.provider = json::required(o, "provider", json::toString);
    d.providerID = json::required(o, "providerID", json::toString);
    d.title = json::optional(o, "title", json::toString);
    d.description = json::optional(o, "description", json::toString);
    d.tags = quietly(o, "tags", QStringList{}, textList);
    d.categories = quietly(o, "categories", QStringList{}, textList);
    d.pack = json::optional(o, "pack", json::toString);
    d.packDescription = json::optional(o, "packDescription", json::toString);
    d.variant = quietly(o, "variant", std::optional<MediaVariant>{}, mediaVariantFromJson);
    d.sourceURL = quietly(o, "sourceURL", std::optional<QUrl>{}, mediaUrlFromJson);
    d.packURL = quietly(o, "packURL", std::optional<QUrl>{}, mediaUrlFromJson);
    d.ids = quietly(o, "ids", std::map<QString, QString>{}, idsFromJson);
    d.kind = json::optional(o, "kind", json::toString);
    d.thumbnailURL = quietly(o, "thumbnailURL", std::optional<QUrl>{}, mediaUrlFromJson);
    // The fallback equals the member's own default and what basicDetails writes.
    d.readBy = quietly(o, "readBy", QStringLiteral("page"), json::toString);
    // Items are read strictly inside a lenient key: one item without a title empties the whole
    // contents list, while the rest of the details stay.
    d.contents = quietly(o, "contents", std::vector<MediaDownloadItem>{},
                         [](const QJsonValue& list) { return json::list(list, mediaDownloadItemFromJson); });
    return d;
}

}  // namespace lumora
