#pragma once

#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <QHash>
#include <QString>

#include "model/screens/ScreenSample.h"

namespace lumora {

// The colours the screens app measured at the sample points, by sample id, with when each was
// stored. Filled on the main thread and read by the engine every frame, so every access takes the
// lock, for dictionary work only. Entries are never removed.
class ScreenSampleBuffer {
public:
    // A later sample with the same id in one batch wins.
    void store(const std::vector<ScreenSample>& samples, double at);
    std::optional<std::pair<ScreenColor, double>> sample(const QString& id) const;
    // Going from live to not live stamps every stored colour with `at`, so each ages from the
    // moment live measurements stopped; going live stamps nothing.
    void setLive(bool live, double at);
    bool live() const;

private:
    mutable std::mutex lock;
    QHash<QString, ScreenColor> colors;
    QHash<QString, double> at;
    bool live_ = false;
};

}  // namespace lumora
