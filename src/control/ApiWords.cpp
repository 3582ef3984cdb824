/*
 * Translates the words a caller may use for movement patterns, light effects and gradient
 * directions into the model's enums. Each lookup first reduces the word to a plain form and then
 * searches for an exact match. Patterns and effects try the model's own names before the aliases
 * here, while directions have only their table. An unknown word gives nullopt and leaves the
 * refusal to the caller.
 */
#include <utility>

#include "control/LumoraAPI.h"

namespace lumora::LumoraAPI {
namespace {

// Keys are compared with a word stripped to lower-case letters and digits, so a key holding a
// space, hyphen or capital could never match.
const std::pair<const char*, PositionPattern> patternAliases[] = {
    {"figure8", PositionPattern::figureEight}, {"fig8", PositionPattern::figureEight},
    {"eight", PositionPattern::figureEight},   {"infinity", PositionPattern::figureEight},
    {"sine", PositionPattern::sineWave},       {"wave", PositionPattern::sineWave},
    {"spiralin", PositionPattern::spiral},     {"bally", PositionPattern::ballyhoo},
    {"pentagram", PositionPattern::star},
};

// Keys must be lower case without spaces or underscores, the form effectKind reduces a word to.
const std::pair<const char*, LightEffect::Kind> effectAliases[] = {
    {"pulse", LightEffect::Kind::dimmer},       {"chase", LightEffect::Kind::dimmer},
    {"flash", LightEffect::Kind::strobeHit},    {"strobe", LightEffect::Kind::strobeHit},
    {"step", LightEffect::Kind::colorStep},     {"fade", LightEffect::Kind::colorFade},
    {"sweep", LightEffect::Kind::panSweep},     {"movement", LightEffect::Kind::position},
    {"pattern", LightEffect::Kind::position},   {"animation", LightEffect::Kind::position},
};

// Both spellings are listed because direction keeps underscores: "Left to right" arrives as
// "left_to_right", but "leftToRight" as "lefttoright".
const std::pair<const char*, ColorGradient::Direction> directionWords[] = {
    {"left_to_right", ColorGradient::Direction::leftToRight}, {"lefttoright", ColorGradient::Direction::leftToRight},
    {"across", ColorGradient::Direction::leftToRight},        {"front_to_back", ColorGradient::Direction::frontToBack},
    {"fronttoback", ColorGradient::Direction::frontToBack},   {"depth", ColorGradient::Direction::frontToBack},
    {"bottom_to_top", ColorGradient::Direction::bottomToTop}, {"bottomtotop", ColorGradient::Direction::bottomToTop},
    {"up", ColorGradient::Direction::bottomToTop},            {"height", ColorGradient::Direction::bottomToTop},
    {"center_out", ColorGradient::Direction::centerOut},      {"centerout", ColorGradient::Direction::centerOut},
    {"centre_out", ColorGradient::Direction::centerOut},      {"mirror", ColorGradient::Direction::centerOut},
    {"middle_out", ColorGradient::Direction::middleOut},      {"middleout", ColorGradient::Direction::middleOut},
    {"radial", ColorGradient::Direction::middleOut},          {"around", ColorGradient::Direction::around},
    {"round", ColorGradient::Direction::around},              {"fixture_order", ColorGradient::Direction::selectionOrder},
    {"selection_order", ColorGradient::Direction::selectionOrder}, {"order", ColorGradient::Direction::selectionOrder},
    {"number", ColorGradient::Direction::selectionOrder},
};

// The first equal entry wins. Value appears only in the return type and can't be deduced, which is
// why callers spell out both template arguments.
template <class Table, class Value>
std::optional<Value> lookUpWord(const Table& table, const QString& word) {
    for (const auto& [name, value] : table)
        if (word == QLatin1String(name)) return value;
    return std::nullopt;
}

}  // namespace

// Punctuation and spacing don't count: "Figure-8" and "figure 8" both shrink to "figure8", which
// the alias table maps to figureEight if no model name matches first.
std::optional<PositionPattern> pattern(const QString& word) {
    QString letters;
    for (const QChar c : word.toLower())
        if (c.isLetterOrNumber()) letters += c;
    for (const auto& entry : positionPatternNames)
        if (letters == QString::fromLatin1(entry.name).toLower()) return entry.value;
    return lookUpWord<decltype(patternAliases), PositionPattern>(patternAliases, letters);
}

std::optional<LightEffect::Kind> effectKind(const QString& word) {
    QString squeezed = word.toLower();
    squeezed.remove(u' ').remove(u'\t').remove(u'_');
    for (const auto& entry : LightEffect::kindNames)
        if (squeezed == QString::fromLatin1(entry.name).toLower()) return entry.value;
    // Aliases come before the pattern test, so a word that is both an effect alias and a pattern
    // name means the effect.
    if (const auto alias = lookUpWord<decltype(effectAliases), LightEffect::Kind>(effectAliases, squeezed)) return alias;
    // A pattern's name alone implies a position effect, so "infinity" is enough to ask for one.
    // The original word is passed because pattern does its own reduction.
    if (pattern(word)) return LightEffect::Kind::position;
    return std::nullopt;
}

// Spaces and tabs become underscores one for one, so "Center out" is looked up as "center_out".
std::optional<ColorGradient::Direction> direction(const QString& word) {
    QString key = word.toLower();
    key.replace(u' ', u'_').replace(u'\t', u'_');
    return lookUpWord<decltype(directionWords), ColorGradient::Direction>(directionWords, key);
}

}  // namespace lumora::LumoraAPI
