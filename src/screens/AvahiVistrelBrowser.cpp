/*
 * Adapts the Avahi browser to the link's interface: each reported list is kept, and callers get
 * names with an index into it.
 */
#include "screens/AvahiVistrelBrowser.h"

#include <utility>

namespace lumora {

AvahiVistrelBrowser::AvahiVistrelBrowser() : browser(std::make_unique<ScreensVistrelBrowser>()) {}

void AvahiVistrelBrowser::setOnChange(std::function<void(const std::vector<Found>&)> onChange) {
    hasHandler = bool(onChange);
    // An empty handler is passed on as empty; wrapped in the lambda it would be called and throw.
    if (!onChange) return browser->setOnChange({});
    browser->setOnChange([this, onChange = std::move(onChange)](const std::vector<ScreensVistrelBrowser::Found>& list) {
        last = list;
        std::vector<Found> shown;
        for (size_t i = 0; i < list.size(); ++i) shown.push_back({list[i].name, int(i)});
        onChange(shown);
    });
}

void AvahiVistrelBrowser::resolve(const Found& found, double timeout, std::function<void(std::optional<QUrl>)> done) {
    // The list may have changed since the id was handed out, so an index now past the end or under
    // another name answers with none.
    if (found.id < 0 || size_t(found.id) >= last.size() || last[size_t(found.id)].name != found.name) return done(std::nullopt);
    browser->resolve(last[size_t(found.id)], timeout, std::move(done));
}

}  // namespace lumora
