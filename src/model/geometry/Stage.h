#pragma once

#include <array>
#include <optional>
#include <vector>

#include <QJsonValue>
#include <QString>

#include "model/json/Json.h"

namespace lumora {

// A point of a plan drawing, in the drawing's own units.
struct PlanPoint {
    double x = 0;
    double y = 0;
    bool operator==(const PlanPoint&) const = default;
};

size_t qHash(const PlanPoint& p, size_t seed = 0);

// The stage width, stage depth and room width that belong to the room kind not in use.
struct StageSizes {
    double width = 0;
    double depth = 0;
    double roomWidth = 0;
    bool operator==(const StageSizes&) const = default;
};

// The deck, the trim height and the room around them, in metres and degrees. Holds whatever it is given;
// the editors limit their inputs.
struct Stage {
    enum class Shape { rectangle, thrust, rounded };
    enum class Room { box, drawn };

    // How many metres one plan unit of a drawn room measures, across (x) and front to back (y).
    struct PlanScale {
        double x = 1;
        double y = 1;
        bool operator==(const PlanScale&) const = default;
    };

    double width = 12;
    double depth = 8;
    double height = 6;
    Shape shape = Shape::rectangle;
    double thrustWidth = 4;
    double thrustDepth = 3;
    double frontCurve = 1.5;
    double deckHeight = 0;
    double roomWidth = 18;
    double houseDepth = 12;
    double roomHeight = 7;
    Room room = Room::box;
    std::vector<PlanPoint> roomDrawing;
    std::vector<PlanPoint> deckDrawing;
    double roomLength = 20;
    double rake = 0;
    double pitDepth = 2;
    std::optional<StageSizes> otherSizes;

    bool operator==(const Stage&) const = default;

    // Both outlines have at least three points and a bounding box of some size.
    bool hasUsableDrawing() const;
    // The drawn room applies only when chosen and usable; otherwise the box sizes do.
    bool usesDrawnRoom() const { return room == Room::drawn && hasUsableDrawing(); }
    // The scale that makes the room outline measure roomWidth by roomLength; none while the box applies.
    std::optional<PlanScale> drawingScale() const;
    // Switches the room kind, trading the three sizes with otherSizes. False, changing nothing, when the
    // drawn kind is asked for without a usable drawing (the room drawing wizard should open instead).
    bool switchRoom(Room to);
};

inline constexpr std::array<json::EnumName<Stage::Shape>, 3> stageShapeNames{
    {{Stage::Shape::rectangle, "rectangle"}, {Stage::Shape::thrust, "thrust"}, {Stage::Shape::rounded, "rounded"}}};
inline constexpr std::array<json::EnumName<Stage::Room>, 2> stageRoomNames{
    {{Stage::Room::box, "box"}, {Stage::Room::drawn, "drawn"}}};

QString label(Stage::Shape shape);
QString label(Stage::Room room);

QJsonValue toJson(const PlanPoint& p);
PlanPoint planPointFromJson(const QJsonValue& v);
QJsonValue toJson(const StageSizes& s);
StageSizes stageSizesFromJson(const QJsonValue& v);
QJsonValue toJson(const Stage& s);
Stage stageFromJson(const QJsonValue& v);

}  // namespace lumora
