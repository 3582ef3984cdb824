#pragma once

#include <map>
#include <optional>
#include <vector>

#include <QString>
#include <QUuid>

#include "engine/ScreenColorSource.h"
#include "model/rig/PatchedFixture.h"
#include "model/screens/ScreenLayout.h"

namespace lumora {

// The one sentence under "Take colour from the screen": where the selected lights' colour comes
// from now, given the engine's readings by fixture and whether the screens app is connected.
QString screenColorStatus(const std::vector<PatchedFixture>& selected, const std::vector<ScreenCanvas>& canvases,
                          const std::map<QUuid, ScreenColorReading>& readings, bool screensConnected);

}  // namespace lumora
