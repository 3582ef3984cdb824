#pragma once

#include <array>
#include <optional>
#include <vector>

#include <QJsonValue>
#include <QString>

#include "model/json/Json.h"
#include "model/screens/CropEdges.h"
#include "model/screens/ScreenEffect.h"
#include "model/screens/ScreenFit.h"
#include "model/screens/ScreenMedia.h"

namespace lumora {

// A move, scale, turn and crop of a layer's picture; crops are shares of its width or height.
struct ScreenTransform {
    double offsetX = 0;
    double offsetY = 0;
    double scale = 1;
    double rotation = 0;
    double cropLeft = 0;
    double cropTop = 0;
    double cropRight = 0;
    double cropBottom = 0;

    bool operator==(const ScreenTransform&) const = default;

    // The transform with its crops cleaned so that at least `keep` of each side stays visible.
    ScreenTransform clampedCrops(double keep) const;
};

// The time span in which a layer shows.
struct ScreenWindow {
    std::optional<double> from;
    std::optional<double> until;
    double fade = 0;

    bool operator==(const ScreenWindow&) const = default;
};

// One layer of a screen look, drawn over the layers before it.
struct ScreenLayer {
    enum class Blend { normal, add, multiply, screen };
    enum class Role { words, lowerThird, video, surround };

    QString id;
    QString canvas;
    std::optional<QString> area;
    ScreenMedia media;
    double opacity = 1;
    Blend blend = Blend::normal;
    ScreenFit fit = ScreenFit::fill;
    std::optional<ScreenTransform> transform;
    std::vector<ScreenEffect> effects;
    std::optional<Role> role;
    std::optional<ScreenWindow> window;

    bool operator==(const ScreenLayer&) const = default;
};

inline constexpr std::array<json::EnumName<ScreenLayer::Blend>, 4> screenBlendNames{{
    {ScreenLayer::Blend::normal, "normal"},
    {ScreenLayer::Blend::add, "add"},
    {ScreenLayer::Blend::multiply, "multiply"},
    {ScreenLayer::Blend::screen, "screen"},
}};

inline constexpr std::array<json::EnumName<ScreenLayer::Role>, 4> screenRoleNames{{
    {ScreenLayer::Role::words, "words"},
    {ScreenLayer::Role::lowerThird, "lowerThird"},
    {ScreenLayer::Role::video, "video"},
    {ScreenLayer::Role::surround, "surround"},
}};

// The transform (the identity when none) with its crops set to `edges`, held within the crop
// editor's limits; none when the result is the identity.
std::optional<ScreenTransform> cropTransform(const std::optional<ScreenTransform>& base, CropEdges edges);
// The crops of a transform (none: all 0) within the same limits.
CropEdges cropEdges(const std::optional<ScreenTransform>& transform);

QJsonValue toJson(const ScreenTransform& t);
QJsonValue toJson(const ScreenWindow& w);
QJsonValue toJson(const ScreenLayer& l);
// Transform and window fail only for a value that is not an object.
ScreenTransform screenTransformFromJson(const QJsonValue& v);
ScreenWindow screenWindowFromJson(const QJsonValue& v);
// Fails without a readable id, canvas or media.
ScreenLayer screenLayerFromJson(const QJsonValue& v);

}  // namespace lumora
