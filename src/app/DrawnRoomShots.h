#pragma once

#include <functional>

#include <QString>

#include "model/geometry/Stage.h"

namespace lumora {

class ShowStore;

// The run's stage given a drawn room and deck, pictured in the three camera modes, the room wizard
// at each of its steps, the room and stage form and the trusses sheet. The drawn stage stays in the
// show; returns the stage as it was before, for the groups that follow to put back.
Stage shootDrawnRoom(ShowStore& store, const QString& folder, const std::function<void(const QString& prefix)>& stageModes);

}  // namespace lumora
