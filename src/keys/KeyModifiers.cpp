/*
 * Turns modifier sets into on-screen text and converts them to and from Qt's flags; the two
 * conversions must keep the same pairs, or a combination would change on its way through Qt.
 */
#include "keys/KeyModifiers.h"

namespace lumora {

const std::array<ModifierRow, 4>& modifierTable() {
    // Built on the first call, so code that runs during static initialisation can use it as well.
    static const std::array<ModifierRow, 4> table{{
        {KeyModifiers::control(), "Super", "ctrl"},
        {KeyModifiers::option(), "Alt", "opt"},
        {KeyModifiers::shift(), "Shift", "shift"},
        {KeyModifiers::command(), "Ctrl", "cmd"},
    }};
    return table;
}

QString KeyModifiers::symbols() const {
    QString text;
    // Menu order, not the table's, hence the lookup by modifier inside: command with shift gives
    // "Ctrl+Shift+", while walking the table would give "Shift+Ctrl+".
    for (const KeyModifiers m : {control(), command(), option(), shift()}) {
        if (!contains(m)) continue;
        for (const ModifierRow& row : modifierTable())
            if (row.modifier == m) text += QLatin1String(row.name) + QLatin1Char('+');
    }
    return text;
}

KeyModifiers KeyModifiers::fromQt(Qt::KeyboardModifiers flags) {
    KeyModifiers m;
    if (flags & Qt::MetaModifier) m.insert(control());
    if (flags & Qt::AltModifier) m.insert(option());
    if (flags & Qt::ShiftModifier) m.insert(shift());
    if (flags & Qt::ControlModifier) m.insert(command());
    return m;
}

Qt::KeyboardModifiers KeyModifiers::toQt() const {
    Qt::KeyboardModifiers flags;
    if (contains(control())) flags |= Qt::MetaModifier;
    if (contains(option())) flags |= Qt::AltModifier;
    if (contains(shift())) flags |= Qt::ShiftModifier;
    if (contains(command())) flags |= Qt::ControlModifier;
    return flags;
}

}  // namespace lumora
