#pragma once

#include <optional>
#include <vector>

#include <QColor>
#include <QString>
#include <QStringList>

namespace lumora {

// The live change time: a slider whose short times take most of its travel.
namespace LiveFade {

inline constexpr double kMaxSeconds = 30;
// Whole seconds offered by the context menu, in order.
std::vector<int> presets();
// "Instant" for 0, else "5 s".
QString presetTitle(int seconds);
// 0 for a negative or NaN time, else √(min(t, 30) / 30).
double sliderPosition(double seconds);
// 30 p², 0 below 0.05 s, else tenths of a second.
double seconds(double sliderPosition);
// "Snap", "2.5 s", "13 s"; `seconds` is clamped to 0…30 first (NaN as 0).
QString timeText(double seconds);
// The timer symbol lights up while there is any fade.
QColor symbolColor(double seconds);
QString helpText();

}  // namespace LiveFade

// The top bar's texts and which items it shows.
namespace TopBarTexts {

// "99%": the level cut toward zero; outside 0…1 (or NaN) as the nearest end.
QString grandMasterText(double level);
QString grandMasterHelp();

struct BlindLook {
    QString symbol;
    bool bold = false;
    bool tinted = false;
    QString help;
    bool operator==(const BlindLook&) const = default;
};
BlindLook blindLook(bool blindOn);

// With the blackout key's label: "B · right-click to learn a MIDI button".
QString blackoutHelp(const std::optional<QString>& key);
// Empty while locked; "Learn MIDI Trigger" and, with a learned trigger, its remove entry.
QStringList blackoutMenu(bool locked, const std::optional<QString>& triggerLabel);

QString lockTitle(bool locked);
QString lockedNoticeHelp();
QString monitorHelp();
QString settingsHelp();

enum class Item {
    title,
    lockedNotice,
    screens,
    output,
    house,
    liveFade,
    grandMaster,
    blind,
    haze,
    blackout,
    monitor,
    fixtures,
    lock,
    settings,
};
// Left to right; the lock leaves out what would change the show, it does not grey it.
std::vector<Item> items(bool locked);

}  // namespace TopBarTexts
}  // namespace lumora
