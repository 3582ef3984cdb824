#include "midi/MidiSetupWatch.h"

#include <QTimer>

#include "midi/MidiBackend.h"

namespace lumora {

MidiSetupWatch::MidiSetupWatch(int intervalMs) : timer(std::make_unique<QTimer>()) {
    QObject::connect(timer.get(), &QTimer::timeout, [this] { check(); });
    timer->start(intervalMs);
}

MidiSetupWatch::~MidiSetupWatch() = default;

void MidiSetupWatch::watch(MidiBackend& backend, std::function<void()> changed) {
    backend.setupChanged();  // the ports as they are now are no change
    watched.push_back({&backend, std::move(changed)});
}

void MidiSetupWatch::check() {
    for (const auto& w : watched)
        if (w.backend->setupChanged() && w.changed) w.changed();
}

}  // namespace lumora
