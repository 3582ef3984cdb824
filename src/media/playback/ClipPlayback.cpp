#include "media/playback/ClipPlayback.h"

#include <cmath>

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

namespace lumora {
// Qt's FFmpeg backend decodes with the libraries the clip frames already use, so what plays is what
// the editor shows; the GStreamer one needs plugin packages we don't otherwise install. Qt reads the
// choice once, when the first multimedia object is made; a choice made outside is kept.
void ClipPlayback::preferBackend() {
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

qint64 ClipLoop::startMs() const { return qint64(std::ceil((start + inset) * 1000)); }

bool ClipLoop::wrapsAt(qint64 positionMs) const {
    const double t = double(positionMs) / 1000;
    return t >= end - inset || t < start;
}

ClipPlayback::ClipPlayback(const QString& path, bool sound, double start, double end, const UptimeClock& clock,
                           QObject* parent)
    : QObject(parent), clock(clock), range{start, end}, positionValue(start) {
    preferBackend();
    mediaPlayer = new QMediaPlayer(this);
    audio = new QAudioOutput(this);
    audio->setMuted(!sound);
    mediaPlayer->setAudioOutput(audio);
    connect(mediaPlayer, &QMediaPlayer::positionChanged, this, &ClipPlayback::playerMoved);
    connect(mediaPlayer, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (stopped) return;
        if (status == QMediaPlayer::LoadedMedia) mediaPlayer->setPosition(range.startMs());
        // A part that runs to the clip's end comes round from there.
        if (status == QMediaPlayer::EndOfMedia) {
            mediaPlayer->setPosition(range.startMs());
            mediaPlayer->play();
        }
    });
    mediaPlayer->setSource(QUrl::fromLocalFile(path));
    // Started from the event loop, once the owner has given the player its picture: the FFmpeg
    // backend started without a video sink stays on its first frames for good.
    QMetaObject::invokeMethod(
        this, [this] {
            if (!stopped) mediaPlayer->play();
        },
        Qt::QueuedConnection);
}

ClipPlayback::~ClipPlayback() { stop(); }

bool ClipPlayback::isMuted() const { return audio->isMuted(); }

void ClipPlayback::setMuted(bool muted) { audio->setMuted(muted); }

void ClipPlayback::stop() {
    if (stopped) return;
    stopped = true;
    disconnect(mediaPlayer, nullptr, this, nullptr);
    mediaPlayer->stop();
    mediaPlayer->setSource(QUrl());
}

void ClipPlayback::playerMoved(qint64 positionMs) {
    if (stopped) return;
    if (range.wrapsAt(positionMs)) {
        mediaPlayer->setPosition(range.startMs());
        positionMs = range.startMs();
    }
    const double now = clock.uptime();
    if (now - lastPublished < publishInterval) return;
    const double seconds = double(positionMs) / 1000;
    if (!std::isfinite(seconds) || seconds == positionValue) return;
    lastPublished = now;
    positionValue = seconds;
    emit positionChanged();
}

}  // namespace lumora
