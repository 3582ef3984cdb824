/*
 * Gathers what the screens app needs from the show and hands it to the store's sender, and passes
 * media work on to an importer. A full push goes through every step in turn: engine looks, layout,
 * look with tempo, then sample points. A look change uses the same `sendLook` by itself, so both
 * paths build their output in `screenOutput`. With no sink the senders here do nothing, and the
 * importer is the one thing kept between calls.
 */
#include "screens/ScreensShowMedia.h"

#include "screens/ScreenLookBuilder.h"
#include "store/ShowStore.h"

namespace lumora {

void ScreensShowMedia::pushScreens(ShowStore& store) {
    store.pushEngineLooks();
    if (store.screenSender().hasSink()) store.screenSender().sendLayout(store.show().screens);
    sendLook(store, 0);
    sendSamplePoints(store);
}

void ScreensShowMedia::sendLook(ShowStore& store, double fade) {
    ScreenSender& sender = store.screenSender();
    if (!sender.hasSink()) return;
    // Built only after the sink check, so resolving backdrops and layers costs nothing while no
    // sink is set.
    ScreenLookOutput output = screenOutput(store, fade);
    sender.sendLook(output.look);
    sender.sendTempo(output.tempo);
}

void ScreensShowMedia::sendSamplePoints(ShowStore& store) {
    ScreenSender& sender = store.screenSender();
    if (!sender.hasSink()) return;
    const ShowFile& show = store.show();
    sender.sendSamples(ScreenLookBuilder::samplePoints(show.screens.canvases, show.fixtures, show.profiles));
}

void ScreensShowMedia::importFile(const QString& source, const QString& mediaFolder, std::function<void(Imported)> done) {
    if (importer) importer->importFile(source, mediaFolder, std::move(done));
    else ShowMediaService::importFile(source, mediaFolder, std::move(done));
}

void ScreensShowMedia::probeNewVersion(const QString& localCopy, const MediaItem& item, const QString& newHash,
                                       const QString& thumbnail, std::function<void(NewVersion)> done) {
    if (importer) importer->probeNewVersion(localCopy, item, newHash, thumbnail, std::move(done));
    else ShowMediaService::probeNewVersion(localCopy, item, newHash, thumbnail, std::move(done));
}

ScreenLookOutput ScreensShowMedia::screenOutput(const ShowStore& store, double fade) const {
    ScreenLookOutput out;
    out.tempo = store.screenTempo();
    const ShowFile& show = store.show();
    out.look.source = ScreenSource::lumora;
    out.look.name = store.lookName();
    // Layers and idle both read this one resolved copy, so they agree on the backdrops within one
    // look.
    const LookState live = store.resolveFollowingBackdrops(show.live);
    const ScreenMediaLookup media(show);
    out.look.layers = ScreenLookBuilder::look(live.backdrops, show.screens.canvases, &media);
    out.look.idle = ScreenLookBuilder::idle(show.screens.outputs, live.backdrops);
    // A negative fade becomes 0, and so does NaN, because it fails the comparison: -1 gives 0,
    // while 2.5 stays 2.5.
    out.look.fade = fade >= 0 ? fade : 0;
    return out;
}

}  // namespace lumora
