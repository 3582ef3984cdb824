/*
 * Gives each scene type its label, symbol and color through switches, and turns types to and from
 * text and JSON through the one name table in the header. A new type needs a case in each switch
 * as well as a row in that table.
 */
#include "model/scenes/SceneType.h"

namespace lumora {

QString label(SceneType type) {
    switch (type) {
    case SceneType::worship: return QStringLiteral("Worship");
    case SceneType::speaking: return QStringLiteral("Speaking");
    case SceneType::video: return QStringLiteral("Music / Video");
    }
    // Reached only by a value that is none of the named cases.
    return {};
}

QString symbol(SceneType type) {
    switch (type) {
    case SceneType::worship: return QStringLiteral("music.note");
    case SceneType::speaking: return QStringLiteral("person.wave.2.fill");
    case SceneType::video: return QStringLiteral("play.rectangle.fill");
    }
    return {};
}

RGB color(SceneType type) {
    // Scales channels from 0 to 255 down to 0 to 1, so 245 becomes about 0.96.
    const auto rgb = [](int r, int g, int b) { return RGB{r / 255.0, g / 255.0, b / 255.0}; };
    switch (type) {
    case SceneType::worship: return rgb(245, 158, 11);
    case SceneType::speaking: return rgb(59, 130, 246);
    case SceneType::video: return rgb(139, 92, 246);
    }
    return {};
}

std::optional<SceneType> sceneTypeFromText(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    // " Video " reads as video, but the label "Music / Video" reads as none, since only the raw
    // names are looked up.
    const QString name = text->trimmed().toLower();
    if (name.isEmpty()) return std::nullopt;
    return json::enumFromName(name, sceneTypeNames);
}

QJsonValue toJson(SceneType type) { return json::enumToJson(type, sceneTypeNames); }

SceneType sceneTypeFromJson(const QJsonValue& v) { return json::enumFromJson(v, sceneTypeNames); }

}  // namespace lumora
