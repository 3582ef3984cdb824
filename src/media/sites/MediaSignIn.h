#pragma once

#include <optional>
#include <vector>

#include <QJsonValue>
#include <QString>
#include <QUrl>

#include "model/core/Date.h"

namespace lumora {

struct MediaSite;

enum class MediaSignInState { signedIn, signedOut, unknown };
QString mediaSignInStateText(MediaSignInState state);
std::optional<MediaSignInState> mediaSignInStateFromText(const QString& text);

// A cookie as the browser holds it, as much as the sign-in rules need.
struct MediaSiteCookie {
    QString name;
    QString domain;
    std::optional<Date> expires;
};

// Where a site's sign-in page is and how a signed-in visitor shows.
struct MediaSignIn {
    // `inertiaUser` when `prefix` is absent: the pages' Inertia object tells; else a cookie whose
    // name begins with `prefix` shows someone is signed in.
    struct Sign {
        std::optional<QString> cookiePrefix;
        static Sign inertiaUser() { return {}; }
        static Sign cookie(QString prefix) { return {std::move(prefix)}; }
        bool isInertiaUser() const { return !cookiePrefix; }
        bool operator==(const Sign&) const = default;
    };

    QUrl url;
    Sign sign;

    bool operator==(const MediaSignIn&) const = default;

    MediaSignInState state(const std::vector<MediaSiteCookie>& cookies, const MediaSite& site, Date now) const;
    // From the Inertia page object text of the site's start page.
    MediaSignInState state(const std::optional<QString>& startPage) const;
    bool isSignInPage(const std::optional<QUrl>& page) const;

    static bool isLiveSiteCookie(const MediaSiteCookie& cookie, const MediaSite& site, Date now);
    static QString comparablePath(const QUrl& url);
};

QJsonValue toJson(const MediaSignIn::Sign& sign);
QJsonValue toJson(const MediaSignIn& signIn);
// Fails (JsonError) on a missing "url" or "sign", or a sign without exactly one known case.
MediaSignIn::Sign mediaSignInSignFromJson(const QJsonValue& v);
MediaSignIn mediaSignInFromJson(const QJsonValue& v);

}  // namespace lumora
