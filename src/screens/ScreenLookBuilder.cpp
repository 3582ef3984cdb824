#include "screens/ScreenLookBuilder.h"

#include <algorithm>

namespace lumora {

std::optional<std::map<QString, ScreenIdle>> ScreenLookBuilder::idle(const std::vector<ScreenOutput>& outputs,
                                                                     const std::vector<Backdrop>& backdrops) {
    static const QString prefix = QStringLiteral("output:");
    std::map<QString, ScreenIdle> idle;
    for (const Backdrop& b : backdrops) {
        if (b.area || !b.canvas.startsWith(prefix)) continue;
        const QString id = b.canvas.mid(prefix.size());
        const auto output = std::find_if(outputs.begin(), outputs.end(), [&](const ScreenOutput& o) { return o.id == id; });
        if (output != outputs.end() && output->isFilledWithVideo()) idle.emplace(id, ScreenIdle::black);
    }
    if (idle.empty()) return std::nullopt;
    return idle;
}

}  // namespace lumora
