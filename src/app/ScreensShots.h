#pragma once

#include <functional>
#include <optional>

#include <QString>

#include "model/geometry/Stage.h"

namespace lumora {

class ShowStore;

// The screens pictures: the editor on an empty layout and on the video wall, the wall's room
// placement, the wall on the stage with lights set into its columns, a look on the wall with its
// media and clip editors, and the columns angled in. Leaves the video wall and its lights in the
// show. A `saved` stage is put back after the first picture, so the wall stands in the room it was
// made for.
void shootScreens(ShowStore& store, const QString& folder, const std::optional<Stage>& saved);

}  // namespace lumora
