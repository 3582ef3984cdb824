/*
 * Keeps two hashes under one lock, one for the colour and one for the stamp of each sample id, and
 * answers a lookup only when both have it. The times come from the caller, so stores and live
 * changes must share a clock.
 */
#include "screens/ScreenSampleBuffer.h"

namespace lumora {

void ScreenSampleBuffer::store(const std::vector<ScreenSample>& samples, double time) {
    std::lock_guard guard(lock);
    for (const ScreenSample& s : samples) {
        colors.insert(s.id, s.color);
        at.insert(s.id, time);
    }
}

std::optional<std::pair<ScreenColor, double>> ScreenSampleBuffer::sample(const QString& id) const {
    std::lock_guard guard(lock);
    const auto color = colors.constFind(id);
    const auto time = at.constFind(id);
    if (color == colors.constEnd() || time == at.constEnd()) return std::nullopt;
    return std::pair{*color, *time};
}

void ScreenSampleBuffer::setLive(bool live, double time) {
    std::lock_guard guard(lock);
    // Saying false again leaves the stamps alone, so the ages keep growing.
    if (live_ && !live)
        for (auto it = colors.constBegin(); it != colors.constEnd(); ++it) at.insert(it.key(), time);
    live_ = live;
}

bool ScreenSampleBuffer::live() const {
    std::lock_guard guard(lock);
    return live_;
}

}  // namespace lumora
