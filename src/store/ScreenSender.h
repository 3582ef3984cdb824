#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "model/screens/ScreenLayout.h"
#include "model/screens/ScreenLook.h"
#include "model/screens/ScreenSample.h"
#include "store/StoreTasks.h"

namespace lumora {

class UptimeClock;

// Where the sender hands values over: the screens link keeps each as the latest to send and starts
// sending it. Taking never fails; sending errors belong to the link.
class ScreenLookSink {
public:
    virtual ~ScreenLookSink() = default;
    virtual void takeLayout(const ScreenLayout& layout) = 0;
    virtual void takeLook(const ScreenLook& look) = 0;
    virtual void takeSamples(const std::vector<ScreenSamplePoint>& points) = 0;
    virtual void takeTempo(const ScreenTempo& tempo) = 0;
    virtual void takePreload(const QStringList& hashes) = 0;
    virtual void takeKeep(const QStringList& hashes) = 0;
    // The screens app is told to delete that file.
    virtual void forget(const QString& hash) = 0;
};

// At most one hand-over of a kind per `interval`: a value that comes too early waits, and a newer
// one replaces it; a value the screens app already has is dropped.
template <typename T>
struct ScreenDebounce {
    double interval = 0.1;
    std::optional<T> lastSent;
    double lastSentAt = -std::numeric_limits<double>::infinity();
    std::optional<T> pending;
    std::function<bool(const T&, const T&)> same;

    // The value to hand over now, if any.
    std::optional<T> offer(T value, double now) {
        if (pending)
            pending.reset();
        else if (alreadySent(value))
            return std::nullopt;
        if (interval <= now - lastSentAt) {
            pending.reset();
            if (alreadySent(value)) return std::nullopt;
            return handOver(std::move(value), now);
        }
        pending = std::move(value);
        return std::nullopt;
    }

    // The waiting value once its time has come, unless the screens app already has it.
    std::optional<T> due(double now) {
        if (!pending || now < lastSentAt + interval) return std::nullopt;
        T value = std::move(*pending);
        pending.reset();
        if (alreadySent(value)) return std::nullopt;
        return handOver(std::move(value), now);
    }

    void forgetSent() {
        lastSent.reset();
        lastSentAt = -std::numeric_limits<double>::infinity();
        pending.reset();
    }

private:
    bool alreadySent(const T& value) const { return lastSent && same(*lastSent, value); }
    std::optional<T> handOver(T value, double now) {
        lastSent = value;
        lastSentAt = now;
        return value;
    }
};

// The look, the layout and the fade aside, as the screens app holds them.
bool sameScreenLook(const ScreenLook& a, const ScreenLook& b);
// True when `next` runs the beat grid of `last`: the same tempo within 0.01 bpm and beat times a
// whole number of beats apart (within 0.01 beat).
bool sameBeatGrid(const ScreenTempo& last, const ScreenTempo& next);

// Stands between the store and the screens link: drops what the screens app has, limits layout,
// look and sample points to one hand-over per interval each, and passes tempo, preload and keep
// lists on only when they change. Main thread only; it never sends a request itself.
class ScreenSender {
public:
    ScreenSender(TaskScheduler& tasks, const UptimeClock& clock, double interval = 0.1);
    ~ScreenSender();
    ScreenSender(const ScreenSender&) = delete;
    ScreenSender& operator=(const ScreenSender&) = delete;

    bool hasSink() const { return sink_ != nullptr; }
    ScreenLookSink* sink() const { return sink_.get(); }
    // The attach step resets right after, so the new sink gets everything afresh.
    void setSink(std::shared_ptr<ScreenLookSink> sink) { sink_ = std::move(sink); }
    // Forgets everything handed over; a waiting flush stays scheduled.
    void reset();

    void sendLayout(const ScreenLayout& layout);
    void sendLook(const ScreenLook& look);
    void sendSamples(const std::vector<ScreenSamplePoint>& points);
    void sendTempo(const ScreenTempo& tempo);
    void sendPreload(const QStringList& hashes);
    void sendKeep(const QStringList& hashes);

    // Hands over the waiting values whose time has come.
    void flush();
    bool flushScheduled() const { return flushTask_ != nullptr; }

private:
    void scheduleFlush();

    std::shared_ptr<ScreenLookSink> sink_;
    double interval_;
    ScreenDebounce<ScreenLayout> layouts_;
    ScreenDebounce<ScreenLook> looks_;
    ScreenDebounce<std::vector<ScreenSamplePoint>> samples_;
    std::optional<ScreenTempo> lastTempo_;
    std::optional<QStringList> lastPreload_;
    std::optional<QStringList> lastKeep_;
    StoreTaskHandle flushTask_;
    StoreTaskHandle ranFlush_;
    TaskScheduler& tasks_;
    const UptimeClock& clock_;
};

}  // namespace lumora
