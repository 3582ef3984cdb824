#pragma once

#include <map>
#include <optional>
#include <vector>

#include <QString>
#include <QUrl>

#include "media/sites/MediaSite.h"

namespace lumora {

// The web tab's decisions that need no web engine: typed addresses, which answers become
// downloads, which load failures are worth showing, and which cookies go with a request.
namespace SubscriptionWebRules {

// What the operator typed into the address field as an address; none when it is not one.
std::optional<QUrl> typedAddress(const QString& typed, const QUrl& startURL);

// An answer the page received, as far as deciding between showing it and downloading it needs.
struct Answer {
    QUrl url;
    std::optional<QString> contentDisposition;
    std::optional<QString> mimeType;
    bool canShow = true;    // the engine can show this type in a page
    bool mainFrame = true;
};
enum class AnswerPolicy { show, download };
AnswerPolicy answerPolicy(const Answer& answer, MediaSite::Kind kind);

// A failed load's sentence, or none for loads the operator or a download stopped.
std::optional<QString> loadProblem(int code, const QString& description);
constexpr int abortedCode = -3;  // the network layer's "aborted": cancelled, replaced, or a download
// The sentence of a load that never reached the site (no network, no answer), which the window
// shows on a page of its own; none for any other failure.
std::optional<QString> unreachable(int code, const QString& siteName);

// How long a followed download link names the download that arrives after it.
constexpr double downloadLinkLifetime = 120;
// The address a download that arrives from an answer is known by: the ZivEredida download link
// followed less than two minutes before, unless the download already carries such an address.
std::optional<QUrl> downloadAddress(const std::optional<QUrl>& own, const std::optional<QUrl>& link,
                                    double linkFollowedAt, double now);

struct Cookie {
    QString name;
    QByteArray value;
    QString domain;
    QString path = QStringLiteral("/");
    bool secure = false;
};
// Domain, secure flag and path as browsers match them: "/api" covers "/api/x", not "/apiary".
bool cookieAppliesTo(const Cookie& cookie, const QUrl& url);
// The Cookie header for `url`, or none when no cookie applies.
std::optional<QByteArray> cookieHeader(const std::vector<Cookie>& cookies, const QUrl& url);

// A call of `function` with JSON arguments: outside text goes in as data, never as source.
QString scriptCall(const QString& function, const QString& url, const std::map<QString, QString>& headers);

}  // namespace SubscriptionWebRules

}  // namespace lumora
