#pragma once

#include <array>
#include <optional>

#include <QJsonValue>
#include <QString>
#include <QUrl>

#include "model/json/Json.h"

namespace lumora {

class SettingsStore;

// The screens link's operator settings.
struct VistrelSettings {
    enum class Place { thisMac, otherMac, off };

    Place place = Place::thisMac;
    QString address;  // as typed, or remembered from a found screens app
    std::optional<QString> serviceName;
    bool startWithLumora = true;
    bool preloadMedia = true;
    QString clientID;  // sent when pairing; a new upper-case UUID when none is stored

    bool operator==(const VistrelSettings&) const = default;

    static VistrelSettings defaults();
    // The base URL of a typed address: http or https only, never with a user or password (which
    // would then be stored), port 51771 when none is given, without path, query or fragment.
    static std::optional<QUrl> urlForAddress(const QString& typed);
};

inline constexpr std::array<json::EnumName<VistrelSettings::Place>, 3> vistrelPlaceNames{{
    {VistrelSettings::Place::thisMac, "thisMac"},
    {VistrelSettings::Place::otherMac, "otherMac"},
    {VistrelSettings::Place::off, "off"},
}};

QJsonValue toJson(const VistrelSettings& s);
// Lenient key by key; throws JsonError only for a value that is not an object.
VistrelSettings vistrelSettingsFromJson(const QJsonValue& v);

class VistrelSettingsStore {
public:
    virtual ~VistrelSettingsStore() = default;
    virtual VistrelSettings load() = 0;
    virtual void save(const VistrelSettings& s) = 0;
};

// In the user defaults under "vistrel", as the record's compact JSON.
class DefaultsVistrelSettings : public VistrelSettingsStore {
public:
    explicit DefaultsVistrelSettings(SettingsStore& defaults) : defaults(defaults) {}
    // Unreadable or missing settings give the defaults, written back at once.
    VistrelSettings load() override;
    void save(const VistrelSettings& s) override;

private:
    SettingsStore& defaults;
};

// For the snapshot renderer: its creator passes the settings it wants.
class MemoryVistrelSettings : public VistrelSettingsStore {
public:
    explicit MemoryVistrelSettings(VistrelSettings s = VistrelSettings::defaults()) : settings(std::move(s)) {}
    VistrelSettings load() override { return settings; }
    void save(const VistrelSettings& s) override { settings = s; }

    VistrelSettings settings;
};

}  // namespace lumora
