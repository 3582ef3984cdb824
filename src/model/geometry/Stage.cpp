/*
 * Decides when a drawn room can be used, trades sizes between the box and the drawn room, and
 * converts stages to and from JSON. One usability test guards both switching to the drawing and
 * scaling it, so the scale's divisors are never zero. Reading fills the fields in a deliberate
 * order, because several fallbacks are computed from fields read before them. The reader and the
 * writer must agree on the key names.
 */
#include "model/geometry/Stage.h"

#include <algorithm>
#include <cmath>

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonObject>

#include "model/geometry/StageGeometry.h"

namespace lumora {
namespace {

bool usable(const std::vector<PlanPoint>& outline) {
    if (outline.size() < 3) return false;
    // Three or more points guarantee that bounds exist, so the dereference is sound.
    const PlanBounds b = *PlanBounds::of(outline);
    return b.maxX - b.minX > 1e-6 && b.maxY - b.minY > 1e-6;
}

QJsonArray writeOutline(const std::vector<PlanPoint>& outline) {
    return json::writeList(outline, [](const PlanPoint& p) { return toJson(p); });
}

// An outline is kept whole or not at all: one bad point empties it.
std::vector<PlanPoint> readOutline(const QJsonObject& o, const QString& key) {
    return json::forgiving(o, key, std::vector<PlanPoint>{},
                           [](const QJsonValue& v) { return json::list(v, planPointFromJson); });
}

}  // namespace

// Hashes the same two fields that the comparison uses.
size_t qHash(const PlanPoint& p, size_t seed) { return qHashMulti(seed, p.x, p.y); }

QString label(Stage::Shape shape) {
    switch (shape) {
    case Stage::Shape::rectangle: return QStringLiteral("Rectangle");
    case Stage::Shape::thrust: return QStringLiteral("Thrust");
    case Stage::Shape::rounded: return QStringLiteral("Rounded front");
    }
    return {};
}

QString label(Stage::Room room) { return room == Stage::Room::box ? QStringLiteral("Box") : QStringLiteral("Drawn"); }

bool Stage::hasUsableDrawing() const { return usable(roomDrawing) && usable(deckDrawing); }

// Drawn units become metres by dividing the wanted size by the drawn one: an outline 9 by 10 in a
// room of 18 by 20 gives 2 and 2. The floor of 0.1 keeps the scale above zero when a room size is
// zero or negative.
std::optional<Stage::PlanScale> Stage::drawingScale() const {
    if (!usesDrawnRoom()) return std::nullopt;
    // usesDrawnRoom() has already established that the outline has points and an extent.
    const PlanBounds b = *PlanBounds::of(roomDrawing);
    return PlanScale{std::max(roomWidth, 0.1) / (b.maxX - b.minX), std::max(roomLength, 0.1) / (b.maxY - b.minY)};
}

bool Stage::switchRoom(Room to) {
    // Asking for the kind already in use must stop here; going on would trade the sizes although
    // the room stays the same.
    if (to == room) return true;
    if (to == Room::drawn && !hasUsableDrawing()) return false;
    // Taken before the fields are overwritten. A box stage 12 by 8 in a room 18 wide, with 10, 6
    // and 15 put by, ends up with 10, 6 and 15 in use and 12, 8 and 18 put by. With nothing put
    // by, the sizes in use stay and a copy is stored.
    const StageSizes current{width, depth, roomWidth};
    if (otherSizes) {
        width = otherSizes->width;
        depth = otherSizes->depth;
        roomWidth = otherSizes->roomWidth;
    }
    otherSizes = current;
    room = to;
    return true;
}

QJsonValue toJson(const PlanPoint& p) { return QJsonObject{{"x", p.x}, {"y", p.y}}; }

PlanPoint planPointFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    // Neither coordinate has a fallback, unlike the numbers of a stage, so a point is not
    // completed with zeros.
    return {json::required(o, "x", json::toDouble), json::required(o, "y", json::toDouble)};
}

QJsonValue toJson(const StageSizes& s) {
    return QJsonObject{{"width", s.width}, {"depth", s.depth}, {"roomWidth", s.roomWidth}};
}

StageSizes stageSizesFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    return {json::required(o, "width", json::toDouble), json::required(o, "depth", json::toDouble),
            json::required(o, "roomWidth", json::toDouble)};
}

// A field added here also needs a line in stageFromJson(), and its fallback there decides what
// older data reads as.
QJsonValue toJson(const Stage& s) {
    QJsonObject o{{"width", s.width},
                  {"depth", s.depth},
                  {"height", s.height},
                  {"shape", json::enumToJson(s.shape, stageShapeNames)},
                  {"thrustWidth", s.thrustWidth},
                  {"thrustDepth", s.thrustDepth},
                  {"frontCurve", s.frontCurve},
                  {"deckHeight", s.deckHeight},
                  {"roomWidth", s.roomWidth},
                  {"houseDepth", s.houseDepth},
                  {"roomHeight", s.roomHeight},
                  {"room", json::enumToJson(s.room, stageRoomNames)},
                  {"roomDrawing", writeOutline(s.roomDrawing)},
                  {"deckDrawing", writeOutline(s.deckDrawing)},
                  {"roomLength", s.roomLength},
                  {"rake", s.rake},
                  {"pitDepth", s.pitDepth}};
    json::putOptional(o, "otherSizes", s.otherSizes, [](const StageSizes& sizes) { return toJson(sizes); });
    return o;
}

Stage stageFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    Stage s;
    const auto number = [&o](const char* key, double fallback) { return json::strict(o, key, fallback, json::toDouble); };
    s.width = number("width", 12);
    s.depth = number("depth", 8);
    s.height = number("height", 6);
    s.shape = json::forgiving(o, "shape", Stage::Shape::rectangle,
                              [](const QJsonValue& e) { return json::enumFromJson(e, stageShapeNames); });
    s.thrustWidth = number("thrustWidth", 4);
    s.thrustDepth = number("thrustDepth", 3);
    s.frontCurve = number("frontCurve", 1.5);
    s.deckHeight = number("deckHeight", 0);
    // Needs the width read above: 10 gives a room 15 wide, and the default 12 gives 18.
    s.roomWidth = number("roomWidth", std::round(s.width * 1.5));
    // Derived from the depth and height only when the file gives them, so that {} reads as the default stage.
    const Stage defaults;
    // A given depth of 4 yields 6 and a depth of 10 yields 10, while a file without a depth gets
    // the default 12.
    s.houseDepth = number("houseDepth", json::has(o, "depth") ? std::max(s.depth, 6.0) : defaults.houseDepth);
    s.roomHeight = number("roomHeight", json::has(o, "height") ? s.height : defaults.roomHeight);
    s.room = json::forgiving(o, "room", Stage::Room::box,
                             [](const QJsonValue& e) { return json::enumFromJson(e, stageRoomNames); });
    s.roomDrawing = readOutline(o, "roomDrawing");
    s.deckDrawing = readOutline(o, "deckDrawing");
    // Comes after depth and houseDepth because it adds them; the defaults give 8 + 12 = 20.
    s.roomLength = number("roomLength", s.depth + s.houseDepth);
    s.rake = number("rake", 0);
    s.pitDepth = number("pitDepth", 2);
    s.otherSizes = json::optionalForgiving(o, "otherSizes", stageSizesFromJson);
    return s;
}

}  // namespace lumora
