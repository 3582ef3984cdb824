#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "model/busking/BuskAction.h"
#include "model/busking/BuskLearning.h"
#include "model/busking/BuskMapping.h"
#include "model/busking/BuskPaint.h"
#include "model/busking/BuskPalette.h"
#include "model/rig/Capability.h"
#include "model/rig/ChannelDef.h"
#include "model/busking/MidiMessage.h"

// The words busking uses for its actions, its colour library and palettes, and the runs of
// mappings a palette, a wheel or an RGB mixer lays on consecutive keys or faders.
namespace lumora::busk {

// The sixteen named colours, in library order.
const std::vector<NamedColor>& colorLibrary();
// "Rainbow", "Colors on the white keys", "Warm to cool".
const std::vector<BuskPalette>& builtInPalettes();
// The first library colour close to `rgb`, else its hex text.
QString colorName(const RGB& rgb);

// A whole percentage, rounded half away from zero: 0.5 gives "50%".
QString percentText(double fraction);

// What the MIDI input says with no source: that none is connected, or, when MIDI itself cannot run
// (no sequencer, no JACK server), that instead, since plugging a device in would not help then.
QString noMidiSourcesText(bool midiRuns);

// Whether a message of this kind can drive the action, and the sentence when it cannot.
bool accepts(const BuskAction& action, MidiMessage::Kind kind);
QString refusal(const BuskAction& action);
// `controller`: the mapped message is a control change.
QString label(const BuskAction& action, bool controller);
QString label(const BuskPaint& paint);
QString effectName(LightEffect::Kind kind);

// A mix mapping: a colour, white or gradient with the value `mix`.
bool isMix(const BuskAction& action);

std::vector<BuskMapping> paletteKeys(int channel, int firstNote, const std::vector<NamedColor>& colors,
                                     const BuskTarget& target);
// The pickable slots of a wheel: a gobo wheel's shakes left out, one open slot at most.
std::vector<Capability> wheelSlots(const ChannelDef& channel);
std::vector<BuskMapping> wheelKeys(int channel, int firstNote, const QString& profileID, const ChannelDef& wheel,
                                   const BuskTarget& target);
// Red, green and blue mix faders (and a level fader); none when any would leave MIDI's range.
std::optional<std::vector<BuskMapping>> rgbMix(MidiMessage::Kind kind, int channel, int number, BuskSpread spread,
                                               bool level, const BuskTarget& target);

}  // namespace lumora::busk
