/*
 * Draws the outline of the current step and turns mouse, key and pinch input into changes to it. A
 * press asks the shape what it hits; adding and inserting change the shape at once, moving waits
 * for the first real movement, and removing and closing wait for the release. While a gesture
 * runs, the extent is frozen in `held`, so canvas points keep meaning the same plan points, and
 * `recorded` ties the undo step to the first change. Outline changes end in `edited`, which
 * repaints and tells the owner. When the traced picture is being moved, drags and pinches go to
 * the picture and leave the outline alone.
 */
#include "ui/room/PlanCanvas.h"

#include <QContextMenuEvent>
#include <QMenu>

#include <algorithm>
#include <variant>

#include <QtMath>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>

#include "keys/KeyCombo.h"
#include "keys/KeyShortcutStore.h"
#include "keys/StoreShortcuts.h"
#include "store/ShowStore.h"
#include "ui/kit/Fonts.h"
#include "ui/room/PlanCanvasMarks.h"
#include "ui/room/PlanGridBlend.h"

namespace lumora {

namespace {

const QColor planBackground(0x08, 0x12, 0x1A);
const QColor planAccent(0x22, 0xD3, 0xEE);
const QColor planMuted(0x98, 0xA6, 0xB3);
const QColor planReferenceFill(0x0C, 0x14, 0x1C);
const QColor planReferenceLine(0x2E, 0x41, 0x52);

QColor planFaded(QColor c, double opacity) {
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

QPainterPath planPath(const std::vector<QPointF>& pts, bool closed) {
    QPainterPath path;
    // `front()` on an empty vector is undefined, so an outline without corners has to leave here.
    if (pts.empty()) return path;
    path.moveTo(pts.front());
    for (size_t i = 1; i < pts.size(); ++i) path.lineTo(pts[i]);
    if (closed) path.closeSubpath();
    return path;
}

enum class PlanTextAnchor { leading, trailing, centre };

// A one-line text whose leading edge, trailing edge or centre lies at `at`, vertically centred.
void planText(QPainter& p, const QString& text, QPointF at, PlanTextAnchor anchor) {
    const QFontMetricsF fm(p.font());
    const double w = fm.horizontalAdvance(text);
    double x = at.x();
    if (anchor == PlanTextAnchor::trailing) x -= w;
    if (anchor == PlanTextAnchor::centre) x -= w / 2;
    // `drawText` places the baseline, not the middle. With an ascent of 12 and a descent of 4 the
    // baseline goes 4 below `at`, so the text reaches 8 above it and 8 below.
    p.drawText(QPointF(x, at.y() + (fm.ascent() - fm.descent()) / 2), text);
}

// Qt counts dash lengths in pen widths, so dividing by the width makes `on` and `off` pixels: 6 on
// a 1.5 pen becomes 4 units. The width must therefore not be zero. Flat caps keep the dashes from
// growing into the gaps, and the cleared brush means a rectangle drawn next is only outlined.
void planDashed(QPainter& p, const QColor& c, double width, double on, double off) {
    QPen pen(c, width);
    pen.setDashPattern({on / width, off / width});
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
}

// Leaves its own font, pen and brush on the painter, so whoever draws next sets theirs again. The
// arc is empty for an angle that rounds to zero; the reference line and the label are still drawn.
void paintAngleMark(QPainter& p, const PlanAngleMark& mark) {
    planDashed(p, planFaded(planAccent, 0.36), 0.75, 2, 2);
    p.drawLine(mark.reference);
    if (!mark.arc.empty()) {
        p.setPen(QPen(planFaded(planAccent, 0.6), 1));
        p.drawPolyline(mark.arc.data(), int(mark.arc.size()));
    }
    p.setFont(Fonts::monospacedDigits(12.5, QFont::DemiBold));
    p.setPen(planFaded(planAccent, 0.6));
    planText(p, QString::number(mark.degrees) + QStringLiteral("°"), mark.labelCentre, PlanTextAnchor::centre);
}

}  // namespace

// The store and the keys may be null: the canvas then runs on default aids without a trace, or
// without shortcuts. `changed` must hold a function, because `edited` calls it without a check.
PlanCanvas::PlanCanvas(RoomDrawing* drawing, ShowStore* store, const KeyShortcutStore* keys, LengthUnit units,
                       std::function<void()> changed, QWidget* parent)
    : QWidget(parent), drawing(drawing), store(store), keys(keys), units(units), changed(std::move(changed)) {
    setObjectName(QStringLiteral("planCanvas"));
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(520, 360);
    // Qt otherwise reports moves only while a button is down, and the rubber band and close hint
    // would not follow a hovering pointer.
    setMouseTracking(true);
    setAttribute(Qt::WA_AcceptTouchEvents, false);
    if (store) {
        connect(store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
            if (f == ShowStore::Field::drawingTrace) update();
        });
    }
}

void PlanCanvas::setUnits(LengthUnit u) {
    units = u;
    update();
}

// Input and painting both go through this map, so a corner lands where it is drawn. The held
// extent wins over the drawing's, but the widget size is read afresh, so a resize takes effect
// even in mid-gesture.
PlanMap PlanCanvas::map() const {
    return PlanMap{held ? *held : drawing->extent(), QSizeF(size())};
}

// Read from the settings on each call, so a switched aid works from the next event or repaint on.
DrawingSettings PlanCanvas::aids() const {
    if (!store) return {};
    return DrawingAidsSettings(store->settings()).aids();
}

// Hands out a copy. Changing it has no effect on the store until it goes back through `setTrace`.
std::optional<TracingImage> PlanCanvas::trace() const {
    if (!store) return std::nullopt;
    return store->drawingTrace();
}

void PlanCanvas::setTrace(const TracingImage& t) {
    if (store) store->setDrawingTrace(t);
}

// With the mode on but no picture traced this is false, and presses go on drawing the outline.
bool PlanCanvas::movesTrace() const { return drawing->movingTrace() && store && store->drawingTrace(); }

// For outline changes, after they are made. Moving or sizing the traced picture only repaints and
// does not call `changed`.
void PlanCanvas::edited() {
    update();
    changed();
}

// QWidget has no handler of its own for native gestures, so they are picked out here. They count
// as handled even when `pinch` ignores them; everything else must reach the base class, which
// calls the paint, mouse and key handlers.
bool PlanCanvas::event(QEvent* e) {
    if (e->type() == QEvent::NativeGesture) {
        pinch(static_cast<QNativeGestureEvent*>(e));
        return true;
    }
    return QWidget::event(e);
}

// The width follows the whole pinch from where it began, so rounding never piles up.
void PlanCanvas::pinch(QNativeGestureEvent* e) {
    if (!movesTrace()) return;
    switch (e->gestureType()) {
    case Qt::BeginNativeGesture:
        pinchAt = e->position();
        magnification = 1;
        return;
    case Qt::ZoomNativeGesture: {
        std::optional<TracingImage> t = trace();
        if (!t) return;
        // A zoom step may arrive without a begin, and then its own position becomes the fixed
        // point.
        if (!pinchAt) pinchAt = e->position();
        // The starting width and the extent are taken once, at the first zoom step. A set
        // `traceWidth` also tells the mouse release that a pinch still needs `held`.
        if (!traceWidth) {
            traceWidth = t->width;
            held = drawing->extent();
        }
        // Each step reports a relative change, so steps multiply: two of 0.1 make 1.21.
        magnification *= 1 + e->value();
        if (t->width > 0) {
            const PlanPoint around = map().plan(*pinchAt);
            // The picture already has the width of the previous step, so the factor is the wanted
            // width over the present one. From 10 m, after a first step to 11 m, the second step
            // wants 12.1 m and passes 1.1.
            t->zoom(magnification * *traceWidth / t->width, around.x, around.y);
            setTrace(*t);
        }
        update();
        return;
    }
    case Qt::EndNativeGesture:
        traceWidth.reset();
        pinchAt.reset();
        magnification = 1;
        // A mouse gesture may still be under way and relies on the same frozen extent; its release
        // then clears it.
        if (!pressing && !pictureDrag) held.reset();
        update();
        return;
    default: return;
    }
}

void PlanCanvas::paintTrace(QPainter& p, const PlanMap& m, const TracingImage& t) const {
    // The negative is used only when it is asked for and present; otherwise the plain image is
    // drawn.
    const QImage& picture = t.inverted && t.negative ? *t.negative : t.image;
    if (picture.isNull()) return;
    const PlanTraceFrame frame = planTraceFrame(m, t.center, t.width, picture.size(), t.quarterTurns);
    // The shift, turn and opacity must end before the dashed frame, which is given in canvas
    // coordinates and drawn at full strength.
    p.save();
    p.translate(frame.centre);
    p.rotate(90.0 * t.quarterTurns);
    p.setOpacity(std::clamp(t.opacity, 0.0, 1.0));
    // A plan picture is up to 3200 pixels across: scaled once per size, not on every repaint.
    const QSize size(std::max(1, qRound(frame.picture.width())), std::max(1, qRound(frame.picture.height())));
    // `cacheKey` changes when the image's content does, so a new picture or a new size on screen
    // rescales, while moving or turning the picture reuses the cached copy.
    if (traceCache.key != picture.cacheKey() || traceCache.size != size) {
        traceCache = {picture.cacheKey(), size, picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)};
    }
    p.drawImage(QPointF(-size.width() / 2.0, -size.height() / 2.0), traceCache.scaled);
    p.restore();
    if (!drawing->movingTrace()) return;
    planDashed(p, planAccent, 1.5, 6, 4);
    const QSizeF f = frame.footprint;
    // Pulled in by half the 1.5 pen on each side, so the stroke stays inside the picture. The
    // footprint already has its sides swapped for a quarter turn, so it needs no rotation here.
    p.drawRect(QRectF(frame.centre.x() - f.width() / 2 + 0.75, frame.centre.y() - f.height() / 2 + 0.75, f.width() - 1.5,
                      f.height() - 1.5));
}

