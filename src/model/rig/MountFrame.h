#pragma once

#include <optional>

#include <QString>

#include "model/geometry/Vec3.h"

namespace lumora {

// A point's coordinates in a MountFrame, in metres.
struct MountPlace {
    double along = 0;
    double out = 0;
    double across = 0;
    bool operator==(const MountPlace&) const = default;
};

// The coordinate frame of one face of a rigging member, in which a mounted fixture's place is measured.
struct MountFrame {
    struct Range {
        double lower = 0;
        double upper = 0;
        bool operator==(const Range&) const = default;
    };

    Vec3 origin;
    Vec3 along;
    Vec3 out;
    Vec3 across;
    std::optional<Range> range;  // the span of `along` that lies on the member
    QString alongLabel;
    QString outLabel;
    QString acrossLabel;

    bool operator==(const MountFrame&) const = default;

    MountPlace place(const Vec3& p) const {
        const Vec3 d = p - origin;
        return {d.dot(along), d.dot(out), d.dot(across)};
    }
    Vec3 point(const MountPlace& m) const { return origin + along * m.along + out * m.out + across * m.across; }
};

}  // namespace lumora
