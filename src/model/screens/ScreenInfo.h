#pragma once

#include <map>
#include <utility>

#include <QJsonValue>
#include <QString>

namespace lumora {

// One named fact a live text on the screens can show: a text, a number or a moment.
struct ScreenInfoValue {
    enum class Kind { text, number, moment };

    Kind kind = Kind::text;
    QString text;       // for text
    double value = 0;   // for number and moment

    static ScreenInfoValue ofText(QString t) { return {Kind::text, std::move(t), 0}; }
    static ScreenInfoValue ofNumber(double n) { return {Kind::number, {}, n}; }
    static ScreenInfoValue ofMoment(double at) { return {Kind::moment, {}, at}; }

    // Same kind and equal payload: a number and a moment of one value differ.
    bool operator==(const ScreenInfoValue& o) const {
        return kind == o.kind && (kind == Kind::text ? text == o.text : value == o.value);
    }
};

// One batch of facts from one sender.
struct ScreenInfoUpdate {
    QString source = QStringLiteral("unknown");
    std::map<QString, ScreenInfoValue> values;
    bool replace = false;  // true: these values stand in place of everything the source said before

    bool operator==(const ScreenInfoUpdate&) const = default;
};

// Written bare: a string, a number, or {"at": number} for a moment.
QJsonValue toJson(const ScreenInfoValue& v);
QJsonValue toJson(const ScreenInfoUpdate& u);
// Never fails: what is not a string, a number, a truth value or a moment reads as empty text.
ScreenInfoValue screenInfoValueFromJson(const QJsonValue& v);
// Fails only for a value that is not an object.
ScreenInfoUpdate screenInfoUpdateFromJson(const QJsonValue& v);

}  // namespace lumora
