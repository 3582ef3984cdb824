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
#include "model/media/MediaItem.h"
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

// A clip's seconds under `key`: none when absent or null; a finite number; else throws Failure
// "<key> is seconds: a number" (booleans and texts included).
std::optional<double> seconds(const QString& key, const QJsonObject& body);
// A crop edge under `key`: a JSON number as it stands, else 0 (a boolean counts as absent).
double edge(const QString& key, const QJsonObject& edges);

// What a POST /media body asks of one library item: the trim to store (none for a picture), the
// crop (none: no crop) and whether its found black bars are set aside. Throws Failure with the
// first sentence that refuses it: the picture's, then each seconds reading, then the crop's.
struct ClipChange {
    std::optional<ScreenVideoTrim> trim;
    std::optional<CropEdges> crop;
    bool setBarsAside = false;
    bool operator==(const ClipChange&) const = default;
};
ClipChange readClipChange(const QJsonObject& body, const MediaItem& item);
// Black bars found in this very file that are worth offering over its crop.
bool clipBarsOffered(const MediaItem& item);

// The "screens" entries of a request body: one object, or a list of objects; none otherwise
// (a list holding anything but objects is none).
std::optional<std::vector<QJsonObject>> screensEntries(const QJsonObject& body);
// Whether some screens entry asks for a media search, or names its media by a 64-hex-digit hash
// (either case); the library is not looked at.
bool needsMediaStep(const QJsonObject& body);

}  // namespace LumoraAPI
}  // namespace lumora
