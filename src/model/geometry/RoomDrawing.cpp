/*
 * Runs a drawing session in three steps: room outline, stage outline, sizes. load() seeds both
 * outlines from a stage, current() picks the one the step edits, and undo() goes back to snapshots
 * that record() has to take before a change. Typed lengths are held apart from the outlines and
 * meet them in previewStage() and finish(), which build new Stage values and leave the one passed
 * in alone. finish() also works out how the rig and the traced picture must move to stay in
 * register with the new stage.
 */
#include "model/geometry/RoomDrawing.h"

#include <algorithm>
#include <cmath>

namespace lumora {

RoomDrawing::RoomDrawing(Step firstStep, std::optional<PlanShape> startingDeck)
    : step_(firstStep), startingDeck(std::move(startingDeck)) {}

QString RoomDrawing::title(Step step) {
    switch (step) {
    case Step::room: return QStringLiteral("Room");
    case Step::stage: return QStringLiteral("Stage");
    case Step::size: return QStringLiteral("Size");
    }
    return {};
}

void RoomDrawing::load(const Stage& stage) {
    // A second load would overwrite the outlines being edited, so the flag is set on the first
    // call and not cleared here.
    if (loaded) return;
    loaded = true;
    outlines.room = PlanShape::fromOutline(roomCorners(stage));
    // A deck handed to the constructor takes precedence over the one the stage has.
    outlines.deck = startingDeck ? *startingDeck : PlanShape::fromOutline(deckOutline(stage));
    // A copy of the room as loaded keeps extent() from shrinking below it while corners are moved
    // or the outline is cleared.
    base = outlines.room.points;
    height_ = stage.roomHeight;
}

PlanShape& RoomDrawing::current() { return step_ == Step::stage ? outlines.deck : outlines.room; }
const PlanShape& RoomDrawing::current() const { return step_ == Step::stage ? outlines.deck : outlines.room; }

PlanBounds RoomDrawing::extent() const {
    std::vector<PlanPoint> all = base;
    all.insert(all.end(), outlines.room.points.begin(), outlines.room.points.end());
    all.insert(all.end(), outlines.deck.points.begin(), outlines.deck.points.end());
    // The fallback is the box roomCorners() gives for a default Stage: x from −9 to 9, z from −4
    // to 16.
    return PlanBounds::of(all).value_or(PlanBounds{-9, 9, -4, 16});
}

void RoomDrawing::record() {
    // A snapshot holds both outlines whatever the step, so an undo on the stage step can also
    // change the room. The step, the typed sizes and the height are not part of it.
    history.push_back(outlines);
    while (history.size() > size_t(historyLimit)) history.pop_front();
}

void RoomDrawing::undo() {
    if (history.empty()) return;
    outlines = history.back();
    history.pop_back();
}

void RoomDrawing::clear() {
    record();
    // A fresh shape is also open again, so the next presses add corners. Recording first is what
    // lets undo() bring the old outline back.
    current() = PlanShape{};
}

bool RoomDrawing::canGoNext() const {
    return step_ != Step::size && current().isReady();
}

void RoomDrawing::next() {
    if (!canGoNext()) return;
    step_ = step_ == Step::room ? Step::stage : Step::size;
    // The size step has no drawing to move the picture under, so the mode ends here; back() does
    // not turn it on again.
    if (step_ == Step::size) movingTrace_ = false;
}

void RoomDrawing::back() {
    if (step_ == Step::size) step_ = Step::stage;
    else if (step_ == Step::stage) step_ = Step::room;
}

namespace {

std::optional<double> roomDrawingLength(double metres) {
    // The comparison is strict, so exactly 0.1 is refused too. After a refusal the setters below
    // keep the earlier value: typing 0 over a width of 12 leaves 12.
    if (!std::isfinite(metres) || !(metres > 0.1)) return std::nullopt;
    return metres;
}

}  // namespace

void RoomDrawing::setRoomWidth(double metres) {
    if (auto m = roomDrawingLength(metres)) sizes_.roomWidth = m;
}
void RoomDrawing::setRoomLength(double metres) {
    if (auto m = roomDrawingLength(metres)) sizes_.roomLength = m;
}
void RoomDrawing::setStageWidth(double metres) {
    if (auto m = roomDrawingLength(metres)) sizes_.stageWidth = m;
}
void RoomDrawing::setStageDepth(double metres) {
    if (auto m = roomDrawingLength(metres)) sizes_.stageDepth = m;
}
void RoomDrawing::setHeight(double metres) {
    if (auto m = roomDrawingLength(metres)) height_ = *m;
}

// The first matching case wins, so the order is a priority: moving the picture, then mirroring,
// then the text of the step itself.
QString RoomDrawing::helpText(const HelpContext& c) const {
    const QString axis = c.axis == MirrorLine::Axis::acrossStage ? QStringLiteral("the line across center stage")
                                                                 : QStringLiteral("the center line");
    const bool drawing = step_ != Step::size;
    if (drawing && movingTrace_)
        return QStringLiteral("Move & Size is on: drag the picture to move it under the drawing, pinch to size it "
                              "(or − and +). Turn it off to draw again. Its size doesn’t need to be right — the Size "
                              "step sets the real sizes.");
    if (drawing && c.mirrors && !current().closed)
        return QStringLiteral("Mirror is on: draw half. Click from ") + axis +
               QStringLiteral(", round one side, and back to it — the other half follows. Return closes the half "
                              "to its mirror image.");
    if (drawing && c.mirrors)
        return QStringLiteral("Mirror is on: a corner and its mirror image move together, one on ") + axis +
               QStringLiteral(" slides along it, and an edge clicked gets a corner on both sides. Turn Mirror off "
                              "to move one side alone.");
    if (step_ == Step::size)
        return QStringLiteral("The drawing gives the shape; these give the size. Measure the room across at its "
                              "widest and from its front wall to its back wall, and the stage the same way. The "
                              "stage stays where you drew it, against the same wall.");
    if (step_ == Step::stage) {
        // This is advice alone; canGoNext() and canFinish() do not ask whether the room encloses
        // the deck.
        if (outlines.deck.closed && !outlines.room.encloses(outlines.deck))
            return QStringLiteral("The stage reaches past the room’s walls — drag its corners in, or Next to keep it.");
        if (outlines.deck.closed)
            return QStringLiteral("The stage, inside the room. Drag a corner to move it, click an edge to add a "
                                  "corner, right-click a corner to take it out.");
        return QStringLiteral("Now the stage: click its corners in turn, then the first one again to close it.");
    }
    if (outlines.room.closed)
        return QStringLiteral("From above, stage end at the top. Drag a corner to move it, click a wall to add a "
                              "corner, right-click a corner to take it out. Shift keeps walls straight.");
    QString text = QStringLiteral("Click each corner of the room in turn, then the first one again to close it");
    if (c.closeKey) text += QStringLiteral(" (or press ") + *c.closeKey + QLatin1Char(')');
    text += QLatin1Char('.');
    if (c.removeLastKey) text += QLatin1Char(' ') + *c.removeLastKey + QStringLiteral(" takes back the last corner;");
    return text + QStringLiteral(" Shift keeps walls straight.");
}

Stage RoomDrawing::previewStage(const Stage& showStage) const {
    Stage s = sizes_.stage(outlines.room, outlines.deck, showStage);
    // The height goes in unraised, while finish() lifts it to at least 2: a typed 1.5 previews as
    // 1.5 and finishes as 2.
    s.roomHeight = height_;
    return s;
}

std::optional<RoomDrawing::Finish> RoomDrawing::finish(const Stage& oldStage,
                                                       const std::optional<TracingImage>& trace) const {
    if (!canFinish()) return std::nullopt;
    Finish f;
    f.stage = sizes_.stage(outlines.room, outlines.deck, oldStage);
    f.stage.roomHeight = std::max(height_, 2.0);
    // The middle of the old upstage edge lands where the new deck map puts it; the rig follows it.
    const std::optional<DrawingMaps> maps = drawingMaps(f.stage);
    if (maps) {
        // The outlines keep stage x and z as plan x and y, so the old upstage middle is the plan
        // point (0, −depth / 2). With a centred deck 8 deep, left as loaded and retyped as 10
        // deep, it moves from z = −4 to −5, and the shift is −1.
        const Vec3 p = maps->deck(PlanPoint{0, -oldStage.depth / 2});
        f.shift = Vec3{p.x, p.y, p.z + oldStage.depth / 2};
    } else {
        // Without maps the upstage edges are lined up directly: 8 deep becoming 10 gives 4 − 5 =
        // −1 as well.
        f.shift = Vec3{0, 0, oldStage.depth / 2 - f.stage.depth / 2};
    }
    if (trace && maps) {
        TracingImage t = *trace;
        const Vec3 c1 = maps->room(t.center);
        // A second point one unit away on both axes measures the room map's scale by subtraction.
        const Vec3 c2 = maps->room(PlanPoint{t.center.x + 1, t.center.y + 1});
        t.center = PlanPoint{c1.x, c1.z};
        // After an odd number of quarter turns the picture's width runs front to back, so its
        // scale comes from z instead of x. A room drawn 10 wide and typed as 20 gives k = 2 for an
        // unturned picture, and a width of 3 becomes 6.
        const double k = (t.quarterTurns % 2 != 0) ? c2.z - c1.z : c2.x - c1.x;
        if (std::isfinite(k) && k > 0) t.width = std::max(k * t.width, 0.05);
        f.trace = std::move(t);
    } else {
        f.trace = trace;
    }
    return f;
}

}  // namespace lumora
