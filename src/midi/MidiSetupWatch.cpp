#include "midi/MidiSetupWatch.h"

#include <QTimer>

#include "midi/MidiBackend.h"

namespace lumora {

MidiSetupWatch::MidiSetupWatch(int intervalMs) : timer(std::make_unique<QTimer>()) {
    QObject::connect(timer.get(), &QTimer::timeout, [this] { check(); });
    if (intervalMs > 0) timer->start(intervalMs);
}

MidiSetupWatch::~MidiSetupWatch() = default;

void MidiSetupWatch::watch(MidiBackend& backend, std::function<void()> changed, std::function<bool()> open) {
    backend.setupChanged();  // the ports as they are now are no change
    watched.push_back({&backend, std::move(changed), std::move(open)});
}

void MidiSetupWatch::check() {
    for (const auto& w : watched) {
        const bool changed = w.backend->setupChanged();  // asked every time: it remembers what it saw
        if ((changed || (w.open && !w.open())) && w.changed) w.changed();
    }
}

}  // namespace lumora
