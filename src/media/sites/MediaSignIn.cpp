/*
 * Judges whether someone is signed in to a media site, either from the browser's cookies or from
 * the JSON page object of the start page. A Sign chooses the evidence: a cookie name prefix is
 * settled by the cookie check, while the Inertia kind needs the page object. Both checks answer
 * unknown when their evidence can't decide. The rest recognizes the sign-in page and converts
 * states and marks to and from stored form.
 */
#include "media/sites/MediaSignIn.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "media/sites/MediaSite.h"
#include "model/json/Json.h"

namespace lumora {

// "unknown" is returned after the switch, so a value outside the enum gives it too.
QString mediaSignInStateText(MediaSignInState state) {
    switch (state) {
    case MediaSignInState::signedIn: return QStringLiteral("signedIn");
    case MediaSignInState::signedOut: return QStringLiteral("signedOut");
    case MediaSignInState::unknown: break;
    }
    return QStringLiteral("unknown");
}

// Tries each state against mediaSignInStateText, so the two directions can't drift apart. The
// comparison is case-sensitive.
std::optional<MediaSignInState> mediaSignInStateFromText(const QString& text) {
    for (auto s : {MediaSignInState::signedIn, MediaSignInState::signedOut, MediaSignInState::unknown})
        if (mediaSignInStateText(s) == text) return s;
    return std::nullopt;
}

// A cookie without an expiry counts as live; one expiring exactly now does not. Its domain, less a
// leading dot, is made into an address so that MediaSite::matches applies its host rule: for a
// site host "a.b", cookies of "a.b" and "x.a.b" count, but not those of "b".
bool MediaSignIn::isLiveSiteCookie(const MediaSiteCookie& cookie, const MediaSite& site, Date now) {
    if (cookie.expires && *cookie.expires <= now) return false;
    QString domain = cookie.domain.toLower();
    if (domain.startsWith(QLatin1Char('.'))) domain.remove(0, 1);
    const QUrl url(QStringLiteral("https://") + domain + QLatin1Char('/'), QUrl::StrictMode);
    return url.isValid() && site.matches(url);
}

MediaSignInState MediaSignIn::state(const std::vector<MediaSiteCookie>& cookies, const MediaSite& site,
                                    Date now) const {
    bool any = false;
    for (const MediaSiteCookie& c : cookies) {
        if (!isLiveSiteCookie(c, site, now)) continue;
        any = true;
        if (sign.cookiePrefix && c.name.startsWith(*sign.cookiePrefix)) return MediaSignInState::signedIn;
    }
    // Without a live cookie for the site nobody can be signed in, whichever sign is used. With
    // some but no match, a cookie sign means signed out, while an Inertia sign must wait for the
    // page object.
    if (!any) return MediaSignInState::signedOut;
    return sign.isInertiaUser() ? MediaSignInState::unknown : MediaSignInState::signedOut;
}

// Unreadable JSON or missing "props" says nothing about the visitor, hence unknown. Once "props"
// is there, a missing "auth" or "user", or a user of null or false, means signed out. Any other
// user value, even an empty object, means signed in.
MediaSignInState MediaSignIn::state(const std::optional<QString>& startPage) const {
    if (!sign.isInertiaUser() || !startPage) return MediaSignInState::unknown;
    const QJsonDocument doc = QJsonDocument::fromJson(startPage->toUtf8());
    if (!doc.isObject()) return MediaSignInState::unknown;
    const QJsonValue props = doc.object().value(QLatin1String("props"));
    if (!props.isObject()) return MediaSignInState::unknown;
    const QJsonValue auth = props.toObject().value(QLatin1String("auth"));
    if (!auth.isObject() || !auth.toObject().contains(QLatin1String("user"))) return MediaSignInState::signedOut;
    const QJsonValue user = auth.toObject().value(QLatin1String("user"));
    if (user.isNull() || (user.isBool() && !user.toBool())) return MediaSignInState::signedOut;
    return MediaSignInState::signedIn;
}

// "/Login/" becomes "/login", and both an empty path and "//" become "/". Query and fragment are
// not part of the path.
QString MediaSignIn::comparablePath(const QUrl& url) {
    QString path = url.path().toLower();
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
    return path.isEmpty() ? QStringLiteral("/") : path;
}

bool MediaSignIn::isSignInPage(const std::optional<QUrl>& page) const {
    if (!page) return false;
    // Just host and path are compared, so a sign-in page with another scheme, port or query is
    // still recognized.
    if (page->host().toLower() != url.host().toLower()) return false;
    return comparablePath(*page) == comparablePath(url);
}

QJsonValue toJson(const MediaSignIn::Sign& sign) {
    if (!sign.cookiePrefix) return QJsonObject{{QStringLiteral("inertiaUser"), QJsonObject{}}};
    return QJsonObject{{QStringLiteral("cookie"), QJsonObject{{QStringLiteral("prefix"), *sign.cookiePrefix}}}};
}

QJsonValue toJson(const MediaSignIn& signIn) {
    return QJsonObject{{QStringLiteral("url"), signIn.url.toString(QUrl::FullyEncoded)},
                       {QStringLiteral("sign"), toJson(signIn.sign)}};
}

MediaSignIn::Sign mediaSignInSignFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    const bool inertia = o.contains(QLatin1String("inertiaUser"));
    const bool cookie = o.contains(QLatin1String("cookie"));
    // The two flags are equal when both keys or neither are present, and both cases are refused.
    if (inertia == cookie) json::fail(QStringLiteral("Invalid number of keys found, expected one."));
    if (inertia) {
        // The value is discarded; the call is there to insist that the payload is an object.
        json::required(o, "inertiaUser", json::toObject);
        return MediaSignIn::Sign::inertiaUser();
    }
    const QJsonObject payload = json::required(o, "cookie", json::toObject);
    json::KeyScope scope("cookie");
    return MediaSignIn::Sign::cookie(json::required(payload, "prefix", json::toString));
}

MediaSignIn mediaSignInFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    MediaSignIn mark;
    const QString text = json::required(o, "url", json::toString);
    // Strict parsing also refuses empty text, because an empty QUrl is not valid.
    mark.url = QUrl(text, QUrl::StrictMode);
    if (!mark.url.isValid()) {
        json::KeyScope scope("url");
        json::fail(QStringLiteral("should be an address"));
    }
    mark.sign = json::required(o, "sign", mediaSignInSignFromJson);
    return mark;
}

}  // namespace lumora
