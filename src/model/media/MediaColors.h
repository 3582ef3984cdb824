#pragma once

#include <array>
#include <optional>
#include <vector>

#include <QJsonValue>
#include <QString>

namespace lumora {

// One sRGB colour, each component 0 to 1.
struct MediaRGB {
    double r = 0;
    double g = 0;
    double b = 0;

    bool operator==(const MediaRGB&) const = default;

    // "#rrggbb", lower-case, each component rounded half away from zero.
    QString hex() const;
    static std::optional<MediaRGB> fromHex(const QString& text);

    struct HSV {
        double h = 0;  // degrees, 0 up to 360
        double s = 0;
        double v = 0;
    };
    HSV hsv() const;

    struct Lab {
        double l = 0;
        double a = 0;
        double b = 0;
    };
    Lab lab() const;  // D65 white
    // CIE76: the Euclidean distance of the two colours' CIELAB values.
    double distance(const MediaRGB& other) const;
};

enum class MediaColorName { red, orange, yellow, green, teal, blue, purple, pink, brown, black, white, gray };

inline constexpr std::array<MediaColorName, 12> allMediaColorNames{
    MediaColorName::red,    MediaColorName::orange, MediaColorName::yellow, MediaColorName::green,
    MediaColorName::teal,   MediaColorName::blue,   MediaColorName::purple, MediaColorName::pink,
    MediaColorName::brown,  MediaColorName::black,  MediaColorName::white,  MediaColorName::gray};

QString rawText(MediaColorName name);
// Exact, lower-case match only.
std::optional<MediaColorName> mediaColorNameFromText(const QString& text);
// Whether the colour falls in the name; names are tests, not a partition.
bool contains(MediaColorName name, const MediaRGB& color);

// One main colour of an item and its share of the samples.
struct MediaSwatch {
    MediaRGB color;
    double weight = 0;

    bool operator==(const MediaSwatch&) const = default;
};

// Largest weight first; equal weights by hex text.
void orderSwatches(std::vector<MediaSwatch>& swatches);

// At most `count` swatches from the samples: k-means in CIELAB with fixed seeding, so the same
// samples always give the same swatches.
std::vector<MediaSwatch> extractSwatches(const std::vector<MediaRGB>& samples, int count, int rounds);

// The colour a search asks for.
struct MediaColorTarget {
    std::vector<MediaColorName> names;
    std::optional<MediaRGB> rgb;
    double tolerance = 25;
    double minShare = 0;

    bool operator==(const MediaColorTarget&) const = default;

    static MediaColorTarget fromNames(std::vector<MediaColorName> names, double minShare);
    static MediaColorTarget near(MediaRGB rgb, double tolerance, double minShare);

    // The share, 0 to 1, of the swatches' weight that matches.
    double match(const std::vector<MediaSwatch>& swatches) const;
    // "red or orange", "near #1e90ff".
    QString text() const;
};

QJsonValue toJson(const MediaRGB& color);
// A hex text or an object of "r", "g", "b" (missing or non-numbers count as 0, clamped); anything
// else throws JsonError.
MediaRGB mediaRGBFromJson(const QJsonValue& v);
QJsonValue toJson(const MediaSwatch& swatch);
// Fails only for a value that is not an object: a colour that does not read is black, a weight
// that does not read 0.
MediaSwatch mediaSwatchFromJson(const QJsonValue& v);

}  // namespace lumora
