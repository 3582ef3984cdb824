#pragma once

#include <array>

#include <QJsonValue>
#include <QString>

namespace lumora {

// How to light the pads of one kind of controller.
enum class MidiFeedbackStyle { off, generic, apcMiniMK2, launchpadX, launchpadMiniMK3 };

inline constexpr std::array<MidiFeedbackStyle, 5> kMidiFeedbackStyles{
    MidiFeedbackStyle::off, MidiFeedbackStyle::generic, MidiFeedbackStyle::apcMiniMK2,
    MidiFeedbackStyle::launchpadX, MidiFeedbackStyle::launchpadMiniMK3};

// True for the styles whose pads take colours, the only ones `exactColors` changes.
bool hasColorPads(MidiFeedbackStyle style);

QJsonValue toJson(MidiFeedbackStyle style);
MidiFeedbackStyle midiFeedbackStyleFromJson(const QJsonValue& v);

// A MIDI output that gets pad-light feedback.
struct MidiFeedbackOutput {
    QString destination;  // the destination's name as the feedback port lists it
    MidiFeedbackStyle style = MidiFeedbackStyle::off;
    bool exactColors = false;  // exact RGB by system-exclusive messages instead of palette colours

    bool operator==(const MidiFeedbackOutput&) const = default;
};

QJsonValue toJson(const MidiFeedbackOutput& o);
MidiFeedbackOutput midiFeedbackOutputFromJson(const QJsonValue& v);

}  // namespace lumora
