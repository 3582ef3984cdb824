/*
 * Turns a site's page object, given as JSON or inside an HTML attribute, into a page with one
 * asset and that asset's nested contents, file versions and parent pack. The HTML route cuts out
 * the text and hands it to the JSON route, which ends in ZivEredidaPage::fromJson and from there
 * descends level by level. Loose readers such as stringValue and boolValue stand between the JSON
 * and the fields, so one value may come in several JSON types. A missing uuid drops only the asset
 * or file version that lacks it. A finished asset can be searched by id, filled from another
 * reading, or matched to a downloaded file by fileIDs.
 */
#include "media/ziveredida/ZivEredidaPage.h"

#include <cmath>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "media/sites/MediaSiteText.h"
#include "media/sites/MediaZipUnpacker.h"

namespace lumora {

namespace {

// Separator_Space takes in the no-break space and other Unicode spaces but no line breaks.
bool isSpaceSeparatorOrTab(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }

// Unlike QString::trimmed(), this leaves line breaks at the ends: " pop\n" becomes "pop\n". Text
// of nothing but spaces and tabs comes back empty, as `start` then reaches `end`.
QString trimmedWithoutBreaks(const QString& text) {
    qsizetype start = 0, end = text.size();
    while (start < end && isSpaceSeparatorOrTab(text[start])) ++start;
    while (end > start && isSpaceSeparatorOrTab(text[end - 1])) --end;
    return text.mid(start, end - start);
}

// Strict parsing refuses a malformed address instead of repairing it, so the caller gets none
// rather than an altered link.
std::optional<QUrl> linkOf(const QJsonValue& value) {
    const auto text = ZivEredida::stringValue(value);
    if (!text) return std::nullopt;
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty()) return std::nullopt;
    return url;
}

// The order of the keys is their precedence. A key holding blank text counts as missing, because
// stringValue gives none for it, and the next key is tried.
std::optional<QString> firstText(const QJsonObject& o, std::initializer_list<const char*> keys) {
    for (const char* key : keys)
        if (auto text = ZivEredida::stringValue(o.value(QLatin1String(key)))) return text;
    return std::nullopt;
}

// The name is read only when there is no resolution at all; a resolution that yields no size does
// not fall back to the name.
std::optional<MediaPixelSize> sizeOf(const std::optional<QString>& resolution, const QString& name) {
    return MediaVariant::pixelSize(resolution ? *resolution : name);
}

}  // namespace

