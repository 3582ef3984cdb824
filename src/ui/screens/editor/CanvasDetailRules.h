#pragma once

#include <optional>

#include <QColor>
#include <QString>

#include "model/screens/ScreenColor.h"
#include "model/screens/ScreenLayout.h"

namespace lumora {

// The canvas detail's texts and the rules of its typed values.
namespace CanvasDetailRules {

inline constexpr qint64 kLeastPixels = 1;
inline constexpr qint64 kMostPixels = 65'536;
// A typed size in whole pixels: held to 1–65,536 before rounding (halves away from zero); none for
// text that read as no finite number.
std::optional<qint64> heldPixels(double typed);
// The id a typed text asks for: made from it against no ids, as new ids are.
QString askedID(const QString& typed);
// The legend's count of lights set into the canvas; none when there are none.
std::optional<QString> setIntoText(qsizetype count);
// The well's colour, and a picked colour back in sRGB; a colour that can't be read is opaque black.
QColor wellColor(const ScreenColor& c);
ScreenColor pickedColor(const QColor& picked);
inline constexpr ScreenColor kKeyBlue{0, 0, 1, 1};
inline constexpr ScreenColor kBlack{0, 0, 0, 1};

inline const QString kIDTip = QStringLiteral("Outputs and Kestrune name it by this");
inline const QString kRemoveTip = QStringLiteral("Remove this canvas, and the slices that show it");
inline const QString kBackdropTip = QStringLiteral(
    "Lumora\u2019s backdrop draws here. Off for canvases that only carry content, like a confidence monitor or "
    "lower thirds.");
inline const QString kBackgroundTip = QStringLiteral("Behind everything on this canvas");
inline const QString kKeyBlueTip = QStringLiteral("The chroma-key blue behind lower thirds, for the ATEM\u2019s key");
inline const QString kAreasHint =
    QStringLiteral("Drag across the picture to draw one; drag one to move it, its corners to size it.");
inline const QString kNoAreas = QStringLiteral("No areas: Kestrune may use the whole canvas.");
inline const QString kRemoveStep = QStringLiteral("Remove Canvas");

}  // namespace CanvasDetailRules

}  // namespace lumora
