#pragma once

#include <map>
#include <optional>

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace lumora {

struct SharedSceneLength {
    double seconds = 0;
    bool estimate = true;
    bool operator==(const SharedSceneLength&) const = default;
};

// The service timing the controller sends beside its list; times are seconds since 1970.
struct SharedShowTiming {
    std::optional<QString> showID;
    std::optional<double> serviceStart;
    std::optional<double> serviceStartedAt;
    std::map<QString, SharedSceneLength> lengths;  // by controller scene id
    std::map<QString, double> startedAt;           // by controller scene id
    bool operator==(const SharedShowTiming&) const = default;
};

// Fails (a thrown json error) only when the value is not an object. A length without "seconds"
// is dropped; a "startedAt" holding anything but numbers counts as empty.
SharedShowTiming sharedShowTimingFromJson(const QJsonValue& v);
QJsonObject toJson(const SharedShowTiming& timing);

}  // namespace lumora
