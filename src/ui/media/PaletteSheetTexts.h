#pragma once

#include <QString>

#include "model/core/Date.h"
#include "model/look/RGB.h"
#include "store/StoreRecords.h"

// The words and the timing of the colouring sheet and of the banner after a look change.
namespace lumora::PaletteSheetTexts {

QString title(const QString& sourceName);
// `targetName`: the store's name of a scene or preset target ("the “Easter” scene").
QString destinationLine(const PaletteTarget& target, bool blind, const QString& targetName);
QString buttonLabel(const PaletteTarget& target, bool blind);
// "3 lights", "1 light · dark".
QString unitCount(const PaletteUnit& unit);
// The help of a swatch, counted from 1.
QString swatchHelp(int place, const RGB& color);

inline constexpr double kBannerTick = 0.8;
struct BannerTiming {
    bool shown = false;
    bool actionsEnabled = false;
    bool operator==(const BannerTiming&) const = default;
};
// A change's banner at `now`: up while its time lasts, its actions live after the first tick.
BannerTiming bannerTiming(const LookChange& change, Date now);
// Seconds from `now` to the banner's next redraw, on its schedule of ticks from the change's time.
double secondsToNextTick(const LookChange& change, Date now);

}  // namespace lumora::PaletteSheetTexts
