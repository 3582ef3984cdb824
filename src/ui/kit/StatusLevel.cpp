/*
 * Maps each status level to its palette colour; a value outside the enum gets the idle colour.
 */
#include "ui/kit/StatusLevel.h"

#include "ui/kit/Palette.h"

namespace lumora {

QColor statusColor(StatusLevel level) {
    switch (level) {
    case StatusLevel::ok: return Color::ok();
    case StatusLevel::warning: return Color::warning();
    case StatusLevel::alert: return Color::alert();
    case StatusLevel::idle: return Color::idle();
    }
    return Color::idle();
}

}  // namespace lumora
