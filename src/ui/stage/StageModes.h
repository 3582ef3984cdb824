#pragma once

#include <optional>
#include <set>
#include <vector>

#include <QString>

#include "model/geometry/AimGeometry.h"
#include "store/RigRecords.h"

namespace lumora {

class SettingsStore;

// The stage's tool, camera view and drag axes, as the main window owns them and the toolbar shows them.
enum class StageTool { select, aim, move };
enum class CameraMode { front, perspective, top };

namespace StageModes {

struct Choice {
    QString title;
    QString symbol;  // empty: text only
};
Choice tool(StageTool tool);
Choice axis(StageAxis axis);
Choice camera(CameraMode mode);
const std::vector<CameraMode>& cameraModes();
const std::vector<StageAxis>& axes();

// A new camera view resets the drag axes: across and height from the front, across and depth otherwise.
std::set<StageAxis> axesFor(CameraMode mode);
// A toggle click: on adds the axis; off removes it only while another stays on.
std::set<StageAxis> toggled(std::set<StageAxis> axes, StageAxis axis);

// The tool in effect: move while editing the layout; a held aim key swaps Select and Aim in hold mode.
StageTool activeTool(StageTool chosen, bool editingLayout, bool aimKeyToggles, bool aimKeyHeld);
// What the toolbar's picker shows: Aim only for the aim tool.
StageTool pickerTool(StageTool active);
// The aim key as this desktop names it, like the menus do.
QString aimKeyName();
QString toolHelp(bool aimKeyToggles);
QString viewHelp();

// The aim spread as stored under "aimSpread"; anything else reads as together.
inline constexpr const char* kAimSpreadKey = "aimSpread";
QString rawValue(AimSpread spread);
AimSpread aimSpreadFromRaw(const std::optional<QString>& raw);
const std::vector<AimSpread>& aimSpreads();
struct SpreadInfo {
    QString name;
    QString symbol;
    QString description;
};
SpreadInfo spreadInfo(AimSpread spread);
QString spreadHelp(AimSpread spread);
AimSpread readAimSpread(const SettingsStore& settings);
void writeAimSpread(SettingsStore& settings, AimSpread spread);

// The toolbar's help texts, before any keys are added.
QString libraryTitle(bool shown);
QString editLayoutTitle(bool editing);
QString editingLabelHelp();
QString axesHelp();
QString roomHelp();
QString screensHelp();
// "Front (3)": a group's menu entry.
QString groupTitle(const QString& name, qsizetype count);

}  // namespace StageModes
}  // namespace lumora
