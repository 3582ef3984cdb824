#pragma once

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include <QJsonValue>
#include <QString>
#include <QUuid>

#include "model/json/Json.h"
#include "model/rig/MountSide.h"
#include "model/geometry/Vec3.h"

namespace lumora {

struct MountFrame;

// One straight rigging member (box truss, timber, pipe or unistrut) between two stage points, in metres.
struct Truss {
    enum class Kind { truss, beam, pipe, unistrut };

    // A row of the box truss table: face width in inches and in metres.
    struct TrussSize {
        double inches = 0;
        double meters = 0;
        bool operator==(const TrussSize&) const = default;
    };
    struct Lumber {
        QString name;
        std::array<double, 2> inches{};  // width, depth
        bool operator==(const Lumber&) const = default;
    };
    struct StrutChannel {
        QString name;
        std::array<double, 2> inches{};  // width, depth
        bool operator==(const StrutChannel&) const = default;
    };
    struct PipeSize {
        QString name;
        double outside = 0;  // inches
        bool operator==(const PipeSize&) const = default;
    };
    // A stock length of strut channel.
    struct StockLength {
        double feet = 0;
        double meters = 0;
        bool operator==(const StockLength&) const = default;
    };

    QUuid id;
    QString name;
    Vec3 start;
    Vec3 end;
    double size = 0.3;
    Kind kind = Kind::truss;
    std::optional<double> height;

    bool operator==(const Truss&) const = default;

    // The section choices the truss editor offers; any other size may be typed.
    static const std::array<TrussSize, 3>& trussSizes();
    static const std::vector<Lumber>& lumberSizes();
    static const Lumber& postLumber();
    static const Lumber& beamLumber();
    static const std::vector<StrutChannel>& strutChannels();
    static const StrutChannel& defaultStrut();
    static const std::vector<PipeSize>& pipeSizes();

    // Upright when the direction's y component exceeds 0.866 in size (about 60° from the floor).
    static bool isVertical(const Vec3& direction);

    // The name, or the kind's label when the name is only blanks.
    QString displayName() const;
    // Changes the kind and gives the member that kind's default section; the same kind changes nothing.
    void setKind(Kind newKind);

    double length() const { return (end - start).length(); }
    // Unit vector from start to end; straight down for a member of no length.
    Vec3 direction() const;
    bool isVertical() const { return isVertical(direction()); }
    // Plan heading in degrees in [0, 180), growing from +x toward upstage; none for an upright or a point.
    std::optional<double> planAngle() const;
    // A copy grown or shrunk about its middle, never shorter than 0.1 m.
    Truss resized(double newLength) const;
    // Distance of a point from the member's infinite centre line.
    double distance(const Vec3& p) const;
    // Turns a point in plan about the member's plan midpoint; positive turns +x toward −z.
    Vec3 rotatePoint(const Vec3& p, double degrees) const;
    // The plan turn in degrees, in (−90, 90], from this member to another; reversing a member is no turn.
    double planTurn(const Truss& to) const;
    // Stock lengths for a unistrut member; empty for other kinds.
    std::vector<StockLength> strutLengths() const;
    // Evenly spaced slot positions of a unistrut channel, centred, in metres from start.
    std::vector<double> slotOffsets(double spacing) const;

    // Faces of the member (their frames are defined with MountFrame).
    std::pair<Vec3, Vec3> axes() const;
    MountSide validSide(MountSide side) const;
    std::vector<MountSide> allowedSides() const;
    MountFrame mountFrame(MountSide side) const;
    MountSide side(const Vec3& facing) const;
    // Where a point mounted on `side` of this member lands on the same place of the edited member.
    Vec3 carry(const Vec3& p, MountSide side, const Truss& edited) const;
};

inline constexpr std::array<json::EnumName<Truss::Kind>, 4> trussKindNames{{{Truss::Kind::truss, "truss"},
                                                                           {Truss::Kind::beam, "beam"},
                                                                           {Truss::Kind::pipe, "pipe"},
                                                                           {Truss::Kind::unistrut, "unistrut"}}};

QString label(Truss::Kind kind);
// Beams and unistrut have a second section dimension.
bool hasHeight(Truss::Kind kind);

size_t qHash(const Truss::Lumber& row, size_t seed = 0);
size_t qHash(const Truss::StrutChannel& row, size_t seed = 0);
size_t qHash(const Truss::PipeSize& row, size_t seed = 0);

QJsonValue toJson(const Truss& t);
Truss trussFromJson(const QJsonValue& v);

}  // namespace lumora
