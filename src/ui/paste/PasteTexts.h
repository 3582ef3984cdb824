#pragma once

#include <optional>
#include <set>
#include <vector>

#include <QString>

#include "model/look/Atmosphere.h"
#include "model/look/AtmosphereRun.h"
#include "model/look/LightEffect.h"
#include "store/PasteParts.h"

// The texts of the paste sheet, the Edit menu's paste items and the house and haze panels.
namespace lumora {

class ShowStore;

namespace PasteTexts {

// "Paste Color Again", "Paste Gobos & Wheels Again"; "Paste Attribute Again" with no pick.
QString pasteAgainTitle(const std::optional<PastePart>& picked);
// "Dimmer pulse", "Flash on beat", ...
QString effectKindName(LightEffect::Kind kind);
// The one target's name, else "4 fixtures" (ids that name no patched fixture do not count).
QString targetName(const ShowStore& store, const std::set<QUuid>& targets);
// The line under the sheet's list for a part that can be pasted.
QString note(const ShowStore& store, const std::set<QUuid>& targets, PastePart picked);
// The text at the right of a part's row; empty for none (colour draws dots or a bar instead).
QString preview(const ShowStore& store, PastePart part);
// The first part the sheet offers; colour when none can be pasted.
PastePart firstOffered(const ShowStore& store, const std::set<QUuid>& targets);
std::vector<PastePart> offeredParts(const ShowStore& store, const std::set<QUuid>& targets);

}  // namespace PasteTexts

namespace HazeTexts {

// Seconds rounded up: "4:30", "1:00:00".
QString hazeClock(double seconds);
// "0 min 30 s", "1 min 30 s", "5 min".
QString burstEveryText(double seconds);
// "1 hour", "2.5 hours", "3 hours".
QString autoOffHoursText(double hours);
// "Off", "Turned itself off", "Hazing nonstop", "Next burst in 4:30", "Hazing · stops in 0:25".
QString hazeStatusText(const AtmosphereStatus& status);
QString modeLabel(HazeMode mode);
QString presetLabel(HazePreset preset);
// "Every hazer at 25% (fan 30%)", "Stop the haze".
QString presetHelp(HazePreset preset);
// The haze button: "Off", "Interval", "Haze 55%".
QString buttonText(const ShowStore& store, const AtmosphereStatus& status);
// The button's texts at their widest, and whether each shows while the haze runs.
std::vector<std::pair<QString, bool>> widestButtonTexts();

}  // namespace HazeTexts

namespace HouseTexts {

// Level × 100 rounded, halves away from zero, then "%".
QString percent(double level);
// The greatest zone level; 0 without zones.
double houseLevel(const ShowStore& store);
// "House" without zones, else "House 60%".
QString buttonText(const ShowStore& store);
// The button's text at its widest: "House 100%".
QString widestButtonText();
// Whether the bulb is lit: the house above 0.01.
bool bulbLit(const ShowStore& store);

}  // namespace HouseTexts
}  // namespace lumora
