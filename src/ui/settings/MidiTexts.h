#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "model/busking/MidiFeedbackOutput.h"

namespace lumora::midi_texts {

// "No keys or faders mapped yet.", "One key or fader mapped.", "12 keys and faders mapped."
QString buskingSummary(int mappings);

// The feedback rows: the outputs present now, then the saved ones that are not, each once.
struct FeedbackRowEntry {
    QString destination;
    bool connected = false;
    bool operator==(const FeedbackRowEntry&) const = default;
};
std::vector<FeedbackRowEntry> feedbackRows(const std::vector<QString>& present, const std::vector<MidiFeedbackOutput>& saved);

// The saved set-up after choosing a style for a destination: one entry per destination, none for
// "Off", the earlier exact-colours choice kept when none is given.
std::vector<MidiFeedbackOutput> withFeedbackStyle(std::vector<MidiFeedbackOutput> saved, MidiFeedbackStyle style,
                                                  std::optional<bool> exactColors, const QString& destination);

QString styleLabel(MidiFeedbackStyle style);
// The help under a feedback row for its style; empty for "Off".
QString styleHelp(MidiFeedbackStyle style);
QString lastHeard(const QString& message, const QString& did);
QString virtualDestination(const QString& name);
// The manual tempo from what was typed: clamped to 30 to 300; nothing when it is not a number.
std::optional<double> manualBpm(const QString& typed);
// The tempo as the field shows it; empty for one that is not a number.
QString bpmText(double bpm);

inline const QString triggersFooter = QStringLiteral(
    "Learn: click Learn, then press the pad, key, button or footswitch. A scene learns from its right-click menu in the Scenes list.");
inline const QString buskingFooter = QStringLiteral(
    "Play the lights from a keyboard or pad controller: keys and faders mapped to colors, levels, Flash, strobe, gobos, effects "
    "and the selection.");
inline const QString feedbackFooter = QStringLiteral(
    "Light a controller’s pads and buttons to match what they do: a color key in its color, bright while that color is up; a "
    "toggle bright while it’s on and dim while it’s off; the pad of the scene that’s up. Choose the controller’s output and how "
    "it takes color.");
inline const QString programTip = QStringLiteral("Program 1 is the first scene in the list. A learned trigger on the same program wins.");
inline const QString exactTip = QStringLiteral("Each color as it is, by SysEx, rather than the nearest of the controller’s 128");

}  // namespace lumora::midi_texts
