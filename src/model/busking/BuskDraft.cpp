/*
 * Turns a busking action into a draft with plain fields for editing, and a draft back into an
 * action. The draft holds a level or strobe rate as an index into a short list of choices, so
 * values between the choices are rounded to the nearest on the way in. Names and labels are not
 * kept in the draft but worked out again on the way out. Only the fields that belong to the chosen
 * kind count then; the others are ignored.
 */
#include "model/busking/BuskDraft.h"

#include <algorithm>
#include <cmath>

#include "model/busking/BuskTexts.h"

namespace lumora {

// A draft stores the index, so the order matters: 0 is "Full" and 5 is "By velocity", the entry
// without a level. The clamp in action relies on there being six.
const std::array<BuskDraft::LevelChoice, 6> BuskDraft::levelChoices{{
    {"Full", 1.0}, {"75%", 0.75}, {"50%", 0.5}, {"25%", 0.25}, {"Off", 0.0}, {"By velocity", std::nullopt},
}};

// Also stored by index, and the clamp in action relies on there being three.
const std::array<BuskDraft::StrobeChoice, 3> BuskDraft::strobeChoices{{
    {"Slow", 0.25}, {"Medium", 0.5}, {"Fast", 0.85},
}};

namespace {

// A preset whose level is missing is as far as can be from a fixed level, and none from none.
double draftPresetDistance(std::optional<double> preset, std::optional<double> level) {
    if (preset && level) return std::abs(*preset - *level);
    // 2.0 is more than two levels from 0 to 1 can differ, so such a level is never matched to "By
    // velocity".
    return preset || level ? 2.0 : 0.0;
}

template <class... Ts>
struct DraftVisit : Ts... {
    using Ts::operator()...;
};
// Lets the compiler work out the lambda types from the braces, so they need not be named.
template <class... Ts>
DraftVisit(Ts...) -> DraftVisit<Ts...>;

}  // namespace

// Returns the index of the closest choice. For 0.6 the distances are 0.4, 0.15, 0.1, 0.35, 0.6 and
// 2.0, which gives 2, "50%". No level is 2.0 from the fixed choices and 0 from the last, which
// gives 5. On a tie the earlier choice stays: 0.625 gives "75%".
int BuskDraft::nearestLevel(std::optional<double> level) {
    int best = 0;
    for (int i = 1; i < int(levelChoices.size()); ++i)
        if (draftPresetDistance(levelChoices[size_t(i)].level, level) <
            draftPresetDistance(levelChoices[size_t(best)].level, level))
            best = i;
    return best;
}

// Works like nearestLevel, but a rate is always there: 0.6 is 0.35, 0.1 and 0.25 away, which gives
// 1, "Medium".
int BuskDraft::nearestStrobe(double rate) {
    int best = 0;
    for (int i = 1; i < int(strobeChoices.size()); ++i)
        if (std::abs(strobeChoices[size_t(i)].rate - rate) < std::abs(strobeChoices[size_t(best)].rate - rate)) best = i;
    return best;
}

// Fields of the other kinds keep their defaults. The trip is not exact: an intensity of 0.6 is
// held as "50%" and comes back as 0.5.
BuskDraft BuskDraft::from(const BuskAction& action) {
    BuskDraft d;
    std::visit(DraftVisit{
                   [&](const BuskAction::Color& c) {
                       // Color, White and Gradient share one kind, and the mode tells them apart.
                       d.kind = DraftKind::color;
                       d.mode = ColorMode::color;
                       d.color = c.rgb;
                       d.value = c.value;
                   },
                   [&](const BuskAction::White& w) {
                       d.kind = DraftKind::color;
                       d.mode = ColorMode::white;
                       d.kelvin = w.kelvin;
                       d.value = w.value;
                   },
                   [&](const BuskAction::Gradient& g) {
                       d.kind = DraftKind::color;
                       d.mode = ColorMode::gradient;
                       d.gradient = g.fill;
                       d.value = g.value;
                   },
                   [&](const BuskAction::Intensity& i) {
                       d.kind = DraftKind::level;
                       d.level = nearestLevel(i.level);
                   },
                   [&](const BuskAction::Strobe& s) {
                       d.kind = DraftKind::strobe;
                       d.strobe = nearestStrobe(s.rate);
                   },
                   [&](const BuskAction::Pick& p) {
                       d.kind = DraftKind::pick;
                       d.pickProfile = p.profileID;
                       d.pickChannel = p.channel;
                       // The slot's label is left out, since action takes it from the profile
                       // again.
                       d.pickValue = p.value;
                   },
                   [&](const BuskAction::Effect& e) {
                       d.kind = DraftKind::effect;
                       d.effect = e.kind;
                   },
                   [&](const BuskAction::Flash&) { d.kind = DraftKind::flash; },
                   [&](const BuskAction::Select&) { d.kind = DraftKind::select; },
                   [&](const BuskAction::LiveChangeTime&) { d.kind = DraftKind::liveChangeTime; },
                   [&](const BuskAction::GrandMaster&) { d.kind = DraftKind::grandMaster; },
               },
               action.value);
    return d;
}

// Gives nothing when a pick no longer fits the profiles passed in; the other kinds need no lookup.
std::optional<BuskAction> BuskDraft::action(const std::map<QString, FixtureProfile>& profiles) const {
    switch (kind) {
        case DraftKind::color: {
            // A value the mode does not offer is not carried over: sweep runs along gradients only.
            const bool offered = value && (*value != BuskValue::sweep || mode == ColorMode::gradient);
            // The draft's own value stays as it is. A sweep set on a gradient is left out while
            // the mode is color, and counts again when the mode returns to gradient.
            const std::optional<BuskValue> v = offered ? value : std::nullopt;
            switch (mode) {
                case ColorMode::white: return BuskAction{BuskAction::White{kelvin, v}};
                // The name is derived from the colour as it is now, so it cannot lag behind an
                // edit.
                case ColorMode::color: return BuskAction{BuskAction::Color{color, busk::colorName(color), v}};
                case ColorMode::gradient: return BuskAction{BuskAction::Gradient{gradient, v}};
            }
            return std::nullopt;
        }
        case DraftKind::level:
            // The clamp keeps the index inside the list, so at does not throw. Index 5 yields an
            // intensity without a level.
            return BuskAction{BuskAction::Intensity{levelChoices.at(size_t(std::clamp(level, 0, 5))).level}};
        case DraftKind::flash: return BuskAction{BuskAction::Flash{}};
        case DraftKind::strobe:
            return BuskAction{BuskAction::Strobe{strobeChoices.at(size_t(std::clamp(strobe, 0, 2))).rate}};
        case DraftKind::pick: {
            const auto profile = profiles.find(pickProfile);
            if (profile == profiles.end()) return std::nullopt;
            const auto channel = profile->second.channels.find(pickChannel);
            if (channel == profile->second.channels.end()) return std::nullopt;
            // The stored value must be the start of a pickable slot. With a slot that starts at
            // 10, a draft holding 12 gives no action.
            for (const Capability& c : channel->second.pickable())
                if (c.min == pickValue) return BuskAction{BuskAction::Pick{pickProfile, pickChannel, pickValue, c.label}};
            return std::nullopt;
        }
        case DraftKind::select: return BuskAction{BuskAction::Select{}};
        case DraftKind::effect: return BuskAction{BuskAction::Effect{effect}};
        case DraftKind::liveChangeTime: return BuskAction{BuskAction::LiveChangeTime{}};
        case DraftKind::grandMaster: return BuskAction{BuskAction::GrandMaster{}};
    }
    return std::nullopt;
}

QString rawName(DraftKind kind) {
    // With no default branch, compilers can warn when a new kind is not handled; the empty text
    // below is for values outside the enum.
    switch (kind) {
        case DraftKind::color: return "color";
        case DraftKind::level: return "level";
        case DraftKind::flash: return "flash";
        case DraftKind::strobe: return "strobe";
        case DraftKind::pick: return "pick";
        case DraftKind::select: return "select";
        case DraftKind::effect: return "effect";
        case DraftKind::liveChangeTime: return "liveChangeTime";
        case DraftKind::grandMaster: return "grandMaster";
    }
    return {};
}

// Wording for people, kept apart from rawName so that it can change without touching the raw
// names.
QString menuText(DraftKind kind) {
    switch (kind) {
        case DraftKind::color: return "Color, white or gradient";
        case DraftKind::level: return "Level";
        case DraftKind::flash: return "Flash (while held)";
        case DraftKind::strobe: return "Strobe";
        case DraftKind::pick: return "Gobo or wheel slot";
        case DraftKind::select: return "Select fixtures";
        case DraftKind::effect: return "Effect on the beat";
        case DraftKind::liveChangeTime: return "Live change time";
        case DraftKind::grandMaster: return "Grand master";
    }
    return {};
}

QString rawName(BuskDraft::ColorMode mode) {
    switch (mode) {
        case BuskDraft::ColorMode::white: return "white";
        case BuskDraft::ColorMode::color: return "color";
        case BuskDraft::ColorMode::gradient: return "gradient";
    }
    return {};
}

QString label(BuskDraft::ColorMode mode) {
    QString raw = rawName(mode);
    // Needs text that is not empty, which rawName gives for the three modes: "gradient" becomes
    // "Gradient". A new mode must be added to rawName before it is passed here.
    raw[0] = raw[0].toUpper();
    return raw;
}

}  // namespace lumora
