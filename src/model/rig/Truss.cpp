/*
 * Holds the section tables for rigging members and does the geometry on a member's two end points.
 * direction() still gives a unit vector for a member of no length, and that vector counts as
 * upright, so code that needs a real heading tests for this case first. The timber, strut and pipe
 * tables are in inches, and setKind converts them to the metres a Truss holds. Reading from JSON
 * sets the fields directly and so keeps the stored section.
 */
#include "model/rig/Truss.h"

#include <cmath>

#include <QHashFunctions>
#include <QJsonObject>

#include "model/core/Blanks.h"

namespace lumora {
namespace {

constexpr double metersPerInch = 0.0254;
constexpr double kDegreesPerRadian = 180.0 / M_PI;
constexpr double maxSlots = 100'000;

}  // namespace

const std::array<Truss::TrussSize, 3>& Truss::trussSizes() {
    static const std::array<TrussSize, 3> rows{{{12, 0.3048}, {16, 0.4064}, {20.5, 0.5207}}};
    return rows;
}

const std::vector<Truss::Lumber>& Truss::lumberSizes() {
    static const std::vector<Lumber> rows{
        {QStringLiteral("2×10"), {1.5, 9.25}}, {QStringLiteral("2×12"), {1.5, 11.25}},
        {QStringLiteral("4×6"), {3.5, 5.5}},   {QStringLiteral("4×8"), {3.5, 7.25}},
        {QStringLiteral("4×12"), {3.5, 11.25}}, {QStringLiteral("6×6"), {5.5, 5.5}},
        {QStringLiteral("6×8"), {5.5, 7.5}},   {QStringLiteral("6×10"), {5.5, 9.5}},
        {QStringLiteral("6×12"), {5.5, 11.5}}, {QStringLiteral("8×8"), {7.5, 7.5}},
        {QStringLiteral("8×12"), {7.5, 11.5}}};
    return rows;
}

// Rows are picked by position: index 5 is 6×6, and index 8 in beamLumber is 6×12. A row inserted
// ahead of them changes the default timbers.
const Truss::Lumber& Truss::postLumber() { return lumberSizes()[5]; }
const Truss::Lumber& Truss::beamLumber() { return lumberSizes()[8]; }

const std::vector<Truss::StrutChannel>& Truss::strutChannels() {
    static const std::vector<StrutChannel> rows{{QStringLiteral("1⅝\" × 1⅝\""), {1.625, 1.625}},
                                                {QStringLiteral("1⅝\" × 13⁄16\" shallow"), {1.625, 0.8125}}};
    return rows;
}

const Truss::StrutChannel& Truss::defaultStrut() { return strutChannels().front(); }

const std::vector<Truss::PipeSize>& Truss::pipeSizes() {
    static const std::vector<PipeSize> rows{
        {QStringLiteral("1¼\""), 1.66}, {QStringLiteral("1½\""), 1.9}, {QStringLiteral("2\""), 2.375}};
    return rows;
}

bool Truss::isVertical(const Vec3& direction) { return std::abs(direction.y) > 0.866; }

QString label(Truss::Kind kind) {
    switch (kind) {
    case Truss::Kind::truss: return QStringLiteral("Truss");
    case Truss::Kind::beam: return QStringLiteral("Beam");
    case Truss::Kind::pipe: return QStringLiteral("Pipe");
    case Truss::Kind::unistrut: return QStringLiteral("Unistrut");
    }
    return {};
}

bool hasHeight(Truss::Kind kind) { return kind == Truss::Kind::beam || kind == Truss::Kind::unistrut; }

QString Truss::displayName() const {
    for (QChar c : name)
        if (!isBlank(c)) return name;
    return label(kind);
}

void Truss::setKind(Kind newKind) {
    if (newKind == kind) return;
    kind = newKind;
    switch (kind) {
    case Kind::truss:
        size = trussSizes().front().meters;
        // Box truss and pipe have one section dimension, so an old height must go, or it would
        // still be saved and compared.
        height.reset();
        break;
    case Kind::beam: {
        // The member's present direction picks the timber: an upright gets the 6×6 post, 0.1397 m
        // each way, and anything flatter the 6×12 beam, 0.1397 m by 0.2921 m.
        const Lumber& row = isVertical() ? postLumber() : beamLumber();
        size = row.inches[0] * metersPerInch;
        height = row.inches[1] * metersPerInch;
        break;
    }
    case Kind::pipe:
        size = pipeSizes()[1].outside * metersPerInch;
        height.reset();
        break;
    case Kind::unistrut:
        size = defaultStrut().inches[0] * metersPerInch;
        height = defaultStrut().inches[1] * metersPerInch;
        break;
    }
}

Vec3 Truss::direction() const {
    const Vec3 d = end - start;
    const double len = d.length();
    // Dividing by a length near zero would give a meaningless vector, so a fixed unit vector is
    // returned instead.
    return len > 1e-9 ? d / len : Vec3{0, -1, 0};
}

std::optional<double> Truss::planAngle() const {
    const double dx = end.x - start.x, dz = end.z - start.z;
    // The negated comparison also turns away a NaN, which a plain <= would let through.
    if (isVertical() || !(std::hypot(dx, dz) > 1e-6)) return std::nullopt;
    // z grows toward the house, so it is negated to make upstage positive: dx 1 and dz −1 give
    // 45°.
    const double a = std::atan2(-dz, dx) * kDegreesPerRadian;
    // A member has the same heading from either end, so the angle is folded into half a turn. fmod
    // keeps the sign, hence the added 180: −45 gives 135.
    const double d = std::fmod(std::fmod(a, 180) + 180, 180);
    return 180 - d < 1e-9 ? 0 : d;
}

Truss Truss::resized(double newLength) const {
    // direction() would make a point grow downward; a member of no length is laid along x instead.
    const Vec3 e = length() > 1e-9 ? direction() : Vec3{1, 0, 0};
    const Vec3 mid = start + (end - start) * 0.5;
    const double half = std::max(newLength, 0.1) / 2;
    Truss copy = *this;
    copy.start = mid - e * half;
    copy.end = mid + e * half;
    return copy;
}

double Truss::distance(const Vec3& p) const {
    const Vec3 u = direction();
    const Vec3 d = p - start;
    return (d - u * d.dot(u)).length();
}

Vec3 Truss::rotatePoint(const Vec3& p, double angle) const {
    const double cx = start.x + (end.x - start.x) / 2, cz = start.z + (end.z - start.z) / 2;
    const double gx = p.x - cx, gz = p.z - cz;
    const double c = std::cos(angle / kDegreesPerRadian), s = std::sin(angle / kDegreesPerRadian);
    // Rounding to a millionth of a metre removes the residue of sin and cos. With the midpoint at
    // the origin, a 90° turn takes x 1, z 0 to exactly x 0, z −1.
    const auto micro = [](double v) { return std::round(v * 1'000'000) / 1'000'000; };
    return {micro(cx + gx * c + gz * s), p.y, micro(cz - gx * s + gz * c)};
}

double Truss::planTurn(const Truss& to) const {
    if (isVertical() || to.isVertical() || !(length() > 1e-6) || !(to.length() > 1e-6)) return 0;
    const Vec3 a = direction(), b = to.direction();
    // Headings are measured from +z toward +x here, so the difference has the sign that
    // rotatePoint expects.
    double t = std::fmod(std::atan2(b.x, b.z) * kDegreesPerRadian - std::atan2(a.x, a.z) * kDegreesPerRadian, 360);
    if (t > 180) t -= 360;
    else if (t <= -180) t += 360;
    // The first fold gives the shorter way round; this one treats a reversed member as the same
    // line. Headings of 10° and 170° differ by 160, which becomes −20.
    if (t > 90) t -= 180;
    else if (t <= -90) t += 180;
    return std::abs(t) < 1e-6 ? 0 : t;
}

std::vector<Truss::StockLength> Truss::strutLengths() const {
    if (kind != Kind::unistrut) return {};
    std::vector<StockLength> out;
    for (double feet : {2, 3, 4, 6, 8, 10, 20}) out.push_back({feet, feet * 0.3048});
    return out;
}

std::vector<double> Truss::slotOffsets(double spacing) const {
    if (kind != Kind::unistrut || !(spacing > 0)) return {};
    const double len = length();
    if (!(spacing <= len + 1e-9)) return {};
    // The small allowance keeps the last slot when rounding puts an exact multiple just under a
    // whole number.
    const double n = std::floor(len / spacing + 1e-9);
    // A row that long is no drawing anyone can use, and would exhaust memory.
    if (!(n >= 1) || n > maxSlots) return {};
    // The leftover length is split between both ends: 1 m at 0.3 m spacing fits 3 slots, the first
    // at (1 − 0.6) / 2 = 0.2 m, then 0.5 and 0.8.
    const double first = (len - (n - 1) * spacing) / 2;
    std::vector<double> out;
    out.reserve(size_t(n));
    for (int i = 0; i < int(n); ++i) out.push_back(first + i * spacing);
    return out;
}

size_t qHash(const Truss::Lumber& row, size_t seed) { return qHashMulti(seed, row.name, row.inches[0], row.inches[1]); }
size_t qHash(const Truss::StrutChannel& row, size_t seed) {
    return qHashMulti(seed, row.name, row.inches[0], row.inches[1]);
}
size_t qHash(const Truss::PipeSize& row, size_t seed) { return qHashMulti(seed, row.name, row.outside); }

QJsonValue toJson(const Truss& t) {
    QJsonObject o{{"id", json::fromUuid(t.id)},
                  {"name", t.name},
                  {"start", toJson(t.start)},
                  {"end", toJson(t.end)},
                  {"size", t.size},
                  {"kind", json::enumToJson(t.kind, trussKindNames)}};
    json::putOptional(o, "height", t.height, [](double h) { return QJsonValue(h); });
    return o;
}

Truss trussFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    Truss t;
    t.id = json::required(o, "id", json::toUuid);
    t.name = json::required(o, "name", json::toString);
    t.start = json::required(o, "start", vec3FromJson);
    t.end = json::required(o, "end", vec3FromJson);
    // A missing size reads as 0.3 but an unreadable one fails the member, whereas an unreadable
    // kind just reads as truss.
    t.size = json::strict(o, "size", 0.3, json::toDouble);
    t.kind = json::forgiving(o, "kind", Truss::Kind::truss,
                             [](const QJsonValue& k) { return json::enumFromJson(k, trussKindNames); });
    t.height = json::optionalForgiving(o, "height", json::toDouble);
    return t;
}

}  // namespace lumora
