#pragma once

#include <array>
#include <cstddef>

#include <QJsonValue>

#include "model/json/Json.h"

namespace lumora {

// The running beat count at a tempo. It never ticks: it keeps an anchor (a count at an uptime) and
// a tempo, and works out the count at any later uptime. Times are seconds of the monotonic uptime
// clock, read by the caller. The engine's lock guards it; nothing here locks.
struct BeatClock {
    enum class Source { manual, song, tap, midiClock };

    static constexpr double minBpm = 30;
    static constexpr double maxBpm = 300;

    // The most recent times, oldest first; a full list drops its oldest. Fixed storage, so a MIDI
    // clock message under the engine's lock costs the same every time.
    template <size_t N>
    class RecentTimes {
    public:
        void push(double t) {
            if (count == N) {
                for (size_t i = 1; i < N; ++i) times[i - 1] = times[i];
                --count;
            }
            times[count++] = t;
        }
        void clear() { count = 0; }
        bool empty() const { return count == 0; }
        size_t size() const { return count; }
        double front() const { return times[0]; }
        double back() const { return times[count - 1]; }
        double operator[](size_t i) const { return times[i]; }
        bool operator==(const RecentTimes& o) const {
            if (count != o.count) return false;
            for (size_t i = 0; i < count; ++i)
                if (times[i] != o.times[i]) return false;
            return true;
        }

    private:
        std::array<double, N> times{};
        size_t count = 0;
    };

    double bpm = 120;
    Source source = Source::manual;
    double anchorBeats = 0;
    double anchorTime = 0;
    RecentTimes<8> taps;
    RecentTimes<49> clockTicks;  // 48 intervals: two beats of MIDI clock

    bool operator==(const BeatClock&) const = default;

    // A clock at beat 0 now, at the tempo asked for, set by hand.
    static BeatClock started(double bpm, double now);
    // Limited to 30...300; a tempo that is not a number gives 30.
    static double limitedTempo(double bpm);

    double beats(double t) const { return anchorBeats + (t - anchorTime) * bpm / 60; }

    // Re-anchors first, so the count does not jump when the tempo changes.
    void setTempo(double newBpm, Source from, double t);
    // One tap of tap tempo: the tempo follows the mean of the recent taps, and the count snaps to
    // the nearest whole beat.
    void tap(double t);
    // One MIDI timing clock message (24 a beat). Never moves the count.
    void clockTick(double t);
    // Beat 0 now; tempo and source unchanged.
    void restart(double t);

private:
    void reanchor(double t);
};

inline constexpr std::array<json::EnumName<BeatClock::Source>, 4> beatSourceNames{{
    {BeatClock::Source::manual, "manual"},
    {BeatClock::Source::song, "song"},
    {BeatClock::Source::tap, "tap"},
    {BeatClock::Source::midiClock, "midiClock"},
}};

QJsonValue toJson(BeatClock::Source s);
// Text that names no source fails the read.
BeatClock::Source beatSourceFromJson(const QJsonValue& v);

}  // namespace lumora
