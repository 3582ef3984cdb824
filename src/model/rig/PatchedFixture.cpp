/*
 * Orients patched fixtures, resolves which fixture each one follows, and reads and writes them as
 * JSON. Follow links are stored as ids only and may form chains, so both the single and the
 * whole-patch lookup walk them through rootOf until a fixture that follows nothing. Widening a
 * selection builds on the whole-patch result. Links are not checked on reading; loops and missing
 * targets are dealt with when they are walked.
 */
#include "model/rig/PatchedFixture.h"

#include <cmath>
#include <numbers>
#include <QHash>
#include <QJsonObject>

#include "model/json/JsonClamp.h"
#include "model/rig/FixtureNumber.h"

namespace lumora {
namespace {

double radiansOf(double degrees) { return degrees * std::numbers::pi / 180; }

// Walks the follow links from `start`; `find` gives the first fixture of the patch with an id.
template <class Find>
const PatchedFixture* rootOf(const PatchedFixture& start, Find find) {
    // A fixture that follows nothing has no root, not itself. For a chain A to B to C, both A and
    // B give C, and C gives null.
    if (!start.follows) return nullptr;
    // Holding the start's id from the outset also catches a fixture that follows itself. Without
    // this set a loop would never end.
    std::set<QUuid> visited{start.id};
    const PatchedFixture* current = &start;
    while (current->follows) {
        const QUuid next = *current->follows;
        if (visited.count(next)) return nullptr;  // a loop
        current = find(next);
        if (!current) return nullptr;  // a broken link
        visited.insert(next);
    }
    return current;
}

// The first fixture of each id, as a linear search would find it.
QHash<QUuid, const PatchedFixture*> firstById(const std::vector<PatchedFixture>& patch) {
    QHash<QUuid, const PatchedFixture*> byId;
    byId.reserve(qsizetype(patch.size()));
    for (const PatchedFixture& f : patch)
        if (!byId.contains(f.id)) byId.insert(f.id, &f);
    return byId;
}

std::optional<FixtureState> heldFromJson(const QJsonObject& o) {
    // A missing key means the fixture is not held, which differs from a key that is present but
    // unreadable: that gives a default state below.
    if (!json::has(o, "held")) return std::nullopt;
    try {
        json::KeyScope scope(QStringLiteral("held"));
        return fixtureStateFromJson(o.value("held"));
    } catch (const std::exception& e) {
        // Falling back to dark keeps a disabled fixture disabled.
        json::noteDropped(QStringLiteral("held"), e);
        return FixtureState{};
    }
}

}  // namespace

FixtureState PatchedFixture::restingState() const {
    // Only the attribute groups that `home` lists are copied; the rest keep their defaults, as
    // does everything when there is no home.
    FixtureState s;
    if (home)
        for (FixtureAttribute group : home->attributes) copy(group, home->state, s);
    return s;
}

PatchedFixture::Basis PatchedFixture::basis() const {
    const double theta = radiansOf(yaw);
    const double rho = radiansOf(roll);
    if (liesFlat.value_or(false)) {
        // Lying flat, yaw and roll both turn about the vertical axis, so they merge into one
        // angle. Yaw 30 with roll 30 gives 0, and the first axis is (1, 0, 0).
        const double phi = rho - theta;
        return {{std::cos(phi), 0, std::sin(phi)},
                {std::sin(phi), 0, -std::cos(phi)},
                {0, mounting == Mounting::hanging ? -1.0 : 1.0, 0}};
    }
    const Vec3 x{std::cos(theta), 0, -std::sin(theta)};
    const Vec3 y{0, 1, 0};
    // Yaw 0 points this axis to +z and yaw 90 to +x, the same convention by which
    // houseLightPositions sets its yaw.
    const Vec3 z{std::sin(theta), 0, std::cos(theta)};
    if (rho == 0) return {x, y, z};
    // Roll turns about the fixture's own z axis, so z itself is unchanged. The exact test for zero
    // above returns the unrolled axes without rounding.
    return {x.rotated(z, -rho), y.rotated(z, -rho), z};
}

const PatchedFixture* PatchedFixture::leader(const std::vector<PatchedFixture>& patch) const {
    // Searches the patch at each link, which suits a single fixture; leaders() builds an index
    // once for the whole patch. The result points into `patch`.
    return rootOf(*this, [&](const QUuid& id) -> const PatchedFixture* {
        for (const PatchedFixture& f : patch)
            if (f.id == id) return &f;
        return nullptr;
    });
}

std::map<QUuid, QUuid> PatchedFixture::leaders(const std::vector<PatchedFixture>& patch) {
    std::map<QUuid, QUuid> out;
    bool anyFollows = false;
    for (const PatchedFixture& f : patch) anyFollows = anyFollows || f.follows.has_value();
    // Skips building the index for a patch without links.
    if (!anyFollows) return out;
    const auto byId = firstById(patch);
    const auto find = [&](const QUuid& id) -> const PatchedFixture* {
        return byId.value(id, nullptr);
    };
    // Only fixtures with a root get an entry, so leaders themselves and fixtures on loops or
    // broken links are absent from the map.
    for (const PatchedFixture& f : patch)
        if (const PatchedFixture* root = rootOf(f, find)) out.insert_or_assign(f.id, root->id);
    return out;
}

std::set<QUuid> PatchedFixture::widenToFollowers(const std::set<QUuid>& ids, const std::vector<PatchedFixture>& patch) {
    const auto leaderOf = leaders(patch);
    // With no link that resolves there is nobody to add.
    if (leaderOf.empty()) return ids;
    std::set<QUuid> roots;
    for (const QUuid& id : ids) {
        const auto it = leaderOf.find(id);
        // An id without an entry stands as its own root, which covers leaders and ids that are not
        // in the patch.
        roots.insert(it == leaderOf.end() ? id : it->second);
    }
    // Selecting one follower brings in its leader and all the others of that leader. If A and B
    // follow C, then {B} widens to {A, B, C}.
    std::set<QUuid> out = ids;
    out.insert(roots.begin(), roots.end());
    for (const auto& [follower, root] : leaderOf)
        if (roots.count(root)) out.insert(follower);
    return out;
}

QJsonValue toJson(PatchedFixture::Mounting m) { return json::enumToJson(m, mountingNames); }

PatchedFixture::Mounting mountingFromJson(const QJsonValue& v) { return json::enumFromJson(v, mountingNames); }

QJsonValue toJson(const PatchedFixture& f) {
    QJsonObject o{
        {"id", json::fromUuid(f.id)},
        {"name", f.name},
        {"number", f.number},
        {"profileID", f.profileID},
        {"mode", f.mode},
        {"universe", f.universe},
        {"address", f.address},
        {"position", toJson(f.position)},
        {"mounting", toJson(f.mounting)},
        {"yaw", f.yaw},
        {"roll", f.roll},
        {"restPan", f.restPan},
        {"restTilt", f.restTilt},
        {"invertPan", f.invertPan},
        {"invertTilt", f.invertTilt},
    };
    const auto plain = [](const auto& value) { return QJsonValue(value); };
    // toJson is overloaded, so its bare name would not say which one is meant; the typed lambda
    // parameters here pick it.
    json::putOptional(o, "home", f.home, [](const FixtureHome& h) { return toJson(h); });
    json::putOptional(o, "houseStyle", f.houseStyle, [](HouseStyle s) { return toJson(s); });
    json::putOptional(o, "colorFromScreen", f.colorFromScreen, plain);
    json::putOptional(o, "held", f.held, [](const FixtureState& s) { return toJson(s); });
    json::putOptional(o, "liesFlat", f.liesFlat, plain);
    json::putOptional(o, "yoked", f.yoked, plain);
    json::putOptional(o, "mount", f.mount, [](const FixtureMount& m) { return toJson(m); });
    json::putOptional(o, "follows", f.follows, json::fromUuid);
    json::putOptional(o, "practical", f.practical, [](Practical p) { return toJson(p); });
    json::putOptional(o, "practicalSize", f.practicalSize, plain);
    json::putOptional(o, "beamAngle", f.beamAngle, plain);
    json::putOptional(o, "beamFalloff", f.beamFalloff, plain);
    return o;
}

namespace {

// A whole number held to the console's fixture numbers, reported when it moved: a file may hold
// any, but duplicating and adding count on from them.
int fixtureNumberFromJson(const QJsonValue& v) {
    const double read = json::toDouble(v);
    // Infinity equals its own truncation, so it needs the separate finite test. 2.5 fails here,
    // while a whole number that is merely too large goes on to be held to the range.
    if (!std::isfinite(read) || std::trunc(read) != read) json::fail(QStringLiteral("should be a whole number"));
    // The range is applied before the cast, because converting a double that does not fit an int
    // is undefined.
    return int(json::keepWithin(read, lowestFixtureNumber, highestFixtureNumber, {}));
}

}  // namespace

PatchedFixture patchedFixtureFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    PatchedFixture f;
    f.id = json::required(o, "id", json::toUuid);
    f.name = json::required(o, "name", json::toString);
    f.number = json::required(o, "number", fixtureNumberFromJson);
    f.profileID = json::required(o, "profileID", json::toString);
    f.mode = json::required(o, "mode", json::toString);
    f.universe = json::required(o, "universe", json::toInt);
    f.address = json::required(o, "address", json::toInt);
    f.position = json::required(o, "position", vec3FromJson);
    f.mounting = json::required(o, "mounting", mountingFromJson);
    f.yaw = json::required(o, "yaw", json::toDouble);
    // A fallback of 0.0 leaves the fixture unrolled in basis().
    f.roll = json::forgiving(o, "roll", 0.0, json::toDouble);
    f.restPan = json::required(o, "restPan", json::toDouble);
    f.restTilt = json::required(o, "restTilt", json::toDouble);
    f.invertPan = json::required(o, "invertPan", json::toBool);
    f.invertTilt = json::required(o, "invertTilt", json::toBool);
    f.home = json::optional(o, "home", fixtureHomeFromJson);
    // A style this console does not know makes no house light of the fixture, and keeps the fixture.
    f.houseStyle = json::optionalForgiving(o, "houseStyle", houseStyleFromJson);
    f.colorFromScreen = json::optional(o, "colorFromScreen", json::toBool);
    f.held = heldFromJson(o);
    // An empty value counts as false in basis(), so the fixture is then treated as upright.
    f.liesFlat = json::optionalForgiving(o, "liesFlat", json::toBool);
    f.yoked = json::optionalForgiving(o, "yoked", json::toBool);
    f.mount = json::optionalForgiving(o, "mount", fixtureMountFromJson);
    // The id may name a fixture read later or none at all, so it can only be resolved once the
    // whole patch is there.
    f.follows = json::optionalForgiving(o, "follows", json::toUuid);
    f.practical = json::optionalForgiving(o, "practical", practicalFromJson);
    f.practicalSize = json::optionalForgiving(o, "practicalSize", json::toDouble);
    f.beamAngle = json::optionalForgiving(o, "beamAngle", json::toDouble);
    f.beamFalloff = json::optionalForgiving(o, "beamFalloff", json::toDouble);
    return f;
}

}  // namespace lumora
