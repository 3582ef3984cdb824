/*
 * Puts a black backdrop behind outputs filled with video and manages backdrops in the current
 * look. An output is addressed as a canvas whose name is a prefix plus the output id, so outputs
 * and real canvases share one backdrop list. Changes go through setBackdrop, which checks the
 * target, edits a copy of the look and stores it.
 */
#include "store/ShowStore.h"

#include <algorithm>

namespace lumora {

namespace {

const QString outputKey = QStringLiteral("output:");

BackdropTarget outputTarget(const QString& outputID) { return {outputKey + outputID, std::nullopt}; }

}  // namespace

std::vector<ScreenOutput> ShowStore::videoFilledOutputs() const {
    std::vector<ScreenOutput> filled;
    for (const ScreenOutput& o : show().screens.outputs)
        if (o.isFilledWithVideo()) filled.push_back(o);
    return filled;
}

bool ShowStore::setBlackBetweenVideos(bool on, const QString& outputID) {
    // Removal comes before the video check, so black can still be taken off an output that is no
    // longer filled with video.
    if (!on) return setBackdrop(std::nullopt, outputTarget(outputID));
    const ScreenOutput* output = show().screens.output(outputID);
    if (!output || !output->isFilledWithVideo()) return false;
    Backdrop black;
    black.canvas = outputKey + outputID;
    black.media = ScreenMedia::colorMedia({0, 0, 0, 1});
    black.opacity = 1;
    black.blend = ScreenLayer::Blend::normal;
    black.fit = ScreenFit::fill;
    return setBackdrop(black, outputTarget(outputID));
}

bool ShowStore::blackBetweenVideos(const QString& outputID, const std::vector<Backdrop>& backdrops) {
    return Backdrop::find(backdrops, outputTarget(outputID)) != nullptr;
}

// Outputs that still have the black backdrop although video no longer fills them.
std::vector<ScreenOutput> ShowStore::staleBlackOutputs(const std::vector<Backdrop>& backdrops) const {
    std::vector<ScreenOutput> stale;
    for (const ScreenOutput& o : show().screens.outputs)
        if (!o.isFilledWithVideo() && blackBetweenVideos(o.id, backdrops)) stale.push_back(o);
    return stale;
}

bool ShowStore::isKnownTarget(const BackdropTarget& target) const {
    const ScreenLayout& screens = show().screens;
    // The prefix is cut off to get the output id. An output has no areas, so a target with an area
    // is looked up as a canvas.
    if (!target.area && target.canvas.startsWith(outputKey)) return screens.output(target.canvas.mid(outputKey.size())) != nullptr;
    const ScreenCanvas* canvas = screens.canvas(target.canvas);
    if (!canvas || !canvas->backdrop) return false;
    return !target.area || canvas->area(*target.area) != nullptr;
}

bool ShowStore::setBackdrop(const std::optional<Backdrop>& backdrop, const BackdropTarget& target) {
    // Just setting needs a known target; a backdrop whose output or canvas is gone can still be
    // removed.
    if (backdrop && !isKnownTarget(target)) return false;
    LookState look = currentLook();
    const Backdrop* present = Backdrop::find(look.backdrops, target);
    // True means the look is as wanted, so a request that changes nothing succeeds without storing
    // the look again.
    if ((!present && !backdrop) || (present && backdrop && *present == *backdrop)) return true;
    Backdrop::setting(look.backdrops, backdrop, target);
    setLook(std::move(look));
    lookChanged(false, true, false);
    return true;
}

}  // namespace lumora
