#pragma once

#include <array>
#include <map>
#include <optional>
#include <vector>

#include <QJsonValue>
#include <QString>

#include "model/json/Json.h"
#include "model/screens/ScreenLook.h"
#include "model/screens/ScreenReports.h"

namespace lumora {

// Who drives the screens app.
struct VistrelClaim {
    ScreenSource app = ScreenSource::kestrune;
    QString host;  // the host name of the computer that client runs on

    bool operator==(const VistrelClaim&) const = default;
};

// The screens app's report on itself, read strictly: any bad part makes the whole report unreadable.
struct VistrelHealth {
    struct Output {
        enum class State { running, missing, failed, disabled };

        QString id;
        State state = State::failed;
        std::optional<QString> detail;
        std::optional<double> fps;

        bool operator==(const Output&) const = default;
    };

    QString app;
    QString version;
    QString host;
    qint64 layoutRevision = 0;
    std::vector<Output> outputs;
    std::optional<VistrelClaim> owner;
    std::map<QString, QString> looks;
    std::optional<VistrelSound> sound;
    std::optional<bool> trims;  // true: plays the trimmed part of a video with its fades

    bool operator==(const VistrelHealth&) const = default;
};

inline constexpr std::array<json::EnumName<VistrelHealth::Output::State>, 4> vistrelOutputStateNames{{
    {VistrelHealth::Output::State::running, "running"},
    {VistrelHealth::Output::State::missing, "missing"},
    {VistrelHealth::Output::State::failed, "failed"},
    {VistrelHealth::Output::State::disabled, "disabled"},
}};

QJsonValue toJson(const VistrelClaim& c);
QJsonValue toJson(const VistrelHealth::Output& o);
QJsonValue toJson(const VistrelHealth& h);
// Fails without both keys; the app's value reads by the source rule, null included.
VistrelClaim vistrelClaimFromJson(const QJsonValue& v);
// Strict: throws JsonError for anything the report's table does not allow.
VistrelHealth::Output vistrelHealthOutputFromJson(const QJsonValue& v);
VistrelHealth vistrelHealthFromJson(const QJsonValue& v);

}  // namespace lumora
