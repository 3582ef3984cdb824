#pragma once

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include <QJsonValue>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include "model/geometry/Stage.h"
#include "model/geometry/Vec3.h"

namespace lumora {

struct ShowFile;

// The walker camera of the perspective view. Stored values stay as given; the clamps act where they
// are used.
struct View3D {
    Vec3 target;
    double turn = 0;      // degrees about the vertical; 0 stands toward +z and looks toward −z
    double height = 0;    // pitch in degrees, used within −80 … 80
    double distance = 6;  // metres, used within 1.5 … 12
    double zoom = 1;      // used within 0.4 … 5

    bool operator==(const View3D&) const = default;

    double usedPitch() const;
    double usedDistance() const;
    double usedZoom() const;
    Vec3 eye() const;
    // 10 m ahead of the eye along the view direction.
    Vec3 lookPoint() const;
    // The unit vector to the walker's right along the floor.
    Vec3 sideways() const;
    // Walking and panning: the target never sinks below floor + 1.6 m.
    void moveTarget(const Vec3& delta, double floor);

    static View3D standard(const Stage& stage);
};

// The operator's pan and zoom of the front or the top view.
struct ViewAdjust {
    Vec3 offset;
    double zoom = 1;  // used within 0.25 … 8
    bool operator==(const ViewAdjust&) const = default;
    double usedZoom() const;
};

QJsonValue toJson(const View3D& v);
QJsonValue toJson(const ViewAdjust& a);
// Every key is required; none when one is missing or not a number.
std::optional<View3D> view3DFromJson(const QJsonValue& v);
std::optional<ViewAdjust> viewAdjustFromJson(const QJsonValue& v);

struct RigBox {
    Vec3 min;
    Vec3 max;
    bool operator==(const RigBox&) const = default;

    // None for an empty list.
    static std::optional<RigBox> of(const std::vector<Vec3>& points);
    // The deck outline from the deck up to 2 m.
    static RigBox stageBox(const Stage& stage);
    // x slowest, z fastest.
    std::array<Vec3, 8> corners() const;
    RigBox widened(double by) const;
};

struct CameraBasis {
    Vec3 forward;
    Vec3 right;
    Vec3 up;
    bool operator==(const CameraBasis&) const = default;
};

CameraBasis lookBasis(const Vec3& eye, const Vec3& target);

// The hull's corners of a set of view points; collinear points are dropped.
std::vector<QPointF> convexHull(std::vector<QPointF> points);

class StageCamera {
public:
    enum class Mode { front, perspective, top };

    struct Framing {
        Vec3 eye;
        Vec3 target;
    };
    struct TopFraming {
        double scale = 1;
        double centerX = 0;
        double centerZ = 0;
    };
    struct Ray {
        Vec3 origin;
        Vec3 direction;
    };

    StageCamera() = default;
    StageCamera(Mode mode, const Stage& stage, QSizeF size, std::optional<View3D> view3D, std::optional<RigBox> rig,
                std::optional<ViewAdjust> adjust);

    // The same mode, stage, size, walker, rig and adjustment: everything else follows from them.
    bool operator==(const StageCamera& other) const {
        return mode_ == other.mode_ && size_ == other.size_ && stage_ == other.stage_ && view3D_ == other.view3D_ &&
               rig_ == other.rig_ && adjust_ == other.adjust_;
    }

    static Framing frontFraming(const Stage& stage, const std::optional<RigBox>& rig, double width, double height);
    static TopFraming topFraming(const Stage& stage, const std::optional<RigBox>& rig, double width, double height);
    // Member ends, fixture positions and screen plane corners of the show.
    static std::vector<Vec3> rigPoints(const ShowFile& show);

    Mode mode() const { return mode_; }
    const Stage& stage() const { return stage_; }
    QSizeF size() const { return size_; }
    // The walker in force: the camera's own or the stage's standard one.
    View3D walker() const { return view3D_ ? *view3D_ : View3D::standard(stage_); }
    const std::optional<RigBox>& rig() const { return rig_; }
    Vec3 frontEye() const { return frontEye_; }
    Vec3 frontTarget() const { return frontTarget_; }
    double topScale() const { return topScale_; }
    double topCenterX() const { return topCenterX_; }
    double topCenterZ() const { return topCenterZ_; }

    // The eye of the mode; in top, 100 m above the plan's centre.
    Vec3 eye() const;
    CameraBasis basis() const;
    double focalLength() const;
    double metresPerPoint() const;

    std::optional<QPointF> project(const Vec3& p) const;
    std::optional<std::pair<QPointF, QPointF>> projectSegment(Vec3 a, Vec3 b) const;
    std::optional<std::vector<QPointF>> projectPolygon(const std::vector<Vec3>& points) const;
    // The part of a polygon in front of the near plane, in stage points; empty when none of it is.
    std::vector<Vec3> clipToNearPlane(const std::vector<Vec3>& points) const;
    bool faces(const Vec3& point, const Vec3& normal) const;
    Ray viewRay(QPointF at) const;
    std::optional<Vec3> stagePoint(QPointF at) const;

private:
    // Eye, basis and focal length of the mode, worked out once per camera.
    struct Optics {
        Vec3 eye;
        CameraBasis basis;
        double focal = 1;
    };
    Optics optics() const;
    double nearDistance(const Vec3& p, const Optics& o) const;
    std::optional<QPointF> projectWith(const Vec3& p, const Optics& o) const;

    Mode mode_ = Mode::top;
    Stage stage_;
    QSizeF size_{1, 1};
    std::optional<View3D> view3D_;
    std::optional<RigBox> rig_;
    std::optional<ViewAdjust> adjust_;
    Vec3 frontEye_;
    Vec3 frontTarget_;
    double topScale_ = 1;
    double topCenterX_ = 0;
    double topCenterZ_ = 0;
    Optics optics_;
};

QString rawValue(StageCamera::Mode mode);
std::optional<StageCamera::Mode> cameraModeFromRawValue(const QString& raw);

}  // namespace lumora
