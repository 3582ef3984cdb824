#pragma once

#include <optional>

#include <QString>

#include "ui/stage/StageModes.h"
#include "ui/stage/view/StageView.h"

namespace lumora {

class ShowStore;

// The stage as the operator sees it, 1100 × 650, in `mode` with `tool` in hand.
void writeStageShot(ShowStore& store, const QString& folder, const QString& name, StageCamera::Mode mode,
                    StageDrawTool tool = StageDrawTool::select, std::optional<View3D> walker = std::nullopt);

// The whole main window, 1440 × 900, with the default keys and no paired controller.
void writeWindowShot(ShowStore& store, const QString& folder, const QString& name, bool editingLayout = false);

}  // namespace lumora
