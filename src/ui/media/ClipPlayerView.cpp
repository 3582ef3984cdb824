/*
 * Takes the frames a player sends to this view's sink, keeps the latest as an image and paints it
 * letterboxed, dimmed towards black by the opacity.
 */
#include "ui/media/ClipPlayerView.h"

#include <algorithm>
#include <cmath>

#include <QMediaPlayer>
#include <QPainter>
#include <QVideoFrame>
#include <QVideoSink>

#include "media/playback/ClipPlayback.h"
#include "ui/media/ClipTrimGeometry.h"

namespace lumora {

ClipPlayerView::ClipPlayerView(QWidget* parent) : QWidget(parent) {
    ClipPlayback::preferBackend();
    videoSink = new QVideoSink(this);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(videoSink, &QVideoSink::videoFrameChanged, this, &ClipPlayerView::frameArrived);
}

void ClipPlayerView::setPlayback(ClipPlayback* playback) {
    if (shown == playback) return;
    // Detaches the old player only while it still feeds this sink, so one since given another sink
    // keeps its output.
    if (shown && shown->player()->videoSink() == videoSink) shown->player()->setVideoSink(nullptr);
    shown = playback;
    picture = QImage();
    if (shown) shown->player()->setVideoSink(videoSink);
    update();
}

void ClipPlayerView::setOpacity(double opacity) {
    // NaN would pass through the clamp, so non-finite values show the picture in full.
    const double kept = std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : 1.0;
    if (kept == level) return;
    level = kept;
    update();
}

void ClipPlayerView::frameArrived(const QVideoFrame& frame) {
    picture = frame.toImage();
    update();
}

void ClipPlayerView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Full-strength black covers the whole widget, as WA_OpaquePaintEvent requires, and is what
    // the picture fades into.
    p.fillRect(rect(), Qt::black);
    if (picture.isNull()) return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(level);
    p.drawImage(cliptrim::pictureRect(picture.width(), picture.height(), rect()), picture);
}

}  // namespace lumora
