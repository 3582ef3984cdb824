#pragma once

#include <memory>

#include <QObject>
#include <QString>

#include "dmx/UptimeClock.h"

class QAudioOutput;
class QMediaPlayer;

namespace lumora {

// The part of a clip that plays round and round: half a millisecond inside each end, so that the
// frames at the ends are the ones the trim names.
struct ClipLoop {
    static constexpr double inset = 0.0005;
    double start = 0;
    double end = 0;

    qint64 startMs() const;
    // True once the player's time has reached the end of the part, or left it before its start.
    bool wrapsAt(qint64 positionMs) const;
};

// Plays the trimmed part of a video in a loop, muted unless asked for sound, and publishes where it
// is at most 30 times a second. The range is fixed: a changed trim makes a new playback.
class ClipPlayback : public QObject {
    Q_OBJECT
public:
    static constexpr double publishInterval = 1.0 / 30;
    // Views that make a multimedia object before any playback call this first.
    static void preferBackend();

    ClipPlayback(const QString& path, bool sound, double start, double end, const UptimeClock& clock,
                 QObject* parent = nullptr);
    ~ClipPlayback() override;

    QMediaPlayer* player() const { return mediaPlayer; }
    double position() const { return positionValue; }
    const ClipLoop& loop() const { return range; }
    bool isMuted() const;
    void setMuted(bool muted);
    bool isStopped() const { return stopped; }

    // Ends the playback for good.
    void stop();

signals:
    void positionChanged();

private:
    void playerMoved(qint64 positionMs);

    const UptimeClock& clock;
    ClipLoop range;
    QMediaPlayer* mediaPlayer = nullptr;
    QAudioOutput* audio = nullptr;
    double positionValue = 0;
    double lastPublished = -1e300;
    bool stopped = false;
};

}  // namespace lumora
