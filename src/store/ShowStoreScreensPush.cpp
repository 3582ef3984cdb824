/*
 * Passes the current looks to the lighting engine and brings a newly attached screen sink up to
 * date. Following backdrops are resolved on copies first, so the engine and its preview get
 * finished looks while the show and Blind keep theirs.
 */
#include <mutex>

#include "engine/LightingEngine.h"
#include "store/ShowStore.h"

namespace lumora {

void ShowStore::pushEngineLooks() {
    LookState live = resolveFollowingBackdrops(show().live);
    handOver(std::move(live), 0, uptime().uptime());
    // Without Blind the preview stays as it is: applying or discarding Blind clears it.
    if (!blind_) return;
    std::optional<LookState> resolved = resolveFollowingBackdrops(*blind_);
    // Resolving is done before the lock, which then covers just the swap. Keep resolved declared
    // above the guard: locals are destroyed in reverse order.
    std::lock_guard guard(engine().lock);
    // The preview dropped is freed after the guard has released the lock.
    resolved = std::exchange(engine().preview, std::move(resolved));
}

// An active scene wins over an active preset. A sub-scene reads as parent and own name, or its own
// name alone if the parent is not found.
std::optional<QString> ShowStore::lookName() const {
    const ShowFile& s = show();
    if (s.activeSceneID)
        for (const VazarIcene& scene : s.scenes) {
            if (scene.id != *s.activeSceneID) continue;
            if (scene.parentID)
                if (const VazarIcene* parent = this->scene(*scene.parentID))
                    return parent->name + QStringLiteral(" · ") + scene.name;
            return scene.name;
        }
    if (s.activePresetID)
        if (const LightPreset* p = preset(*s.activePresetID)) return p->name;
    return std::nullopt;
}

void ShowStore::attachScreens(std::shared_ptr<ScreenLookSink> link) {
    screenSender_->setSink(std::move(link));
    // The sender is reset before the layout and the rest are sent to the new sink.
    screenSender_->reset();
    if (screenSender_->hasSink()) screenSender_->sendLayout(show().screens);
    sendLook(0);
    sendSamplePoints();
    screenSender_->sendPreload(preloadList());
    QStringList keep;
    for (const QString& h : keepList()) keep << h;
    screenSender_->sendKeep(keep);
}

}  // namespace lumora
