#pragma once

#include <array>
#include <optional>
#include <vector>

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include "model/json/Json.h"
#include "model/screens/ScreenColor.h"

namespace lumora {

// The look of a text's drop shadow.
struct ScreenTextShadow {
    ScreenColor color{0, 0, 0, 0.75};
    double blur = 0.14;      // 0 to 1
    double distance = 0.04;  // 0 to 1

    bool operator==(const ScreenTextShadow&) const = default;
};

// An outline around the letters.
struct ScreenTextOutline {
    ScreenColor color{0, 0, 0, 1};
    double width = 0.04;  // 0 to 0.5

    bool operator==(const ScreenTextOutline&) const = default;
};

// One colour step of a text.
struct ScreenTextStep {
    double at = 0;
    ScreenColor color;

    bool operator==(const ScreenTextStep&) const = default;
};

// The lines of a text layer and how the screens app sets them; the console only carries them.
struct ScreenText {
    enum class Align { leading, center, trailing };
    enum class Vertical { top, middle, bottom };

    QStringList lines;
    std::optional<QString> font;
    double size = 64;
    double weight = 600;
    ScreenColor color{1, 1, 1, 1};
    Align align = Align::center;
    Vertical vertical = Vertical::middle;
    double padding = 40;
    bool shadow = true;
    std::optional<ScreenColor> box;
    double lineHeight = 1.2;  // at least 0.5
    bool wrap = false;
    bool shrinkToFit = true;
    bool live = false;
    std::optional<ScreenColor> overColor;
    std::optional<ScreenTextOutline> outline;
    std::optional<double> letterSpacing;
    std::optional<ScreenTextShadow> shadowStyle;
    std::optional<double> boxPadding;
    std::optional<double> boxCorner;
    std::optional<bool> tabular;
    std::optional<std::vector<ScreenTextStep>> steps;  // never an empty list when read

    bool operator==(const ScreenText&) const = default;
};

inline constexpr std::array<json::EnumName<ScreenText::Align>, 3> screenTextAlignNames{{
    {ScreenText::Align::leading, "leading"},
    {ScreenText::Align::center, "center"},
    {ScreenText::Align::trailing, "trailing"},
}};

inline constexpr std::array<json::EnumName<ScreenText::Vertical>, 3> screenTextVerticalNames{{
    {ScreenText::Vertical::top, "top"},
    {ScreenText::Vertical::middle, "middle"},
    {ScreenText::Vertical::bottom, "bottom"},
}};

QJsonValue toJson(const ScreenTextShadow& s);
QJsonValue toJson(const ScreenTextOutline& o);
QJsonValue toJson(const ScreenTextStep& s);
QJsonValue toJson(const ScreenText& t);
// Shadow, outline and text fail only for a value that is not an object; a step needs both its keys.
ScreenTextShadow screenTextShadowFromJson(const QJsonValue& v);
ScreenTextOutline screenTextOutlineFromJson(const QJsonValue& v);
ScreenTextStep screenTextStepFromJson(const QJsonValue& v);
ScreenText screenTextFromJson(const QJsonValue& v);

}  // namespace lumora
