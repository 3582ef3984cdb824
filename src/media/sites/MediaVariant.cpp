/*
 * Reads resolution and codec from names and folders, picks the version to take by default, and
 * ranks versions by how well they cover a screen. Resolution text is turned into pixels by
 * pixelSize, and the choice, the tier and the fit all rest on that result, so a version whose text
 * names no size can be neither preferred nor fitted. A fit records scale, crop and score, which
 * the sorting and the descriptive texts then use. The JSON functions at the end carry versions,
 * sizes and screens in both directions.
 */
#include "media/sites/MediaVariant.h"

#include <algorithm>
#include <cmath>

#include <QJsonObject>

#include "media/sites/MediaSiteText.h"
#include "model/json/Json.h"

namespace lumora {

namespace {

// Only the part from the last dot on is cut: "clip.4k.mov" leaves "clip.4k", and a name without a
// dot is unchanged.
QString withoutExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

// Spaces go but dots stay, which is enough for the substring tests below: "H.264" still contains
// "264". A missing codec becomes empty text and matches neither family.
QString squeezedCodec(const std::optional<QString>& codec) {
    return codec.value_or(QString()).toLower().remove(QLatin1Char(' '));
}

bool isAvc(const QString& squeezed) {
    return squeezed.contains(QLatin1String("264")) || squeezed.contains(QLatin1String("avc"));
}

bool isHevc(const QString& squeezed) {
    return squeezed.contains(QLatin1String("265")) || squeezed.contains(QLatin1String("hevc"));
}

// The name is built last, since detail() reads the resolution and codec just set. Callers pass at
// least one of them, as otherwise the name would be empty.
MediaVariant guessed(std::optional<QString> resolution, std::optional<QString> codec) {
    MediaVariant v;
    v.resolution = std::move(resolution);
    v.codec = std::move(codec);
    v.name = v.detail();
    return v;
}

qint64 roundedHalfAway(double x) { return qint64(std::round(x)); }

}  // namespace

// The first match wins, so the order decides mixed texts: "Double Wide 4K" is 3840 by 1080, and
// "HD 720p" is 1280 by 720. Dashes become spaces first, so "Double-Wide" matches too.
std::optional<MediaPixelSize> MediaVariant::pixelSize(const QString& named) {
    const QString s = named.toLower().replace(QLatin1Char('-'), QLatin1Char(' '));
    const auto has = [&](const char* word) { return s.contains(QLatin1String(word)); };
    if (has("triple wide") || has("triplewide")) return MediaPixelSize{5760, 1080};
    if (has("double wide") || has("doublewide")) return MediaPixelSize{3840, 1080};
    if (has("8k")) return MediaPixelSize{7680, 4320};
    if (has("4k") || has("uhd") || has("2160")) return MediaPixelSize{3840, 2160};
    if (has("720")) return MediaPixelSize{1280, 720};
    if (has("1080")) return MediaPixelSize{1920, 1080};
    // Here "hd" must be a separate word or open the text, unlike the substring tests around it;
    // "uhd" has already been taken as 4K above.
    if (s.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(QLatin1String("hd")) || s.startsWith(QLatin1String("hd")))
        return MediaPixelSize{1920, 1080};
    if (has("sd") || has("480")) return MediaPixelSize{854, 480};
    return std::nullopt;
}

std::optional<MediaVariant> MediaVariant::fromName(const QString& name) {
    // "Ocean_4K_H264.mp4" becomes the words "ocean", "4k", "h", "264", which give "4K" and
    // "H.264".
    const QStringList words = MediaSiteText::splitWords(withoutExtension(name));
    // The spaces at both ends let a phrase match whole words anywhere in the name, even first or
    // last: " tw " is not found in "two".
    const QString padded = QLatin1Char(' ') + words.join(QLatin1Char(' ')) + QLatin1Char(' ');
    const auto word = [&](const char* w) { return words.contains(QLatin1String(w)); };
    const auto pad = [&](const char* w) { return padded.contains(QLatin1String(w)); };

    std::optional<QString> resolution;
    if (pad(" triple wide ") || pad(" triplewide ") || pad(" tw "))
        resolution = QStringLiteral("Triple Wide");
    else if (pad(" double wide ") || pad(" doublewide ") || pad(" dw "))
        resolution = QStringLiteral("Double Wide");
    else if (word("4k") || word("uhd") || word("2160p"))
        resolution = QStringLiteral("4K");
    else if (word("hd") || word("1080p"))
        resolution = QStringLiteral("HD");
    else if (word("720p"))
        resolution = QStringLiteral("720p");
    else if (word("sd"))
        resolution = QStringLiteral("SD");

    std::optional<QString> codec;
    // splitWords parts letters from numbers, so "H265" and "H.265" both arrive as "h", "265" and
    // need the phrase test.
    if (word("h265") || word("hevc") || pad(" h 265 "))
        codec = QStringLiteral("H.265");
    else if (word("h264") || pad(" h 264 "))
        codec = QStringLiteral("H.264");

    if (!resolution && !codec) return std::nullopt;
    return guessed(resolution, codec);
}

std::optional<MediaVariant> MediaVariant::fromFile(const std::optional<QUrl>& link, const QString& fileName) {
    const std::optional<MediaVariant> guess = fromName(fileName);
    // A codec stated in the file name outranks the folders, which are then not looked at.
    if (guess && guess->codec) return guess;
    QString codec;
    if (link) {
        QStringList folders = link->path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // The last part of the path is the file itself, not a folder.
        if (!folders.isEmpty()) folders.removeLast();
        // Without dots, a folder called "H.265" equals "h265". The whole folder name must match,
        // so "h265-files" does not count.
        for (QString& f : folders) f = f.toLower().remove(QLatin1Char('.'));
        const auto any = [&](std::initializer_list<const char*> names) {
            return std::any_of(names.begin(), names.end(), [&](const char* n) { return folders.contains(QLatin1String(n)); });
        };
        // H.265 is tested first and wins when the path has folders for both codecs.
        if (any({"h265", "hevc", "x265"}))
            codec = QStringLiteral("H.265");
        else if (any({"h264", "avc", "x264"}))
            codec = QStringLiteral("H.264");
    }
    if (codec.isEmpty()) return guess;
    // The resolution from the file name is kept and the name rebuilt: "/H.265/Waves_4K.mov" gives
    // "4K, H.265".
    return guessed(guess ? guess->resolution : std::nullopt, codec);
}

// Ranks run from 0 to 3: 4K in H.264, 4K in another or unstated codec, then HD in the same two
// steps. Other sizes, such as Double Wide or 720p, are passed over, so the result can be none for
// a list that is not empty.
std::optional<MediaVariant> MediaVariant::preferred(const std::vector<MediaVariant>& variants) {
    const MediaVariant* best = nullptr;
    int bestRank = 0;
    for (const MediaVariant& v : variants) {
        const auto size = v.pixelSize();
        const QString codec = squeezedCodec(v.codec);
        if (!size || isHevc(codec)) continue;
        int rank;
        if (*size == MediaPixelSize{3840, 2160})
            rank = isAvc(codec) ? 0 : 1;
        else if (*size == MediaPixelSize{1920, 1080})
            rank = isAvc(codec) ? 2 : 3;
        else
            continue;
        // On equal rank the site's default replaces one that is not; otherwise the earlier version
        // stays.
        if (!best || rank < bestRank || (rank == bestRank && v.isDefault && !best->isDefault)) {
            best = &v;
            bestRank = rank;
        }
    }
    if (!best) return std::nullopt;
    return *best;
}

// The name stands in when resolution and codec are both missing or empty.
QString MediaVariant::detail() const {
    QStringList parts;
    if (resolution && !resolution->isEmpty()) parts.append(*resolution);
    if (codec && !codec->isEmpty()) parts.append(*codec);
    const QString text = parts.join(QStringLiteral(", "));
    return text.isEmpty() ? name : text;
}

// A resolution that is set is the only text read, even when it names no size; the name counts only
// without one.
std::optional<MediaPixelSize> MediaVariant::pixelSize() const { return pixelSize(resolution ? *resolution : name); }

std::optional<double> MediaVariant::aspect() const {
    if (auto size = pixelSize()) return size->aspect();
    return std::nullopt;
}

std::optional<MediaVariant::Tier> MediaVariant::tier() const {
    const auto size = pixelSize();
    // An absent size compares unequal to both, so it falls through to none.
    if (size == MediaPixelSize{3840, 2160}) return Tier::uhd;
    if (size == MediaPixelSize{1920, 1080}) return Tier::hd;
    return std::nullopt;
}

std::optional<MediaVariant::Codec> MediaVariant::codecKind() const {
    const QString c = squeezedCodec(codec);
    if (isHevc(c)) return Codec::h265;
    if (isAvc(c)) return Codec::h264;
    return std::nullopt;
}

QString MediaScreenTarget::aspectText() const { return lumora::aspectText(size.aspect()); }

std::optional<MediaVariantFit> MediaVariantFit::fit(const MediaVariant& variant, const MediaScreenTarget& target) {
    const auto size = variant.pixelSize();
    // Zero or negative sides would break the divisions and logarithms below.
    if (!size || size->width <= 0 || size->height <= 0 || target.size.width <= 0 || target.size.height <= 0)
        return std::nullopt;
    const double vw = double(size->width), vh = double(size->height);
    const double tw = double(target.size.width), th = double(target.size.height);
    const double va = vw / vh, ta = tw / th;
    const double byWidth = tw / vw, byHeight = th / vh;
    // The larger factor covers the whole screen; the picture then overflows in the other
    // direction, and that part is cropped.
    const double scale = byWidth > byHeight ? byWidth : byHeight;
    // The logarithm makes the shape penalty symmetric: twice as wide and half as wide as the
    // screen both cost about 0.69.
    double score = std::abs(std::log(va / ta));
    // Enlarging costs ten times as much as shrinking: HD on a 4K screen (scale 2) adds about 0.35,
    // 4K on an HD screen (scale 0.5) about 0.035.
    if (scale > 1) score += 0.5 * std::log(scale);
    if (scale < 1) score += 0.05 * std::log(1 / scale);
    MediaVariantFit f{variant, target, score, 0, va > ta, scale};
    // For 1920 by 1080 on a 1920 by 1200 screen, the shapes are 1.78 and 1.6, so 1 - 1.6 / 1.78
    // gives 0.1 of the width cut away, at a scale of 1.11.
    const double cropped = f.cropsWidth ? 1 - ta / va : 1 - va / ta;
    f.cropped = cropped > 0 ? cropped : 0;
    return f;
}

std::vector<MediaVariantFit> MediaVariantFit::fits(const std::vector<MediaVariant>& variants,
                                                   const MediaScreenTarget& target) {
    const auto best = MediaVariant::preferred(variants);
    struct Placed {
        MediaVariantFit fit;
        size_t position;
    };
    std::vector<Placed> placed;
    // Versions without a usable size are left out, so the result can be shorter than the input.
    for (size_t i = 0; i < variants.size(); ++i)
        if (auto f = fit(variants[i], target)) placed.push_back({*f, i});
    std::stable_sort(placed.begin(), placed.end(), [&](const Placed& a, const Placed& b) {
        // The preferred version is recognised by value, so exact duplicates of it also move to the
        // front.
        const bool aBest = best && a.fit.variant == *best, bBest = best && b.fit.variant == *best;
        if (aBest != bBest) return aBest;
        // Scores within 0.0001 count as equal and leave the order to codec, default flag and
        // position. Versions of the same size score alike on one screen, so these later rules
        // often decide.
        if (std::abs(a.fit.score - b.fit.score) > 0.0001) return a.fit.score < b.fit.score;
        const bool aHevc = a.fit.variant.codecKind() == MediaVariant::Codec::h265;
        const bool bHevc = b.fit.variant.codecKind() == MediaVariant::Codec::h265;
        if (aHevc != bHevc) return bHevc;
        if (a.fit.variant.isDefault != b.fit.variant.isDefault) return a.fit.variant.isDefault;
        return a.position < b.position;
    });
    std::vector<MediaVariantFit> out;
    out.reserve(placed.size());
    for (Placed& p : placed) out.push_back(std::move(p.fit));
    return out;
}

// Can be none where fits() is not empty: a list holding only a 4K H.265 version still has a fit
// but no preferred version.
std::optional<MediaVariantFit> MediaVariantFit::preferredFit(const std::vector<MediaVariant>& variants,
                                                             const MediaScreenTarget& target) {
    const auto best = MediaVariant::preferred(variants);
    if (!best) return std::nullopt;
    return fit(*best, target);
}

QString MediaVariantFit::fitText() const {
    const QString soft = isSharp() ? QString() : QStringLiteral(", a little soft");
    // A crop below 2% is described as exact. A crop of 0.1 at the sides with scale 1.11 reads
    // "fills it, cropped at the sides (10%), a little soft".
    if (cropped < 0.02) return QStringLiteral("fills it exactly") + soft;
    return QStringLiteral("fills it, cropped %1 (%2%)%3")
        .arg(cropsWidth ? QStringLiteral("at the sides") : QStringLiteral("top and bottom"))
        .arg(roundedHalfAway(cropped * 100))
        .arg(soft);
}

QString MediaVariantFit::fitDetail() const {
    QStringList parts;
    if (cropped < 0.02)
        parts.append(QStringLiteral("fills it exactly"));
    else
        parts.append(QStringLiteral("trims %1% of the %2 to fill it")
                         .arg(roundedHalfAway(cropped * 100))
                         .arg(cropsWidth ? QStringLiteral("width") : QStringLiteral("height")));
    // The same limit as isSharp(), here with the factor shown: 1.11 is written as "1.1×".
    if (scale > 1.05) parts.append(QStringLiteral("stretched %1×, so a little soft").arg(QString::asprintf("%.1f", scale)));
    return parts.join(QStringLiteral(", "));
}

QString aspectText(double ratio) {
    // MediaPixelSize::aspect() gives 0 without a positive height, which ends up here as "?".
    if (!std::isfinite(ratio) || ratio <= 0) return QStringLiteral("?");
    // The smallest height within 0.5% wins. For 1920 by 1080 the first to come that close is 9,
    // giving "16:9"; 1920 by 1200 stops at 5 and reads "8:5".
    for (int h = 1; h <= 10; ++h) {
        const double w = std::round(ratio * h);
        if (w >= 1 && std::abs(w / h - ratio) / ratio < 0.005)
            return QStringLiteral("%1:%2").arg(qint64(w)).arg(h);
    }
    return QString::asprintf("%.2f:1", ratio);
}

QJsonValue toJson(const MediaVariant& variant) {
    // Name and default flag are written in every case, as mediaVariantFromJson reads both as
    // required; the optional fields get a key only when set.
    QJsonObject o{{QStringLiteral("name"), variant.name}, {QStringLiteral("isDefault"), variant.isDefault}};
    if (variant.resolution) o.insert(QStringLiteral("resolution"), *variant.resolution);
    if (variant.codec) o.insert(QStringLiteral("codec"), *variant.codec);
    if (variant.id) o.insert(QStringLiteral("id"), *variant.id);
    if (variant.downloadURL) o.insert(QStringLiteral("downloadURL"), variant.downloadURL->toString(QUrl::FullyEncoded));
    return o;
}

QJsonValue toJson(const MediaPixelSize& size) {
    return QJsonObject{{QStringLiteral("width"), size.width}, {QStringLiteral("height"), size.height}};
}

QJsonValue toJson(const MediaScreenTarget& target) {
    return QJsonObject{{QStringLiteral("id"), target.id}, {QStringLiteral("name"), target.name},
                       {QStringLiteral("size"), toJson(target.size)}};
}

MediaVariant mediaVariantFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    MediaVariant variant;
    variant.name = json::required(o, "name", json::toString);
    variant.isDefault = json::required(o, "isDefault", json::toBool);
    variant.resolution = json::optional(o, "resolution", json::toString);
    variant.codec = json::optional(o, "codec", json::toString);
    variant.id = json::optional(o, "id", json::toString);
    variant.downloadURL = json::optional(o, "downloadURL", [](const QJsonValue& u) { return QUrl(json::toString(u)); });
    return variant;
}

MediaPixelSize mediaPixelSizeFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    // The bounds are plus and minus 2 to the power 53, the range in which a double holds every
    // whole number exactly. Zero and negative sides lie within them; fit() later gives none for
    // such sizes.
    const auto whole = [](const QJsonValue& n) { return json::wholeNumber(json::toDouble(n), -(qint64(1) << 53), qint64(1) << 53); };
    return {json::required(o, "width", whole), json::required(o, "height", whole)};
}

MediaScreenTarget mediaScreenTargetFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    // The values follow the member order of MediaScreenTarget, so reordering its fields means
    // reordering these; swapping id and name would still compile.
    return {json::required(o, "id", json::toString), json::required(o, "name", json::toString),
            json::required(o, "size", mediaPixelSizeFromJson)};
}

}  // namespace lumora
