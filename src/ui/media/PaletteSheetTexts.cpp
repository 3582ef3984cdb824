#include "ui/media/PaletteSheetTexts.h"

#include <cmath>
#include <variant>

namespace lumora::PaletteSheetTexts {

QString title(const QString& sourceName) { return QStringLiteral("Colour the Lights from “%1”").arg(sourceName); }

QString destinationLine(const PaletteTarget& target, bool blind, const QString& targetName) {
    if (std::holds_alternative<PaletteTarget::Editing>(target.value))
        return blind ? QStringLiteral("It goes into Blind: the lights keep showing live until it’s taken live (Apply, or Set Live Now).")
                     : QStringLiteral("It goes live now, fading over the live change time, as a colour picked on stage does. Undo puts it back.");
    return QStringLiteral("Into %1 as it’s saved: nothing on stage changes now.").arg(targetName);
}

QString buttonLabel(const PaletteTarget& target, bool blind) {
    if (std::holds_alternative<PaletteTarget::Scene>(target.value)) return QStringLiteral("Colour the Scene");
    if (std::holds_alternative<PaletteTarget::Preset>(target.value)) return QStringLiteral("Colour the Preset");
    return blind ? QStringLiteral("Colour in Blind") : QStringLiteral("Colour Live");
}

QString unitCount(const PaletteUnit& unit) {
    const qsizetype n = qsizetype(unit.fixtureIDs.size());
    QString text = QStringLiteral("%1 light").arg(n);
    if (n != 1) text += QLatin1Char('s');
    if (!unit.lit) text += QStringLiteral(" · dark");
    return text;
}

QString swatchHelp(int place, const RGB& color) { return QStringLiteral("Colour %1: %2").arg(place).arg(color.hex()); }

namespace {

// Seconds since the change. Dates are seconds since 2001, whose sums and differences are off by
// some 1e-7 s: a tick that lands a hair early still counts as that tick.
double bannerElapsed(const LookChange& change, Date now) { return now.seconds - change.at.seconds + 1e-4; }

}  // namespace

BannerTiming bannerTiming(const LookChange& change, Date now) {
    const double elapsed = bannerElapsed(change, now);
    // A change stamped ahead of this clock counts as just made, not as one that never ends.
    const bool shown = !change.lasts || (std::isfinite(elapsed) && *change.lasts > elapsed);
    return {shown, shown && std::isfinite(elapsed) && elapsed >= kBannerTick};
}

double secondsToNextTick(const LookChange& change, Date now) {
    const double elapsed = bannerElapsed(change, now);
    if (!std::isfinite(elapsed) || elapsed < 0) return kBannerTick;
    const double next = (std::floor(elapsed / kBannerTick) + 1) * kBannerTick;
    return std::max(0.01, next - elapsed + 1e-4);
}

}  // namespace lumora::PaletteSheetTexts
