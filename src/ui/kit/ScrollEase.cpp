#include "ui/kit/ScrollEase.h"

#include <algorithm>

#include <QEasingCurve>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>

namespace lumora {

namespace {

// The least move along one axis that shows [start, start + length) in a window of `view` at `at`;
// a span longer than the window shows its start.
int leastMove(int at, int view, int start, int length) {
    if (start < at || length > view) return start;
    if (start + length > at + view) return start + length - view;
    return at;
}

}  // namespace

ScrollEase::ScrollEase(QScrollArea* area) : QObject(area), area(area), animation(new QVariantAnimation(this)) {
    animation->setDuration(durationMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { moveTo(v.toPoint()); });
}

QVariantAnimation* ScrollEase::running() const {
    return animation->state() == QAbstractAnimation::Running ? animation : nullptr;
}

QPoint ScrollEase::position() const {
    return {area->horizontalScrollBar()->value(), area->verticalScrollBar()->value()};
}

void ScrollEase::moveTo(QPoint p) {
    area->horizontalScrollBar()->setValue(p.x());
    area->verticalScrollBar()->setValue(p.y());
}

void ScrollEase::bringIntoView(QWidget* child) {
    QWidget* content = area->widget();
    if (!child || !content || !content->isAncestorOf(child)) return;
    const QRect r(child->mapTo(content, QPoint(0, 0)), child->size());
    const QSize view = area->viewport()->size();
    // From where the scroll is heading, so keys pressed in a row each add their step.
    const QPoint from = running() ? to : position();
    const QScrollBar* h = area->horizontalScrollBar();
    const QScrollBar* v = area->verticalScrollBar();
    to = {std::clamp(leastMove(from.x(), view.width(), r.x(), r.width()), h->minimum(), h->maximum()),
          std::clamp(leastMove(from.y(), view.height(), r.y(), r.height()), v->minimum(), v->maximum())};
    animation->stop();
    if (to == position()) return;
    if (!area->isVisible()) return moveTo(to);
    animation->setStartValue(position());
    animation->setEndValue(to);
    animation->start();
}

}  // namespace lumora
