#pragma once

#include <array>
#include <optional>
#include <vector>

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include "model/json/Json.h"

namespace lumora {

// The message the screens app shows now.
struct ScreenMessage {
    // How the message is taken off the screens.
    enum class Clears { byHand, afterTime, atNextItem };

    QString id;
    QString text;
    QString by;
    double at = 0;
    Clears clears = Clears::byHand;
    std::optional<double> until;

    bool operator==(const ScreenMessage&) const = default;
};

// A message kept ready on the screens app.
struct ScreenSavedMessage {
    QString id;
    QString text;
    ScreenMessage::Clears clears = ScreenMessage::Clears::byHand;
    std::optional<double> seconds;

    bool operator==(const ScreenSavedMessage&) const = default;

    // Line breaks and control characters become spaces, runs of white space one space, no space
    // at either end; then the first `limit` characters as a reader counts them.
    static QString cleanText(const QString& text, int limit);
};

// The screens app's report on its messages.
struct ScreenMessageState {
    std::optional<ScreenMessage> message;
    std::vector<ScreenSavedMessage> saved;
    QStringList shownOn;
    QStringList notShownOn;

    bool operator==(const ScreenMessageState&) const = default;
};

inline constexpr std::array<json::EnumName<ScreenMessage::Clears>, 3> screenMessageClearsNames{{
    {ScreenMessage::Clears::byHand, "byHand"},
    {ScreenMessage::Clears::afterTime, "afterTime"},
    {ScreenMessage::Clears::atNextItem, "atNextItem"},
}};

QJsonValue toJson(const ScreenMessage& m);
QJsonValue toJson(const ScreenSavedMessage& m);
QJsonValue toJson(const ScreenMessageState& s);
// Fails without a readable id; every other key falls back on its own.
ScreenMessage screenMessageFromJson(const QJsonValue& v);
// Fail only for a value that is not an object; a saved message without an id gets a new one.
ScreenSavedMessage screenSavedMessageFromJson(const QJsonValue& v);
ScreenMessageState screenMessageStateFromJson(const QJsonValue& v);

}  // namespace lumora
