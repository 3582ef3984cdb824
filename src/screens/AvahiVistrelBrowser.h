/*
 * Presents a ScreensVistrelBrowser as a VistrelServiceBrowser, forwarding start and stop and
 * translating what it finds.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "screens/ScreensVistrelBrowser.h"
#include "screens/VistrelLink.h"

namespace lumora {

// The link's Bonjour browsing over the Avahi browser.
class AvahiVistrelBrowser final : public VistrelServiceBrowser {
public:
    AvahiVistrelBrowser();
    void setOnChange(std::function<void(const std::vector<Found>&)> onChange) override;
    bool hasOnChange() const override { return hasHandler; }
    void start() override { browser->start(); }
    void stop() override { browser->stop(); }
    void resolve(const Found& found, double timeout, std::function<void(std::optional<QUrl>)> done) override;

private:
    std::unique_ptr<ScreensVistrelBrowser> browser;
    // Replaced whole, before the handler runs, at each change reported while a handler is set; a
    // Found's id counts into it from 0.
    std::vector<ScreensVistrelBrowser::Found> last;
    bool hasHandler = false;
};

}  // namespace lumora
