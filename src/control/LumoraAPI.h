#pragma once

#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include "model/look/ColorGradient.h"
#include "model/look/LightEffect.h"
#include "model/rig/PatchedFixture.h"
#include "model/look/PositionPattern.h"
#include "model/look/RGB.h"
#include "model/geometry/Vec3.h"

namespace lumora {

struct ShowFile;
struct Stage;

// The control API's operations and the readers that turn request values into the console's own.
namespace LumoraAPI {

// A refusal with one sentence for the caller; answered 422 {"error": message}.
struct Failure : std::runtime_error {
    explicit Failure(const QString& sentence) : std::runtime_error(sentence.toStdString()), message(sentence) {}
    QString message;
};

struct ColorName {
    const char* name;
    RGB rgb;
};
extern const std::vector<ColorName> colorNames;
// The fixture importer's colour names, "#rrggbb" by lower-case name.
struct HexColorName {
    const char* name;
    const char* hex;
};
extern const std::vector<HexColorName> importerColorNames;

// A JSON number or a text that reads wholly as one, finite; booleans are never numbers.
std::optional<double> number(const QJsonValue& v);
// "3200k", "3200 K": 1500...12000 kelvin.
std::optional<double> kelvin(const QString& text);
// Throws Failure("color") for anything that names no colour.
RGB color(const QJsonValue& v);
// The elements that are colours, in order.
std::vector<RGB> colors(const QJsonArray& list);

// The fixtures a request body is about, in show order, or the sentence that refuses it.
std::variant<std::vector<PatchedFixture>, QString> targets(const QJsonObject& body, const ShowFile& show);

// An aim point in metres from {"x", "z", "y"} or a place in words.
std::optional<Vec3> place(const QJsonValue& v, const Stage& stage);
std::optional<PositionPattern> pattern(const QString& word);
std::optional<LightEffect::Kind> effectKind(const QString& word);
std::optional<ColorGradient::Direction> direction(const QString& word);

}  // namespace LumoraAPI
}  // namespace lumora
