/*
 * Turns the stage's modes into what the toolbar shows and into the outcome of a click: titles,
 * icon names, help texts and small rules for tools and drag axes. The functions keep no state
 * beyond constant lists, so callers pass the current state in and store the result themselves. The
 * lists also set the order of the toolbar's segments, toggles and menu entries. Reading and
 * writing the stored aim spread is handed on to the settings functions.
 */
#include "ui/stage/StageModes.h"

#include "keys/KeyModifiers.h"
#include "model/show/SettingsStore.h"

namespace lumora {

// Searches the modifier table for the command modifier's row, so the texts built here follow the
// table's name for it. Without such a row the result is empty and the Aim title ends in a bare
// space.
QString StageModes::aimKeyName() {
    for (const ModifierRow& row : modifierTable())
        if (row.modifier == KeyModifiers::command()) return QString::fromLatin1(row.name);
    return {};
}

// Move leaves the switch and takes the final return, which gives the function a value on each
// path. Its symbol is empty, so it shows as text only.
StageModes::Choice StageModes::tool(StageTool tool) {
    switch (tool) {
    case StageTool::select: return {QStringLiteral("Select"), QStringLiteral("cursorarrow")};
    case StageTool::aim: return {QStringLiteral("Aim ") + aimKeyName(), QStringLiteral("scope")};
    case StageTool::move: break;
    }
    return {QStringLiteral("Move"), {}};
}

StageModes::Choice StageModes::axis(StageAxis axis) {
    switch (axis) {
    case StageAxis::across: return {QStringLiteral("Across"), QStringLiteral("arrow.left.and.right")};
    case StageAxis::height: return {QStringLiteral("Height"), QStringLiteral("arrow.up.and.down")};
    case StageAxis::depth: break;
    }
    return {QStringLiteral("Depth"), QStringLiteral("arrow.up.left.and.arrow.down.right")};
}

StageModes::Choice StageModes::camera(CameraMode mode) {
    switch (mode) {
    case CameraMode::front: return {QStringLiteral("Front"), {}};
    case CameraMode::perspective: return {QStringLiteral("3D"), {}};
    case CameraMode::top: break;
    }
    return {QStringLiteral("Top"), {}};
}

// A position here is also a segment number in the toolbar's view picker: clicking segment 1 sets
// cameraModes()[1], perspective. Reordering the list therefore reorders the picker too.
const std::vector<CameraMode>& StageModes::cameraModes() {
    static const std::vector<CameraMode> all{CameraMode::front, CameraMode::perspective, CameraMode::top};
    return all;
}

// The toolbar adds its toggles in this order but finds them by the enum's numeric value, so each
// axis must sit at the position equal to its value.
const std::vector<StageAxis>& StageModes::axes() {
    static const std::vector<StageAxis> all{StageAxis::across, StageAxis::height, StageAxis::depth};
    return all;
}

std::set<StageAxis> StageModes::axesFor(CameraMode mode) {
    if (mode == CameraMode::front) return {StageAxis::across, StageAxis::height};
    return {StageAxis::across, StageAxis::depth};
}

// Works on its own copy of the set. From {across, height}, toggling height leaves {across};
// toggling across then changes nothing, since a drag needs an axis to move along.
std::set<StageAxis> StageModes::toggled(std::set<StageAxis> axes, StageAxis axis) {
    if (!axes.contains(axis))
        axes.insert(axis);
    else if (axes.size() >= 2)
        axes.erase(axis);
    return axes;
}

// Layout editing is tested first, so it wins over the key. In hold mode a held key turns a chosen
// Aim into Select and any other choice into Aim. In toggle mode the held key is ignored here and
// the chosen tool stands.
StageTool StageModes::activeTool(StageTool chosen, bool editingLayout, bool aimKeyToggles, bool aimKeyHeld) {
    if (editingLayout) return StageTool::move;
    if (!aimKeyToggles && aimKeyHeld) return chosen == StageTool::aim ? StageTool::select : StageTool::aim;
    return chosen;
}

StageTool StageModes::pickerTool(StageTool active) { return active == StageTool::aim ? StageTool::aim : StageTool::select; }

QString StageModes::toolHelp(bool aimKeyToggles) {
    const QString start = QStringLiteral(
        "Select picks fixtures; Aim points the selected ones where you click, or follows a drag. ");
    const QString key = aimKeyName();
    if (aimKeyToggles) return start + QStringLiteral("Tap %1 to switch.").arg(key);
    // One arg() call fills both %1 markers, as it replaces each occurrence of the lowest-numbered
    // marker.
    return start + QStringLiteral("Hold %1 to aim, let go to select. (Settings ▸ Stage can make %1 a toggle.)").arg(key);
}

QString StageModes::viewHelp() {
    return QStringLiteral(
        "Front: from the house. 3D: follow the walker round the room — WASD to move, Q and E up and down, "
        "right-drag to look, the wheel for the lens. Top: a plot, for placing fixtures.");
}

// The qualifier is needed: inside this function the bare name would look up the function itself.
QString StageModes::rawValue(AimSpread spread) { return lumora::rawValue(spread); }

// Two cases end at the same default: no stored value at all, and a stored text that
// aimSpreadFromRawValue doesn't recognise.
AimSpread StageModes::aimSpreadFromRaw(const std::optional<QString>& raw) {
    return raw ? aimSpreadFromRawValue(*raw).value_or(AimSpread::together) : AimSpread::together;
}

const std::vector<AimSpread>& StageModes::aimSpreads() {
    static const std::vector<AimSpread> all{AimSpread::together, AimSpread::spaced, AimSpread::mirrorLeftRight,
                                            AimSpread::mirrorFrontBack};
    return all;
}

StageModes::SpreadInfo StageModes::spreadInfo(AimSpread spread) {
    switch (spread) {
    case AimSpread::together:
        return {QStringLiteral("Same spot"), QStringLiteral("scope"),
                QStringLiteral("Every selected beam goes to the spot you click.")};
    case AimSpread::spaced:
        return {QStringLiteral("Keep spacing"), QStringLiteral("arrow.left.and.right.square"),
                QStringLiteral("The first one you selected goes to the spot; the rest keep their distance from it, as "
                               "they hang.")};
    case AimSpread::mirrorLeftRight:
        return {QStringLiteral("Mirror left ↔ right"),
                QStringLiteral("arrow.left.and.right.righttriangle.left.righttriangle.right"),
                QStringLiteral("The first one you selected goes to the spot, the rest on its side keep their distance, "
                               "and the other side of the center line does the mirror image.")};
    case AimSpread::mirrorFrontBack: break;
    }
    return {QStringLiteral("Mirror front ↔ back"),
            QStringLiteral("arrow.up.and.down.righttriangle.up.righttriangle.down"),
            QStringLiteral("The first one you selected goes to the spot, the rest on its side keep their distance, and "
                           "the other side of center stage, front to back, does the mirror image.")};
}

QString StageModes::spreadHelp(AimSpread spread) {
    const SpreadInfo info = spreadInfo(spread);
    return QStringLiteral("Aiming several at once: ") + info.name + QStringLiteral(". ") + info.description;
}

AimSpread StageModes::readAimSpread(const SettingsStore& settings) { return currentAimSpread(settings); }

void StageModes::writeAimSpread(SettingsStore& settings, AimSpread spread) { setAimSpread(settings, spread); }

QString StageModes::libraryTitle(bool shown) {
    return shown ? QStringLiteral("Hide the media library")
                 : QStringLiteral("Show the media library along the bottom: the show's pictures and videos, and the "
                                  "media folders");
}

QString StageModes::editLayoutTitle(bool editing) {
    return editing ? QStringLiteral("Finish editing the layout")
                   : QStringLiteral("Place fixtures, trusses, beams and screens, and shape the room and stage");
}

QString StageModes::editingLabelHelp() {
    return QStringLiteral(
        "Drag fixtures (they snap onto trusses and beams), trusses and beams (their fixtures come along) or screens (a "
        "column placed on its own moves alone), along the axes that are on. Click a truss or beam to name and size it; "
        "right-click a fixture to mount it on one. Grid snaps what's dragged to the grid; Mirror moves each one's twin "
        "on the other side.");
}

QString StageModes::axesHelp() {
    return QStringLiteral(
        "What dragging moves along. One axis on: only that way. Hold Shift while dragging to lock to the axis you're "
        "moving most.");
}

QString StageModes::roomHelp() { return QStringLiteral("The room's size, and the stage's size and shape"); }

QString StageModes::screensHelp() {
    return QStringLiteral(
        "The screens: canvases and their areas, where they hang, and the outputs and inputs Vistrel uses");
}

// Joined piece by piece rather than through arg(), so a group name that happens to contain "%1"
// comes out unchanged.
QString StageModes::groupTitle(const QString& name, qsizetype count) {
    return name + QStringLiteral(" (") + QString::number(qlonglong(count)) + QStringLiteral(")");
}

}  // namespace lumora
