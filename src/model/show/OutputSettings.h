#pragma once

#include <optional>
#include <vector>

#include <QJsonValue>
#include <QString>
#include <QUuid>

#include "model/show/UniverseRoute.h"

namespace lumora {

// DMX output as the show keeps it, so another machine sends the same universes the same way.
struct OutputSettings {
    static constexpr double minFrameRate = 10;
    static constexpr double maxFrameRate = 44;

    bool enabled = false;  // off until asked: another console may already drive these universes
    double frameRate = 40;  // kept as given; see effectiveFrameRate()
    std::optional<QString> interface;  // absent: automatic
    std::vector<UniverseRoute> universes{UniverseRoute(1)};
    QString sourceName = QStringLiteral("Lumora");
    // The sACN identity: new with every default, then read and written back unchanged.
    QUuid cid = QUuid::createUuid();

    // The rate the engine runs at: clamped to 10 to 44, NaN counting as 10.
    double effectiveFrameRate() const;

    bool operator==(const OutputSettings&) const = default;
};

QJsonValue toJson(const OutputSettings& s);
OutputSettings outputSettingsFromJson(const QJsonValue& v);

}  // namespace lumora
