/*
 * Turns color text from a request into RGB. color tries a color temperature first, then hex, then
 * the two name tables in order, and throws Failure when nothing fits. colors runs it over a list
 * and leaves out what it can't read, so the result may be shorter than the list.
 */
#include "control/LumoraAPI.h"

namespace lumora::LumoraAPI {

// Searched before importerColorNames, so for a name in both tables, such as lavender, the value
// here wins: {0.7, 0.55, 1} and not #b090ff.
const std::vector<ColorName> colorNames{
    {"warm white", {1, 0.78, 0.5}}, {"warm", {1, 0.78, 0.5}}, {"cool white", {0.8, 0.9, 1}},
    {"cool", {0.8, 0.9, 1}},        {"white", {1, 1, 1}},     {"sky", {0.2, 0.6, 1}},
    {"teal", {0, 0.8, 0.7}},        {"gold", {1, 0.7, 0.1}},  {"lavender", {0.7, 0.55, 1}},
};

const std::vector<HexColorName> importerColorNames{
    {"white", "#ffffff"},      {"open", "#ffffff"},      {"red", "#ff0000"},        {"deep red", "#c00000"},
    {"green", "#00ff00"},      {"blue", "#0000ff"},      {"deep blue", "#0010a0"},  {"dark blue", "#0010a0"},
    {"light blue", "#7fc8ff"}, {"yellow", "#ffff00"},    {"amber", "#ffb000"},      {"orange", "#ff8000"},
    {"magenta", "#ff00ff"},    {"pink", "#ff70c0"},      {"purple", "#8000ff"},     {"lavender", "#b090ff"},
    {"violet", "#8000ff"},     {"cyan", "#00ffff"},      {"aqua", "#00e0d0"},       {"turquoise", "#00d0c0"},
    {"lime", "#b0ff00"},       {"light green", "#90ff90"}, {"dark green", "#008000"}, {"uv", "#5000ff"},
    {"cto", "#ffc080"},        {"ctb", "#c8e0ff"},       {"congo", "#300090"},      {"rose", "#ff6080"},
};

RGB color(const QJsonValue& v) {
    const Failure notAColor(QStringLiteral("color"));
    if (!v.isString()) throw notAColor;
    // Both tables are compared with this trimmed lower-case text, so their names must be lower
    // case to be found.
    const QString text = v.toString().trimmed().toLower();
    if (text.isEmpty()) throw notAColor;
    // "3200K" has become "3200k" by now and is answered here. A temperature outside 1500 to 12000
    // gets no value from kelvin and falls through to the later forms.
    if (const auto k = kelvin(text)) return RGB::fromKelvin(*k);
    if (const auto hex = RGB::fromHex(text)) return *hex;
    for (const ColorName& named : colorNames)
        if (text == QLatin1String(named.name)) return named.rgb;
    for (const HexColorName& named : importerColorNames)
        if (text == QLatin1String(named.name)) return RGB::fromHex(QLatin1String(named.hex)).value_or(RGB{});
    throw notAColor;
}

std::vector<RGB> colors(const QJsonArray& list) {
    std::vector<RGB> out;
    for (const QJsonValue& element : list) {
        try {
            out.push_back(color(element));
        } catch (const Failure&) {
            // Dropped by design; a caller that needs every element compares the counts.
        }
    }
    return out;
}

}  // namespace lumora::LumoraAPI
