#pragma once

#include <QJsonValue>

namespace lumora {

// Has no fields; kept so that the show file always carries its "control" key.
struct ControlSettings {
    bool operator==(const ControlSettings&) const = default;
};

QJsonValue toJson(const ControlSettings& s);
// Accepts any value and keeps nothing of it.
ControlSettings controlSettingsFromJson(const QJsonValue& v);

}  // namespace lumora
