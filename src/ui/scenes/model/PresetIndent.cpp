/*
 * Turns a preset's depth in its chain into leading spaces, with a width per level set by where the
 * title is shown.
 */
#include "ui/scenes/model/PresetIndent.h"

#include <algorithm>

namespace lumora {

QString presetIndent(int depth, PresetIndentPlace place) {
    int perLevel = 0;
    switch (place) {
    case PresetIndentPlace::menu: perLevel = 4; break;
    case PresetIndentPlace::scenePicker: perLevel = 2; break;
    case PresetIndentPlace::buildsOn: perLevel = 0; break;
    }
    // A negative depth counts as 0; depth 3 in a menu gives 12 spaces.
    return QString(std::max(0, depth) * perLevel, QLatin1Char(' '));
}

QString indentedPresetName(const QString& name, int depth, PresetIndentPlace place) {
    return presetIndent(depth, place) + name;
}

}  // namespace lumora
