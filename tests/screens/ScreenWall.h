#pragma once

#include <vector>

#include <QString>

#include "model/screens/Backdrop.h"
#include "model/screens/ScreenLayout.h"

// Screens for the screens tests: a wall in the room and backdrops on it.
namespace lumora::test {

// A 1920 × 1080 wall, 6 m wide, centred 3 m up at the back (z −4), facing the house, with a
// 200-pixel column at its right edge.
inline ScreenLayout wallLayout() {
    ScreenCanvas wall;
    wall.id = QStringLiteral("wall");
    wall.name = QStringLiteral("Wall");
    wall.placement = ScreenPlacement{{0, 3, -4}, 6, 0};
    ScreenArea column;
    column.id = QStringLiteral("right-column");
    column.name = QStringLiteral("Right column");
    column.rect = {1720, 0, 200, 1080};
    wall.areas = {column};
    ScreenLayout layout;
    layout.canvases = {wall};
    return layout;
}

inline Backdrop backdropOf(const char* canvas, ScreenColor color, std::optional<QString> area = std::nullopt) {
    Backdrop b;
    b.canvas = QString::fromUtf8(canvas);
    b.area = std::move(area);
    b.media = ScreenMedia::colorMedia(color);
    return b;
}

}  // namespace lumora::test
