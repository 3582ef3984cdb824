#pragma once

#include <optional>

#include <QImage>
#include <QList>
#include <QWidget>

#include "media/index/FrameGrid.h"
#include "model/screens/ScreenVideo.h"

namespace lumora {

// The strip of a clip's frames, shaded outside the part that plays, with handles on its two ends
// and a playhead. Dragging a handle moves that end onto a frame boundary; dragging elsewhere scrubs.
// It keeps no trim of its own beyond what it was last given.
class TrimTimeline : public QWidget {
    Q_OBJECT
public:
    explicit TrimTimeline(QWidget* parent = nullptr);

    void setGrid(const FrameGrid& grid);
    void setStrip(const QList<QImage>& strip);
    void setTrim(const ScreenVideoTrim& trim);
    void setPlayhead(double seconds);

    QSize sizeHint() const override { return {520, 56}; }

signals:
    void trimEdited(const ScreenVideoTrim& trim);
    void playheadDragged(double seconds);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Drag { none, scrub, start, end };
    void dragTo(double x);

    FrameGrid grid{FrameGrid::fallbackFrameDuration, 0};
    QList<QImage> strip;
    ScreenVideoTrim trim;
    double playhead = 0;
    Drag drag = Drag::none;
};

}  // namespace lumora
