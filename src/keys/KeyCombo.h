#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QHashFunctions>
#include <QString>
#include <QStringList>

#include "keys/KeyModifiers.h"

class QEvent;

namespace lumora {

// A key that has a name rather than a character of its own.
struct NamedKey {
    QString name;             // canonical, written in files
    QString label;            // shown to the operator
    std::uint16_t appKitCode; // the other desktop's key code, kept so the table stays whole
    int hidUsage;
    char32_t scalar;
    int qtKey;                // Qt::Key

    bool operator==(const NamedKey&) const = default;

    static const std::vector<NamedKey>& all();
    static QStringList names();
    // Case-insensitive by name.
    static const NamedKey* lookup(const QString& name);
    static const NamedKey* byScalar(char32_t scalar);
    static const NamedKey* byQtKey(int key);
};

// One key with its modifiers: the unit of every shortcut.
struct KeyCombo {
    QString key;
    KeyModifiers modifiers;

    KeyCombo() = default;
    // Normalises: a named key in any case becomes its canonical name, a capital letter its lower case.
    KeyCombo(const QString& key, KeyModifiers modifiers = {});

    static std::optional<KeyCombo> fromFileString(const QString& text);
    // Key presses and releases only.
    static std::optional<KeyCombo> fromEvent(const QEvent* event);
    // `text` is what the key types; Qt reports a symbol key by the character it types with Shift.
    static std::optional<KeyCombo> fromQtKey(int qtKey, const QString& text, Qt::KeyboardModifiers flags);
    static std::optional<KeyCombo> fromCharacter(const QString& keyCharacter, const QString& typed,
                                                 KeyModifiers modifiers);
    static std::optional<KeyCombo> fromKey(const NamedKey* named, const std::optional<QString>& characters,
                                           KeyModifiers modifiers, bool dropShiftFromSymbols);

    QString fileString() const;
    QString description() const;
    QString keyLabel() const;
    QString wordedText() const;
    static QString listText(const std::vector<KeyCombo>& combos);

    // A Qt::Key a menu item can carry for the key text, or nothing.
    static std::optional<int> keyEquivalent(const QString& key, bool functionKeysInMenus);
    std::optional<QKeyCombination> keyboardShortcut(bool functionKeysInMenus) const;

    static bool isTypable(const QString& text);
    bool isUsable() const;
    bool isPlainLetter() const;
    bool isDigit() const;
    std::optional<int> functionKeyNumber() const { return functionKeyNumberOf(key); }
    // "f" and a whole number from 1 to 20.
    static std::optional<int> functionKeyNumberOf(const QString& key);
    bool isFunctionKey() const { return functionKeyNumber().has_value(); }
    bool hasCommandOrControl() const { return (modifiers.raw & 9) != 0; }
    bool typesText() const { return !hasCommandOrControl() && !isFunctionKey(); }

    bool operator==(const KeyCombo&) const = default;
};

inline size_t qHash(const KeyCombo& combo, size_t seed = 0) {
    return qHashMulti(seed, combo.key, combo.modifiers.raw);
}

}  // namespace lumora
