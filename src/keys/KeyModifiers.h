#pragma once

#include <array>
#include <cstdint>

#include <QString>
#include <Qt>

namespace lumora {

// The modifier keys of a combination, one bit each. The names are the file's: "cmd" is Qt's Ctrl key,
// "ctrl" is the Super key (Qt's Meta), "opt" is Alt.
struct KeyModifiers {
    std::uint8_t raw = 0;

    static constexpr std::uint8_t kAll = 15;

    constexpr KeyModifiers() = default;
    constexpr explicit KeyModifiers(std::uint8_t bits) : raw(bits & kAll) {}

    static constexpr KeyModifiers control() { return KeyModifiers(1); }
    static constexpr KeyModifiers option() { return KeyModifiers(2); }
    static constexpr KeyModifiers shift() { return KeyModifiers(4); }
    static constexpr KeyModifiers command() { return KeyModifiers(8); }

    constexpr bool isEmpty() const { return raw == 0; }
    constexpr bool contains(KeyModifiers other) const { return (raw & other.raw) == other.raw; }
    constexpr bool isSubset(KeyModifiers of) const { return (raw & ~of.raw) == 0; }
    constexpr bool isDisjoint(KeyModifiers other) const { return (raw & other.raw) == 0; }
    constexpr void insert(KeyModifiers other) { raw |= other.raw; }
    constexpr void remove(KeyModifiers other) { raw &= static_cast<std::uint8_t>(~other.raw & kAll); }

    constexpr KeyModifiers operator|(KeyModifiers o) const { return KeyModifiers(raw | o.raw); }
    constexpr KeyModifiers operator&(KeyModifiers o) const { return KeyModifiers(raw & o.raw); }
    constexpr KeyModifiers operator^(KeyModifiers o) const { return KeyModifiers(raw ^ o.raw); }
    constexpr KeyModifiers operator-(KeyModifiers o) const { return KeyModifiers(raw & ~o.raw); }

    // The modifiers as the operator reads them on this desktop ("Ctrl+Shift+"), in Qt's menu order
    // so that a menu and a message name a key alike; empty when none is held.
    QString symbols() const;

    // Qt's Ctrl is command, Meta (Super) is control, Alt is option; keypad and group switch are ignored.
    static KeyModifiers fromQt(Qt::KeyboardModifiers flags);
    Qt::KeyboardModifiers toQt() const;

    bool operator==(const KeyModifiers&) const = default;
};

struct ModifierRow {
    KeyModifiers modifier;
    const char* name;      // on screen
    const char* fileName;  // in the keys file
};

// control, option, shift, command: the order of the file text.
const std::array<ModifierRow, 4>& modifierTable();

}  // namespace lumora
