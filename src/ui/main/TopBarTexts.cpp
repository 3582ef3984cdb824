/*
 * Turns the values behind the top bar into what it shows: texts, a symbol colour, slider positions
 * and the list of items. Each function works from its arguments alone and keeps no state, so the
 * order of calls does not matter. The fade slider and the fade time are converted into each other
 * by a square root and a square, which undo one another up to the rounding to tenths. Times and
 * levels outside their range, NaN included, are pulled to a valid value before they are formatted
 * or converted.
 */
#include "ui/main/TopBarTexts.h"

#include <algorithm>
#include <cmath>

#include "ui/kit/Palette.h"

namespace lumora {

namespace {
// NaN needs its own test: every comparison with it is false, so std::min would hand it straight
// back.
double clampedFade(double seconds) {
    if (std::isnan(seconds) || seconds < 0) return 0;
    return std::min(seconds, LiveFade::kMaxSeconds);
}
}  // namespace

std::vector<int> LiveFade::presets() { return {0, 1, 2, 5, 10, 30}; }

QString LiveFade::presetTitle(int seconds) {
    return seconds == 0 ? QStringLiteral("Instant") : QString::asprintf("%lld s", static_cast<long long>(seconds));
}

// The root gives short times more room: 7.5 s is a quarter of the range but sits at 0.5, half the
// travel.
double LiveFade::sliderPosition(double seconds) {
    if (std::isnan(seconds) || seconds < 0) return 0;
    return std::sqrt(std::min(seconds, kMaxSeconds) / kMaxSeconds);
}

double LiveFade::seconds(double sliderPosition) {
    // std::clamp lets NaN through, so it is replaced by 0 first.
    const double p = std::isnan(sliderPosition) ? 0 : std::clamp(sliderPosition, 0.0, 1.0);
    const double s = kMaxSeconds * p * p;
    // The limit agrees with the rounding below: position 0.04 gives 0.048 s and so 0, while 0.05
    // gives 0.075 s and so 0.1.
    if (s < 0.05) return 0;
    return std::round(s * 10) / 10;
}

QString LiveFade::timeText(double seconds) {
    const double c = clampedFade(seconds);
    // An exact comparison is enough, since clampedFade returns a plain 0 for negative and NaN
    // times.
    if (c == 0) return QStringLiteral("Snap");
    if (c < 10) return QString::asprintf("%.1f s", c);
    return QString::number(static_cast<long long>(std::round(c))) + QStringLiteral(" s");
}

QColor LiveFade::symbolColor(double seconds) {
    return clampedFade(seconds) > 0 ? Color::accent() : Color::textSecondary();
}

QString LiveFade::helpText() {
    return QStringLiteral("Live change time: how long each change you make takes to fade in (0–30 s). Fades already "
                          "running keep their own time.");
}

QString TopBarTexts::grandMasterText(double level) {
    const double l = std::isnan(level) ? 0 : std::clamp(level, 0.0, 1.0);
    // Cutting instead of rounding keeps "100%" for a full master: 0.999 reads "99%".
    return QString::asprintf("%lld%%", static_cast<long long>(std::trunc(l * 100)));
}

QString TopBarTexts::grandMasterHelp() { return QStringLiteral("Grand master: scales every fixture's intensity"); }

TopBarTexts::BlindLook TopBarTexts::blindLook(bool blindOn) {
    if (blindOn)
        return {QStringLiteral("eye.slash.fill"), true, true,
                QStringLiteral("Working blind: changes show on the stage here but aren't sent. Apply or Discard over "
                               "the stage.")};
    return {QStringLiteral("eye.slash"), false, false,
            QStringLiteral("Work blind: change things without the lights changing, then apply or discard")};
}

QString TopBarTexts::blackoutHelp(const std::optional<QString>& key) {
    if (key) return *key + QStringLiteral(" · right-click to learn a MIDI button");
    return QStringLiteral("Right-click to learn a MIDI button");
}

QStringList TopBarTexts::blackoutMenu(bool locked, const std::optional<QString>& triggerLabel) {
    if (locked) return {};
    QStringList entries{QStringLiteral("Learn MIDI Trigger")};
    if (triggerLabel) entries << QStringLiteral("Remove MIDI Trigger (") + *triggerLabel + QLatin1Char(')');
    return entries;
}

QString TopBarTexts::lockTitle(bool locked) {
    if (locked) return QStringLiteral("Unlock: back to changing things here");
    return QStringLiteral("Lock: nothing changes from this screen, the stage gets the room, and MIDI and Orvane keep "
                          "running the show");
}

QString TopBarTexts::lockedNoticeHelp() {
    return QStringLiteral("Nothing changes from this screen. MIDI and Orvane still run the show.");
}

QString TopBarTexts::monitorHelp() { return QStringLiteral("DMX monitor: the DMX being sent, slot by slot"); }

QString TopBarTexts::settingsHelp() { return QStringLiteral("Output, tempo and control settings"); }

std::vector<TopBarTexts::Item> TopBarTexts::items(bool locked) {
    // The lock itself stays in the row, so the bar can still be unlocked. Blackout stays too,
    // though its menu is empty while locked.
    if (locked)
        return {Item::title, Item::lockedNotice, Item::screens, Item::output, Item::haze, Item::blackout, Item::lock};
    return {Item::title,       Item::screens, Item::output,  Item::house,    Item::liveFade, Item::grandMaster,
            Item::blind,       Item::haze,    Item::blackout, Item::monitor, Item::fixtures, Item::lock,
            Item::settings};
}

}  // namespace lumora
