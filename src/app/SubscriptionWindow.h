#pragma once

#include <memory>

class QWidget;

namespace lumora {

class LumoraMediaSearch;
class ShowStore;
class SubscriptionBrowser;
class SubscriptionSettingsStore;

// The run's one subscription browser with its settings: sites on profiles of their own under the
// console's data folder (off the record in the demo). No profile or page is made before the
// window shows a site.
struct SubscriptionApp {
    std::unique_ptr<SubscriptionSettingsStore> settings;
    std::unique_ptr<SubscriptionBrowser> browser;

    SubscriptionApp(ShowStore& store, LumoraMediaSearch& search, bool demo);
    ~SubscriptionApp();
    // The Subscriptions window's content on the browser.
    QWidget* makeView(QWidget* parent);
};

}  // namespace lumora