namespace ZivEredida {

// Blank text is none, so callers need not test for empty strings. Arrays, objects and null are
// none too.
std::optional<QString> stringValue(const QJsonValue& value) {
    if (value.isString()) {
        const QString text = value.toString().trimmed();
        if (text.isEmpty()) return std::nullopt;
        return text;
    }
    if (value.isBool()) return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (value.isDouble()) {
        const double d = value.toDouble();
        // Whole numbers are written without exponent or decimal point, so an id of 1200000 stays
        // "1200000". The bound keeps the conversion to qint64 well within range; larger values and
        // fractions such as 29.97 take the shortest text that reads back as the same number.
        if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 1e15) return QString::number(qint64(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    return std::nullopt;
}

// None means the value says neither yes nor no, which lets each caller choose its own default.
// Text is compared without regard to case but is not trimmed, so " true" gives none.
std::optional<bool> boolValue(const QJsonValue& value) {
    if (value.isBool()) return value.toBool();
    if (value.isDouble()) return value.toDouble() != 0;
    if (value.isString()) {
        const QString text = value.toString().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("1") || text == QLatin1String("yes")) return true;
        if (text == QLatin1String("false") || text == QLatin1String("0") || text == QLatin1String("no")) return false;
    }
    return std::nullopt;
}

std::optional<QString> labelText(const QJsonValue& value) {
    if (auto text = stringValue(value)) return text;
    if (value.isObject()) return firstText(value.toObject(), {"name", "label", "title", "value"});
    return std::nullopt;
}

// Only a bare string is split at commas: "slow, fast" gives two entries, while the array ["slow,
// fast"] gives one. Array elements may also be objects, read through labelText, and those without
// a usable label are skipped.
QStringList stringList(const QJsonValue& value) {
    QStringList out;
    if (value.isString()) {
        for (const QString& piece : value.toString().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString word = trimmedWithoutBreaks(piece);
            if (!word.isEmpty()) out.append(word);
        }
    } else if (value.isArray()) {
        for (const QJsonValue& element : value.toArray())
            if (auto label = labelText(element)) out.append(*label);
    } else if (value.isObject()) {
        if (auto name = stringValue(value.toObject().value(QLatin1String("name")))) out.append(*name);
    }
    return out;
}

std::optional<ZivEredidaPage> pageFromJsonData(const QByteArray& data) {
    const QJsonDocument doc = QJsonDocument::fromJson(data);
    // Text that does not parse gives a null document. An array at the root does parse, but
    // ZivEredidaPage::fromJson then turns it down as not being an object.
    if (doc.isNull()) return std::nullopt;
    return ZivEredidaPage::fromJson(doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array()));
}

std::optional<ZivEredidaPage> pageFromJsonText(const QString& text) { return pageFromJsonData(text.toUtf8()); }

// Takes the first double-quoted data-page attribute, and looks for a single-quoted one only when
// there is none.
std::optional<ZivEredidaPage> pageFromHtml(const QString& html) {
    QString marker = QStringLiteral("data-page=\"");
    qsizetype at = html.indexOf(marker);
    if (at < 0) {
        marker = QStringLiteral("data-page='");
        at = html.indexOf(marker);
    }
    if (at < 0) return std::nullopt;
    const qsizetype start = at + marker.size();
    // The marker's last character is the quote that opened the value, so the same kind of quote
    // has to close it.
    const qsizetype end = html.indexOf(marker.back(), start);
    if (end < 0) return std::nullopt;
    // Entities are decoded only after the cut: a quote inside the JSON is written as &quot; and,
    // decoded earlier, would end the value too soon.
    return pageFromJsonText(MediaSiteText::decodeHTMLEntities(html.mid(start, end - start)));
}

std::optional<FileIDs> fileIDs(const QString& fileName, const std::optional<MediaVariant>& variant, const ZivEredidaAsset& asset) {
    std::vector<const ZivEredidaAsset*> candidates;
    // A pack is represented by its direct contents and is not a candidate itself; an asset without
    // contents stands for itself.
    if (asset.contents.empty())
        candidates.push_back(&asset);
    else
        for (const ZivEredidaAsset& item : asset.contents) candidates.push_back(&item);
    QStringList titles;
    // Titles are added in the order of the candidates, so the index matchItem returns is valid for
    // both lists.
    for (const ZivEredidaAsset* c : candidates) titles.append(c->name);
    const auto index = MediaZipUnpacker::matchItem(fileName, titles);
    if (!index) return std::nullopt;
    const ZivEredidaAsset& chosen = *candidates[*index];
    std::vector<const ZivEredidaFileVersion*> matching;
    for (const ZivEredidaFileVersion& version : chosen.fileVersions)
        if (version.matches(variant)) matching.push_back(&version);
    FileIDs ids{chosen.uuid.toLower(), std::nullopt};
    // A single match decides. Otherwise an asset with just one file version gives that one, even
    // when the variant is missing or did not match. With two versions of equal size and a variant
    // that tells no codec, both match and the file stays none, while the asset is still reported.
    if (matching.size() == 1)
        ids.file = matching.front()->uuid.toLower();
    else if (chosen.fileVersions.size() == 1)
        ids.file = chosen.fileVersions.front().uuid.toLower();
    return ids;
}

}  // namespace ZivEredida

// Only the uuid is required.
std::optional<ZivEredidaFileVersion> ZivEredidaFileVersion::fromJson(const QJsonValue& json) {
    if (!json.isObject()) return std::nullopt;
    const QJsonObject o = json.toObject();
    const auto uuid = ZivEredida::stringValue(o.value(QLatin1String("uuid")));
    if (!uuid) return std::nullopt;
    ZivEredidaFileVersion v;
    v.uuid = *uuid;
    v.codec = ZivEredida::stringValue(o.value(QLatin1String("codec")));
    v.resolution = ZivEredida::stringValue(o.value(QLatin1String("resolution")));
    if (auto name = ZivEredida::stringValue(o.value(QLatin1String("name")))) {
        v.name = *name;
    } else {
        // Without a name of its own the version is named after what is known: resolution
        // "1920x1080" and codec "H264" give "1920x1080, H264", one of them alone gives just that,
        // and neither gives an empty name.
        QStringList parts;
        if (v.resolution) parts.append(*v.resolution);
        if (v.codec) parts.append(*v.codec);
        v.name = parts.join(QStringLiteral(", "));
    }
    v.isDefault = ZivEredida::boolValue(o.value(QLatin1String("isDefault"))).value_or(false);
    const QJsonValue links = o.value(QLatin1String("links"));
    if (links.isObject()) v.downloadURL = linkOf(links.toObject().value(QLatin1String("download")));
    return v;
}

