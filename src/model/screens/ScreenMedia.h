#pragma once

#include <array>
#include <optional>
#include <vector>

#include <QJsonValue>
#include <QString>

#include "model/json/Json.h"
#include "model/screens/ScreenColor.h"
#include "model/screens/ScreenText.h"
#include "model/screens/ScreenVideo.h"

namespace lumora {

// What a layer or backdrop shows; `kind` decides which of the other fields matter.
struct ScreenMedia {
    enum class Kind { color, gradient, image, video, input, text, canvas };
    enum class Playback { loop, once, holdLast };

    Kind kind = Kind::color;
    std::optional<ScreenColor> color;
    std::optional<std::vector<ScreenColor>> colors;  // a gradient's stops in order
    std::optional<double> angle;                     // a gradient's direction in degrees
    std::optional<QString> asset;                    // the media file's SHA-256
    std::optional<Playback> playback;
    std::optional<ScreenVideoPlay> play;
    std::optional<ScreenVideoTrim> trim;
    std::optional<QString> input;   // a live input's id
    std::optional<ScreenText> text;
    std::optional<QString> canvas;  // the canvas whose picture this shows

    bool operator==(const ScreenMedia&) const = default;

    static ScreenMedia colorMedia(const ScreenColor& c);
    static ScreenMedia gradientMedia(std::vector<ScreenColor> stops, double angle);
    static ScreenMedia imageMedia(const QString& asset);
    static ScreenMedia inputMedia(const QString& input);
};

inline constexpr std::array<json::EnumName<ScreenMedia::Kind>, 7> screenMediaKindNames{{
    {ScreenMedia::Kind::color, "color"},
    {ScreenMedia::Kind::gradient, "gradient"},
    {ScreenMedia::Kind::image, "image"},
    {ScreenMedia::Kind::video, "video"},
    {ScreenMedia::Kind::input, "input"},
    {ScreenMedia::Kind::text, "text"},
    {ScreenMedia::Kind::canvas, "canvas"},
}};

inline constexpr std::array<json::EnumName<ScreenMedia::Playback>, 3> screenPlaybackNames{{
    {ScreenMedia::Playback::loop, "loop"},
    {ScreenMedia::Playback::once, "once"},
    {ScreenMedia::Playback::holdLast, "holdLast"},
}};

QJsonValue toJson(const ScreenMedia& m);
// Strict: an unknown kind or a present key of the wrong type fails the whole media.
ScreenMedia screenMediaFromJson(const QJsonValue& v);

}  // namespace lumora
