/*
 * Paints an amber circle filling a fixed square, and translates run-of-show phases one to one into
 * the timeline rail's own enum.
 */
#include "ui/scenes/ChangedDot.h"

#include <QPainter>

#include "ui/scenes/model/ScenesColors.h"

namespace lumora {

ChangedDot::ChangedDot(const QString& tip, QWidget* parent, int size) : QWidget(parent) {
    setFixedSize(size, size);
    if (!tip.isEmpty()) setToolTip(tip);
}

void ChangedDot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ScenesColor::amber());
    p.drawEllipse(rect());
}

Timeline::Phase railPhase(ShowTimeline::Phase phase) {
    switch (phase) {
    case ShowTimeline::Phase::done: return Timeline::Phase::done;
    case ShowTimeline::Phase::live: return Timeline::Phase::live;
    case ShowTimeline::Phase::upcoming: return Timeline::Phase::upcoming;
    }
    // Reached only by a value outside the enum; without a default case, compilers can warn when a
    // new phase is left out.
    return Timeline::Phase::upcoming;
}

}  // namespace lumora
