#include "model/screens/CropEdges.h"

#include <cmath>

#include <QJsonObject>

#include "model/json/JsonClamp.h"
#include "model/core/Numbers.h"

namespace lumora {

namespace {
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
    for (double* edge : {&left, &top, &right, &bottom})
        *edge = std::isfinite(*edge) ? num::clamp(*edge, 0, largestEdge) : 0;
    fitPair(left, right);
    fitPair(top, bottom);
}

bool FoundBars::shouldOffer(const std::optional<CropEdges>& current) const {
    if (dismissed || edges.isEmpty()) return false;
    const CropEdges now = current.value_or(CropEdges{});
    const auto near = [](double a, double b) { return std::abs(a - b) <= 0.004; };
    return !(near(now.left, edges.left) && near(now.top, edges.top) && near(now.right, edges.right) &&
             near(now.bottom, edges.bottom));
}

QJsonValue toJson(const CropEdges& c) {
    return QJsonObject{{"left", c.left}, {"top", c.top}, {"right", c.right}, {"bottom", c.bottom}};
}

QJsonValue toJson(const FoundBars& b) {
    return QJsonObject{{"edges", toJson(b.edges)}, {"sha256", b.sha256}, {"dismissed", b.dismissed}};
}

CropEdges cropEdgesFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    CropEdges read;
    read.left = json::forgiving(o, "left", read.left, json::toDouble);
    read.top = json::forgiving(o, "top", read.top, json::toDouble);
    read.right = json::forgiving(o, "right", read.right, json::toDouble);
    read.bottom = json::forgiving(o, "bottom", read.bottom, json::toDouble);
    CropEdges kept = read;
    kept.clamp();
    const std::pair<const char*, double CropEdges::*> edges[] = {
        {"left", &CropEdges::left}, {"top", &CropEdges::top}, {"right", &CropEdges::right}, {"bottom", &CropEdges::bottom}};
    for (const auto& [key, edge] : edges)
        if (kept.*edge != read.*edge) json::noteClamped(QString::fromLatin1(key), read.*edge, kept.*edge);
    return kept;
}

FoundBars foundBarsFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    FoundBars b;
    b.edges = json::forgiving(o, "edges", b.edges, cropEdgesFromJson);
    b.sha256 = json::forgiving(o, "sha256", b.sha256, json::toString);
    b.dismissed = json::forgiving(o, "dismissed", b.dismissed, json::toBool);
    return b;
}

}  // namespace lumora
