/*
 * Thins out the values on their way to the screens sink. Layouts, looks and sample points each
 * have a debounce whose offer() returns a value to hand over at once or keeps it pending; one
 * shared delayed task later flushes what has come due. Tempo, preload and keep lists skip the
 * debounce and are only compared with the last one sent. Without a sink, the send methods drop
 * their value and record nothing.
 */
#include "store/ScreenSender.h"

#include <algorithm>
#include <cmath>

#include "dmx/UptimeClock.h"

namespace lumora {

namespace {
// The flush wakes a little after the due time, so that the due test passes.
constexpr double flushSlack = 0.001;
constexpr double gridTolerance = 0.01;

template <typename T>
ScreenDebounce<T> debounce(double interval, std::function<bool(const T&, const T&)> same) {
    ScreenDebounce<T> d;
    d.interval = interval;
    d.same = std::move(same);
    return d;
}
}  // namespace

bool sameScreenLook(const ScreenLook& a, const ScreenLook& b) {
    return a.source == b.source && a.name == b.name && a.layers == b.layers && a.idle == b.idle;
}

bool sameBeatGrid(const ScreenTempo& last, const ScreenTempo& next) {
    // Negated, so a NaN tempo counts as a different grid.
    if (!(std::abs(last.bpm - next.bpm) < gridTolerance)) return false;
    // The gap between the two beat times, in beats: at 120 bpm, 1.5 s gives 3 and the grid is the
    // same, while 1.6 s gives 3.2 and it is not.
    const double beats = last.bpm * (last.beatAt - next.beatAt) / 60;
    return std::abs(beats - std::round(beats)) < gridTolerance;
}

ScreenSender::ScreenSender(TaskScheduler& tasks, const UptimeClock& clock, double interval)
    : interval_(interval),
      layouts_(debounce<ScreenLayout>(interval, std::equal_to<ScreenLayout>())),
      looks_(debounce<ScreenLook>(interval, sameScreenLook)),
      samples_(debounce<std::vector<ScreenSamplePoint>>(interval, std::equal_to<std::vector<ScreenSamplePoint>>())),
      tasks_(tasks),
      clock_(clock) {}

ScreenSender::~ScreenSender() {
    if (flushTask_) flushTask_->cancel();
}

void ScreenSender::reset() {
    layouts_.forgetSent();
    looks_.forgetSent();
    samples_.forgetSent();
    lastTempo_.reset();
    lastPreload_.reset();
    lastKeep_.reset();
}

void ScreenSender::sendLayout(const ScreenLayout& layout) {
    if (!sink_) return;
    if (auto value = layouts_.offer(layout, clock_.uptime())) sink_->takeLayout(*value);
    scheduleFlush();
}

void ScreenSender::sendLook(const ScreenLook& look) {
    if (!sink_) return;
    if (auto value = looks_.offer(look, clock_.uptime())) sink_->takeLook(*value);
    scheduleFlush();
}

void ScreenSender::sendSamples(const std::vector<ScreenSamplePoint>& points) {
    if (!sink_) return;
    if (auto value = samples_.offer(points, clock_.uptime())) sink_->takeSamples(*value);
    scheduleFlush();
}

void ScreenSender::sendTempo(const ScreenTempo& tempo) {
    if (!sink_) return;
    if (lastTempo_ && sameBeatGrid(*lastTempo_, tempo)) return;
    // Only a tempo that is sent becomes the reference, so small drifts add up until they pass the
    // tolerance.
    lastTempo_ = tempo;
    sink_->takeTempo(tempo);
}

void ScreenSender::sendPreload(const QStringList& hashes) {
    if (!sink_ || lastPreload_ == hashes) return;
    lastPreload_ = hashes;
    sink_->takePreload(hashes);
}

void ScreenSender::sendKeep(const QStringList& hashes) {
    if (!sink_ || lastKeep_ == hashes) return;
    lastKeep_ = hashes;
    sink_->takeKeep(hashes);
}

void ScreenSender::scheduleFlush() {
    std::optional<double> due;
    const auto consider = [&](bool pending, double lastSentAt) {
        // The earliest due time wins: kinds last sent at 10.00 and 10.04 with a 0.1 s interval
        // give 10.10.
        if (pending) due = std::min(due.value_or(lastSentAt + interval_), lastSentAt + interval_);
    };
    consider(layouts_.pending.has_value(), layouts_.lastSentAt);
    consider(looks_.pending.has_value(), looks_.lastSentAt);
    consider(samples_.pending.has_value(), samples_.lastSentAt);
    if (!due || flushTask_) return;
    const double wait = std::max(0.0, *due - clock_.uptime());
    // The task is cancelled when the sender goes, so `this` outlives every run of it.
    flushTask_ = tasks_.after(wait + flushSlack, [this] {
        // Kept, not dropped: the task that runs this body must outlive it.
        ranFlush_ = std::move(flushTask_);
        flush();
        // flushTask_ is empty by now, so values not yet due can get a new task.
        scheduleFlush();
    });
}

void ScreenSender::flush() {
    if (!sink_) return;
    const double now = clock_.uptime();
    if (auto layout = layouts_.due(now)) sink_->takeLayout(*layout);
    if (auto look = looks_.due(now)) sink_->takeLook(*look);
    if (auto points = samples_.due(now)) sink_->takeSamples(*points);
}

}  // namespace lumora
