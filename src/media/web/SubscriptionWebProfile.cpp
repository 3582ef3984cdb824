#include "media/web/SubscriptionWebProfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

#include <sqlite3.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLoggingCategory>
#include <QNetworkCookie>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

#include "media/sites/MediaSignIn.h"

namespace lumora {

Q_LOGGING_CATEGORY(lcSubscriptionWeb, "lumora.media-providers.web")

namespace {

// Chromium ends the whole process when it starts as root with its sandbox on, and a side window
// must never end the console: as root the engine starts without it, and the log says so. Read
// when the engine starts, at the first profile.
void letTheEngineStartAsRoot() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (::geteuid() != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) return;
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        qCWarning(lcSubscriptionWeb) << "running as root: the web engine starts without its sandbox";
    });
}

constexpr auto userAgentTail = " Version/18.0 Safari/605.1.15";
// Chromium's cookie table: times in microseconds since 1601.
constexpr qint64 chromiumEpochToUnix = 11644473600LL;

void keepPrivate(const QString& path, bool folder) {
    // Sign-ins are kept in clear files: only this user may read them.
    ::chmod(QFile::encodeName(path).constData(), folder ? 0700 : 0600);
}

}  // namespace

// The engine's store does not hand over the cookies it kept on disk, so they are read from its
// table before the engine opens it; later changes arrive from the engine itself.
void SubscriptionWebProfile::readStoredCookies(const QString& folder) {
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(QStringLiteral("Cookies")));
    if (!QFile::exists(QString::fromLocal8Bit(path))) return;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name, value, host_key, path, is_secure, expires_utc, has_expires FROM cookies", -1,
                           &st, nullptr) == SQLITE_OK) {
        const auto text = [st](int column) {
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, column)));
        };
        while (sqlite3_step(st) == SQLITE_ROW) {
            jar.push_back({text(0), text(1).toUtf8(), text(2), text(3), sqlite3_column_int(st, 4) != 0});
            const qint64 micros = sqlite3_column_int64(st, 5);
            expiries.push_back(sqlite3_column_int(st, 6) && micros > 0
                                   ? std::optional<Date>(Date::fromUnix(double(micros) / 1e6 - double(chromiumEpochToUnix)))
                                   : std::nullopt);
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}

SubscriptionWebProfile::SubscriptionWebProfile(const QString& siteID, std::optional<QString> root, QObject* parent)
    : QObject(parent),
      storageName(SubscriptionBrowser::dataStoreIdentifier(siteID).toString(QUuid::WithoutBraces).toUpper()),
      root(std::move(root)) {
    make();
}

SubscriptionWebProfile::~SubscriptionWebProfile() {
    emit releasePages();
    current.reset();
    tighten();
}

std::optional<QString> SubscriptionWebProfile::storageFolder() const {
    if (!root) return std::nullopt;
    return QDir(*root).filePath(storageName);
}

void SubscriptionWebProfile::make() {
    letTheEngineStartAsRoot();
    if (const auto folder = storageFolder()) {
        QDir().mkpath(*folder);
        keepPrivate(*root, true);
        keepPrivate(*folder, true);
        readStoredCookies(*folder);
        // The engine writes its visited links with the process's file mode while the profile is
        // open; made owner-only here first, the file keeps that mode when the engine writes it.
        const int visited = ::open(QFile::encodeName(QDir(*folder).filePath(QStringLiteral("Visited Links"))).constData(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (visited >= 0) ::close(visited);
        current = std::make_unique<QWebEngineProfile>(storageName);
        current->setPersistentStoragePath(*folder);
        current->setCachePath(QDir(*folder).filePath(QStringLiteral("Cache")));
        // A sign-in lasts across restarts even where the site sends it as a session cookie.
        current->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
        tighten();
    } else {
        current = std::make_unique<QWebEngineProfile>();
    }
    current->setHttpUserAgent(current->httpUserAgent() + QLatin1String(userAgentTail));
    connect(current.get(), &QWebEngineProfile::downloadRequested, this, &SubscriptionWebProfile::downloadRequested);
    QWebEngineCookieStore* store = current->cookieStore();
    connect(store, &QWebEngineCookieStore::cookieAdded, this, [this](const QNetworkCookie& c) {
        SubscriptionWebRules::Cookie cookie{QString::fromUtf8(c.name()), c.value(), c.domain(),
                                            c.path().isEmpty() ? QStringLiteral("/") : c.path(), c.isSecure()};
        const std::optional<Date> expires =
            c.isSessionCookie() ? std::nullopt : std::optional<Date>(Date::fromUnix(double(c.expirationDate().toSecsSinceEpoch())));
        for (size_t i = 0; i < jar.size(); ++i)
            if (jar[i].name == cookie.name && jar[i].domain == cookie.domain && jar[i].path == cookie.path) {
                jar[i] = std::move(cookie);
                expiries[i] = expires;
                emit cookiesChanged();
                return;
            }
        jar.push_back(std::move(cookie));
        expiries.push_back(expires);
        emit cookiesChanged();
    });
    connect(store, &QWebEngineCookieStore::cookieRemoved, this, [this](const QNetworkCookie& c) {
        const QString path = c.path().isEmpty() ? QStringLiteral("/") : c.path();
        for (size_t i = 0; i < jar.size(); ++i)
            if (jar[i].name == QString::fromUtf8(c.name()) && jar[i].domain == c.domain() && jar[i].path == path) {
                jar.erase(jar.begin() + qsizetype(i));
                expiries.erase(expiries.begin() + qsizetype(i));
                emit cookiesChanged();
                return;
            }
    });
}

std::vector<MediaSiteCookie> SubscriptionWebProfile::signInCookies() const {
    std::vector<MediaSiteCookie> out;
    for (size_t i = 0; i < jar.size(); ++i) out.push_back({jar[i].name, jar[i].domain, expiries[i]});
    return out;
}

void SubscriptionWebProfile::tighten() const {
    const auto folder = storageFolder();
    if (!folder || !QFileInfo::exists(*folder)) return;
    keepPrivate(*folder, true);
    QDirIterator it(*folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (info.isSymLink()) continue;
        keepPrivate(info.filePath(), info.isDir());
    }
}

void SubscriptionWebProfile::removeAllData(std::function<void()> done) {
    current->cookieStore()->deleteAllCookies();
    current->clearHttpCache();
    current->clearAllVisitedLinks();
    jar.clear();
    expiries.clear();
    emit cookiesChanged();
    // Local storage and the rest live in files: the profile goes first, then its folder.
    emit releasePages();
    current.reset();
    if (const auto folder = storageFolder()) QDir(*folder).removeRecursively();
    make();
    emit replaced();
    QMetaObject::invokeMethod(this, [done = std::move(done)] { if (done) done(); }, Qt::QueuedConnection);
}

}  // namespace lumora
