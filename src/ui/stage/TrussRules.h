#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "model/geometry/LengthUnit.h"
#include "model/rig/Truss.h"

namespace lumora::trusscard {

// The card's title: "Truss", "Wooden beam", "Pipe", "Unistrut".
QString cardTitle(Truss::Kind kind);
// "1 fixture on it", "4 fixtures on it", or how to put some on it.
QString ridersText(int riders);
// "6 ft", "10 ft (3.05 m), a full stick".
QString stockLengthTitle(const Truss::StockLength& stock, LengthUnit unit);
// "90°", "−15°", "7.5°": whole angles as whole numbers, others with one decimal.
QString degreesText(double degrees);
// "Turn it 15° clockwise, seen from above" and the mirror note; the keys are added by the caller.
QString turnTip(double step, bool clockwise, bool mirror);
// The drawing aids' step, or 15° when they have none.
double turnStep(double drawingStep);

// A section size in centimetres (tenths) or inches (hundredths), without trailing zeros.
QString sectionText(double meters, LengthUnit unit);
// A bare number in inches or centimetres; anything else as a length; none when it is none.
std::optional<double> sectionParse(const QString& text, LengthUnit unit);
QString sectionUnit(LengthUnit unit);
QString sizeTip(Truss::Kind kind);
QString sizesMenuTip(Truss::Kind kind);
QString heightTip(bool vertical);

// One entry of the sizes menu: its title and the section it sets (no height: the height stays).
struct SectionChoice {
    QString title;
    double size = 0;
    std::optional<double> height;
    bool operator==(const SectionChoice&) const = default;
};
std::vector<SectionChoice> sectionChoices(Truss::Kind kind, LengthUnit unit);

}  // namespace lumora::trusscard
