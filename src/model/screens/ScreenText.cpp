/*
 * Carries a text layer with its shadow, outline and colour steps between structs and JSON. Fields
 * that always hold a value are written every time, and optional ones go through putOptional, which
 * keeps "not set" apart from a chosen value. Reading fills a default text field by field and calls
 * the smaller readers for the nested objects. Ranges are applied on reading alone; writing puts
 * out whatever the struct holds.
 */
#include "model/screens/ScreenText.h"

#include <limits>

#include <QJsonArray>
#include <QJsonObject>

#include "model/json/JsonClamp.h"
#include "model/screens/ScreensLenient.h"

namespace lumora {

namespace {
// The bare name toJson stands for a whole set of overloads and does not tell a helper taking any
// callable which one is meant; this wrapper pins the colour one.
QJsonValue colorJson(const ScreenColor& c) { return toJson(c); }
QJsonValue numberJson(double d) { return QJsonValue(d); }
}  // namespace

QJsonValue toJson(const ScreenTextShadow& s) {
    return QJsonObject{{"color", toJson(s.color)}, {"blur", s.blur}, {"distance", s.distance}};
}

QJsonValue toJson(const ScreenTextOutline& o) { return QJsonObject{{"color", toJson(o.color)}, {"width", o.width}}; }

QJsonValue toJson(const ScreenTextStep& s) { return QJsonObject{{"at", s.at}, {"color", toJson(s.color)}}; }

QJsonValue toJson(const ScreenText& t) {
    QJsonObject o{
        {"lines", QJsonArray::fromStringList(t.lines)},
        {"size", t.size},
        {"weight", t.weight},
        {"color", toJson(t.color)},
        {"align", json::enumToJson(t.align, screenTextAlignNames)},
        {"vertical", json::enumToJson(t.vertical, screenTextVerticalNames)},
        {"padding", t.padding},
        {"shadow", t.shadow},
        {"lineHeight", t.lineHeight},
        {"wrap", t.wrap},
        {"shrinkToFit", t.shrinkToFit},
        {"live", t.live},
    };
    json::putOptional(o, "font", t.font, [](const QString& f) { return QJsonValue(f); });
    json::putOptional(o, "box", t.box, colorJson);
    json::putOptional(o, "overColor", t.overColor, colorJson);
    json::putOptional(o, "outline", t.outline, [](const ScreenTextOutline& x) { return toJson(x); });
    json::putOptional(o, "letterSpacing", t.letterSpacing, numberJson);
    // Written whatever the shadow flag above says: a text with its shadow switched off still
    // carries the style along.
    json::putOptional(o, "shadowStyle", t.shadowStyle, [](const ScreenTextShadow& x) { return toJson(x); });
    json::putOptional(o, "boxPadding", t.boxPadding, numberJson);
    json::putOptional(o, "boxCorner", t.boxCorner, numberJson);
    json::putOptional(o, "tabular", t.tabular, [](bool b) { return QJsonValue(b); });
    json::putOptional(o, "steps", t.steps, [](const std::vector<ScreenTextStep>& steps) {
        return json::writeList(steps, [](const ScreenTextStep& s) { return toJson(s); });
    });
    return o;
}

ScreenTextShadow screenTextShadowFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    ScreenTextShadow s;
    s.color = json::forgiving(o, "color", s.color, screenColorFromJson);
    // The blur and the distance share the range 0 to 1, and the defaults they start from, 0.14 and
    // 0.04, lie inside it.
    s.blur = json::clampedNumber(o, "blur", s.blur, 0, 1);
    s.distance = json::clampedNumber(o, "distance", s.distance, 0, 1);
    return s;
}

ScreenTextOutline screenTextOutlineFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    ScreenTextOutline x;
    x.color = json::forgiving(o, "color", x.color, screenColorFromJson);
    x.width = json::clampedNumber(o, "width", x.width, 0, 0.5);
    return x;
}

ScreenTextStep screenTextStepFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    ScreenTextStep s;
    // Both keys are required because a default would invent a step: a missing "at" would silently
    // put the colour at 0. A failure here ends this step's reading, and the list reader that
    // called it deals with the rest.
    s.at = json::required(o, "at", json::toDouble);
    s.color = json::required(o, "color", screenColorFromJson);
    return s;
}

ScreenText screenTextFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    ScreenText t;
    // The list helper's result is copied over by iterators, in order, because the field is a
    // QStringList.
    t.lines = json::forgiving(o, "lines", t.lines, [](const QJsonValue& l) {
        const auto lines = json::list(l, json::toString);
        return QStringList(lines.begin(), lines.end());
    });
    t.font = json::optionalForgiving(o, "font", json::toString);
    // Size, weight and padding are taken as read, with no range; of the text's own numbers only
    // the line height is bounded.
    t.size = json::forgiving(o, "size", t.size, json::toDouble);
    t.weight = json::forgiving(o, "weight", t.weight, json::toDouble);
    t.color = json::forgiving(o, "color", t.color, screenColorFromJson);
    // The fallbacks for both alignments are named here and not taken from the struct, so a changed
    // default there must be repeated here.
    t.align = json::forgivingEnum(o, "align", screenTextAlignNames, ScreenText::Align::center);
    t.vertical = json::forgivingEnum(o, "vertical", screenTextVerticalNames, ScreenText::Vertical::middle);
    t.padding = json::forgiving(o, "padding", t.padding, json::toDouble);
    t.shadow = json::forgiving(o, "shadow", t.shadow, json::toBool);
    t.box = json::optionalForgiving(o, "box", screenColorFromJson);
    // Infinity leaves the upper end open, so only the floor acts: 3 stands, while 0.2 lies below
    // what is allowed.
    t.lineHeight = json::clampedNumber(o, "lineHeight", t.lineHeight, 0.5, std::numeric_limits<double>::infinity());
    t.wrap = json::forgiving(o, "wrap", t.wrap, json::toBool);
    t.shrinkToFit = json::forgiving(o, "shrinkToFit", t.shrinkToFit, json::toBool);
    t.live = json::forgiving(o, "live", t.live, json::toBool);
    t.overColor = json::optionalForgiving(o, "overColor", screenColorFromJson);
    t.outline = json::optionalForgiving(o, "outline", screenTextOutlineFromJson);
    t.letterSpacing = json::optionalForgiving(o, "letterSpacing", json::toDouble);
    // An empty object is not the same as no key: it gives a set style with the default colour,
    // blur and distance, while a missing key leaves the style unset.
    t.shadowStyle = json::optionalForgiving(o, "shadowStyle", screenTextShadowFromJson);
    t.boxPadding = json::optionalForgiving(o, "boxPadding", json::toDouble);
    t.boxCorner = json::optionalForgiving(o, "boxCorner", json::toDouble);
    t.tabular = json::optionalForgiving(o, "tabular", json::toBool);
    // An empty result leaves steps unset, so users of a read text need not tell "no steps" from
    // "an empty list". A text built in memory with a set but empty list therefore does not compare
    // equal to itself after being written and read back.
    if (auto steps = decodeLenientList(o, "steps", screenTextStepFromJson); !steps.empty()) t.steps = std::move(steps);
    return t;
}

}  // namespace lumora
