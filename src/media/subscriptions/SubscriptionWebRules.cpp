/*
 * Decides from plain values what the web tab should do, keeping no state and loading nothing
 * itself, so each result depends on the arguments alone and the caller acts on it. Where a
 * function returns an optional, none is an ordinary result, such as no address, no sentence or no
 * header. cookieHeader filters its list through cookieAppliesTo, which leaves the path to
 * pathMatches. scriptCall passes the address and the headers through scriptLiteral, so both reach
 * the script as data.
 */
#include "media/subscriptions/SubscriptionWebRules.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include "media/sites/MotionWorship.h"
#include "media/ziveredida/ZivEredida.h"

namespace lumora::SubscriptionWebRules {

std::optional<QUrl> typedAddress(const QString& typed, const QUrl& startURL) {
    const QString text = typed.trimmed();
    if (text.isEmpty()) return std::nullopt;
    QString address;
    if (text.contains(QStringLiteral("://")))
        address = text;
    else if (!text.contains(QLatin1Char('.')) || text.contains(QLatin1Char(' ')))
        address = startURL.toString();  // a word or a phrase leads home, never to a search
    else
        address = QStringLiteral("https://") + text;
    // StrictMode refuses malformed text, where the default mode would try to repair it, so a
    // mistyped address ends as none.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) return std::nullopt;
    return url;
}

AnswerPolicy answerPolicy(const Answer& answer, MediaSite::Kind kind) {
    // Tested before the rest, so a preview is shown even when its answer is marked as an
    // attachment or has a type the engine cannot show.
    if (kind == MediaSite::Kind::motionWorship && MotionWorship::isPreview(answer.url)) return AnswerPolicy::show;
    // Only the start is compared because parameters may follow: "Attachment; filename=a.mp4" is a
    // download too.
    if (answer.contentDisposition && answer.contentDisposition->trimmed().toLower().startsWith(QStringLiteral("attachment")))
        return AnswerPolicy::download;
    if (!answer.canShow) return AnswerPolicy::download;
    const QString mime = answer.mimeType.value_or(QString()).toLower();
    const bool media = (kind == MediaSite::Kind::zivEredida && ZivEredida::downloadIDs(answer.url)) ||
                       mime.startsWith(QStringLiteral("video/")) || mime.startsWith(QStringLiteral("audio/")) ||
                       mime == QStringLiteral("application/zip") || mime == QStringLiteral("application/x-zip-compressed") ||
                       mime == QStringLiteral("application/octet-stream");
    // Media inside a frame stays part of the page around it; the same answer in the main frame
    // becomes a download.
    return media && answer.mainFrame ? AnswerPolicy::download : AnswerPolicy::show;
}

std::optional<QUrl> downloadAddress(const std::optional<QUrl>& own, const std::optional<QUrl>& link,
                                    double linkFollowedAt, double now) {
    // The lifetime's end is exclusive: for a link followed at 1000, a download at 1119 takes the
    // link's address and one at 1120 keeps its own. An own address with download IDs wins at any
    // time.
    if (!link || now - linkFollowedAt >= downloadLinkLifetime || ZivEredida::downloadIDs(own)) return own;
    return link;
}

std::optional<QString> loadProblem(int code, const QString& description) {
    if (code == abortedCode) return std::nullopt;
    return description;
}

std::optional<QString> unreachable(int code, const QString& siteName) {
    // The network layer's codes.
    switch (code) {
    case -21:   // network changed
    case -105:  // name not resolved
    case -106:  // internet disconnected
    case -109:  // address unreachable
    case -137:  // name resolution failed
        return QStringLiteral("Can't reach ") + siteName + QStringLiteral(": this computer isn't online.");
    case -7:    // timed out
    case -100:  // connection closed
    case -101:  // connection reset
    case -102:  // connection refused
    case -104:  // connection failed
    case -118:  // connection timed out
    case -324:  // empty response
        return QStringLiteral("Can't reach ") + siteName + QStringLiteral(": the site isn't answering.");
    // abortedCode lands here as well, so a cancelled load gets no sentence from this function or
    // from loadProblem.
    default:
        return std::nullopt;
    }
}

namespace {

bool pathMatches(const QString& requestPath, const QString& cookiePath) {
    // An address without a path asks for the root, so it must still match a cookie whose path is
    // "/".
    const QString path = requestPath.isEmpty() ? QStringLiteral("/") : requestPath;
    const QString own = cookiePath.isEmpty() ? QStringLiteral("/") : cookiePath;
    if (path == own) return true;
    if (!path.startsWith(own)) return false;
    // The path is longer than the cookie's by now, so the index is in range. For "/live", the path
    // "/live/2" has a slash at index 5 and matches, while "/lively" has a letter there and does
    // not.
    return own.endsWith(QLatin1Char('/')) || path.at(own.size()) == QLatin1Char('/');
}

}  // namespace

bool cookieAppliesTo(const Cookie& cookie, const QUrl& url) {
    const QString host = url.host().toLower();
    if (host.isEmpty()) return false;
    QString domain = cookie.domain.toLower();
    if (domain.startsWith(QLatin1Char('.'))) domain.remove(0, 1);
    if (domain.isEmpty() || (host != domain && !host.endsWith(QLatin1Char('.') + domain))) return false;
    if (cookie.secure && url.scheme().toLower() != QStringLiteral("https")) return false;
    // The path is compared in its encoded form, so a space in it counts as %20.
    return pathMatches(url.path(QUrl::FullyEncoded), cookie.path);
}

std::optional<QByteArray> cookieHeader(const std::vector<Cookie>& cookies, const QUrl& url) {
    QByteArrayList parts;
    for (const Cookie& c : cookies)
        if (cookieAppliesTo(c, url)) parts << c.name.toUtf8() + '=' + c.value;
    if (parts.isEmpty()) return std::nullopt;
    return parts.join("; ");
}

namespace {

// JSON is nearly script: only the two line separators it allows raw must be escaped.
QString scriptLiteral(const QJsonValue& value) {
    // A JSON document holds an object or an array at its top, so a lone string needs this wrapper.
    QJsonObject wrapper{{QStringLiteral("v"), value}};
    QString text = QString::fromUtf8(QJsonDocument(wrapper).toJson(QJsonDocument::Compact));
    // Compact output has no spaces, so the prefix is exactly five characters: {"v":"hi"} has ten,
    // and the four from index 5 are "hi" with its quotes.
    text = text.mid(5, text.size() - 6);  // {"v": ... }
    text.replace(QChar(0x2028), QStringLiteral("\\u2028"));
    text.replace(QChar(0x2029), QStringLiteral("\\u2029"));
    return text;
}

}  // namespace

// The function text goes in unescaped, so it must not come from outside. With function f, address
// "u" and one header A: b, the result is f("u",{"A":"b"}).
QString scriptCall(const QString& function, const QString& url, const std::map<QString, QString>& headers) {
    QJsonObject h;
    for (const auto& [name, value] : headers) h.insert(name, value);
    return function + QLatin1Char('(') + scriptLiteral(url) + QLatin1Char(',') + scriptLiteral(h) + QLatin1Char(')');
}

}  // namespace lumora::SubscriptionWebRules