// The values are passed by position, so their order has to follow MediaVariant's.
MediaVariant ZivEredidaFileVersion::variant() const { return MediaVariant{name, resolution, codec, uuid, downloadURL, isDefault}; }

bool ZivEredidaFileVersion::matches(const std::optional<MediaVariant>& other) const {
    if (!other) return false;
    // Both sides must yield a size and the sizes must be equal; an unknown size never matches, not
    // even another unknown one.
    const auto own = sizeOf(resolution, name);
    const auto theirs = sizeOf(other->resolution, other->name);
    if (!own || !theirs || *own != *theirs) return false;
    const auto kind = other->codecKind();
    // A variant that tells no codec matches on size alone. One that does tell it needs the same
    // kind here, so a version of unknown codec is then refused.
    if (!kind) return true;
    return variant().codecKind() == kind;
}

// A pack can be referred to by name alone, but not by uuid alone.
std::optional<ZivEredidaPackRef> ZivEredidaPackRef::fromJson(const QJsonValue& json) {
    if (!json.isObject()) return std::nullopt;
    const QJsonObject o = json.toObject();
    const auto name = firstText(o, {"name", "title"});
    if (!name) return std::nullopt;
    return ZivEredidaPackRef{ZivEredida::stringValue(o.value(QLatin1String("uuid"))), *name};
}

// Calls itself for the contents, so packs within packs are read to their full depth.
std::optional<ZivEredidaAsset> ZivEredidaAsset::fromJson(const QJsonValue& json) {
    if (!json.isObject()) return std::nullopt;
    const QJsonObject o = json.toObject();
    const auto value = [&](const char* key) { return o.value(QLatin1String(key)); };
    const auto uuid = ZivEredida::stringValue(value("uuid"));
    if (!uuid) return std::nullopt;
    ZivEredidaAsset a;
    a.uuid = *uuid;
    a.name = firstText(o, {"name", "title"}).value_or(QStringLiteral("Untitled"));
    a.description = ZivEredida::stringValue(value("description"));
    a.longDescription = firstText(o, {"longDescription", "long_description"});
    a.tags = ZivEredida::stringList(value("tags"));
    a.style = ZivEredida::stringList(value("style"));
    a.tempo = ZivEredida::stringList(value("tempo"));
    a.assetCategory = ZivEredida::stringValue(value("assetCategory"));
    // The category may be plain text or an object that carries the text in its name.
    if (!a.assetCategory && value("assetCategory").isObject())
        a.assetCategory = ZivEredida::stringValue(value("assetCategory").toObject().value(QLatin1String("name")));
    a.assetType = ZivEredida::stringValue(value("assetType"));
    a.mediaType = ZivEredida::stringValue(value("mediaType"));
    a.isPack = ZivEredida::boolValue(value("isPack")).value_or(false);
    a.image = linkOf(value("image"));
    // The second spelling is read only when the first holds no text; a first one with a malformed
    // link leaves the field none.
    a.animatedGifURL = ZivEredida::stringValue(value("animatedGifUrl")) ? linkOf(value("animatedGifUrl")) : linkOf(value("animatedGifURL"));
    // Stays none when the page does not say, which is different from a stated false.
    if (value("can").isObject()) a.canDownload = ZivEredida::boolValue(value("can").toObject().value(QLatin1String("download")));
    // A member that is missing or not an array reads as an empty array, so the loop does nothing.
    for (const QJsonValue& element : value("contents").toArray())
        if (auto item = fromJson(element)) a.contents.push_back(std::move(*item));
    for (const QJsonValue& element : value("fileVersions").toArray())
        if (auto version = ZivEredidaFileVersion::fromJson(element)) a.fileVersions.push_back(std::move(*version));
    // The first key with a usable name wins, and the list of packs is consulted only when all
    // three fail. Each failed try assigns none, so nothing is left over from an earlier key.
    for (const char* key : {"pack", "parentPack", "parent"}) {
        if ((a.parentPack = ZivEredidaPackRef::fromJson(value(key)))) break;
    }
    if (!a.parentPack) {
        for (const QJsonValue& element : value("packs").toArray())
            if ((a.parentPack = ZivEredidaPackRef::fromJson(element))) break;
    }
    return a;
}

