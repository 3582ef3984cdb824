/*
 * Carries screen layers, with their transforms and time windows, to and from JSON, and keeps crops
 * within limits. Reading a transform takes its crops as they come; the limits are applied later,
 * either by the crop editor's pair of functions or by the cleaning that keeps a given share
 * visible. A layer's opacity and a window's fade, by contrast, are put in range while they are
 * read.
 */
#include "model/screens/ScreenLayer.h"

#include <cmath>

#include <QJsonObject>

#include "model/json/JsonClamp.h"
#include "model/core/Numbers.h"
#include "model/screens/ScreensLenient.h"

namespace lumora {

namespace {

// A pair of opposite crops scaled down together so that they leave `room`.
void fitPair(double& a, double& b, double room) {
    // Scaling both by one factor keeps their proportion: 0.5 and 0.3 with a room of 0.4 give a
    // factor of 0.5, so 0.25 and 0.15. The caller passes crops and room of 0 or more, so the sum
    // divided by is above 0.
    if (a + b > room) {
        const double k = room / (a + b);
        a *= k;
        b *= k;
    }
}

}  // namespace

// Works on a copy and touches only the crops. Each crop is cleaned by itself first, because the
// pairwise scaling needs finite values that are not negative.
ScreenTransform ScreenTransform::clampedCrops(double keep) const {
    ScreenTransform t = *this;
    for (double* crop : {&t.cropLeft, &t.cropTop, &t.cropRight, &t.cropBottom})
        *crop = std::isfinite(*crop) ? num::clamp(*crop, 0, 0.5) : 0;
    const double room = 1 - keep;
    // A `keep` above 1 cannot be met by any crop, so all are removed; a NaN fails this test too
    // and ends the same way. A `keep` of exactly 1 leaves a room of 0, which scales every crop to
    // 0.
    if (room >= 0) {
        fitPair(t.cropLeft, t.cropRight, room);
        fitPair(t.cropTop, t.cropBottom, room);
    } else {
        t.cropLeft = t.cropTop = t.cropRight = t.cropBottom = 0;
    }
    return t;
}

std::optional<ScreenTransform> cropTransform(const std::optional<ScreenTransform>& base, CropEdges edges) {
    // The edges came by value, so this changes only the local copy. It has to come before the
    // comparison with the identity, which should see the crops as they will be stored.
    edges.clamp();
    ScreenTransform t = base.value_or(ScreenTransform());
    t.cropLeft = edges.left;
    t.cropTop = edges.top;
    t.cropRight = edges.right;
    t.cropBottom = edges.bottom;
    // Clearing the crops of an otherwise untouched transform gives none, while one that also moves
    // or scales the picture is kept with crops of 0.
    if (t == ScreenTransform()) return std::nullopt;
    return t;
}

CropEdges cropEdges(const std::optional<ScreenTransform>& transform) {
    CropEdges edges;
    if (transform) edges = {transform->cropLeft, transform->cropTop, transform->cropRight, transform->cropBottom};
    // Stored crops may lie outside the editor's limits, as reading does not clamp them.
    edges.clamp();
    return edges;
}

QJsonValue toJson(const ScreenTransform& t) {
    return QJsonObject{{"offsetX", t.offsetX},   {"offsetY", t.offsetY}, {"scale", t.scale},
                       {"rotation", t.rotation}, {"cropLeft", t.cropLeft}, {"cropTop", t.cropTop},
                       {"cropRight", t.cropRight}, {"cropBottom", t.cropBottom}};
}

QJsonValue toJson(const ScreenWindow& w) {
    QJsonObject o{{"fade", w.fade}};
    json::putOptional(o, "from", w.from, [](double d) { return QJsonValue(d); });
    json::putOptional(o, "until", w.until, [](double d) { return QJsonValue(d); });
    return o;
}

QJsonValue toJson(const ScreenLayer& l) {
    QJsonObject o{
        {"id", l.id},
        {"canvas", l.canvas},
        {"media", toJson(l.media)},
        {"opacity", l.opacity},
        {"blend", json::enumToJson(l.blend, screenBlendNames)},
        {"fit", json::enumToJson(l.fit, screenFitNames)},
        {"effects", json::writeList(l.effects, [](const ScreenEffect& e) { return toJson(e); })},
    };
    json::putOptional(o, "area", l.area, [](const QString& a) { return QJsonValue(a); });
    json::putOptional(o, "transform", l.transform, [](const ScreenTransform& t) { return toJson(t); });
    // The optional parts are added after the fixed keys, each with its own writer.
    json::putOptional(o, "role", l.role, [](ScreenLayer::Role r) { return json::enumToJson(r, screenRoleNames); });
    json::putOptional(o, "window", l.window, [](const ScreenWindow& w) { return toJson(w); });
    return o;
}

ScreenTransform screenTransformFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    ScreenTransform t;
    t.offsetX = json::forgiving(o, "offsetX", t.offsetX, json::toDouble);
    t.offsetY = json::forgiving(o, "offsetY", t.offsetY, json::toDouble);
    t.scale = json::forgiving(o, "scale", t.scale, json::toDouble);
    t.rotation = json::forgiving(o, "rotation", t.rotation, json::toDouble);
    // Crops are taken as read here; code that needs them within limits goes through clampedCrops
    // or cropEdges.
    t.cropLeft = json::forgiving(o, "cropLeft", t.cropLeft, json::toDouble);
    t.cropTop = json::forgiving(o, "cropTop", t.cropTop, json::toDouble);
    t.cropRight = json::forgiving(o, "cropRight", t.cropRight, json::toDouble);
    t.cropBottom = json::forgiving(o, "cropBottom", t.cropBottom, json::toDouble);
    return t;
}

ScreenWindow screenWindowFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    ScreenWindow w;
    w.from = json::optionalForgiving(o, "from", json::toDouble);
    w.until = json::optionalForgiving(o, "until", json::toDouble);
    w.fade = json::forgiving(o, "fade", w.fade, json::toDouble);
    // The negation catches NaN, infinities and negative lengths alike. The note is made before the
    // overwrite so that it can still report the value that was read.
    if (!(std::isfinite(w.fade) && w.fade >= 0)) {
        json::noteClamped("fade", w.fade, 0);
        w.fade = 0;
    }
    return w;
}

ScreenLayer screenLayerFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    ScreenLayer l;
    // A layer cannot be placed or drawn without its id, canvas and media, so these three are
    // required, while the other keys have something to fall back on.
    l.id = json::required(o, "id", json::toString);
    l.canvas = json::required(o, "canvas", json::toString);
    l.area = json::optionalForgiving(o, "area", json::toString);
    l.media = json::required(o, "media", screenMediaFromJson);
    l.opacity = json::clampedNumber(o, "opacity", l.opacity, 0, 1);
    l.blend = json::forgivingEnum(o, "blend", screenBlendNames, ScreenLayer::Blend::normal);
    // Missing means fill; a present word that is no fit reads as fit.
    if (json::has(o, "fit")) l.fit = json::forgivingEnum(o, "fit", screenFitNames, ScreenFit::fit);
    l.transform = json::optionalForgiving(o, "transform", screenTransformFromJson);
    // An effect of an unknown kind fails to read, hence the lenient list for the chain.
    l.effects = decodeLenientList(o, "effects", screenEffectFromJson);
    // Unlike the blend, a role has no neutral word to fall back on, so it is optional instead.
    l.role = json::optionalForgiving(o, "role", [](const QJsonValue& r) { return json::enumFromJson(r, screenRoleNames); });
    l.window = json::optionalForgiving(o, "window", screenWindowFromJson);
    return l;
}

}  // namespace lumora
