#pragma once

#include <array>
#include <map>
#include <optional>

#include <QString>

#include "model/busking/BuskAction.h"
#include "model/rig/FixtureProfile.h"
#include "model/look/GradientFill.h"
#include "model/look/LightEffect.h"
#include "model/look/RGB.h"

namespace lumora {

// What a new mapping does, in the order of the "Does" menu.
enum class DraftKind { color, level, flash, strobe, pick, select, effect, liveChangeTime, grandMaster };

// The editing form of a busking action: the settings of every kind at once, so that switching the
// kind back and forth loses nothing.
struct BuskDraft {
    enum class ColorMode { white, color, gradient };

    struct LevelChoice {
        const char* label;
        std::optional<double> level;
    };
    struct StrobeChoice {
        const char* label;
        double rate;
    };
    static const std::array<LevelChoice, 6> levelChoices;
    static const std::array<StrobeChoice, 3> strobeChoices;

    DraftKind kind = DraftKind::color;
    ColorMode mode = ColorMode::color;
    RGB color{1, 0, 0};
    double kelvin = 3200;
    GradientFill gradient;
    std::optional<BuskValue> value;
    int level = 0;
    int strobe = 2;
    LightEffect::Kind effect = LightEffect::Kind::dimmer;
    QString pickProfile;
    QString pickChannel;
    int pickValue = -1;
    bool operator==(const BuskDraft&) const = default;

    // The draft of a stored action: its kind and its own fields; a level or a strobe rate lands on
    // the nearest preset (ties go to the lower index; a missing level only to "By velocity").
    static BuskDraft from(const BuskAction& action);
    static int nearestLevel(std::optional<double> level);
    static int nearestStrobe(double rate);

    // The action the draft stands for; none for a wheel slot the show's profiles no longer hold.
    std::optional<BuskAction> action(const std::map<QString, FixtureProfile>& profiles) const;
};

// "color", "level", ... as stored; "Color, white or gradient", "Level", ... as the menu shows.
QString rawName(DraftKind kind);
QString menuText(DraftKind kind);
// "white", "color", "gradient"; "White", "Color", "Gradient".
QString rawName(BuskDraft::ColorMode mode);
QString label(BuskDraft::ColorMode mode);

}  // namespace lumora
