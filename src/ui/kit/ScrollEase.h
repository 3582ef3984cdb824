#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

class QScrollArea;
class QVariantAnimation;
class QWidget;

namespace lumora {

// Brings a child of a scroll area into view with the least scrolling that shows it, easing out over
// 0.12 s so the eye can follow a lit tile off the edge. A new target takes over from where the
// scroll stands; an area not on screen jumps.
class ScrollEase : public QObject {
    Q_OBJECT
public:
    static constexpr int durationMs = 120;

    explicit ScrollEase(QScrollArea* area);
    void bringIntoView(QWidget* child);
    // Where the scroll is heading, or stands when still.
    QPoint target() const { return to; }
    // The scroll under way, for a test to step through; null when still.
    QVariantAnimation* running() const;

private:
    QPoint position() const;
    void moveTo(QPoint p);

    QScrollArea* area;
    QVariantAnimation* animation;
    QPoint to;
};

}  // namespace lumora
