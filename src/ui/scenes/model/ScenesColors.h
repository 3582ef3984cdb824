#pragma once

#include <optional>

#include <QColor>

#include "model/scenes/SceneType.h"

// The scenes panel's own colours (sRGB, opaque).
namespace lumora::ScenesColor {

inline QColor background() { return QColor(0x15, 0x20, 0x2A); }
inline QColor line() { return QColor(0x2A, 0x38, 0x46); }
inline QColor text() { return QColor(0xE8, 0xEE, 0xF3); }
inline QColor secondary() { return QColor(0x98, 0xA6, 0xB3); }
inline QColor cyan() { return QColor(0x22, 0xD3, 0xEE); }
inline QColor green() { return QColor(0x34, 0xD3, 0x99); }
inline QColor amber() { return QColor(0xFB, 0xBF, 0x24); }
inline QColor emptySwatch() { return QColor(0x1F, 0x2B, 0x36); }

// A type's colour; cyan without a type.
QColor forType(const std::optional<SceneType>& type);

}  // namespace lumora::ScenesColor
