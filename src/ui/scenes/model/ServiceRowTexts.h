#pragma once

#include <optional>
#include <utility>

#include <QString>

#include "model/scenes/SharedSceneList.h"
#include "model/scenes/VazarIcene.h"
#include "store/OrvaneLook.h"

namespace lumora {

class ShowStore;

// The line beside a service row's swatch: what lighting the row brings up, in plain words.
struct ServiceLookSummary {
    QString text;
    bool warn = false;  // nothing comes up: amber
    QString help;
    bool operator==(const ServiceLookSummary&) const = default;
};

namespace ServiceRowTexts {

// A sub-scene row: its changes, and the controller's part of its name when there is one.
ServiceLookSummary subSceneSummary(const VazarIcene* sub, const SharedScene* controllerScene);
// A scene row, by the look that answers it.
ServiceLookSummary sceneSummary(const ShowStore& store, const SharedScene& scene, const OrvaneLook& look);
// For an own look: which of the controller's parts have a sub-scene here; empty without parts.
QString partsNote(const ShowStore& store, const SharedScene& scene, const VazarIcene& own);
// The next row's line: "Up next · ~5:00 · …"; the planned length is left out when unknown.
QString upNextText(const QString& summary, const std::optional<std::pair<double, bool>>& planned);

}  // namespace ServiceRowTexts
}  // namespace lumora
