/*
 * Handles a crop given as four shares of a picture's sides: limits it, turns it into rectangles,
 * pixels and text, and reads and writes it as JSON. clamp sets the limits that the other methods
 * build on, so edges changed by hand should pass through it before they are used; snapped and
 * cropEdgesFromJson call it themselves. Detected bars are held as such edges too, and shouldOffer
 * compares them with the crop in use.
 */
#include "model/screens/CropEdges.h"

#include <cmath>

#include <QJsonObject>
#include <QStringList>

#include "model/json/JsonClamp.h"
#include "model/core/Numbers.h"

namespace lumora {

namespace {
// Shrinks both edges by one factor, so their ratio stays and at least smallestKept of the side
// remains. If the room were 0.9, edges of 0.8 and 0.4 would be scaled by 0.75 to 0.6 and 0.3.
void fitPair(double& a, double& b) {
    const double room = 1 - CropEdges::smallestKept;
    if (a + b > room) {
        const double k = room / (a + b);
        a *= k;
        b *= k;
    }
}
}  // namespace

void CropEdges::clamp() {
    // NaN and infinity become 0, no crop, rather than the largest edge. This has to run before
    // fitPair, where a NaN would slip past the comparison.
    for (double* edge : {&left, &top, &right, &bottom})
        *edge = std::isfinite(*edge) ? num::clamp(*edge, 0, largestEdge) : 0;
    fitPair(left, right);
    fitPair(top, bottom);
}

std::optional<CropEdges> CropEdges::nonEmpty() const {
    if (isEmpty()) return std::nullopt;
    return *this;
}

QRectF CropEdges::rect(double w, double h) const {
    return {w * left, h * top, keptWidth() * w, keptHeight() * h};
}

// The negated tests also catch NaN, so a picture without a proper size has no aspect instead of a
// division by zero.
std::optional<double> CropEdges::aspect(double w, double h) const {
    const QRectF r = rect(w, h);
    if (!(r.width() > 0) || !(r.height() > 0)) return std::nullopt;
    return r.width() / r.height();
}

// Right and bottom are counted inwards from their own sides and are not coordinates. Each edge is
// rounded by itself: 0.13 of 1920 is 249.6 and becomes 250.
CropEdges::Pixels CropEdges::pixels(qint64 width, qint64 height) const {
    // std::round rounds halves away from zero; the edges are clamped, so the products are small.
    const auto px = [](double share, qint64 side) { return qint64(std::round(share * double(side))); };
    return {px(left, width), px(top, height), px(right, width), px(bottom, height)};
}

// Moves the edges onto whole pixels: 0.13 of 1920 becomes 250 pixels, then 250 / 1920, about
// 0.1302. Without a known size the edges stay as they are, which also avoids dividing by zero.
CropEdges CropEdges::snapped(qint64 width, qint64 height) const {
    if (width <= 0 || height <= 0) return *this;
    const Pixels p = pixels(width, height);
    CropEdges c{double(p.left) / double(width), double(p.top) / double(height), double(p.right) / double(width),
                double(p.bottom) / double(height)};
    // Rounding up can carry an edge past its limit, above all on tiny pictures. An edge cut back
    // here may then no longer fall on a whole pixel.
    c.clamp();
    return c;
}

bool CropEdges::isClose(const CropEdges& other, double within) const {
    return std::abs(left - other.left) <= within && std::abs(top - other.top) <= within &&
           std::abs(right - other.right) <= within && std::abs(bottom - other.bottom) <= within;
}

// Needs both sides of the picture for pixels; otherwise it gives percentages, with one decimal
// below 10: 0.05 gives "5.0%" and 0.125 gives "13%".
QString CropEdges::description(qint64 width, qint64 height) const {
    if (isEmpty()) return QStringLiteral("None");
    const bool inPixels = width >= 1 && height >= 1;
    const Pixels p = inPixels ? pixels(width, height) : Pixels{};
    const auto amount = [&](double share, qint64 px) {
        if (inPixels) return QStringLiteral("%1 px").arg(px);
        const double percent = share * 100;
        if (percent < 10) return QString::asprintf("%.1f%%", percent);
        return QStringLiteral("%1%").arg(qint64(std::round(percent)));
    };
    QStringList parts;
    // Nearly equal opposite edges share one entry that shows the top's amount: 0.131 and 0.130 of
    // 1080 are 141 and 140 pixels and read "Top and bottom 141 px". The sides below do the same
    // with the left amount.
    if (top > 0 && bottom > 0 && std::abs(top - bottom) < 0.002) {
        parts << QStringLiteral("top and bottom ") + amount(top, p.top);
    } else {
        if (top > 0) parts << QStringLiteral("top ") + amount(top, p.top);
        if (bottom > 0) parts << QStringLiteral("bottom ") + amount(bottom, p.bottom);
    }
    if (left > 0 && right > 0 && std::abs(left - right) < 0.002) {
        parts << QStringLiteral("sides ") + amount(left, p.left);
    } else {
        if (left > 0) parts << QStringLiteral("left ") + amount(left, p.left);
        if (right > 0) parts << QStringLiteral("right ") + amount(right, p.right);
    }
    QString text = parts.join(QStringLiteral(", "));
    // The parts are in lower case because each of them may come first; the test keeps the index
    // off an empty text.
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    return text;
}

bool FoundBars::shouldOffer(const std::optional<CropEdges>& current) const {
    if (dismissed || edges.isEmpty()) return false;
    // Having no crop is compared as a default CropEdges. The tolerance holds for each edge: a crop
    // at 0.130 is close enough to a bar found at 0.133, so nothing is offered.
    return !current.value_or(CropEdges{}).isClose(edges, 0.004);
}

QJsonValue toJson(const CropEdges& c) {
    return QJsonObject{{"left", c.left}, {"top", c.top}, {"right", c.right}, {"bottom", c.bottom}};
}

QJsonValue toJson(const FoundBars& b) {
    return QJsonObject{{"edges", toJson(b.edges)}, {"sha256", b.sha256}, {"dismissed", b.dismissed}};
}

// Reads the raw numbers, clamps a copy and reports each edge that differs. When a pair is too
// large together, both of its edges shrink and both are reported, even if each was in range alone.
CropEdges cropEdgesFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    CropEdges read;
    read.left = json::forgiving(o, "left", read.left, json::toDouble);
    read.top = json::forgiving(o, "top", read.top, json::toDouble);
    read.right = json::forgiving(o, "right", read.right, json::toDouble);
    read.bottom = json::forgiving(o, "bottom", read.bottom, json::toDouble);
    CropEdges kept = read;
    kept.clamp();
    // Pairing the key with a member pointer lets one loop compare the same edge in both copies.
    const std::pair<const char*, double CropEdges::*> edges[] = {
        {"left", &CropEdges::left}, {"top", &CropEdges::top}, {"right", &CropEdges::right}, {"bottom", &CropEdges::bottom}};
    for (const auto& [key, edge] : edges)
        if (kept.*edge != read.*edge) json::noteClamped(QString::fromLatin1(key), read.*edge, kept.*edge);
    return kept;
}

FoundBars foundBarsFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    FoundBars b;
    // Edges that fail to read, for instance because they aren't an object, fall back to the
    // default without losing the other two keys.
    b.edges = json::forgiving(o, "edges", b.edges, cropEdgesFromJson);
    b.sha256 = json::forgiving(o, "sha256", b.sha256, json::toString);
    b.dismissed = json::forgiving(o, "dismissed", b.dismissed, json::toBool);
    return b;
}

}  // namespace lumora
