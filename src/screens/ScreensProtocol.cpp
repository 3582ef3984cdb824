/*
 * Holds the parts of talking to the peer that need no connection: making addresses, reading JSON
 * bodies and wording failures for the operator. Reading comes in two manners. The health record,
 * the pairing token and the samples are read strictly, and a fault becomes a failure that names
 * the record and what was wrong. Error replies, the extra health keys and string lists are read
 * leniently and fall back to defaults or nothing. Words from the peer pass through peerText()
 * before they enter a message.
 */
#include "screens/ScreensProtocol.h"

#include <array>
#include <utility>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include "dmx/WireText.h"
#include "model/json/Json.h"

namespace lumora::vistrel {

namespace {

// Counted in UTF-16 units, as QString counts, with the ellipsis included.
constexpr qsizetype peerTextLimit = 300;

struct StatusName {
    int status;
    const char* text;
};

// RFC 9110's phrases, so that the operator reads the same words whatever the peer sends.
constexpr std::array<StatusName, 41> statusNames{{
    {100, "Continue"}, {101, "Switching protocols"}, {200, "OK"}, {201, "Created"}, {202, "Accepted"},
    {204, "No content"}, {206, "Partial content"}, {300, "Multiple choices"}, {301, "Moved permanently"},
    {302, "Found"}, {303, "See other"}, {304, "Not modified"}, {307, "Temporary redirect"},
    {308, "Permanent redirect"}, {400, "Bad request"}, {401, "Unauthorized"}, {402, "Payment required"},
    {403, "Forbidden"}, {404, "Not found"}, {405, "Method not allowed"}, {406, "Not acceptable"},
    {408, "Request timeout"}, {409, "Conflict"}, {410, "Gone"}, {411, "Length required"},
    {412, "Precondition failed"}, {413, "Content too large"}, {414, "URI too long"},
    {415, "Unsupported media type"}, {416, "Range not satisfiable"}, {417, "Expectation failed"},
    {421, "Misdirected request"}, {422, "Unprocessable content"}, {426, "Upgrade required"},
    {429, "Too many requests"}, {500, "Internal server error"}, {501, "Not implemented"},
    {502, "Bad gateway"}, {503, "Service unavailable"}, {504, "Gateway timeout"},
    {505, "HTTP version not supported"},
}};

struct MediaType {
    const char* extension;
    const char* type;
};

// Extensions must be in lower case, since the lookup lowers its argument and not the table. The
// size has to follow the rows: too many don't compile, but too few leave null entries at the end.
constexpr std::array<MediaType, 13> mediaTypes{{
    {"png", "image/png"}, {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"gif", "image/gif"},
    {"heic", "image/heic"}, {"heif", "image/heif"}, {"tif", "image/tiff"}, {"tiff", "image/tiff"},
    {"webp", "image/webp"}, {"bmp", "image/bmp"}, {"mp4", "video/mp4"}, {"m4v", "video/x-m4v"},
    {"mov", "video/quicktime"},
}};

// The body as one JSON object; none for anything else.
std::optional<QJsonObject> replyObject(const QByteArray& body) {
    QJsonParseError error{};
    const auto doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

// Parses the body as a JSON document, or says why it isn't one.
std::pair<QJsonDocument, QString> replyDocument(const QByteArray& body) {
    QJsonParseError error{};
    auto doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return {{}, QStringLiteral("%1 at offset %2").arg(error.errorString()).arg(error.offset)};
    // An empty reason is the sign of success, so callers test the text and not the document.
    return {doc, {}};
}

QJsonValue documentValue(const QJsonDocument& doc) {
    if (doc.isObject()) return doc.object();
    if (doc.isArray()) return doc.array();
    return {};
}

// With no path the reason stands alone, without a stray colon before it.
QString jsonWhy(const JsonError& e) {
    return e.path.isEmpty() ? e.reason : e.path + QStringLiteral(": ") + e.reason;
}

}  // namespace

const QUrl& thisMac() {
    static const QUrl url(QStringLiteral("http://127.0.0.1:%1").arg(defaultPort));
    return url;
}

// Joins as text, so a path within the base is kept: a base ending in `/a/` with `/look` gives
// `/a/look`, where resolving would drop the `/a`. The path must start with a slash and be encoded
// already, as the parsing is strict.
std::optional<QUrl> endpointUrl(const QUrl& base, const QString& path) {
    QString text = base.toString(QUrl::FullyEncoded);
    while (text.endsWith(u'/')) text.chop(1);
    QUrl url(text + path, QUrl::StrictMode);
    // A relative address is valid to QUrl, so the scheme and the host are tested as well.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) return std::nullopt;
    return url;
}

// A status outside the table gets the name of its class: 418 reads as a client error, while 600
// belongs to no class and is shown by its number.
QString statusText(int status) {
    for (const auto& s : statusNames)
        if (s.status == status) return QString::fromLatin1(s.text);
    if (status >= 100 && status < 200) return QStringLiteral("Informational");
    if (status >= 200 && status < 300) return QStringLiteral("Success");
    if (status >= 300 && status < 400) return QStringLiteral("Redirected");
    if (status >= 400 && status < 500) return QStringLiteral("Client error");
    if (status >= 500 && status < 600) return QStringLiteral("Server error");
    return QStringLiteral("Unknown status %1").arg(status);
}

QString peerText(const QString& text) {
    QString clean = wire::printable(text);
    if (clean.size() <= peerTextLimit) return clean;
    // One place is left for the ellipsis, so 400 units become 299 and the mark. If the last unit
    // kept is the first half of a surrogate pair, it goes too, leaving 298 and the mark, and no
    // half character is shown.
    qsizetype cut = peerTextLimit - 1;
    if (clean.at(cut - 1).isHighSurrogate()) --cut;
    return clean.left(cut) + u'…';
}

ErrorReply readErrorReply(const QByteArray& body) {
    const auto o = replyObject(body);
    // A body that is no JSON object, such as a proxy's HTML page, gives an empty reply, and
    // refusal() then goes by the status alone.
    if (!o) return {};
    const QJsonValue error = o->value(QLatin1String("error"));
    const QJsonValue pairing = o->value(QLatin1String("needsPairing"));
    // A key of the wrong type spoils the whole reply, as a strict decoder of it would.
    if ((!error.isUndefined() && !error.isNull() && !error.isString()) ||
        (!pairing.isUndefined() && !pairing.isNull() && !pairing.isBool()))
        return {};
    ErrorReply r;
    if (error.isString()) r.error = error.toString();
    if (pairing.isBool()) r.needsPairing = pairing.toBool();
    return r;
}

ScreensFailure refusal(int status, const QByteArray& body) {
    const ErrorReply r = readErrorReply(body);
    // An error of nothing but control characters or blanks would leave the operator no words at all.
    const QString said = r.error ? peerText(*r.error) : QString();
    // The peer's own word on pairing comes first, and only without one does the status decide: a
    // 403 that says true asks for pairing, and a 401 that says false doesn't. Trimming is for the
    // test alone; the text is shown with its blanks.
    return {status, said.trimmed().isEmpty() ? statusText(status) : said, r.needsPairing.value_or(status == 401)};
}

HealthExtra readHealthExtra(const QByteArray& body) {
    HealthExtra x;
    const auto o = replyObject(body);
    if (!o) return x;
    // Each key is judged by itself, so one of the wrong type keeps its default and the others
    // still count.
    if (const auto v = o->value(QLatin1String("authorized")); v.isBool()) x.authorized = v.toBool();
    if (const auto v = o->value(QLatin1String("local")); v.isBool()) x.local = v.toBool();
    if (const auto v = o->value(QLatin1String("clock")); v.isDouble()) x.clock = v.toDouble();
    if (const auto v = o->value(QLatin1String("messages")); v.isObject()) {
        try {
            x.messages = screenMessageStateFromJson(v);
        } catch (const JsonError&) {
            // A wrongly formed state counts as missing, as the other keys still read.
        }
    }
    return x;
}

std::vector<QString> readStringList(const QByteArray& body, const QString& key) {
    const auto o = replyObject(body);
    if (!o) return {};
    const QJsonValue v = o->value(key);
    if (!v.isArray()) return {};
    std::vector<QString> out;
    const QJsonArray a = v.toArray();
    out.reserve(size_t(a.size()));
    for (const auto& e : a) {
        // One entry that isn't text empties the whole list: `["a", 1]` gives nothing, not `a`.
        // Callers can't tell that from a list that was empty.
        if (!e.isString()) return {};
        out.push_back(e.toString());
    }
    return out;
}

ScreensOutcome<VistrelHealth> readHealth(const QByteArray& body) {
    const QString record = QStringLiteral("VistrelHealth");
    auto [doc, why] = replyDocument(body);
    if (!why.isEmpty()) return ScreensFailure{0, unreadable(record, why)};
    // The record's reader reports trouble by throwing. It is caught here and made a failure,
    // because callers run inside reply handlers and expect an outcome.
    try {
        return vistrelHealthFromJson(documentValue(doc));
    } catch (const JsonError& e) {
        return ScreensFailure{0, unreadable(record, jsonWhy(e))};
    }
}

ScreensOutcome<QString> readPairToken(const QByteArray& body) {
    const QString record = QStringLiteral("Reply");
    auto [doc, why] = replyDocument(body);
    if (!why.isEmpty()) return ScreensFailure{0, unreadable(record, why)};
    if (!doc.isObject()) return ScreensFailure{0, unreadable(record, QStringLiteral("expected an object"))};
    const QJsonValue token = doc.object().value(QLatin1String("token"));
    // Missing and mistyped are told apart for the message. A null token is present but no text, so
    // it falls to the second.
    if (token.isUndefined()) return ScreensFailure{0, unreadable(record, QStringLiteral("token: missing"))};
    if (!token.isString()) return ScreensFailure{0, unreadable(record, QStringLiteral("token: expected text"))};
    return token.toString();
}

ScreensOutcome<std::vector<ScreenSample>> readSamples(const QByteArray& body) {
    const QString record = QStringLiteral("Array<ScreenSample>");
    auto [doc, why] = replyDocument(body);
    if (!why.isEmpty()) return ScreensFailure{0, unreadable(record, why)};
    if (!doc.isArray()) return ScreensFailure{0, unreadable(record, QStringLiteral("expected a list"))};
    const QJsonArray a = doc.array();
    std::vector<ScreenSample> out;
    out.reserve(size_t(a.size()));
    for (qsizetype i = 0; i < a.size(); ++i) {
        try {
            out.push_back(screenSampleFromJson(a.at(i)));
        } catch (const JsonError& e) {
            // One bad entry fails the whole list, and its index counts from zero: a fault in the
            // third sample begins with `[2]`.
            return ScreensFailure{0, unreadable(record, QStringLiteral("[%1]: %2").arg(i).arg(jsonWhy(e)))};
        }
    }
    return out;
}

// Expects the extension without its dot, as QFileInfo::suffix() gives it, in either case. An empty
// one matches nothing, so a file without a suffix needs its type from the caller.
std::optional<QString> mediaTypeForExtension(const QString& extension) {
    const QString lower = extension.toLower();
    for (const auto& m : mediaTypes)
        if (lower == QLatin1String(m.extension)) return QString::fromLatin1(m.type);
    return std::nullopt;
}

// Words a connection that ended before it opened, by the status of the refused upgrade. Only 401
// asks for pairing. 101 means the upgrade was accepted, so it is no refusal and ends as
// unreachable, like 0 and numbers outside 100 to 599.
ScreensFailure eventsFailure(int status) {
    if (status == 401) return {401, QStringLiteral("Not paired. Pair with Vistrel first."), true};
    if (status == 404) return {404, QStringLiteral("This Vistrel is from before its events channel."), false};
    if (status >= 100 && status <= 599 && status != 101) return {status, statusText(status), false};
    return {0, QStringLiteral("Can’t reach Vistrel’s events."), false};
}

// The reason alone is shortened, so the fixed opening stays whole and the full message can run a
// little past the limit.
QString cantReach(const QString& why) { return QStringLiteral("Can’t reach Vistrel: ") + peerText(why); }
QString notHttp() { return QStringLiteral("Vistrel didn’t answer in HTTP."); }
QString tooLarge() { return QStringLiteral("Vistrel’s reply was too large."); }
QString unreadable(const QString& record, const QString& why) {
    return QStringLiteral("Vistrel’s reply didn’t read as ") + record + QStringLiteral(": ") + peerText(why);
}
QString unknownMediaType(const QString& fileName) {
    return QStringLiteral("Can’t tell what kind of file ") + fileName + QStringLiteral(" is; pass its contentType.");
}
QString infoAddressMakesNoUrl() { return QStringLiteral("Vistrel’s address doesn’t make a URL."); }
QString updateAddressReadsAsNone() { return QStringLiteral("Vistrel’s address doesn’t read as one."); }

}  // namespace lumora::vistrel
