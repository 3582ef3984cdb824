#pragma once

#include <functional>
#include <memory>

#include <QJsonObject>

#include "control/ScreensMediaStep.h"

namespace lumora {

class LumoraMediaSearch;
class ShowStore;

namespace LumoraAPI {

// POST /look's media step: each screens entry with "media_search" gets the best file for its screen,
// and each naming a hash the index knows but the library lacks gets that file, taken into the
// library; the entries then name the library items. Entries are worked one after another on the
// main thread, the first refusal ending the step (files already taken in stay). `done` is called
// once, unless the store goes away first.
void resolveScreensMedia(const QJsonObject& body, ShowStore& store, std::weak_ptr<LumoraMediaSearch> search,
                         std::function<void(ScreensMediaStep)> done);

}  // namespace LumoraAPI
}  // namespace lumora
