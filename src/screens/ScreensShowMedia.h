#pragma once

#include <memory>

#include "model/screens/ScreenLook.h"
#include "screens/ScreenPointsMedia.h"

namespace lumora {

// What one look change gives the screens app.
struct ScreenLookOutput {
    ScreenLook look;
    ScreenTempo tempo;
    bool operator==(const ScreenLookOutput&) const = default;
};

// The store's show-media service with the road to the screens: every look, rig and layout change
// becomes a screens look with its fade, the tempo and the sample points. Imports go to `importer`
// when there is one. Main thread only.
class ScreensShowMedia : public ScreenPointsMedia {
public:
    explicit ScreensShowMedia(std::shared_ptr<ShowMediaService> importer = {}) : importer(std::move(importer)) {}

    void pushScreens(ShowStore& store) override;
    void sendLook(ShowStore& store, double fade) override;
    void sendSamplePoints(ShowStore& store) override;
    void importFile(const QString& source, const QString& mediaFolder, std::function<void(Imported)> done) override;
    void probeNewVersion(const QString& localCopy, const MediaItem& item, const QString& newHash, const QString& thumbnail,
                         std::function<void(NewVersion)> done) override;

    // The live look as the screens app shows it, built from the show and the engine's clock.
    ScreenLookOutput screenOutput(const ShowStore& store, double fade) const;

private:
    std::shared_ptr<ShowMediaService> importer;
};

}  // namespace lumora
