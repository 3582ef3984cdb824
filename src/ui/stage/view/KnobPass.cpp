/*
 * Draws the stage's turn, tilt and roll handles and words the label of a drag in progress. Each
 * call builds a new scene from its arguments and keeps nothing between calls. Handles are
 * projected to the screen one by one, each adding its dashed arm, body and symbol; the drag label
 * goes in last. Its text comes from the drag's kind, start angle and turn so far, without looking
 * at the handles.
 */
#include "ui/stage/view/KnobPass.h"

#include <cmath>

#include <QFont>
#include <QFontMetricsF>

#include "model/geometry/AimGeometry.h"
#include "ui/stage/view/StageCamera.h"
#include "ui/stage/view/StageNumbers.h"

namespace lumora {

namespace {

QColor knobColour(TurnHandle::Kind kind) {
    switch (kind) {
    case TurnHandle::Kind::turn: return stageColor(0x22, 0xD3, 0xEE);
    case TurnHandle::Kind::tilt: return stageColor(0xFB, 0xBF, 0x24);
    case TurnHandle::Kind::roll: return stageColor(0x34, 0xD3, 0x99);
    }
    return stageColor(0x22, 0xD3, 0xEE);
}

const QColor kInk = stageColor(0x08, 0x12, 0x1A);

}  // namespace

QString turnLabel(double turned) {
    if (!std::isfinite(turned)) return QStringLiteral("—°");
    return (turned > 0 ? QStringLiteral("+") : QString()) + wholeNumberText(std::trunc(turned)) + QStringLiteral("°");
}

QString rollLabel(double from, double turned) {
    // fmod leaves a value strictly between −360 and 360, so one correction is enough: from 170
    // with −30 turned gives 200, then −160. Exactly −180 becomes 180, so a half turn has one
    // reading.
    double x = std::fmod(from - turned, 360.0);
    if (x > 180) x -= 360;
    else if (x <= -180) x += 360;
    return QStringLiteral("Roll ") + wholeNumberText(x) + QStringLiteral("°");
}

// A turn shows only the change and ignores `from`; tilt and roll show the resulting angle. Tilt
// adds the swing while roll subtracts it.
QString knobDragLabel(const KnobDrag& drag) {
    switch (drag.kind) {
    case TurnHandle::Kind::turn: return turnLabel(drag.turned);
    case TurnHandle::Kind::tilt: return aimAngleLabel(drag.from + drag.turned);
    case TurnHandle::Kind::roll: return rollLabel(drag.from, drag.turned);
    }
    return {};
}

StageScene buildKnobs(const std::vector<TurnHandle>& handles, const std::optional<Vec3>& hoverKnob,
                      const std::optional<KnobDrag>& drag, const StageCamera& camera) {
    StageScene scene;
    for (const TurnHandle& h : handles) {
        const auto pivot = camera.project(h.pivot), knob = camera.project(h.knob);
        // An arm needs both ends, so a handle with either point unprojected is left out whole.
        if (!pivot || !knob) continue;
        const QColor colour = knobColour(h.kind);
        QPainterPath arm;
        arm.moveTo(*pivot);
        arm.lineTo(*knob);
        scene.stroke(arm, withOpacity(colour, 0.55), 1).dash = {3, 3};
        // Hover is matched by the knob's position, not by id. The symbol below is sized from r, so
        // it grows with the body.
        const double r = hoverKnob && *hoverKnob == h.knob ? 6.5 : 5;
        const QPointF k = *knob;
        QPainterPath body;
        if (h.kind == TurnHandle::Kind::tilt) body.addRoundedRect(QRectF(k.x() - r, k.y() - r, 2 * r, 2 * r), 2, 2);
        else body.addEllipse(k, r, r);
        scene.fill(body, colour);
        scene.stroke(body, kInk, 1.5);
        QPainterPath symbol;
        if (h.kind == TurnHandle::Kind::tilt) {
            symbol.moveTo(k.x(), k.y() - 0.55 * r);
            symbol.lineTo(k.x(), k.y() + 0.55 * r);
            // With y down, −1 draws the upper arrowhead and 1 the lower.
            for (double s : {-1.0, 1.0}) {
                symbol.moveTo(k.x() - 0.35 * r, k.y() + s * 0.2 * r);
                symbol.lineTo(k.x(), k.y() + s * 0.55 * r);
                symbol.lineTo(k.x() + 0.35 * r, k.y() + s * 0.2 * r);
            }
        } else {
            const double a = 0.5 * r;
            const QRectF box(k.x() - a, k.y() - a, 2 * a, 2 * a);
            // From −60° to 200° with y down: Qt's angles turn the other way.
            symbol.arcMoveTo(box, 60);
            symbol.arcTo(box, 60, -260);
        }
        scene.stroke(symbol, kInk, 1.2);
    }
    // Measured from the press to the pointer's present place, so the label goes away again if the
    // pointer comes back within 3 units.
    if (drag && std::hypot(drag->current.x() - drag->start.x(), drag->current.y() - drag->start.y()) > 3) {
        const QString text = knobDragLabel(*drag);
        QFont font;
        font.setPointSizeF(13.75);
        font.setWeight(QFont::DemiBold);
        const QRectF m = QFontMetricsF(font).boundingRect(QRectF(0, 0, 200, 40), Qt::AlignCenter, text);
        // The height cancels out: the plate's lower edge lies 6 above the pointer, whatever the
        // text. Text gets 5 of padding at each side and 2 above and below.
        const QRectF box(drag->current.x() + 14, drag->current.y() - m.height() - 10, m.width() + 10, m.height() + 4);
        QPainterPath plate;
        plate.addRoundedRect(box, 4, 4);
        scene.fill(plate, stageColor(0x1F, 0x2B, 0x36, 0.92));
        scene.text(text, box.center(), stageColor(0xE8, 0xEE, 0xF3), 13.75);
    }
    return scene;
}

}  // namespace lumora
