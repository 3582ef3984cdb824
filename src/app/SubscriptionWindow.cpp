/*
 * Builds the subscription browser with its settings, a web profile factory and a web tab factory,
 * and makes the view that shows it. The demo keeps its settings in memory and gives profiles no
 * folder; a normal run uses the store's settings and a folder under the application's support
 * folder. The settings are made first because the browser takes a reference to them.
 */
#include "app/SubscriptionWindow.h"

#include "app/SubscriptionHost.h"
#include "dmx/UptimeClock.h"
#include "media/subscriptions/SubscriptionBrowser.h"
#include "media/web/SubscriptionWebProfile.h"
#include "media/web/SubscriptionWebTab.h"
#include "store/AppSupportFolder.h"
#include "store/ShowStore.h"
#include "ui/subscriptions/SubscriptionBrowserView.h"

namespace lumora {

namespace {

SystemUptimeClock& browserClock() {
    static SystemUptimeClock clock;
    return clock;
}

}  // namespace

SubscriptionApp::SubscriptionApp(ShowStore& store, LumoraMediaSearch& search, bool demo) {
    SubscriptionLibrary library = makeSubscriptionLibrary(store, subscriptionSearch(search));
    if (demo)
        settings = std::make_unique<MemorySubscriptionSettings>();
    else
        settings = std::make_unique<UserDefaultsSubscriptionSettings>(UserDefaultsSubscriptionSettings::defaultKey(),
                                                                     store.settings());
    // Nothing a site sets in the demo outlives the run.
    const std::optional<QString> root = demo ? std::nullopt : std::optional(appSupportFolder() + QStringLiteral("/Subscriptions"));
    // The tab factory needs the browser's address before the browser exists. It shares this slot,
    // which is filled right after construction, so no tab may be made before then.
    auto holder = std::make_shared<SubscriptionBrowser*>(nullptr);
    browser = std::make_unique<SubscriptionBrowser>(
        std::move(library), *settings,
        [root](const MediaSite& site) { return std::make_shared<SubscriptionWebProfile>(site.id, root); },
        [holder](const MediaSite& site, SubscriptionDataStore& data) -> std::unique_ptr<SubscriptionTab> {
            // The cast holds because the profile factory above makes nothing but
            // SubscriptionWebProfile.
            return std::make_unique<SubscriptionWebTab>(site, static_cast<SubscriptionWebProfile&>(data), *holder,
                                                        browserClock());
        });
    *holder = browser.get();
    browser->runtime.clock = &browserClock();
}

// Defined here, where the members' types are complete; the header only declares them.
SubscriptionApp::~SubscriptionApp() = default;

QWidget* SubscriptionApp::makeView(QWidget* parent) {
    // The view's callback keeps this reference, so the browser has to outlive the view.
    SubscriptionBrowser& b = *browser;
    return new SubscriptionBrowserView(
        b, [&b]() -> SubscriptionWebTab& { return static_cast<SubscriptionWebTab&>(b.tab(b.selectedSite())); }, parent);
}

}  // namespace lumora
