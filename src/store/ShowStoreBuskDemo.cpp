/*
 * Fills the show with a ready set of busking mappings: palette keys, a fixed table of faders and
 * pads, and a colour mix on controllers. Each set goes through storeLearned, the same path as
 * learned mappings, so it takes over messages already in use and leaves mappings on other messages
 * in place.
 */
#include "model/busking/BuskTexts.h"
#include "store/ShowStore.h"

namespace lumora {

void ShowStore::loadBuskingDemo() {
    // Falls back to all fixtures when the show has no group with exactly this name.
    BuskTarget T{BuskTarget::All{}};
    for (const FixtureGroup& g : show().groups)
        if (g.name == QLatin1String("Washes")) {
            T = BuskTarget{BuskTarget::Group{g.id}};
            break;
        }
    const BuskTarget all{BuskTarget::All{}};
    // Channel 0, starting at note 48, with the first built-in palette.
    storeLearned(busk::paletteKeys(0, 48, busk::builtInPalettes().front().colors, T), std::nullopt);

    using K = MidiMessage::Kind;
    GradientFill redToBlue;
    redToBlue.stops = {{1, 0, 0}, {0, 0, 1}};
    redToBlue.direction = ColorGradient::Direction::leftToRight;
    redToBlue.style = ColorGradient::Style::blend;
    // Messages read as kind, channel, number. No message may appear twice, since both rows would
    // be stored under it.
    const std::vector<std::tuple<MidiMessage, BuskAction, BuskTarget>> table{
        {{K::controlChange, 0, 7}, BuskAction{BuskAction::Intensity{}}, BuskTarget{BuskTarget::Selection{}}},
        {{K::note, 9, 36}, BuskAction{BuskAction::Flash{}}, all},
        {{K::note, 9, 37}, BuskAction{BuskAction::Strobe{0.85}}, T},
        {{K::note, 9, 38}, BuskAction{BuskAction::Effect{LightEffect::Kind::dimmer}}, T},
        {{K::controlChange, 0, 14}, BuskAction{BuskAction::LiveChangeTime{}}, all},
        {{K::controlChange, 0, 15}, BuskAction{BuskAction::GrandMaster{}}, all},
        {{K::controlChange, 0, 16}, BuskAction{BuskAction::Gradient{redToBlue, BuskValue::sweep}}, T},
        {{K::note, 9, 39}, BuskAction{BuskAction::Gradient{redToBlue, std::nullopt}}, all},
        {{K::controlChange, 0, 17}, BuskAction{BuskAction::Color{{0, 0, 1}, "Blue", BuskValue::level}}, T},
    };
    std::vector<BuskMapping> fixed;
    for (const auto& [message, action, target] : table)
        fixed.push_back(BuskMapping{QUuid::createUuid(), message, action, target});
    storeLearned(std::move(fixed), std::nullopt);

    // The mix starts at controller 20 on channel 1 and is left out if rgbMix finds no room.
    if (auto rgb = busk::rgbMix(K::controlChange, 1, 20, BuskSpread::controllers, true, all))
        storeLearned(std::move(*rgb), std::nullopt);

    // Written directly as the last MIDI text; no such message has come in.
    writeLastMidi(MidiMessage{K::note, 0, 50}, "Amber on Washes");
}

}  // namespace lumora
