#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <QString>

#include "midi/MidiLight.h"
#include "model/busking/MidiFeedbackOutput.h"
#include "model/busking/MidiMessage.h"

namespace lumora {

using MidiBytes = std::vector<uint8_t>;

// Whether the style has a light for that message.
bool canShow(MidiFeedbackStyle style, const MidiMessage& message);
// Every message the style can light, in the controller's own order (empty for off and generic).
std::vector<MidiMessage> padsOf(MidiFeedbackStyle style);
// The bytes that make one pad show a light (or go dark, without one); empty when the style cannot
// light that message.
std::vector<MidiBytes> padMessages(MidiFeedbackStyle style, const MidiMessage& message,
                                   const std::optional<MidiLight>& light, bool exactColors);

// The six bytes that open a Launchpad system-exclusive message; empty for other styles.
MidiBytes launchpadSysexHeader(MidiFeedbackStyle style);
// Launchpad programmer mode, APC introduction; empty for the other styles.
MidiBytes firstContactMessage(MidiFeedbackStyle style);
// Hands a Launchpad back to its own mode; empty for the other styles.
MidiBytes liveModeMessage(MidiFeedbackStyle style);

// The style a port's name suggests.
std::optional<MidiFeedbackStyle> knownModel(const QString& portName);
// A warning when a Launchpad style is given the Launchpad's DAW port.
std::optional<QString> dawPortNote(const QString& portName, MidiFeedbackStyle style);

}  // namespace lumora
