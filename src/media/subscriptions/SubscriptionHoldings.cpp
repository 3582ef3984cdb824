/*
 * Keeps an in-memory picture of the files already on disk, replaced whole by a background walk and
 * added to at once when a download is filed. refresh gathers the folders and starts the walk, take
 * swaps the result in on the main thread, and listeners are told when the picture changes.
 */
#include "media/subscriptions/SubscriptionHoldings.h"


#include <QCoreApplication>

#include "dmx/UptimeClock.h"
#include "media/subscriptions/SubscriptionBrowser.h"

namespace lumora {

SubscriptionHoldings::SubscriptionHoldings(SubscriptionBrowser& browser) : browser(&browser) {}

SubscriptionHoldings::Roots SubscriptionHoldings::scanRoots() const {
    Roots roots;
    if (!browser) return roots;
    for (const auto& f : browser->library().folders()) roots.folders.append(f.path);
    for (const auto& f : browser->folderChoices())
        if (!roots.folders.contains(f.path)) roots.folders.append(f.path);
    for (const MediaSite& site : browser->sites())
        if (site.kind != MediaSite::Kind::custom)
            roots.subfolders.append(MediaDownloadFiling::safeName(site.name, QStringLiteral("Downloads"), 120));
    return roots;
}

void SubscriptionHoldings::refreshIfStale() {
    if (scanning) return;
    // With the default maxAge of 60, a scan taken at 100 still serves at 159; from 160 on a new
    // walk starts.
    if (scannedAt && browser && browser->runtime.clock->uptime() - *scannedAt < maxAge) return;
    refresh();
}

void SubscriptionHoldings::refresh(std::function<void()> done) {
    // Queued before the scanning check, so a caller arriving during a walk is answered by that
    // walk.
    if (done) waiting.push_back(std::move(done));
    if (scanning) return;
    scanning = true;
    const Roots roots = scanRoots();
    if (!browser) {
        // Taking an empty walk ends the scan and still runs the waiting callbacks.
        take({});
        return;
    }
    QPointer<SubscriptionHoldings> self(this);
    browser->runtime.inBackground([self, roots] {
        auto walked = MediaLibraryHoldings::scanFolder(roots.folders, roots.subfolders, 3);
        QMetaObject::invokeMethod(
            self.data() ? static_cast<QObject*>(self.data()) : qApp,
            [self, walked = std::move(walked)]() mutable {
                if (self) self->take(std::move(walked));
            },
            Qt::QueuedConnection);
    });
}

namespace {

// Holdings are one per file, so a map by file compares them as sets, whatever their order.
bool sameHoldings(const MediaLibraryHoldings& a, const MediaLibraryHoldings& b) {
    // With equal sizes and one holding per file, looking up b's files in a is enough.
    if (a.all.size() != b.all.size()) return false;
    std::map<QString, const MediaLibraryHolding*> byFile;
    for (const auto& h : a.all) byFile[h.file] = &h;
    for (const auto& h : b.all) {
        const auto it = byFile.find(h.file);
        if (it == byFile.end() || !(*it->second == h)) return false;
    }
    return true;
}

}  // namespace

void SubscriptionHoldings::take(std::vector<MediaLibraryHolding> walked) {
    MediaLibraryHoldings fresh;
    fresh.add(walked);
    // The walk may have passed a folder before a file was filed there; without this the file would
    // vanish until the next walk.
    fresh.add(addedWhileScanning);
    addedWhileScanning.clear();
    const bool changed = !scannedAt || !sameHoldings(fresh, current);
    current = std::move(fresh);
    scannedAt = browser ? browser->runtime.clock->uptime() : 0.0;
    scanning = false;
    if (changed) notifyListeners();
    // scanning is already false and the list emptied, so a callback may ask for another refresh.
    for (auto& done : std::exchange(waiting, {})) done();
}

void SubscriptionHoldings::record(const MediaDownloadFiling::Filed& filed) {
    const auto found = MediaLibraryHoldings::holdings(filed);
    if (found.empty()) return;
    if (scanning) addedWhileScanning.insert(addedWhileScanning.end(), found.begin(), found.end());
    current.add(found);
    notifyListeners();
}

void SubscriptionHoldings::notifyListeners() {
    // A copy, since a listener may add or remove entries; one removed during the round is still
    // called.
    const auto copy = listeners;
    for (const auto& [who, tell] : copy) tell();
}

}  // namespace lumora
