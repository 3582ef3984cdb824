/*
 * Reads and edits the backdrops of the current look and the state around them: which screen is
 * picked and which fixtures take their colour from a screen. Edits to a backdrop go through
 * editBackdrop, which changes a copy and passes it to setBackdrop.
 */
#include <algorithm>

#include "model/screens/LumoraPalette.h"
#include "store/ShowStore.h"

namespace lumora {

// Building the lights from all fixtures is skipped when nothing in the look follows. The look
// comes in by value, so the stored one keeps its following backdrops and only the returned copy is
// resolved.
LookState ShowMediaService::resolveFollowingBackdrops(const ShowStore& store, LookState look) const {
    if (!LumoraPalette::hasFollowing(look)) return look;
    const ShowFile& show = store.show();
    const std::vector<LumoraPalette::Light> lights = LumoraPalette::vazari(show.fixtures, show.profiles, false);
    return LumoraPalette::resolve(std::move(look), lights, show.groups, show.screens.canvases);
}

std::vector<ScreenCanvas> ShowStore::backdropCanvases() const {
    std::vector<ScreenCanvas> canvases;
    for (const ScreenCanvas& c : show().screens.canvases)
        if (c.backdrop) canvases.push_back(c);
    return canvases;
}

// A target without a backdrop starts from a plain one in the default colour, so the change
// function always gets a complete backdrop to work on.
void ShowStore::editBackdrop(const BackdropTarget& target, const std::function<void(Backdrop&)>& change) {
    Backdrop backdrop;
    if (const Backdrop* now = Backdrop::find(currentLook().backdrops, target)) {
        backdrop = *now;
    } else {
        backdrop.canvas = target.canvas;
        backdrop.area = target.area;
        backdrop.media = ScreenMedia::colorMedia(Backdrop::defaultColor);
    }
    change(backdrop);
    setBackdrop(backdrop, target);
}

void ShowStore::putMedia(const MediaItem& item, const BackdropTarget& target) {
    editBackdrop(target, [&](Backdrop& b) {
        if (item.kind == MediaItem::Kind::video) {
            ScreenMedia video;
            video.kind = ScreenMedia::Kind::video;
            video.asset = item.sha256;
            // A new video keeps the playback mode of the one it replaces; without one it loops.
            video.playback = b.media.playback.value_or(ScreenMedia::Playback::loop);
            b.media = std::move(video);
        } else {
            b.media = ScreenMedia::imageMedia(item.sha256);
        }
        // Of the follow modes only tint is kept with an image or video; any other is cleared.
        if (b.follow && b.follow->mode != BackdropFollow::Mode::tint) b.follow.reset();
    });
}

// A first pick takes the whole canvas, a second one on the same canvas goes into the area, and a
// third returns to the canvas. An unknown area counts as the canvas, and an unknown canvas changes
// nothing.
void ShowStore::pickScreen(const BackdropTarget& target, bool adding) {
    const BackdropTarget canvasAlone{target.canvas, std::nullopt};
    if (!isKnownTarget(canvasAlone)) return;
    const std::optional<BackdropTarget> area =
        target.area && isKnownTarget(target) ? std::optional(target) : std::nullopt;
    if (!adding) setSelection({});
    BackdropTarget pick = canvasAlone;
    if (screenSelected() && pickedScreen() == canvasAlone && area) pick = *area;
    setPickedScreen(pick);
    setScreenSelected(true);
}

void ShowStore::setColorFromScreen(bool on, const std::set<QUuid>& fixtureIDs) {
    std::vector<PatchedFixture> changed;
    for (const PatchedFixture& f : show().fixtures) {
        if (!fixtureIDs.contains(f.id)) continue;
        // Fixtures already in the wanted state are skipped, so a call that changes nothing makes
        // no update. Empty and false both count as off.
        if (on ? f.colorFromScreen == true : f.colorFromScreen != true) continue;
        PatchedFixture copy = f;
        if (on)
            copy.colorFromScreen = true;
        else
            copy.colorFromScreen.reset();
        changed.push_back(std::move(copy));
    }
    if (!changed.empty()) updateFixtures(changed);
}

}  // namespace lumora
