#pragma once

#include <functional>
#include <optional>

#include <QString>

#include "model/rig/FixtureGroup.h"
#include "model/screens/Backdrop.h"

namespace lumora {

class ShowStore;

// A look on the video wall: a gradient following the washes, edge columns pulsing on the beat and
// the wall's lights taking their colour from the screen; then a picture of our own imported and put
// on the wall, with the cropped picture and the clip editors after it. Leaves that look in the show.
void shootScreensLook(ShowStore& store, const QString& folder);

// The wall's gradient on `target`, and a pulsing deep blue on every edge column of the canvas "wall".
void setWallLookBackdrops(ShowStore& store, const BackdropTarget& target, const std::optional<FixtureGroup>& group);

// The inspector's Screens card opened on `initial`, in a scroll view 340 wide on the panel colour.
void writeScreensCard(ShowStore& store, const QString& folder, const QString& name, const BackdropTarget& initial,
                      double height);
// The inspector's Media card, padded 12 on the panel colour and 340 wide; with its search open on
// `searchOn` (the search's own screen when set), and then in a scroll view that shows its bar.
void writeMediaCard(ShowStore& store, const QString& folder, const QString& name, double height,
                    const std::optional<BackdropTarget>& searchOn = std::nullopt);

// A sunrise over dark hills as a PNG file; the path when it was written.
std::optional<QString> writeSunrisePicture(const QString& path, int width, int height);

}  // namespace lumora
