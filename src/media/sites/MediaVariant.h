#pragma once

#include <optional>
#include <vector>

#include <QJsonValue>
#include <QString>
#include <QUrl>

namespace lumora {

struct MediaPixelSize {
    qint64 width = 0;
    qint64 height = 0;
    bool operator==(const MediaPixelSize&) const = default;
    // Width over height; 0 without a positive height.
    double aspect() const { return height > 0 ? double(width) / double(height) : 0; }
};

// One downloadable version of a site's asset.
struct MediaVariant {
    enum class Tier { uhd, hd };
    enum class Codec { h264, h265 };

    QString name;
    std::optional<QString> resolution;
    std::optional<QString> codec;
    std::optional<QString> id;
    std::optional<QUrl> downloadURL;
    bool isDefault = false;

    bool operator==(const MediaVariant&) const = default;

    // From the size words a text holds ("4K", "1080p", "Double Wide"); none when it names none.
    static std::optional<MediaPixelSize> pixelSize(const QString& named);
    // The resolution and codec a file or title name states.
    static std::optional<MediaVariant> fromName(const QString& name);
    // As fromName, with a codec taken from the address's folders when the name states none.
    static std::optional<MediaVariant> fromFile(const std::optional<QUrl>& link, const QString& fileName);
    // The version taken when the operator does not choose: 4K before HD, H.264 first, never H.265.
    static std::optional<MediaVariant> preferred(const std::vector<MediaVariant>& variants);

    QString detail() const;
    std::optional<MediaPixelSize> pixelSize() const;
    std::optional<double> aspect() const;
    std::optional<Tier> tier() const;
    std::optional<Codec> codecKind() const;
};

// A screen of the rig that downloads are fitted to.
struct MediaScreenTarget {
    QString id;
    QString name;
    MediaPixelSize size;
    bool operator==(const MediaScreenTarget&) const = default;
    QString aspectText() const;
};

// How one version covers one screen: lower scores fit better.
struct MediaVariantFit {
    MediaVariant variant;
    MediaScreenTarget target;
    double score = 0;
    double cropped = 0;  // share of the picture cut away, 0 up to 1
    bool cropsWidth = false;
    double scale = 1;

    bool operator==(const MediaVariantFit&) const = default;

    static std::optional<MediaVariantFit> fit(const MediaVariant& variant, const MediaScreenTarget& target);
    // The preferred version first, then the better score, then not H.265, the site's default, list order.
    static std::vector<MediaVariantFit> fits(const std::vector<MediaVariant>& variants, const MediaScreenTarget& target);
    static std::optional<MediaVariantFit> preferredFit(const std::vector<MediaVariant>& variants,
                                                       const MediaScreenTarget& target);

    bool isSharp() const { return scale <= 1.05; }
    QString fitText() const;
    QString fitDetail() const;
};

// "16:9" for the nearest small whole-number ratio, else "2.39:1"; "?" for no ratio.
QString aspectText(double ratio);

QJsonValue toJson(const MediaVariant& variant);
QJsonValue toJson(const MediaPixelSize& size);
QJsonValue toJson(const MediaScreenTarget& target);
MediaVariant mediaVariantFromJson(const QJsonValue& v);
MediaPixelSize mediaPixelSizeFromJson(const QJsonValue& v);
MediaScreenTarget mediaScreenTargetFromJson(const QJsonValue& v);

}  // namespace lumora
