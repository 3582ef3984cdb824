#pragma once

#include <array>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include <QJsonValue>
#include <QString>
#include <QUuid>

#include "model/rig/FixtureHome.h"
#include "model/rig/FixtureMount.h"
#include "model/look/FixtureState.h"
#include "model/rig/HouseStyle.h"
#include "model/json/Json.h"
#include "model/rig/Practical.h"
#include "model/geometry/Vec3.h"

namespace lumora {

// One fixture of the patch: what it is, where its channels go, where it stands and how it is
// turned, and the options that change how it is drawn or driven. The record clamps nothing; the
// patch editors and the store keep values in range.
struct PatchedFixture {
    enum class Mounting { hanging, standing };

    // The fixture's own axes in stage coordinates; cell offsets are given along them.
    struct Basis {
        Vec3 x;
        Vec3 y;
        Vec3 z;
        bool operator==(const Basis&) const = default;
    };

    QUuid id;
    QString name;
    int number = 0;
    QString profileID;
    QString mode;
    int universe = 1;  // counted from 1
    int address = 1;   // counted from 1; mode channel n goes out at address + n
    Vec3 position;
    Mounting mounting = Mounting::hanging;
    double yaw = 0;  // degrees about the vertical; 0 faces the house (+z)
    double roll = 0;  // degrees about the fixture's own z axis
    double restPan = 0;
    double restTilt = 0;
    bool invertPan = false;
    bool invertTilt = false;
    std::optional<FixtureHome> home;
    std::optional<HouseStyle> houseStyle;  // set for a house light
    std::optional<bool> colorFromScreen;
    std::optional<FixtureState> held;  // while disabled, the output stays at this state
    std::optional<bool> liesFlat;
    std::optional<bool> yoked;
    std::optional<FixtureMount> mount;
    std::optional<QUuid> follows;  // the fixture whose universe and address this one shares
    std::optional<Practical> practical;
    std::optional<double> practicalSize;  // factor against the set piece's usual size
    std::optional<double> beamAngle;      // drawing only, in place of the profile's
    std::optional<double> beamFalloff;    // drawing only; absent: the shaft runs to the floor

    bool operator==(const PatchedFixture&) const = default;

    Basis basis() const;
    // The dark default state with the groups the home keeps copied in from the home's state:
    // what the fixture does when a look leaves it out.
    FixtureState restingState() const;
    bool isHeld() const { return held.has_value(); }

    // The fixture at the root of this one's follow links, found in `patch`; null when it follows
    // nobody or its chain loops or breaks.
    const PatchedFixture* leader(const std::vector<PatchedFixture>& patch) const;
    // Every following fixture whose chain resolves, mapped to its root leader.
    static std::map<QUuid, QUuid> leaders(const std::vector<PatchedFixture>& patch);
    // The set plus every fixture of the follow families it touches, so that an edit of one lamp
    // on a shared address reaches them all.
    static std::set<QUuid> widenToFollowers(const std::set<QUuid>& ids, const std::vector<PatchedFixture>& patch);
};

inline constexpr std::array<json::EnumName<PatchedFixture::Mounting>, 2> mountingNames{{
    {PatchedFixture::Mounting::hanging, "hanging"},
    {PatchedFixture::Mounting::standing, "standing"},
}};

QJsonValue toJson(PatchedFixture::Mounting m);
PatchedFixture::Mounting mountingFromJson(const QJsonValue& v);

QJsonValue toJson(const PatchedFixture& f);
// Placement and addressing are required. An unreadable "held" state gives the dark default so a
// held fixture stays held; an unreadable drawing option gives absent.
PatchedFixture patchedFixtureFromJson(const QJsonValue& v);

}  // namespace lumora
