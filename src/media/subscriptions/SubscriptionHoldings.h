#pragma once

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QStringList>

#include "media/sites/MediaLibraryHoldings.h"

namespace lumora {

class SubscriptionBrowser;

// What was downloaded before, read back from the sidecars now and then in the background, so
// pages asking about it are answered at once. Main thread only.
class SubscriptionHoldings : public QObject {
    Q_OBJECT
public:
    explicit SubscriptionHoldings(SubscriptionBrowser& browser);

    MediaLibraryHoldings current;
    std::optional<double> scannedAt;
    double maxAge = 60;
    std::map<const void*, std::function<void()>> listeners;

    bool isScanning() const { return scanning; }
    void refreshIfStale();
    // `done` runs once the walk under way, or a new one, has been taken.
    void refresh(std::function<void()> done = {});
    void record(const MediaDownloadFiling::Filed& filed);
    void notifyListeners();

    struct Roots {
        QStringList folders;
        QStringList subfolders;
        bool operator==(const Roots&) const = default;
    };
    Roots scanRoots() const;

private:
    void take(std::vector<MediaLibraryHolding> walked);

    QPointer<SubscriptionBrowser> browser;
    bool scanning = false;
    std::vector<MediaLibraryHolding> addedWhileScanning;
    std::vector<std::function<void()>> waiting;
};

}  // namespace lumora