// The result points into this asset or its contents and lasts only as long as they are neither
// changed nor destroyed.
const ZivEredidaAsset* ZivEredidaAsset::asset(const QString& id) const {
    if (uuid.compare(id, Qt::CaseInsensitive) == 0) return this;
    for (const ZivEredidaAsset& item : contents)
        if (const ZivEredidaAsset* found = item.asset(id)) return found;
    return nullptr;
}

// This asset's own versions are searched before those of its contents. The pointer has the same
// lifetime as the one from asset().
const ZivEredidaFileVersion* ZivEredidaAsset::fileVersion(const QString& id) const {
    for (const ZivEredidaFileVersion& version : fileVersions)
        if (version.uuid.compare(id, Qt::CaseInsensitive) == 0) return &version;
    for (const ZivEredidaAsset& item : contents)
        if (const ZivEredidaFileVersion* found = item.fileVersion(id)) return found;
    return nullptr;
}

std::optional<QString> ZivEredidaAsset::category() const {
    if (!assetCategory) return std::nullopt;
    QStringList words = MediaSiteText::splitWords(*assetCategory);
    // Only the first letter is raised and the rest of the word keeps its case. The test for
    // emptiness guards the access to word[0].
    for (QString& word : words)
        if (!word.isEmpty()) word[0] = word[0].toUpper();
    const QString text = words.join(QLatin1Char(' '));
    if (text.isEmpty()) return std::nullopt;
    return text;
}

std::optional<QString> ZivEredidaAsset::plainDescription() const {
    const auto plain = [](const std::optional<QString>& html) -> std::optional<QString> {
        if (!html) return std::nullopt;
        const QString text = MediaSiteText::htmlToPlainText(*html);
        if (text.isEmpty()) return std::nullopt;
        return text;
    };
    const auto shortText = plain(description), longText = plain(longDescription);
    if (shortText && longText) {
        // Avoids saying the same thing twice. "Blue loop" and "Blue loop with haze" give the long
        // text; "Warm blue loop" and "blue loop" give the short one; unrelated texts are joined
        // with a space. Case is ignored in the comparison only.
        if (longText->toLower().startsWith(shortText->toLower())) return longText;
        if (shortText->toLower().contains(longText->toLower())) return shortText;
        return *shortText + QLatin1Char(' ') + *longText;
    }
    return shortText ? shortText : longText;
}

// What this asset already has wins, and a list is taken over whole or not at all, never merged.
// Identity, name, contents, parent pack and download permission stay as they are here, and the two
// uuids are not compared.
ZivEredidaAsset ZivEredidaAsset::filling(const std::optional<ZivEredidaAsset>& other) const {
    ZivEredidaAsset copy = *this;
    if (!other) return copy;
    if (!copy.description) copy.description = other->description;
    if (!copy.longDescription) copy.longDescription = other->longDescription;
    if (copy.tags.isEmpty()) copy.tags = other->tags;
    if (copy.style.isEmpty()) copy.style = other->style;
    if (copy.tempo.isEmpty()) copy.tempo = other->tempo;
    if (copy.fileVersions.empty()) copy.fileVersions = other->fileVersions;
    if (!copy.assetCategory) copy.assetCategory = other->assetCategory;
    if (!copy.image) copy.image = other->image;
    return copy;
}

std::optional<ZivEredidaPage> ZivEredidaPage::fromJson(const QJsonValue& json) {
    if (!json.isObject()) return std::nullopt;
    const QJsonObject o = json.toObject();
    const auto component = ZivEredida::stringValue(o.value(QLatin1String("component")));
    // The component is the one required member. A page without props or with an unreadable asset
    // is still returned, with `asset` none.
    if (!component) return std::nullopt;
    ZivEredidaPage page;
    page.component = *component;
    page.url = ZivEredida::stringValue(o.value(QLatin1String("url")));
    page.version = ZivEredida::stringValue(o.value(QLatin1String("version")));
    const QJsonObject props = o.value(QLatin1String("props")).toObject();
    page.asset = ZivEredidaAsset::fromJson(props.value(QLatin1String("asset")));
    page.isSubscribed = ZivEredida::boolValue(props.value(QLatin1String("isSubscribedToZivEredida")));
    return page;
}

}  // namespace lumora
