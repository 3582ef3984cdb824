#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QString>

#include "media/copies/MediaHotCache.h"
#include "store/StoreServices.h"

namespace lumora {

class Scheduler;
class SerialQueue;

struct LumoraHotMediaSetup {
    Scheduler* scheduler = nullptr;  // the redraw's and the refresh's delays; none: Qt timers
    MediaHotClocks clocks;
};

// The application's side of the local copies: opens the cache, declares the show's wanted files,
// answers their states, refreshes the copies every 120 s on a low-priority worker, and turns the
// cache's changes, from any thread, into at most one redraw every 0.25 s on the main thread.
// Main thread only; made with create(), since the cache's callbacks hold it weakly.
class LumoraHotMedia : public QObject,
                       public HotMediaService,
                       public std::enable_shared_from_this<LumoraHotMedia> {
    Q_OBJECT
public:
    static inline const QString showOwner = QStringLiteral("lumora-show");
    static constexpr double refreshPeriod = 120;
    static constexpr double redrawDelay = 0.25;

    using Setup = LumoraHotMediaSetup;

    // Never fails: a cache that cannot be opened leaves the problem as the summary.
    static std::shared_ptr<LumoraHotMedia> create(const QString& folder, MediaHotCache::Options options,
                                                  MediaHotCache::LocalityFunction locality = {}, LumoraHotMediaSetup setup = LumoraHotMediaSetup());
    ~LumoraHotMedia() override;

    // The show's wants; the same list as last time never reaches the cache.
    void declare(const std::vector<MediaHotWant>& wants);
    void declareShowWants(const std::vector<ShowMediaWant>& wants) override;
    MediaLocality placeLocality(const QString& path) const override;
    bool hasCache() const override { return cache_ != nullptr; }
    std::optional<Update> newestUpdate(const QString& sha256) const override;
    std::optional<SourceStamp> sourceStamp(const QString& sha256) const override;
    std::optional<QString> localURL(const QString& sha256) const override;
    MediaHotState state(const QString& hash, MediaLocality locality) const override;
    // The first refresh comes one period after this.
    void startRefresh();
    // At quit: no refresh starts after this, and the copy under way stops.
    void cancelRefresh();

    const std::shared_ptr<MediaHotCache>& cache() const { return cache_; }
    const std::optional<QString>& problem() const { return problem_; }
    int revision() const { return revision_; }
    const QString& summary() const { return summary_; }

    // What the cache's change hook does once on the main thread.
    void scheduleRedraw();

signals:
    void revisionChanged(int revision);
    void summaryChanged(const QString& summary);

private:
    LumoraHotMedia(Setup setup);
    void redraw();
    void scheduleRefresh();
    void runRefresh();
    void refreshed();

    std::unique_ptr<Scheduler> ownScheduler;
    Scheduler* scheduler = nullptr;
    std::shared_ptr<MediaHotCache> cache_;
    std::optional<QString> problem_;
    int revision_ = 0;
    QString summary_;
    bool refreshing = false;
    bool refreshCancelled = false;
    bool redrawPending = false;
    std::vector<MediaHotWant> lastWants;
    bool told = false;
    std::unique_ptr<SerialQueue> refreshQueue;
};

}  // namespace lumora
