#include "store/ShowStore.h"

#include <limits>

namespace lumora {

void ShowStore::shiftScreens(const Vec3& move) {
    ScreenLayout screens = show().screens;
    for (ScreenCanvas& canvas : screens.canvases) {
        if (canvas.placement) canvas.placement->center = canvas.placement->center + move;
        for (ScreenArea& area : canvas.areas)
            if (area.placement) area.placement->center = area.placement->center + move;
    }
    commitScreens(screens);
}

void ShowStore::commitScreens(const ScreenLayout& changed) {
    const ScreenLayout& stored = show().screens;
    if (changed.canvases == stored.canvases && changed.outputs == stored.outputs && changed.inputs == stored.inputs)
        return;
    changeShow([&](ShowFile& show) {
        ScreenLayout& screens = show.screens;
        // A revision read from a file may already stand at the top; it stays there rather than wrap.
        if (screens.revision < std::numeric_limits<qint64>::max()) ++screens.revision;
        screens.canvases = changed.canvases;
        screens.outputs = changed.outputs;
        screens.inputs = changed.inputs;
    });
    pushRig();
    pushScreens();
    scheduleSave();
}

}  // namespace lumora