// Whatever is painted here must also be covered by the key, or a change to it would leave an old
// picture on screen. Later steps lie over earlier ones: the opaque reference fill hides the grid
// inside the room, and the trace covers both.
void PlanCanvas::paintBackdrop(QImage& picture, const PlanMap& m, const BackdropKey& key,
                               const std::optional<TracingImage>& t) const {
    picture.fill(planBackground);
    blendPlanGrid(picture, key.grid, 0.5, QColor(255, 255, 255, key.snapsGrid ? 22 : 10));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // The painter works in logical units because the picture carries a pixel ratio; its own width
    // would be twice as large at a ratio of 2.
    const double w = key.size.width(), h = key.size.height();
    if (key.gridText) {
        p.setFont(Fonts::monospacedDigits(12.5));
        p.setPen(planMuted);
        planText(p, *key.gridText, QPointF(w - 12, h - 14), PlanTextAnchor::trailing);
    }
    p.setFont(Fonts::system(12.5, QFont::DemiBold));
    p.setPen(planFaded(planMuted, 0.7));
    planText(p, QStringLiteral("STAGE END"), QPointF(w / 2.0, 14), PlanTextAnchor::centre);
    planText(p, QStringLiteral("BACK OF THE HOUSE"), QPointF(w / 2.0, h - 14), PlanTextAnchor::centre);
    if (!key.reference.empty()) p.fillPath(planPath(key.reference, true), planReferenceFill);
    if (t) paintTrace(p, m, *t);
}

void PlanCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const PlanMap m = map();
    const DrawingSettings a = aids();
    const bool imperial = units == LengthUnit::imperial;
    const PlanShape& shape = drawing->current();
    const bool onStage = drawing->step() == RoomDrawing::Step::stage;
    // The room is shown as a reference only in the stage step, and only from three corners on,
    // since fewer enclose no area.
    const PlanShape* reference = onStage && drawing->room().points.size() >= 3 ? &drawing->room() : nullptr;

    // Background: grid, the ends of the room, the reference's fill and the trace, kept as a picture.
    const std::optional<TracingImage> t = trace();
    BackdropKey key;
    key.size = size();
    key.ratio = p.device()->devicePixelRatioF();
    // The grid lines come out of the map, so a changed scale or extent shows up in the key through
    // them.
    key.grid = planGridLines(m, planGridStep(m.scale(), a.snapsGrid, a.gridStep, imperial));
    key.snapsGrid = a.snapsGrid;
    key.gridText = planGridText(a, units);
    if (reference) key.reference = m.points(reference->points);
    if (t) {
        const QImage& picture = t->inverted && t->negative ? *t->negative : t->image;
        key.trace = picture.isNull() ? 0 : picture.cacheKey();
        key.traceFrame = planTraceFrame(m, t->center, t->width, picture.size(), t->quarterTurns);
        key.traceOpacity = t->opacity;
        key.traceTurns = t->quarterTurns;
        key.movingTrace = drawing->movingTrace();
    }
    if (backdrop.key != key) {
        // Rounded up so the last partial pixel is covered: 101 units at a ratio of 1.5 need 152
        // pixels. At least one, because an image of size zero cannot be painted on.
        const QSize pixels(std::max(1, qCeil(key.size.width() * key.ratio)), std::max(1, qCeil(key.size.height() * key.ratio)));
        // Opaque, so it is copied onto the view rather than blended.
        backdrop.picture = QImage(pixels, QImage::Format_RGB32);
        backdrop.picture.setDevicePixelRatio(key.ratio);
        paintBackdrop(backdrop.picture, m, key, t);
        // The stored key is empty at first, so the first paint builds the picture.
        backdrop.key = key;
    }
    p.drawImage(QPointF(0, 0), backdrop.picture);

    // The drawing, front to back.
    if (reference) {
        // The reference's line is drawn here rather than in the backdrop, so the traced picture
        // cannot cover it.
        p.setPen(QPen(planReferenceLine, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(planPath(m.points(reference->points), true));
    }
    if (const auto mirror = planMirrorMark(m, a)) {
        planDashed(p, planFaded(planAccent, 0.45), 1, 8, 5);
        p.drawLine(mirror->line);
        p.setFont(Fonts::system(11.25, QFont::DemiBold));
        p.setPen(planFaded(planAccent, 0.7));
        planText(p, mirror->label, mirror->labelAt, PlanTextAnchor::leading);
        // Only an open outline gets the dashed mirrored preview; once closed, the shape is drawn
        // as it is.
        if (!shape.closed && !shape.points.empty()) {
            planDashed(p, planFaded(planAccent, 0.35), 1.5, 5, 4);
            p.drawPath(planPath(m.points(a.line.mirrorPoints(shape.points, false, MirroredOutline::kTolerance)), true));
        }
    }
    const std::vector<QPointF> pts = m.points(shape.points);
    if (!pts.empty()) {
        const QPainterPath path = planPath(pts, shape.closed);
        if (shape.closed) p.fillPath(path, planFaded(planAccent, 0.08));
        p.setPen(QPen(planAccent, 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
    // Keys still work during a press and can take corners away, so an index past the end counts as
    // no drag.
    const std::optional<int> dragged =
        pressing && pressing->dragging && *pressing->dragging < int(shape.points.size()) ? pressing->dragging : std::nullopt;
    const std::optional<int> twin = pressing && pressing->grip ? pressing->grip->twin : std::nullopt;
    if (const auto band = planRubberBand(m, shape, hover, dragged.has_value(), a, shift, units)) {
        planDashed(p, planFaded(planAccent, 0.5), 1.5, 5, 4);
        for (const QLineF& l : band->segments) p.drawLine(l);
        p.setFont(Fonts::monospacedDigits(12.5));
        p.setPen(planMuted);
        planText(p, band->length, band->lengthAt, PlanTextAnchor::leading);
        if (band->angle) paintAngleMark(p, *band->angle);
    }
    if (dragged) {
        for (const PlanAngleMark& mark : planDragGuides(m, shape, *dragged, twin, planAngleStep(a, shift))) paintAngleMark(p, mark);
    }
    for (const PlanHandle& h : planHandles(m, shape, hover, dragged, twin)) {
        p.setPen(Qt::NoPen);
        p.setBrush(h.white ? QColor(Qt::white) : planAccent);
        p.drawEllipse(h.at, h.radius, h.radius);
        if (h.ring) {
            p.setPen(QPen(planFaded(Qt::white, 0.8), 1));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(h.at, h.radius, h.radius);
        }
    }
    if (const auto size = planSizeText(shape, units)) {
        p.setFont(Fonts::monospacedDigits(12.5));
        p.setPen(planMuted);
        planText(p, *size, QPointF(12, height() - 14), PlanTextAnchor::leading);
    }
}

void PlanCanvas::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    setFocus(Qt::MouseFocusReason);
    shift = e->modifiers() & Qt::ShiftModifier;
    pressedAt = e->position();
    recorded = false;
    // A click alone leaves the picture where it is: the starting centre and the held extent are
    // only taken at the first move.
    if (movesTrace()) {
        pictureDrag = true;
        return;
    }
    // Must come before `map()`, so that the press is measured in the same frame as the moves that
    // follow.
    held = drawing->extent();
    const PlanMap m = map();
    const PlanPoint at = m.plan(e->position());
    // The grab reach is fixed on the canvas and turned into metres here, so it feels the same at
    // every scale.
    const double t = m.metres(planGrabPoints);
    const DrawingSettings a = aids();
    PlanShape& shape = drawing->current();
    const PlanShape::Press press = shape.press(at, t, e->modifiers() & Qt::AltModifier);
    using What = MirroredOutline::PlanPress::What;
    MirroredOutline::PlanPress pp;
    // Looks the corner up among the current points, so an inserted or added corner must be in the
    // shape first. With mirroring off the grip stays empty, and moves then change one corner only.
    const auto gripOf = [&](int corner) {
        if (a.mirrors) pp.grip = MirroredOutline::grip(a.line, corner, drawing->current().points);
    };
    if (const auto* move = std::get_if<PlanShape::Move>(&press)) {
        // A corner only pressed, not moved, changes nothing, so it records on its first move.
        pp.what = What::move;
        pp.corner = move->corner;
        pp.dragging = move->corner;
        gripOf(move->corner);
    } else if (const auto* insert = std::get_if<PlanShape::Insert>(&press)) {
        // Recorded before the corner goes in, so that undo returns to the outline without it.
        drawing->record();
        recorded = true;
        pp.what = What::insert;
        std::optional<MirroredOutline::Inserted> mirrored;
        if (a.mirrors) mirrored = MirroredOutline::insertMirrored(shape, insert->after, insert->at, a.line, t, MirroredOutline::kTolerance);
        // Without a mirrored insertion, one corner goes in on its own and the grip is looked up
        // afterwards.
        if (mirrored) {
            pp.corner = mirrored->corner;
            pp.grip = MirroredOutline::MirrorGrip{mirrored->corner, mirrored->twin, mirrored->side};
        } else {
            pp.corner = shape.insertCorner(insert->after, insert->at);
            gripOf(pp.corner);
        }
        pp.dragging = pp.corner;
    } else if (std::holds_alternative<PlanShape::Add>(press)) {
        drawing->record();
        recorded = true;
        // Taken before the push, so it is the index the new corner will get: with three corners it
        // is 3. Its neighbours are asked for under that index before it exists.
        const int n = int(shape.points.size());
        const auto [prev, next] = MirroredOutline::neighbours(shape, n);
        shape.points.push_back(snapCorner(at, prev, next, a, t, shift));
        pp.what = What::add;
        pp.corner = n;
        pp.dragging = n;
        gripOf(n);
    } else if (const auto* remove = std::get_if<PlanShape::Remove>(&press)) {
        // Removing and closing are only noted here and carried out on release. With `dragging`
        // unset, moves in between just repaint.
        pp.what = What::remove;
        pp.corner = remove->corner;
    } else if (std::holds_alternative<PlanShape::Close>(press)) {
        pp.what = What::close;
    }
    pressing = pp;
    if (recorded) edited();
    else update();
}

void PlanCanvas::mouseMoveEvent(QMouseEvent* e) {
    hover = e->position();
    shift = e->modifiers() & Qt::ShiftModifier;
    if (pictureDrag) {
        std::optional<TracingImage> t = trace();
        if (!t) return;
        // The centre is worked out from where the drag began, so small moves do not add up their
        // rounding.
        if (!traceFrom) {
            traceFrom = t->center;
            held = drawing->extent();
        }
        const double s = map().scale();
        // Pixels over pixels per metre: 50 pixels at a scale of 25 move the picture 2 m.
        const QPointF moved = (e->position() - pressedAt) / s;
        t->center = {traceFrom->x + moved.x(), traceFrom->y + moved.y()};
        setTrace(*t);
        update();
        return;
    }
    if (!pressing || !pressing->dragging) {
        update();
        return;
    }
    PlanShape& s = drawing->current();
    const int c = *pressing->dragging;
    if (c < 0 || c >= int(s.points.size())) return;
    // A move event at the very point of the press is no drag and must not record. Once something
    // is recorded, coming back to that point is followed like any other position.
    if (!recorded && e->position() == pressedAt) return;
    const PlanMap m = map();
    const DrawingSettings a = aids();
    auto [prev, next] = MirroredOutline::neighbours(s, c);
    // The twin moves along with the dragged corner, so snapping to it would chase a moving target.
    // Neighbours come as points without indices, hence the comparison by position.
    if (pressing->grip && pressing->grip->twin && *pressing->grip->twin < int(s.points.size())) {
        const PlanPoint twinAt = s.points[size_t(*pressing->grip->twin)];
        if (prev && *prev == twinAt) prev.reset();
        if (next && *next == twinAt) next.reset();
    }
    const PlanPoint to = snapCorner(m.plan(e->position()), prev, next, a, m.metres(planGrabPoints), shift);
    if (!recorded) {
        drawing->record();
        recorded = true;
    }
    PlanShape& shape = drawing->current();
    // The twin and side found at the press are kept for the whole drag, so the pairing does not
    // switch when the corner passes others.
    if (a.mirrors && pressing->grip) {
        MirroredOutline::moveCorner(shape, c, to, pressing->grip->twin, pressing->grip->side, a.line);
    } else {
        shape.points[size_t(c)] = to;
    }
    edited();
}

void PlanCanvas::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    if (pictureDrag) {
        pictureDrag = false;
        traceFrom.reset();
        // A pinch still under way needs the frozen extent and clears it when it ends.
        if (!traceWidth) held.reset();
        update();
        return;
    }
    if (!pressing) return;
    const MirroredOutline::PlanPress pp = *pressing;
    const DrawingSettings a = aids();
    // Kept to see whether finishing altered the outline. A drag has already reported its moves, so
    // an unchanged shape needs only a repaint.
    const PlanShape before = drawing->current();
    // Recording is passed as a callback, so `finishPress` can take the undo step at the point
    // where it makes a change of its own.
    MirroredOutline::finishPress(drawing->current(), pp, a.mirrors, a.line, [this] { drawing->record(); });
    pressing.reset();
    held.reset();
    recorded = false;
    const bool recordedNow = pp.what == MirroredOutline::PlanPress::What::remove || pp.what == MirroredOutline::PlanPress::What::close;
    if (recordedNow || drawing->current() != before) edited();
    else update();
}

// Without a hover point the rubber band and the enlarged first handle disappear.
void PlanCanvas::leaveEvent(QEvent* e) {
    hover.reset();
    update();
    QWidget::leaveEvent(e);
}

void PlanCanvas::keyPressEvent(QKeyEvent* e) {
    // Shift changes the angle step, so the marks are repainted without waiting for a mouse move.
    // The event then goes on to the shortcuts below.
    if (e->key() == Qt::Key_Shift) {
        shift = true;
        update();
    }
    // Delete over a corner takes that corner out; elsewhere the key is the drawing's own.
    if (e->key() == Qt::Key_Delete && e->modifiers() == Qt::NoModifier && hover && !pressing)
        if (const std::optional<int> corner = cornerAt(*hover)) {
            removeCorner(*corner);
            return;
        }
    const std::optional<KeyCombo> combo = KeyCombo::fromEvent(e);
    const DrawingSettings a = aids();
    const std::optional<MirrorLine> mirror = a.mirrors ? std::optional(a.line) : std::nullopt;
    // The shortcut is tried only when there are keys and a readable combination. Whatever it does
    // not take goes to the base class, which ignores it so that the parent widget can have it.
    if (!keys || !combo || !store_shortcuts::roomDrawingShortcut(*combo, *keys, mirror, [this] { drawing->record(); }, drawing->current())) {
        QWidget::keyPressEvent(e);
        return;
    }
    edited();
}

// Runs the same test as a press with Alt held, so Alt, Delete and the menu agree on which corner
// is hit.
std::optional<int> PlanCanvas::cornerAt(QPointF at) const {
    const PlanMap m = map();
    const PlanShape::Press press = drawing->current().press(m.plan(at), m.metres(planGrabPoints), true);
    if (const auto* remove = std::get_if<PlanShape::Remove>(&press)) return remove->corner;
    return std::nullopt;
}

// Passes a ready-made remove press to the same finish as a mouse release, so twin handling and
// recording match an Alt click. The index must belong to the current outline.
void PlanCanvas::removeCorner(int corner) {
    MirroredOutline::PlanPress pp;
    pp.what = MirroredOutline::PlanPress::What::remove;
    pp.corner = corner;
    const DrawingSettings a = aids();
    MirroredOutline::finishPress(drawing->current(), pp, a.mirrors, a.line, [this] { drawing->record(); });
    edited();
}

std::unique_ptr<QMenu> PlanCanvas::cornerMenu(QPointF at) {
    const std::optional<int> corner = cornerAt(at);
    if (!corner || pressing) return nullptr;
    auto menu = std::make_unique<QMenu>(this);
    // The corner is captured by value, as the local optional is gone by the time the action runs.
    QAction* remove = menu->addAction(QStringLiteral("Remove Corner"), this, [this, c = *corner] { removeCorner(c); });
    remove->setShortcut(QKeySequence(Qt::Key_Delete));
    return menu;
}

void PlanCanvas::contextMenuEvent(QContextMenuEvent* e) {
    // `exec` returns once the menu is closed, so the pointer keeps it alive for as long as it is
    // shown and deletes it afterwards.
    if (std::unique_ptr<QMenu> menu = cornerMenu(e->pos())) menu->exec(e->globalPos());
}

// Repaints at once, so the marks drop the 45 degree step even while the pointer rests.
void PlanCanvas::keyReleaseEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Shift) {
        shift = false;
        update();
    }
    QWidget::keyReleaseEvent(e);
}

}  // namespace lumora
