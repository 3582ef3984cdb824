/*
 * Turns the raw bytes of a request into method, path, headers and body. Parsing keeps no state
 * between calls, so a reader can test for the end of the head as bytes arrive and parse from the
 * start again. Header names are stored in lower case, which the content-length lookups rely on.
 */
#include "control/HTTPRequest.h"

#include <limits>

#include <QStringDecoder>
#include <QStringList>

namespace lumora {
namespace {

// A decimal integer with an optional sign and nothing else; nothing when it is not one or overflows.
std::optional<qint64> decimalInteger(const QString& text) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size()) return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        const int digit = c - u'0';
        // Tested before multiplying, since signed overflow is undefined: with 922337203685477580
        // so far, a next digit 7 still fits and 8 is refused.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

}  // namespace

bool HTTPRequest::hasEndOfHead(const QByteArray& bytes) {
    return bytes.indexOf("\r\n\r\n") >= 0;
}

std::optional<HTTPRequest> HTTPRequest::parse(const QByteArray& bytes) {
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    if (end < 0) return std::nullopt;

    // The flag keeps a leading byte order mark as a character, so it stays in the method instead
    // of vanishing.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    const QString head = utf8.decode(QByteArrayView(bytes.constData(), end));
    if (utf8.hasError()) return std::nullopt;

    const QStringList lines = head.split(QStringLiteral("\r\n"));
    const QStringList words = lines.front().split(u' ');
    if (words.size() < 2) return std::nullopt;

    HTTPRequest request;
    request.method = words[0].toUpper();
    request.path = words[1];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(u':');
        // A line without a colon is skipped; it doesn't refuse the request.
        if (colon < 0) continue;
        request.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
    }
    qint64 length = 0;
    // An absent or unreadable length counts as 0, so the request is complete at once;
    // contentLength() gives none for both.
    if (const QString* text = request.header(QStringLiteral("content-length")))
        length = decimalInteger(*text).value_or(0);
    request.body = bytes.mid(end + 4);
    request.isComplete = qint64(request.body.size()) >= length;
    return request;
}

std::optional<qint64> HTTPRequest::contentLength() const {
    const QString* text = header(QStringLiteral("content-length"));
    return text ? decimalInteger(*text) : std::nullopt;
}

const QString* HTTPRequest::header(const QString& lowerName) const {
    const auto found = headers.find(lowerName);
    return found == headers.end() ? nullptr : &found->second;
}

}  // namespace lumora
