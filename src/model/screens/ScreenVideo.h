#pragma once

#include <optional>

#include <QJsonValue>
#include <QString>

namespace lumora {

// The sound of a playing video.
struct ScreenVideoSound {
    double level = 0;  // dB, −60 to 0
    bool alongside = false;

    bool operator==(const ScreenVideoSound&) const = default;
};

// How a video layer plays.
struct ScreenVideoPlay {
    QString token;
    bool paused = false;
    std::optional<ScreenVideoSound> sound;

    bool operator==(const ScreenVideoPlay&) const = default;
};

// The part of a video file that plays, in seconds from the file's start, with its fades.
struct ScreenVideoTrim {
    double start = 0;
    std::optional<double> end;  // none: to the end of the file
    double fadeIn = 0;
    double fadeOut = 0;

    bool operator==(const ScreenVideoTrim&) const = default;

    // Holds the trim within sound values; every read passes through it.
    void clamp();
    ScreenVideoTrim clamped() const;
    // The trim fitted to a file of `duration` seconds; unchanged for a duration that is not a positive number.
    ScreenVideoTrim fitted(double duration) const;
    // The fade factor, 0 to 1, `t` seconds after the trimmed start of a trimmed length `length`.
    double fade(double t, double length) const;
};

QJsonValue toJson(const ScreenVideoSound& s);
QJsonValue toJson(const ScreenVideoPlay& p);
QJsonValue toJson(const ScreenVideoTrim& t);
// Each fails only for a value that is not an object.
ScreenVideoSound screenVideoSoundFromJson(const QJsonValue& v);
ScreenVideoPlay screenVideoPlayFromJson(const QJsonValue& v);
ScreenVideoTrim screenVideoTrimFromJson(const QJsonValue& v);

}  // namespace lumora
