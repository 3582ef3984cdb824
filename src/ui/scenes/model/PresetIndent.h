#pragma once

#include <QString>

namespace lumora {

// How deep a preset sits in the chain it builds on, as its title shows it: four spaces a level in
// menus, two in the scene editor's picker, none in the preset editor's "Builds on".
enum class PresetIndentPlace { menu, scenePicker, buildsOn };

QString presetIndent(int depth, PresetIndentPlace place);
// The indent, then the name.
QString indentedPresetName(const QString& name, int depth, PresetIndentPlace place);

}  // namespace lumora
