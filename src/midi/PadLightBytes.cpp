/*
 * Turns a pad and its light into the bytes that each controller style understands. `canShow`
 * decides which messages are pads of a style, and `padMessages` asks it first, so the byte
 * building below can rely on a valid channel and number. `padsOf` lists the same pads for the
 * styles with a fixed layout and has to agree with it, or a listed pad would get no bytes. The
 * set-up messages and the guesses from port names stand apart from this path.
 */
#include "midi/PadLightBytes.h"

#include <algorithm>
#include <cmath>

#include "midi/MidiPalette.h"

namespace lumora {
namespace {

bool isLaunchpad(MidiFeedbackStyle style) {
    return style == MidiFeedbackStyle::launchpadX || style == MidiFeedbackStyle::launchpadMiniMK3;
}

// Status bytes are built from channel and number, so anything outside MIDI's range would
// become another message on the wire.
bool inMidiRange(const MidiMessage& m) {
    return m.channel >= 0 && m.channel <= 15 && m.number >= 0 && m.number <= 127;
}

// The tens digit is the row and the units digit the column, both 1 to 8: 18 is a pad, while 19 and
// 20 are not.
bool launchpadGridNote(int n) { return n >= 11 && n <= 88 && n % 10 >= 1 && n % 10 <= 8; }
// The buttons are column 9 of rows 1 to 8 (19, 29, up to 89) and the row 91 to 98.
bool launchpadButton(int n) { return (n >= 19 && n <= 89 && n % 10 == 9) || (n >= 91 && n <= 98); }

// Negative and NaN results become 0, so what comes out is within 0 to 1, as `roundedTo` needs.
double scaledComponent(double x, double f) {
    const double y = x * f;
    return y >= 0 ? std::min(y, 1.0) : 0.0;
}

// Needs `x` within 0 to 1 and `top` at most 255, since converting a larger number to a byte is
// undefined. A quarter of 255 is 63.75 and gives 64.
uint8_t roundedTo(double x, double top) { return uint8_t(std::round(x * top)); }

uint8_t byteOf(int n) { return uint8_t(n & 0x7F); }

}  // namespace

bool canShow(MidiFeedbackStyle style, const MidiMessage& m) {
    if (!inMidiRange(m)) return false;
    switch (style) {
    case MidiFeedbackStyle::off: return false;
    // Any note or controller may have a light here, on all 16 channels; a program change has none.
    case MidiFeedbackStyle::generic: return m.kind != MidiMessage::Kind::programChange;
    case MidiFeedbackStyle::apcMiniMK2:
        return m.kind == MidiMessage::Kind::note && m.channel == 0 &&
               (m.number <= 63 || (m.number >= 100 && m.number <= 107) || (m.number >= 112 && m.number <= 119));
    case MidiFeedbackStyle::launchpadX:
    case MidiFeedbackStyle::launchpadMiniMK3:
        if (m.channel != 0) return false;
        if (m.kind == MidiMessage::Kind::note) return launchpadGridNote(m.number);
        if (m.kind == MidiMessage::Kind::controlChange) return launchpadButton(m.number);
        return false;
    }
    return false;
}

// Off and generic have no fixed layout and give an empty list.
std::vector<MidiMessage> padsOf(MidiFeedbackStyle style) {
    std::vector<MidiMessage> pads;
    auto note = [&](int n) { pads.push_back({MidiMessage::Kind::note, 0, n}); };
    auto cc = [&](int n) { pads.push_back({MidiMessage::Kind::controlChange, 0, n}); };
    if (style == MidiFeedbackStyle::apcMiniMK2) {
        for (int n = 0; n <= 63; ++n) note(n);
        for (int n = 100; n <= 107; ++n) note(n);
        for (int n = 112; n <= 119; ++n) note(n);
    } else if (isLaunchpad(style)) {
        for (int row = 1; row <= 8; ++row)
            for (int column = 1; column <= 8; ++column) note(10 * row + column);
        for (int row = 1; row <= 8; ++row) cc(10 * row + 9);
        for (int n = 91; n <= 98; ++n) cc(n);
    }
    return pads;
}

std::vector<MidiBytes> padMessages(MidiFeedbackStyle style, const MidiMessage& m,
                                   const std::optional<MidiLight>& light, bool exactColors) {
    if (!canShow(style, m)) return {};
    const uint8_t n = byteOf(m.number);
    // A light that is present but not on shows at a quarter of its colour where the style can dim.
    const double f = light && light->on ? 1.0 : 0.25;
    switch (style) {
    case MidiFeedbackStyle::off: return {};
    case MidiFeedbackStyle::generic: {
        // A note on channel 3 gives 0x93. Program changes were already turned away above, so what
        // is not a note is sent as a controller.
        const uint8_t status = uint8_t((m.kind == MidiMessage::Kind::note ? 0x90 : 0xB0) + m.channel);
        return {{status, n, uint8_t(light && light->on ? 0x7F : 0)}};
    }
    case MidiFeedbackStyle::apcMiniMK2: {
        if (!light) return {{0x90, n, 0}};
        // From 64 up the colour is ignored: these buttons are just on or off.
        if (m.number >= 64) return {{0x90, n, uint8_t(light->on ? 1 : 0)}};
        if (exactColors) {
            MidiBytes bytes{0xF0, 0x47, 0x7F, 0x4F, 0x24, 0x00, 0x08, n, n};
            for (double x : {light->color.r, light->color.g, light->color.b}) {
                // Data bytes inside a system-exclusive message must stay below 0x80, so the
                // eight-bit value is split into its top bit and its low seven: 200 goes out as 1
                // and 72.
                const uint8_t k = roundedTo(scaledComponent(x, f), 255);
                bytes.push_back(uint8_t(k >> 7));
                bytes.push_back(uint8_t(k & 0x7F));
            }
            bytes.push_back(0xF7);
            return {bytes};
        }
        // The colour is looked up at full strength, because here the status byte carries the
        // difference between on and dim.
        const int index = padPaletteIndex(light->color.r, light->color.g, light->color.b);
        return {{uint8_t(light->on ? 0x96 : 0x91), n, uint8_t(index)}};
    }
    case MidiFeedbackStyle::launchpadX:
    case MidiFeedbackStyle::launchpadMiniMK3: {
        const uint8_t status = m.kind == MidiMessage::Kind::note ? 0x90 : 0xB0;
        if (!light) return {{status, n, 0}};
        // Dimming goes into the colour itself, as the status byte stays the same. Full red that is
        // not on becomes 0.25, which is 32 in exact colours and entry 121 in the palette.
        const double r = scaledComponent(light->color.r, f);
        const double g = scaledComponent(light->color.g, f);
        const double b = scaledComponent(light->color.b, f);
        if (exactColors) {
            MidiBytes bytes = launchpadSysexHeader(style);
            // Components go up to 127 here, so each fits one data byte without splitting.
            bytes.insert(bytes.end(), {0x03, 0x03, n, roundedTo(r, 127), roundedTo(g, 127), roundedTo(b, 127), 0xF7});
            return {bytes};
        }
        return {{status, n, uint8_t(padPaletteIndex(r, g, b))}};
    }
    }
    return {};
}

// Only the opening of a message: the caller adds the rest and the closing F7. Other styles give an
// empty header.
MidiBytes launchpadSysexHeader(MidiFeedbackStyle style) {
    if (style == MidiFeedbackStyle::launchpadX) return {0xF0, 0x00, 0x20, 0x29, 0x02, 0x0C};
    if (style == MidiFeedbackStyle::launchpadMiniMK3) return {0xF0, 0x00, 0x20, 0x29, 0x02, 0x0D};
    return {};
}

// Empty for off and generic, which the sender takes as nothing to send. For a Launchpad it differs
// from the live mode message only in the byte before F7.
MidiBytes firstContactMessage(MidiFeedbackStyle style) {
    if (style == MidiFeedbackStyle::apcMiniMK2)
        return {0xF0, 0x47, 0x7F, 0x4F, 0x60, 0x00, 0x04, 0x00, 0x01, 0x00, 0x00, 0xF7};
    if (!isLaunchpad(style)) return {};
    MidiBytes bytes = launchpadSysexHeader(style);
    bytes.insert(bytes.end(), {0x0E, 0x01, 0xF7});
    return bytes;
}

MidiBytes liveModeMessage(MidiFeedbackStyle style) {
    if (!isLaunchpad(style)) return {};
    MidiBytes bytes = launchpadSysexHeader(style);
    bytes.insert(bytes.end(), {0x0E, 0x00, 0xF7});
    return bytes;
}

// Port names are lowered first, so the patterns must be in lower case. The DAW test comes before
// the Launchpad names because such a port can carry the model's name too: "LPX MIDI" is a
// Launchpad X, "LPX DAW" is nothing.
std::optional<MidiFeedbackStyle> knownModel(const QString& portName) {
    const QString name = portName.toLower();
    if (name.contains(u"apc mini mk2") || name.contains(u"apc mini mkii")) {
        if (name.contains(u"notes")) return std::nullopt;  // the APC's second port has no lights
        return MidiFeedbackStyle::apcMiniMK2;
    }
    if (name.contains(u"daw")) return std::nullopt;
    if (name.contains(u"lpminimk3") || name.contains(u"launchpad mini mk3")) return MidiFeedbackStyle::launchpadMiniMK3;
    if (name.contains(u"lpx") || name.contains(u"launchpad x")) return MidiFeedbackStyle::launchpadX;
    return std::nullopt;
}

// Goes by the style passed in, not by the name alone, because `knownModel` gives no Launchpad
// style for a DAW port.
std::optional<QString> dawPortNote(const QString& portName, MidiFeedbackStyle style) {
    if (!isLaunchpad(style) || !portName.toLower().contains(u"daw")) return std::nullopt;
    return QStringLiteral("That’s the Launchpad’s DAW port: choose its MIDI port for Programmer mode’s lights.");
}

}  // namespace lumora
