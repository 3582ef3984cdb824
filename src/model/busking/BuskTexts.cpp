/*
 * Puts actions and paints into words, decides which message kinds can drive an action, and builds
 * runs of mappings for palettes, wheels and RGB mixers. The colour library is the base: the
 * palettes take their colours from it by name, and gradient labels search it for a name that fits
 * an RGB value. Library and palettes are built once, on first use, and then shared by reference.
 * The builders of runs check MIDI's upper limits themselves and give each mapping a fresh id.
 */
#include "model/busking/BuskTexts.h"

#include <cmath>

#include <QUuid>

#include "model/core/Numbers.h"

namespace lumora::busk {

namespace {

struct StrobeName {
    const char* name;
    double rate;
};
constexpr StrobeName strobeNames[] = {{"Slow", 0.25}, {"Medium", 0.5}, {"Fast", 0.85}};

// Joins several lambdas into one callable for std::visit. A lambda for an exact type wins over a
// generic `const auto&` one, which therefore serves as the fallback.
template <class... Ts>
struct Overload : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overload(Ts...) -> Overload<Ts...>;  // clang 14 does not deduce it for aggregates yet

// Whole number, half away from zero; a value that is not finite counts as 0.
long roundedWhole(double v) { return std::isfinite(v) ? std::lround(v) : 0; }

// Gives an entry with an empty name when the library has no such colour; builtInPalettes relies on
// that to leave it out.
NamedColor named(const char* name) {
    for (const NamedColor& c : colorLibrary())
        if (c.name == QLatin1String(name)) return c;
    return {};
}

// Takes the note as it is, so callers must stop at 127 before they get here.
BuskMapping keyMapping(int channel, int note, BuskAction action, const BuskTarget& target) {
    return BuskMapping{QUuid::createUuid(), MidiMessage{MidiMessage::Kind::note, channel, note}, std::move(action),
                       target};
}

}  // namespace

// The order decides which name colorName returns when two entries are close enough, and the names
// are the keys that the palette table looks up, so renaming one here drops it from the palettes.
const std::vector<NamedColor>& colorLibrary() {
    static const std::vector<NamedColor> library{
        {"Red", {1, 0, 0}},       {"Orange", {1, 0.35, 0}}, {"Amber", {1, 0.6, 0}},    {"Yellow", {1, 1, 0}},
        {"Lime", {0.6, 1, 0}},    {"Green", {0, 1, 0}},     {"Cyan", {0, 1, 1}},       {"Sky", {0.2, 0.6, 1}},
        {"Blue", {0, 0, 1}},      {"Congo", {0.25, 0, 1}},  {"Purple", {0.6, 0, 1}},   {"Magenta", {1, 0, 1}},
        {"Pink", {1, 0.3, 0.6}},  {"Warm", {1, 0.78, 0.5}}, {"White", {1, 1, 1}},      {"Cool", {0.8, 0.9, 1}},
    };
    return library;
}

const std::vector<BuskPalette>& builtInPalettes() {
    static const std::vector<BuskPalette> palettes = [] {
        // Each list holds twelve colours, one octave of keys. Started on a C, the second puts Red,
        // Orange, Yellow, Green, Cyan, Blue and Magenta on the white keys and the other five on
        // the black ones.
        const std::vector<std::pair<const char*, std::vector<const char*>>> table{
            {"Rainbow",
             {"Red", "Orange", "Amber", "Yellow", "Lime", "Green", "Cyan", "Sky", "Blue", "Congo", "Purple",
              "Magenta"}},
            {"Colors on the white keys",
             {"Red", "Warm", "Orange", "White", "Yellow", "Green", "Cool", "Cyan", "Pink", "Blue", "Purple",
              "Magenta"}},
            {"Warm to cool",
             {"Warm", "Amber", "Orange", "Red", "Pink", "Magenta", "Purple", "Congo", "Blue", "Sky", "Cyan", "Cool"}},
        };
        std::vector<BuskPalette> out;
        for (const auto& [name, colors] : table) {
            BuskPalette p{QString::fromUtf8(name), {}};
            for (const char* c : colors)
                if (NamedColor n = named(c); !n.name.isEmpty()) p.colors.push_back(n);
            out.push_back(std::move(p));
        }
        return out;
    }();
    return palettes;
}

QString colorName(const RGB& rgb) {
    for (const NamedColor& c : colorLibrary()) {
        const double dr = c.rgb.r - rgb.r, dg = c.rgb.g - rgb.g, db = c.rgb.b - rgb.b;
        // Squared distance with the usual brightness weights, so green errors count most and blue
        // least. Off by 0.05 in green alone gives 0.59 × 0.0025, about 0.0015, and matches; off by
        // 0.06 gives about 0.0021 and does not.
        if (0.3 * dr * dr + 0.59 * dg * dg + 0.11 * db * db < 0.002) return c.name;
    }
    return rgb.hex();
}

// The fraction is not clamped: 1.5 gives "150%".
QString percentText(double fraction) { return QString::number(roundedWhole(fraction * 100)) + "%"; }

QString noMidiSourcesText(bool midiRuns) {
    if (midiRuns) return QStringLiteral("No MIDI devices connected.");
    return QStringLiteral("MIDI isn’t running on this computer: there’s no MIDI sequencer and no JACK server. Lumora joins "
                          "in by itself once one starts.");
}

bool isMix(const BuskAction& action) {
    return std::visit(Overload{[](const BuskAction::Color& a) { return a.value == BuskValue::mix; },
                               [](const BuskAction::White& a) { return a.value == BuskValue::mix; },
                               [](const BuskAction::Gradient& a) { return a.value == BuskValue::mix; },
                               [](const auto&) { return false; }},
                      action.value);
}

// A program change carries neither a value nor a release, so it can drive a colour, white or
// gradient only when that has no value set, and it cannot drive a flash. Live change time and the
// grand master follow a continuous control, so they take control changes alone. The generic branch
// lets the remaining actions, such as a pick or an effect, take any kind.
bool accepts(const BuskAction& action, MidiMessage::Kind kind) {
    const bool program = kind == MidiMessage::Kind::programChange;
    return std::visit(Overload{[&](const BuskAction::Color& a) { return !a.value || !program; },
                               [&](const BuskAction::White& a) { return !a.value || !program; },
                               [&](const BuskAction::Gradient& a) { return !a.value || !program; },
                               [&](const BuskAction::Flash&) { return !program; },
                               [&](const BuskAction::LiveChangeTime&) { return kind == MidiMessage::Kind::controlChange; },
                               [&](const BuskAction::GrandMaster&) { return kind == MidiMessage::Kind::controlChange; },
                               [](const auto&) { return true; }},
                      action.value);
}

// Meant for an action that accepts has turned down. The last sentence fits a colour, white or
// gradient with a value, the only actions left that accepts can refuse.
QString refusal(const BuskAction& action) {
    if (std::holds_alternative<BuskAction::Flash>(action.value)) return "Flash needs a key or button that lets go";
    if (std::holds_alternative<BuskAction::LiveChangeTime>(action.value) ||
        std::holds_alternative<BuskAction::GrandMaster>(action.value))
        return label(action, true) + " needs a fader or knob";
    return "That carries no value: use a fader, a knob or a key";
}

// There is no default case, so a compiler can warn when a kind is added without a name; the empty
// result after the switch covers values outside the enum.
QString effectName(LightEffect::Kind kind) {
    switch (kind) {
        case LightEffect::Kind::dimmer: return "Dimmer pulse";
        case LightEffect::Kind::colorStep: return "Color step";
        case LightEffect::Kind::colorFade: return "Color fade";
        case LightEffect::Kind::rainbow: return "Rainbow";
        case LightEffect::Kind::strobeHit: return "Flash on beat";
        case LightEffect::Kind::circle: return "Circle";
        case LightEffect::Kind::panSweep: return "Pan sweep";
        case LightEffect::Kind::tiltSweep: return "Tilt sweep";
        case LightEffect::Kind::position: return "Position animation";
    }
    return {};
}

QString label(const BuskPaint& paint) {
    return std::visit(
        Overload{[](const BuskPaint::Color& p) { return p.name; },
                 [](const BuskPaint::White& p) { return QString::number(roundedWhole(p.kelvin)) + " K white"; },
                 [](const BuskPaint::Gradient& p) {
                     const auto& stops = p.fill.stops;
                     // Up to three stops are spelled out, as in "Red → Blue"; from four on the
                     // label would grow long, so it gives the count, as in "5-color gradient". No
                     // stops give an empty text.
                     if (stops.size() >= 4) return QString::number(stops.size()) + "-color gradient";
                     QStringList names;
                     for (const RGB& s : stops) names << colorName(s);
                     return names.join(QStringLiteral(" \u2192 "));
                 }},
        paint.value);
}

namespace {

// Dereferences the paint unchecked, so it may be called only for colour, white and gradient
// actions, as label does below. The same value reads differently by source: Red with `level` is
// "Red level" on a fader and "Red by velocity" on a key.
QString paintedLabel(const BuskAction& action, const std::optional<BuskValue>& value, bool controller) {
    const QString p = label(*BuskPaint::of(action));
    if (!value) return p;
    switch (*value) {
        case BuskValue::level: return p + (controller ? " level" : " by velocity");
        case BuskValue::mix: return p + (controller ? " amount" : " while held");
        case BuskValue::sweep: return "Along " + p + (controller ? "" : " by velocity");
    }
    return p;
}

// Finds the nearest named rate. 0.6 lies 0.1 from Medium and 0.25 from Fast, so it reads "medium";
// the strict comparison leaves a tie such as 0.375 with the earlier entry, here "slow".
QString strobeRateName(double rate) {
    const StrobeName* best = &strobeNames[0];
    for (const StrobeName& s : strobeNames)
        if (std::abs(s.rate - rate) < std::abs(best->rate - rate)) best = &s;
    return QString::fromLatin1(best->name).toLower();
}

}  // namespace

// With a controller the stored level or strobe rate is left out of the text. For keys, a level at
// or past either end reads "Full" or "Off", and one between is rounded: 0.5 gives "Level 50%",
// while 0.999 gives "Level 100%" and not "Full".
QString label(const BuskAction& action, bool controller) {
    return std::visit(
        Overload{
            [&](const BuskAction::Color& a) { return paintedLabel(action, a.value, controller); },
            [&](const BuskAction::White& a) { return paintedLabel(action, a.value, controller); },
            [&](const BuskAction::Gradient& a) { return paintedLabel(action, a.value, controller); },
            [&](const BuskAction::Intensity& a) -> QString {
                if (controller) return "Level";
                if (!a.level) return "Level by velocity";
                if (*a.level >= 1) return "Full";
                if (*a.level <= 0) return "Off";
                return "Level " + percentText(*a.level);
            },
            [&](const BuskAction::Strobe& a) -> QString {
                if (controller) return "Strobe rate";
                return "Strobe on/off (" + strobeRateName(a.rate) + ")";
            },
            [](const BuskAction::Pick& a) -> QString {
                // The channel name is put in front only if the slot's label lacks it, ignoring
                // case: "Gobo 3" on "Gobo" stays as it is, "Red" on "Color" becomes "Color: Red".
                if (a.label.toLower().contains(a.channel.toLower())) return a.label;
                return a.channel + ": " + a.label;
            },
            [](const BuskAction::Effect& a) { return effectName(a.kind) + " on/off"; },
            [](const BuskAction::Flash&) { return QStringLiteral("Flash"); },
            [](const BuskAction::Select&) { return QStringLiteral("Select"); },
            [](const BuskAction::LiveChangeTime&) { return QStringLiteral("Live change time"); },
            [](const BuskAction::GrandMaster&) { return QStringLiteral("Grand master"); },
        },
        action.value);
}

std::vector<BuskMapping> paletteKeys(int channel, int firstNote, const std::vector<NamedColor>& colors,
                                     const BuskTarget& target) {
    std::vector<BuskMapping> out;
    for (size_t i = 0; i < colors.size(); ++i) {
        const long note = long(firstNote) + long(i);
        // A run that reaches the top of the note range is cut short, not refused: twelve colours
        // from note 120 fill 120 to 127, and the last four get no key.
        if (note > 127) break;
        // The empty value makes these plain colour actions, which any message kind can drive.
        out.push_back(keyMapping(channel, int(note), BuskAction{BuskAction::Color{colors[i].rgb, colors[i].name, {}}},
                                 target));
    }
    return out;
}

std::vector<Capability> wheelSlots(const ChannelDef& channel) {
    std::vector<Capability> out;
    bool open = false;
    for (Capability c : channel.pickable()) {
        // Shakes are dropped on gobo channels only; a channel with another function keeps them.
        if (channel.function == ChannelFunction::gobo && c.kind == Capability::Kind::goboShake) continue;
        if (c.kind == Capability::Kind::open) {
            if (open) continue;
            open = true;
        }
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<BuskMapping> wheelKeys(int channel, int firstNote, const QString& profileID, const ChannelDef& wheel,
                                   const BuskTarget& target) {
    std::vector<BuskMapping> out;
    // Filtering comes before numbering, so skipped slots leave no gaps between the keys.
    const std::vector<Capability> offered = wheelSlots(wheel);
    for (size_t i = 0; i < offered.size(); ++i) {
        const long note = long(firstNote) + long(i);
        if (note > 127) break;
        // The pick refers to its slot by profile, channel name and the slot's lowest value; the
        // label goes along for display.
        out.push_back(keyMapping(channel, int(note),
                                 BuskAction{BuskAction::Pick{profileID, wheel.name, offered[i].min, offered[i].label}},
                                 target));
    }
    return out;
}

// Unlike the key runs above, this gives all the mappings or none, since a mixer without one of its
// colours would be of no use.
std::optional<std::vector<BuskMapping>> rgbMix(MidiMessage::Kind kind, int channel, int number, BuskSpread spread,
                                               bool level, const BuskTarget& target) {
    std::vector<BuskAction> actions{
        BuskAction{BuskAction::Color{{1, 0, 0}, "Red", BuskValue::mix}},
        BuskAction{BuskAction::Color{{0, 1, 0}, "Green", BuskValue::mix}},
        BuskAction{BuskAction::Color{{0, 0, 1}, "Blue", BuskValue::mix}},
    };
    // The level comes fourth, so it lands on the number or channel right after blue.
    if (level) actions.push_back(BuskAction{BuskAction::Intensity{}});
    std::vector<BuskMapping> out;
    for (size_t i = 0; i < actions.size(); ++i) {
        MidiMessage m{kind, channel, number};
        if (spread == BuskSpread::controllers)
            m.number += int(i);
        else
            m.channel += int(i);
        // Channels count from 0 here, so 15 is the last. Spread over controllers from 125, the
        // three colours take 125, 126 and 127; with a level fader the fourth would need 128, and
        // the whole run is refused.
        if (m.number > 127 || m.channel > 15) return std::nullopt;
        out.push_back(BuskMapping{QUuid::createUuid(), m, std::move(actions[i]), target});
    }
    return out;
}

}  // namespace lumora::busk
