/*
 * Builds the control API's replies and turns them into HTTP bytes. Both factories end in
 * compactJson, so an error body is escaped just as a result is, and wireBytes puts the head in
 * front of the stored body.
 */
#include "control/ControlResponse.h"

#include <QJsonDocument>

namespace lumora {

QByteArray compactJson(const QJsonObject& object) {
    // QJsonObject keeps its keys sorted; outside strings compact JSON holds no "/", so every one
    // is inside a string.
    QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Compact);
    text.replace("/", "\\/");
    return text;
}

ControlResponse ControlResponse::json(int status, const QString& reason, const QJsonObject& object) {
    return ControlResponse{status, reason, compactJson(object), QStringLiteral("application/json")};
}

ControlResponse ControlResponse::error(int status, const QString& reason, const QString& sentence) {
    return json(status, reason, QJsonObject{{QStringLiteral("error"), sentence}});
}

QByteArray ControlResponse::wireBytes() const {
    // Content-Length has to count bytes, not characters; body is already encoded, so its size is
    // that count.
    QByteArray out = QStringLiteral("HTTP/1.1 %1 %2\r\nContent-Type: %3\r\nContent-Length: %4\r\nConnection: close\r\n\r\n")
                         .arg(status)
                         .arg(reason, contentType)
                         .arg(body.size())
                         .toUtf8();
    out += body;
    return out;
}

}  // namespace lumora
