#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QString>

#include "model/core/Date.h"

#include "media/subscriptions/SubscriptionBrowser.h"
#include "media/subscriptions/SubscriptionWebRules.h"

class QWebEngineProfile;
class QWebEngineDownloadRequest;

namespace lumora {

// One site's website data on Qt WebEngine: a profile named by the site's store id, kept in a
// folder only this user can read (or off the record), with the cookies it holds known by name.
class SubscriptionWebProfile : public QObject, public SubscriptionDataStore {
    Q_OBJECT
public:
    // `root` holds every site's folder; none keeps the profile off the record (the demo).
    SubscriptionWebProfile(const QString& siteID, std::optional<QString> root, QObject* parent = nullptr);
    ~SubscriptionWebProfile() override;

    QWebEngineProfile* profile() const { return current.get(); }
    std::optional<QString> storageFolder() const;
    const std::vector<SubscriptionWebRules::Cookie>& cookies() const { return jar; }
    // Live cookies for the sign-in rules.
    std::vector<MediaSiteCookie> signInCookies() const;

    // Cookies and cache cleared, the pages let go, the folder deleted and the profile made again.
    void removeAllData(std::function<void()> done) override;
    // Folders 0700 and files 0600 below the storage folder, whatever the engine made.
    void tighten() const;

signals:
    // The profile is about to go: pages on it must be deleted now.
    void releasePages();
    // A fresh profile stands under the same name.
    void replaced();
    void downloadRequested(QWebEngineDownloadRequest* request);
    // The cookies held changed.
    void cookiesChanged();

private:
    void make();
    void readStoredCookies(const QString& folder);

    QString storageName;
    std::optional<QString> root;
    std::unique_ptr<QWebEngineProfile> current;
    std::vector<SubscriptionWebRules::Cookie> jar;
    std::vector<std::optional<Date>> expiries;  // beside `jar`
};

}  // namespace lumora
