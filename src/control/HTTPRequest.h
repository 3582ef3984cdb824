#pragma once

#include <map>
#include <optional>

#include <QByteArray>
#include <QString>

namespace lumora {

// One control request as read off a connection.
struct HTTPRequest {
    QString method;                     // upper-cased
    QString path;                       // as sent, query string included
    std::map<QString, QString> headers;  // names lower-cased; a repeated name keeps its last value
    QByteArray body;                    // every byte after the head, not cut to the content length
    bool isComplete = false;            // the body holds at least "content-length" bytes

    bool operator==(const HTTPRequest&) const = default;

    // Nothing while the head has not ended, is not UTF-8 or has a short request line.
    static std::optional<HTTPRequest> parse(const QByteArray& bytes);
    // Whether the bytes hold the blank line that ends a head (parse may still refuse the head).
    static bool hasEndOfHead(const QByteArray& bytes);

    const QString* header(const QString& lowerName) const;
    // The body's length as the head declares it; none without a readable one.
    std::optional<qint64> contentLength() const;
};

}  // namespace lumora
