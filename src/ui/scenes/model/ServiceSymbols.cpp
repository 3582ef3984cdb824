/*
 * Resolves a controller scene to a symbol name in two steps: a sent name counts only if it stands
 * in the fixed table, and otherwise the scene's type decides.
 */
#include "ui/scenes/model/ServiceSymbols.h"

#include <algorithm>

namespace lumora {

// Built on the first call and kept until the program ends, so callers may hold the reference.
const std::vector<QString>& controllerSymbolTable() {
    static const std::vector<QString> table{
        QStringLiteral("music.note"),     QStringLiteral("person.wave.2.fill"), QStringLiteral("play.rectangle.fill"),
        QStringLiteral("square.stack"),   QStringLiteral("lightbulb"),          QStringLiteral("lightbulb.fill"),
        QStringLiteral("sparkles"),       QStringLiteral("metronome"),          QStringLiteral("sun.max"),
        QStringLiteral("cloud"),          QStringLiteral("timer"),              QStringLiteral("pianokeys"),
        QStringLiteral("hand.raised.fill"), QStringLiteral("info.circle"),      QStringLiteral("list.bullet"),
    };
    return table;
}

QString sceneTypeSymbol(const std::optional<SceneType>& type) {
    return type ? symbol(*type) : QStringLiteral("square.stack");
}

QString controllerSceneSymbol(const std::optional<QString>& sent, const std::optional<SceneType>& type) {
    if (sent) {
        const std::vector<QString>& table = controllerSymbolTable();
        // Compared exactly: the table is the whole vocabulary, nothing is built from the sent text.
        const auto it = std::ranges::find(table, *sent);
        // Hands back the table's own entry. Case matters: "timer" is found, while "Timer" misses
        // and falls through to the type's symbol.
        if (it != table.end()) return *it;
    }
    return sceneTypeSymbol(type);
}

}  // namespace lumora
