/*
 * Finds the main colours of a set of samples and answers whether they fit a wanted colour. Samples
 * are grouped by distance in Lab, where distances follow the eye better than in RGB, and each
 * group becomes a swatch with its mean colour and its share of the samples. A target then adds up
 * the shares of the swatches that fit one of its names, judged by hue, saturation and value, or
 * that lie near its own colour in Lab. The same samples give the same swatches on every call, as
 * the draws start from a fixed state and ties have a set order.
 */
#include "model/media/MediaColors.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>

#include <QJsonObject>
#include <QStringList>

#include "model/core/Numbers.h"
#include "model/json/Json.h"

namespace lumora {

namespace {

// 0.5 gives 127.5 and so 128, written as 80 in hex.
int byteOf(double component) {
    // Half away from zero; producers keep components within 0...1.
    return int(num::clampToInt(std::round(num::clamp(component, 0, 1) * 255), 0, 255));
}

// Undoes the sRGB curve, so that the weighted sums in lab() work on linear light. Both branches
// keep 0 at 0, and 1 stays 1.
double linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// The cube root of the Lab formula, with a straight line near zero where the root would be too
// steep. For black, t is 0 and the result 16 / 116, which makes the lightness in lab() come out as
// 0.
double labF(double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; }

// Leaves out the root, as comparing squares gives the same order. A limit held against it has to
// be squared too.
double squaredLab(const MediaRGB::Lab& p, const MediaRGB::Lab& q) {
    const double dl = p.l - q.l, da = p.a - q.a, db = p.b - q.b;
    return dl * dl + da * da + db * db;
}

// SplitMix64 with a fixed start, so the seeding draws the same numbers every call.
struct SwatchDraws {
    uint64_t state = 0x9E3779B97F4A7C15ull;
    uint64_t next() {
        state += 0x9E3779B97F4A7C15ull;
        uint64_t z = state;
        // The shifts fold high bits into the low ones, which matter here because the caller takes
        // a remainder. The products wrap at 2^64, as unsigned arithmetic is defined to do.
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
};

// A missing component or one that is no number reads as 0, and 1.7 reads as 1.
double componentFromJson(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? num::clamp(v.toDouble(), 0, 1) : 0;
}

}  // namespace

QString MediaRGB::hex() const { return QString::asprintf("#%02x%02x%02x", byteOf(r), byteOf(g), byteOf(b)); }

// Takes six hex digits or the short form of three, with or without "#" and with blanks around it.
// The short "#f80" becomes "ff8800", so red is 1, green 136 / 255 and blue 0.
std::optional<MediaRGB> MediaRGB::fromHex(const QString& text) {
    QString t = text.trimmed();
    if (t.startsWith(u'#')) t.remove(0, 1);
    if (t.size() == 3) {
        const QChar doubled[6] = {t[0], t[0], t[1], t[1], t[2], t[2]};
        t = QString(doubled, 6);
    }
    if (t.size() != 6) return std::nullopt;
    // Each character is checked first, because toUInt would also take forms such as a leading plus
    // sign. Characters outside ASCII are passed as 0, which is no hex digit, since isxdigit is
    // defined only for the range of unsigned char.
    for (const QChar c : t)
        if (!std::isxdigit(c.unicode() < 128 ? int(c.unicode()) : 0)) return std::nullopt;
    bool ok = false;
    const uint value = t.toUInt(&ok, 16);
    if (!ok) return std::nullopt;
    return MediaRGB{((value >> 16) & 0xff) / 255.0, ((value >> 8) & 0xff) / 255.0, (value & 0xff) / 255.0};
}

MediaRGB::HSV MediaRGB::hsv() const {
    const double v = std::max({r, g, b});
    const double c = v - std::min({r, g, b});
    HSV out;
    out.v = v;
    // Black has no brightest part to divide by, so its saturation is set to 0.
    out.s = v == 0 ? 0 : c / v;
    // A grey has no spread between its components and so no hue, and the division by c is left
    // out.
    if (c > 0) {
        double h;
        // Comparing doubles for equality holds here, as v is a copy of one of the three. Red as
        // the largest part can give a negative angle: (1, 0, 0.5) gives -30, which becomes 330
        // below.
        if (v == r) h = 60 * std::fmod((g - b) / c, 6.0);
        else if (v == g) h = 60 * ((b - r) / c + 2);
        else h = 60 * ((r - g) / c + 4);
        if (h < 0) h += 360;
        out.h = h;
    }
    return out;
}

MediaRGB::Lab MediaRGB::lab() const {
    const double R = linear(r), G = linear(g), B = linear(b);
    // Each row is divided by the white point's value, so white gives about 1 in all three, and
    // with that a lightness of 100 and a and b near 0.
    const double X = (0.4124 * R + 0.3576 * G + 0.1805 * B) / 0.95047;
    const double Y = 0.2126 * R + 0.7152 * G + 0.0722 * B;
    const double Z = (0.0193 * R + 0.1192 * G + 0.9505 * B) / 1.08883;
    const double fx = labF(X), fy = labF(Y), fz = labF(Z);
    return Lab{116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

double MediaRGB::distance(const MediaRGB& other) const { return std::sqrt(squaredLab(lab(), other.lab())); }

namespace {
// Indexed by the enumerator's value, so the order must be that of MediaColorName. Both directions
// of the conversion read this table.
constexpr std::array<const char*, 12> colorNameTexts{"red",    "orange", "yellow", "green", "teal",  "blue",
                                                     "purple", "pink",   "brown",  "black", "white", "gray"};
}

QString rawText(MediaColorName name) { return QString::fromLatin1(colorNameTexts[size_t(name)]); }

std::optional<MediaColorName> mediaColorNameFromText(const QString& text) {
    for (const MediaColorName name : allMediaColorNames)
        if (text == QLatin1String(colorNameTexts[size_t(name)])) return name;
    return std::nullopt;
}

// The eight hue names split the circle without gaps, so a chromatic colour fits exactly one of
// them. Brown lies across red and orange: (0.4, 0.2, 0.1) has hue 20, saturation 0.75 and value
// 0.4, and is both brown and orange. A pale colour can fit no name, such as one with saturation
// 0.17 and value 0.5.
bool contains(MediaColorName name, const MediaRGB& color) {
    const auto [h, s, v] = color.hsv();
    const bool chromatic = v >= 0.16 && s >= 0.2;
    switch (name) {
    case MediaColorName::black: return v < 0.16;
    case MediaColorName::white: return v > 0.85 && s < 0.12;
    case MediaColorName::gray: return v >= 0.16 && v <= 0.85 && s < 0.15;
    case MediaColorName::brown: return v >= 0.16 && v < 0.6 && s >= 0.3 && h >= 10 && h < 45;
    // Red lies across the zero of the circle, hence two ranges joined by "or".
    case MediaColorName::red: return chromatic && (h < 15 || h >= 345);
    case MediaColorName::orange: return chromatic && h >= 15 && h < 45;
    case MediaColorName::yellow: return chromatic && h >= 45 && h < 70;
    case MediaColorName::green: return chromatic && h >= 70 && h < 165;
    case MediaColorName::teal: return chromatic && h >= 165 && h < 195;
    case MediaColorName::blue: return chromatic && h >= 195 && h < 255;
    case MediaColorName::purple: return chromatic && h >= 255 && h < 290;
    case MediaColorName::pink: return chromatic && h >= 290 && h < 345;
    }
    return false;
}

void orderSwatches(std::vector<MediaSwatch>& swatches) {
    std::stable_sort(swatches.begin(), swatches.end(), [](const MediaSwatch& a, const MediaSwatch& b) {
        // Heaviest first. Equal weights go by their hex text, so the order does not hang on how
        // the groups were found.
        if (a.weight != b.weight) return a.weight > b.weight;
        return a.color.hex() < b.color.hex();
    });
}

// Clusters the samples with k-means: spread-out starting centres, then up to `rounds` passes of
// assigning and averaging, then merging and dropping small groups. `count` is an upper limit, and
// fewer swatches may come back. With no rounds, all samples stay in the first group and give one
// swatch of their mean.
std::vector<MediaSwatch> extractSwatches(const std::vector<MediaRGB>& samples, int count, int rounds) {
    if (samples.empty() || count < 1) return {};
    const size_t n = samples.size();
    std::vector<MediaRGB::Lab> points(n);
    for (size_t i = 0; i < n; ++i) points[i] = samples[i].lab();

    // The middle sample is the first centre, so no draw is spent on it.
    std::vector<MediaRGB::Lab> centres{points[n / 2]};
    // Holds each sample's squared distance to its closest centre, the weight with which it is
    // drawn as the next one.
    std::vector<double> nearest(n);
    for (size_t i = 0; i < n; ++i) nearest[i] = squaredLab(points[i], centres[0]);
    SwatchDraws draws;
    while (int(centres.size()) < count) {
        double sum = 0;
        for (const double d : nearest) sum += d;
        // Practically every sample lies on a centre already, so another would only repeat one.
        if (sum <= 1e-9) break;
        const double u = double(draws.next() % 1000000) / 1000000.0;
        double t = u * sum;
        // Taken when rounding leaves t just above zero after the last sample.
        size_t chosen = n - 1;
        for (size_t i = 0; i < n; ++i) {
            // Walks along the weights until the drawn amount is used up. With weights 0, 30 and 10
            // and u at 0.5, t starts at 20, stays 20 after the first and falls to -10 at the
            // second, which is chosen.
            t -= nearest[i];
            if (t <= 0) {
                chosen = i;
                break;
            }
        }
        centres.push_back(points[chosen]);
        // Only the new centre can bring a sample closer, so the older ones need no second look.
        for (size_t i = 0; i < n; ++i) nearest[i] = std::min(nearest[i], squaredLab(points[i], points[chosen]));
    }

    const size_t k = centres.size();
    std::vector<size_t> assigned(n, 0);
    for (int round = 0; round < rounds; ++round) {
        bool changed = false;
        for (size_t i = 0; i < n; ++i) {
            size_t best = 0;
            double bestDistance = squaredLab(points[i], centres[0]);
            for (size_t c = 1; c < k; ++c) {
                const double d = squaredLab(points[i], centres[c]);
                // Strictly less, so a tie goes to the centre with the lower index.
                if (d < bestDistance) {
                    bestDistance = d;
                    best = c;
                }
            }
            if (assigned[i] != best) changed = true;
            assigned[i] = best;
        }
        std::vector<MediaRGB::Lab> sums(k);
        std::vector<size_t> counts(k, 0);
        for (size_t i = 0; i < n; ++i) {
            auto& s = sums[assigned[i]];
            s.l += points[i].l;
            s.a += points[i].a;
            s.b += points[i].b;
            ++counts[assigned[i]];
        }
        // A centre that got no samples stays where it is, as there is nothing to average and the
        // count would divide by zero.
        for (size_t c = 0; c < k; ++c)
            if (counts[c] > 0)
                centres[c] = {sums[c].l / double(counts[c]), sums[c].a / double(counts[c]), sums[c].b / double(counts[c])};
        if (!changed) break;
    }

    struct Cluster {
        MediaRGB::Lab centre;
        MediaRGB sum;
        size_t number = 0;
    };
    std::vector<Cluster> clusters(k);
    for (size_t c = 0; c < k; ++c) clusters[c].centre = centres[c];
    // Sums the samples' own RGB, so the swatch colour is a mean in RGB and no way back from Lab is
    // needed.
    for (size_t i = 0; i < n; ++i) {
        Cluster& c = clusters[assigned[i]];
        c.sum.r += samples[i].r;
        c.sum.g += samples[i].g;
        c.sum.b += samples[i].b;
        ++c.number;
    }
    std::vector<Cluster> kept;
    for (const Cluster& c : clusters) {
        if (c.number == 0) continue;
        // 100 is a squared distance, so groups whose centres lie less than 10 apart become one.
        // The kept centre does not move when it takes in another, so later groups are measured
        // against the first one's place.
        auto into = std::find_if(kept.begin(), kept.end(),
                                 [&](const Cluster& k2) { return squaredLab(k2.centre, c.centre) < 100; });
        if (into == kept.end()) {
            kept.push_back(c);
        } else {
            into->sum.r += c.sum.r;
            into->sum.g += c.sum.g;
            into->sum.b += c.sum.b;
            into->number += c.number;
        }
    }
    std::vector<MediaSwatch> out;
    for (const Cluster& c : kept) {
        const double number = double(c.number);
        const double weight = number / double(n);
        // Groups under two percent are left out and the rest not scaled up, so the weights may add
        // up to less than 1. Of 200 samples, a group of 3 is dropped and one of 4 stays.
        if (weight < 0.02) continue;
        out.push_back({MediaRGB{num::clamp(c.sum.r / number, 0, 1), num::clamp(c.sum.g / number, 0, 1),
                                num::clamp(c.sum.b / number, 0, 1)},
                       weight});
    }
    orderSwatches(out);
    return out;
}

MediaColorTarget MediaColorTarget::fromNames(std::vector<MediaColorName> names, double minShare) {
    // The tolerance of 25 plays no part in match while there is no rgb.
    return MediaColorTarget{std::move(names), std::nullopt, 25, minShare};
}

MediaColorTarget MediaColorTarget::near(MediaRGB rgb, double tolerance, double minShare) {
    return MediaColorTarget{{}, rgb, tolerance, minShare};
}

// Gives the matching share from 0 to 1; minShare is not applied here. A swatch counts once even if
// it fits several names. Red at 0.5 and blue at 0.3 give 0.8 for a target of both, and a target
// with neither names nor rgb gives 0.
double MediaColorTarget::match(const std::vector<MediaSwatch>& swatches) const {
    double share = 0;
    for (const MediaSwatch& s : swatches) {
        bool matches = std::any_of(names.begin(), names.end(), [&](MediaColorName n) { return contains(n, s.color); });
        if (!matches && rgb) matches = tolerance >= s.color.distance(*rgb);
        if (matches) share += s.weight;
    }
    // Rounding, or weights read from JSON, can take the sum past 1.
    return std::min(share, 1.0);
}

// Reads like "red or near #ff8000", and is empty for a target that names nothing.
QString MediaColorTarget::text() const {
    QStringList parts;
    for (const MediaColorName n : names) parts << rawText(n);
    if (rgb) parts << QStringLiteral("near ") + rgb->hex();
    return parts.join(QStringLiteral(" or "));
}

// Components go out as numbers and not as hex, which would round them to bytes.
QJsonValue toJson(const MediaRGB& color) { return QJsonObject{{"r", color.r}, {"g", color.g}, {"b", color.b}}; }

// Takes a hex text or an object of components. An object is never refused: missing components read
// as 0, so an empty one is black.
MediaRGB mediaRGBFromJson(const QJsonValue& v) {
    if (v.isString()) {
        if (const auto c = MediaRGB::fromHex(v.toString())) return *c;
        json::fail(QStringLiteral("is not a colour"));
    }
    if (!v.isObject()) json::fail(QStringLiteral("is not a colour"));
    const QJsonObject o = v.toObject();
    return MediaRGB{componentFromJson(o, "r"), componentFromJson(o, "g"), componentFromJson(o, "b")};
}

QJsonValue toJson(const MediaSwatch& swatch) {
    return QJsonObject{{"color", toJson(swatch.color)}, {"weight", swatch.weight}};
}

MediaSwatch mediaSwatchFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    MediaSwatch s;
    // Colour and weight each have a fallback of their own, so a bad one does not take the other
    // with it. The weight is not brought into 0 to 1 here.
    s.color = json::forgiving(o, "color", MediaRGB{}, mediaRGBFromJson);
    s.weight = json::forgiving(o, "weight", 0.0, json::toDouble);
    return s;
}

}  // namespace lumora
