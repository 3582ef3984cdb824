#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace lumora {

// One reply of the control server.
struct ControlResponse {
    int status = 200;
    QString reason = QStringLiteral("OK");
    QByteArray body;
    QString contentType = QStringLiteral("application/json");

    bool operator==(const ControlResponse&) const = default;

    // Compact JSON, keys sorted, "/" written as "\/".
    static ControlResponse json(int status, const QString& reason, const QJsonObject& object);
    static ControlResponse error(int status, const QString& reason, const QString& sentence);

    // Head and body as they go on the wire; the connection closes after them.
    QByteArray wireBytes() const;
};

// An object as compact JSON with sorted keys and escaped slashes.
QByteArray compactJson(const QJsonObject& object);

}  // namespace lumora
