#include <charconv>
#include <cmath>

#include <QRegularExpression>

#include "control/LumoraAPI.h"

namespace lumora::LumoraAPI {

std::optional<double> number(const QJsonValue& v) {
    double value = 0;
    if (v.isDouble()) {
        value = v.toDouble();
    } else if (v.isString()) {
        // The whole text in the C locale: no blanks, units or percent signs.
        const QByteArray text = v.toString().toUtf8();
        const char* first = text.constData();
        const char* last = first + text.size();
        if (first != last && *first == '+' && last - first > 1 && first[1] != '-' && first[1] != '+') ++first;
        const auto [end, error] = std::from_chars(first, last, value);
        if (error != std::errc() || end != last || first == last) return std::nullopt;
    } else {
        return std::nullopt;
    }
    // Infinities and NaN would make every later range check and cast meaningless.
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<double> kelvin(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{4,5})[ \\t]*k$"));
    const auto match = pattern.match(text.trimmed().toLower());
    if (!match.hasMatch()) return std::nullopt;
    const double value = match.captured(1).toDouble();
    if (value < 1500 || value > 12000) return std::nullopt;
    return value;
}

}  // namespace lumora::LumoraAPI
