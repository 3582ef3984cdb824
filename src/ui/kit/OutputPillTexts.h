#pragma once

#include <vector>

#include <QString>

#include "dmx/DMXOutput.h"
#include "ui/kit/StatusLevel.h"

namespace lumora {

struct OutputSettings;
struct UniverseRoute;

// What the DMX output pill says, worked out from the show's output settings and the last status.
namespace OutputPillTexts {

enum class State { paused, error, sending };

// "Art-Net + sACN", "Art-Net", "sACN" or "nothing".
QString protocolName(const std::vector<UniverseRoute>& routes);
// The show's setting is looked at first: paused even while an old error stands.
State state(const OutputSettings& output, const DMXOutput::Status& status);
StatusPillFace statusFace(const OutputSettings& output, const DMXOutput::Status& status);
// Every face statusFace gives with these routes: the switch keeps the width of the widest, so it
// stays put as output pauses, sends or fails, and changes only with the protocols.
std::vector<StatusPillFace> statusFaces(const std::vector<UniverseRoute>& routes);
QString helpText(const OutputSettings& output, const DMXOutput::Status& status);

// The other-sources pill, present only with conflicts.
StatusPillFace conflictsFace(int count);
QString conflictsHelp(const std::vector<QString>& conflicts);
// The nodes pill, present only with nodes.
StatusPillFace nodesFace(int count);
// "Stage-L 10.0.0.5 → 0:0:1, 1:1:2"
QString nodeLine(const ArtNet::Node& node);
QString nodesHelp(const std::vector<ArtNet::Node>& nodes);

// The start-sending question.
QString confirmTitle();
QString universesPhrase(const std::vector<UniverseRoute>& routes);
QString confirmMessage(const std::vector<UniverseRoute>& routes);
QString confirmButton();

}  // namespace OutputPillTexts
}  // namespace lumora
