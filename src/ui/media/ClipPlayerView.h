#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include "media/playback/ClipPlayback.h"

class QVideoFrame;
class QVideoSink;

namespace lumora {


// Shows a playback's pictures, whole and letterboxed on black, at an opacity that previews its
// fades. It draws the frames itself rather than in a video widget, whose native window would take
// no opacity and draws nothing offscreen.
class ClipPlayerView : public QWidget {
    Q_OBJECT
public:
    explicit ClipPlayerView(QWidget* parent = nullptr);

    // The playback shown; none shows black.
    void setPlayback(ClipPlayback* playback);
    ClipPlayback* playback() const { return shown; }
    void setOpacity(double opacity);
    double opacity() const { return level; }
    const QImage& frame() const { return picture; }
    // Where the frames arrive; open so that the snapshots can hand in a picture of their own.
    QVideoSink* sink() const { return videoSink; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void frameArrived(const QVideoFrame& frame);

    QVideoSink* videoSink;
    QPointer<ClipPlayback> shown;
    QImage picture;
    double level = 1;
};

}  // namespace lumora
