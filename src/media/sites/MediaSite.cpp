/*
 * Describes the sites that media is downloaded from: two built in, with home addresses set by
 * macros, and custom ones made from an address. Both kinds are assembled by make, which derives
 * the host list when none is given. That list drives matches, which decides whether an address
 * belongs to a site, and through it baseURL, which picks the root for requests. Reading a site
 * from JSON insists on id, name and start address and falls back to defaults for the rest.
 */
#include "media/sites/MediaSite.h"

#include <QJsonArray>
#include <QJsonObject>

#include "model/json/Json.h"

namespace lumora {

namespace {

QString siteWord(const QUrl& url) {
    QString host = url.host().toLower();
    if (host.startsWith(QLatin1String("www."))) host.remove(0, 4);
    return host;
}

// An address without a host gives an empty list, and a site with such a list matches nothing.
QStringList hostsOf(const QUrl& startURL) {
    const QString host = siteWord(startURL);
    return host.isEmpty() ? QStringList{} : QStringList{host};
}

// The company's domain: the site's host less its first label.
QString parentDomain(const QString& host) {
    // Exactly one label is dropped: "app.a.b" gives "a.b". A host without a dot is returned whole.
    const qsizetype dot = host.indexOf(QLatin1Char('.'));
    return dot < 0 ? host : host.mid(dot + 1);
}

// Listing the parent domain makes the site match its sibling subdomains as well as the start host.
// "login" is resolved as a relative address, so it replaces whatever follows the last slash of the
// home path.
MediaSite makeZivEredida() {
    const QUrl home(QStringLiteral(LUMORA_ZIVEREDIDA_HOME));
    return MediaSite::make(QStringLiteral("ziveredida"), QStringLiteral("ZivEredida"), MediaSite::Kind::zivEredida, home,
                           QStringList{parentDomain(home.host().toLower())},
                           MediaSignIn{home.resolved(QUrl(QStringLiteral("login"))), MediaSignIn::Sign::inertiaUser()});
}

// No hosts are passed, so make takes them from the home address, and without a sign-in mark
// signInURL gives none.
MediaSite makeMotionWorship() {
    const QUrl home(QStringLiteral(LUMORA_MOTIONWORSHIP_HOME));
    return MediaSite::make(QStringLiteral("motionworship"), QStringLiteral("Motion Worship"), MediaSite::Kind::motionWorship,
                           home);
}

}  // namespace

MediaSite MediaSite::make(QString id, QString name, Kind kind, QUrl startURL, std::optional<QStringList> hosts,
                          std::optional<MediaSignIn> signIn) {
    MediaSite site;
    site.id = std::move(id);
    site.name = std::move(name);
    site.kind = kind;
    // Has to come before startURL is moved from two lines below, since hostsOf still reads it.
    site.hosts = hosts ? *hosts : hostsOf(startURL);
    site.startURL = std::move(startURL);
    site.signIn = std::move(signIn);
    return site;
}

MediaSite MediaSite::custom(const QUrl& address, const std::optional<QString>& name) {
    QString word = siteWord(address);
    if (word.isEmpty()) word = QStringLiteral("site");
    const QString trimmed = name ? name->trimmed() : QString();
    return make(QStringLiteral("custom-") + word, trimmed.isEmpty() ? word : trimmed, Kind::custom, address,
                QStringList{word});
}

const MediaSite& MediaSite::zivEredida() {
    // Built on first use and kept until the program ends, so callers may hold on to the reference.
    static const MediaSite site = makeZivEredida();
    return site;
}

const MediaSite& MediaSite::motionWorship() {
    static const MediaSite site = makeMotionWorship();
    return site;
}

const std::vector<MediaSite>& MediaSite::builtIn() {
    static const std::vector<MediaSite> sites{zivEredida(), motionWorship()};
    return sites;
}

bool MediaSite::matches(const std::optional<QUrl>& url) const {
    if (!url) return false;
    const QString host = url->host().toLower();
    if (host.isEmpty()) return false;
    for (const QString& entry : hosts) {
        const QString own = entry.toLower();
        // The added dot keeps the match at a label boundary: for "a.b", "x.a.b" matches and "xa.b"
        // does not.
        if (host == own || host.endsWith(QLatin1Char('.') + own)) return true;
    }
    return false;
}

// A page on the site, or on the local machine, supplies its own root, so its scheme, subdomain and
// port carry over to the requests. Any other page, or none, leads to the start address's root, and
// if that can't be formed, to the start address itself.
QUrl MediaSite::baseURL(const std::optional<QUrl>& page) const {
    if (page) {
        const QString host = page->host();
        if (matches(page) || host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost")) {
            if (auto root = rootURL(*page)) return *root;
        }
    }
    if (auto root = rootURL(startURL)) return *root;
    return startURL;
}

std::optional<QUrl> MediaSite::signInURL() const {
    if (!signIn) return std::nullopt;
    return signIn->url;
}

std::optional<MediaSite::Kind> MediaSite::kindFromText(const QString& text) {
    for (Kind k : {Kind::zivEredida, Kind::motionWorship, Kind::custom})
        if (kindText(k) == text) return k;
    return std::nullopt;
}

QString MediaSite::kindText(Kind kind) {
    switch (kind) {
    case Kind::zivEredida: return QStringLiteral("zivEredida");
    case Kind::motionWorship: return QStringLiteral("motionWorship");
    case Kind::custom: break;
    }
    return QStringLiteral("custom");
}

std::optional<QUrl> rootURL(const QUrl& url) {
    if (!url.isValid() || url.isRelative()) return std::nullopt;
    QUrl root;
    root.setScheme(url.scheme());
    root.setHost(url.host());
    root.setPort(url.port());
    root.setPath(QStringLiteral("/"));
    if (!root.isValid()) return std::nullopt;
    return root;
}

QJsonValue toJson(const MediaSite& site) {
    QJsonObject o{
        {QStringLiteral("id"), site.id},
        {QStringLiteral("name"), site.name},
        {QStringLiteral("kind"), MediaSite::kindText(site.kind)},
        {QStringLiteral("startURL"), site.startURL.toString(QUrl::FullyEncoded)},
        {QStringLiteral("hosts"), QJsonArray::fromStringList(site.hosts)},
    };
    // The key is left out when there is no mark, and the reader treats it as optional.
    if (site.signIn) o.insert(QStringLiteral("signIn"), toJson(*site.signIn));
    return o;
}

namespace {

QUrl urlFromJson(const QJsonValue& v) {
    const QUrl url(json::toString(v), QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty()) json::fail(QStringLiteral("should be an address"));
    return url;
}

QStringList textListFromJson(const QJsonValue& v) {
    QStringList out;
    for (const QString& s : json::list(v, json::toString)) out.append(s);
    return out;
}

}  // namespace

// The start address must be read before the hosts, because the fallback host list is derived from
// it.
MediaSite mediaSiteFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    MediaSite site;
    site.id = json::required(o, "id", json::toString);
    site.name = json::required(o, "name", json::toString);
    site.startURL = json::required(o, "startURL", urlFromJson);
    // An unrecognized kind fails inside the reader, and the forgiving read then settles on custom,
    // so a site stored with such a kind still loads.
    site.kind = json::forgiving(o, "kind", MediaSite::Kind::custom, [](const QJsonValue& k) {
        if (auto kind = MediaSite::kindFromText(json::toString(k))) return *kind;
        json::fail(QStringLiteral("is no kind of site"));
    });
    site.hosts = json::forgiving(o, "hosts", hostsOf(site.startURL), textListFromJson);
    site.signIn = json::optionalForgiving(o, "signIn", mediaSignInFromJson);
    return site;
}

}  // namespace lumora
