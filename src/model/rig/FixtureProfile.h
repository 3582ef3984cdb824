#pragma once

#include <array>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include <QJsonValue>
#include <QString>

#include "model/rig/CellShape.h"
#include "model/rig/ChannelDef.h"
#include "model/rig/ChannelFunction.h"
#include "model/rig/FixtureKind.h"
#include "model/json/Json.h"

namespace lumora {

// A fixture type: its maker, kind, physical facts, the channels it understands and its DMX modes.
struct FixtureProfile {
    enum class Source { builtIn, openFixtureLibrary, qlcPlus, custom, chart };

    struct ModeDef {
        QString name;
        // One entry per slot from the start address; an empty entry is a slot no channel describes.
        std::vector<std::optional<QString>> channels;
        bool operator==(const ModeDef&) const = default;
    };

    struct Physical {
        // Larger LED counts are capped, as the store caps them when the operator sets one.
        static constexpr int maxLedsPerCell = 16;

        double panRange = 0;
        double tiltRange = 0;
        double beamMin = 25;
        double beamMax = 25;
        int cells = 1;
        std::optional<double> length;
        std::optional<int> columns;
        std::optional<CellShape> shape;
        std::optional<int> ledsPerCell;
        bool operator==(const Physical&) const = default;
    };

    QString id;
    QString manufacturer;
    QString model;
    FixtureKind kind = FixtureKind::other;
    Source source = Source::custom;
    Physical physical;
    std::map<QString, ChannelDef> channels;
    std::vector<ModeDef> modes;

    bool operator==(const FixtureProfile&) const = default;

    // The mode of that name (canonically equivalent texts match), else the first; null without modes.
    // The pointer lives as long as this profile is unchanged.
    const ModeDef* mode(const QString& name) const;
    // The channel an entry of a mode names, or null for an empty entry or an unknown name.
    const ChannelDef* channel(const std::optional<QString>& entry) const;
    // Functions of the channels the resolved mode names.
    std::set<ChannelFunction> functions(const QString& mode) const;
    // The largest cell among the resolved mode's channels: the number of pixel cells it drives.
    int highestCell(const QString& mode) const;
};

inline constexpr std::array<json::EnumName<FixtureProfile::Source>, 5> fixtureProfileSourceNames{{
    {FixtureProfile::Source::builtIn, "builtIn"},
    {FixtureProfile::Source::openFixtureLibrary, "openFixtureLibrary"},
    {FixtureProfile::Source::qlcPlus, "qlcPlus"},
    {FixtureProfile::Source::custom, "custom"},
    {FixtureProfile::Source::chart, "chart"},
}};

QJsonValue toJson(const FixtureProfile::ModeDef& m);
FixtureProfile::ModeDef modeDefFromJson(const QJsonValue& v);
QJsonValue toJson(const FixtureProfile::Physical& p);
FixtureProfile::Physical physicalFromJson(const QJsonValue& v);
QJsonValue toJson(const FixtureProfile& p);
FixtureProfile fixtureProfileFromJson(const QJsonValue& v);

}  // namespace lumora
