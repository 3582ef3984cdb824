/*
 * Writes an empty JSON object and reads any value as default settings.
 */
#include "model/show/ControlSettings.h"

#include <QJsonObject>

namespace lumora {

QJsonValue toJson(const ControlSettings&) { return QJsonObject{}; }

ControlSettings controlSettingsFromJson(const QJsonValue&) { return {}; }

}  // namespace lumora
