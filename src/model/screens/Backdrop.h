#pragma once

#include <array>
#include <compare>
#include <optional>
#include <vector>

#include <QJsonValue>
#include <QString>
#include <QUuid>

#include "model/json/Json.h"
#include "model/screens/ScreenEffect.h"
#include "model/screens/ScreenFit.h"
#include "model/screens/ScreenLayer.h"
#include "model/screens/ScreenMedia.h"

namespace lumora {

// One place that takes a backdrop: a canvas, or one area of it. A canvas of the form
// "output:" + output id keys the backdrop to an output instead (black between videos).
struct BackdropTarget {
    QString canvas;
    std::optional<QString> area;

    bool operator==(const BackdropTarget&) const = default;
    // By canvas; for one canvas the whole canvas first, then its areas by id.
    std::strong_ordering operator<=>(const BackdropTarget& o) const;
};

// How a backdrop takes its colours from the lights.
struct BackdropFollow {
    enum class Mode { color, gradient, tint };

    Mode mode = Mode::color;
    std::optional<QUuid> group;  // none: every fixture
    double amount = 0.5;         // 0 to 1, the tint's strength

    bool operator==(const BackdropFollow&) const = default;
};

// What one canvas or area shows while a look is up.
struct Backdrop {
    // The editor's choice of kind; never written to JSON.
    enum class Kind { color, gradient, media, input };

    QString canvas;
    std::optional<QString> area;
    ScreenMedia media;
    double opacity = 1;
    ScreenLayer::Blend blend = ScreenLayer::Blend::normal;
    ScreenFit fit = ScreenFit::fill;
    std::vector<ScreenEffect> effects;
    std::optional<BackdropFollow> follow;

    bool operator==(const Backdrop&) const = default;

    BackdropTarget target() const { return {canvas, area}; }

    // A deep blue, used wherever a backdrop must be made or a colour is missing.
    static constexpr ScreenColor defaultColor{0.08, 0.12, 0.55, 1};

    // The first backdrop of the list for the target, if any.
    static const Backdrop* find(const std::vector<Backdrop>& list, const BackdropTarget& target);
    // Replaces the target's backdrops by `backdrop` (or removes them), keeping the list sorted by target.
    static void setting(std::vector<Backdrop>& list, const std::optional<Backdrop>& backdrop, const BackdropTarget& target);
    static bool usesAsset(const std::vector<Backdrop>& list, const QString& hash);
    // The stops to start a gradient from; always at least two.
    std::vector<ScreenColor> gradientColors() const;
};

// The targets whose backdrops differ between two backdrop lists, sorted by target.
std::vector<BackdropTarget> changedBackdropTargets(const std::vector<Backdrop>& a, const std::vector<Backdrop>& b);

inline constexpr std::array<json::EnumName<Backdrop::Kind>, 4> backdropKindNames{{
    {Backdrop::Kind::color, "color"},
    {Backdrop::Kind::gradient, "gradient"},
    {Backdrop::Kind::media, "media"},
    {Backdrop::Kind::input, "input"},
}};

inline constexpr std::array<json::EnumName<BackdropFollow::Mode>, 3> backdropFollowModeNames{{
    {BackdropFollow::Mode::color, "color"},
    {BackdropFollow::Mode::gradient, "gradient"},
    {BackdropFollow::Mode::tint, "tint"},
}};

QJsonValue toJson(const BackdropTarget& t);
QJsonValue toJson(const BackdropFollow& f);
QJsonValue toJson(const Backdrop& b);
// Fails without a canvas text.
BackdropTarget backdropTargetFromJson(const QJsonValue& v);
// Fails only for a value that is not an object.
BackdropFollow backdropFollowFromJson(const QJsonValue& v);
// Fails without a canvas text or readable media; other keys take their defaults or are clamped.
Backdrop backdropFromJson(const QJsonValue& v);

}  // namespace lumora
