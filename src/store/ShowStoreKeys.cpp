/*
 * Carries out keyboard actions by their id: the id is looked up in a table and a switch runs the
 * matching store call. The returned bool says whether the key was used, so an unknown id, a
 * deselect with nothing selected or a turn with no truss picked gives false. Turning a truss reads
 * its step and mirror from the settings store at each press.
 */
#include <cmath>
#include <mutex>

#include "dmx/UptimeClock.h"
#include "engine/LightingEngine.h"
#include "model/show/SettingsStore.h"
#include "store/ShowStore.h"

namespace lumora {

namespace {

enum class KeyAction {
    tapTempo, blackout, selectAll, clearSelection, find, libraryDrawer, lock,
    stageDeselect, stageNext, stagePrevious, stageAddNext, stageAddPrevious, turnTrussLeft, turnTrussRight,
};

// The actions the store carries out; the others (busking, paste, layout, walking, room drawing)
// belong to the windows and are never handled here.
std::optional<KeyAction> storeKeyAction(const QString& id) {
    // Built once, on the first call; a new action needs an entry here and a case in
    // performShortcut.
    static const std::map<QString, KeyAction> byID{
        {QStringLiteral("vazari.tapTempo"), KeyAction::tapTempo},
        {QStringLiteral("vazari.blackout"), KeyAction::blackout},
        {QStringLiteral("vazari.selectAll"), KeyAction::selectAll},
        {QStringLiteral("vazari.clearSelection"), KeyAction::clearSelection},
        {QStringLiteral("edit.find"), KeyAction::find},
        {QStringLiteral("view.libraryDrawer"), KeyAction::libraryDrawer},
        {QStringLiteral("window.lock"), KeyAction::lock},
        {QStringLiteral("stage.clearSelection"), KeyAction::stageDeselect},
        {QStringLiteral("stage.next"), KeyAction::stageNext},
        {QStringLiteral("stage.previous"), KeyAction::stagePrevious},
        {QStringLiteral("stage.addNext"), KeyAction::stageAddNext},
        {QStringLiteral("stage.addPrevious"), KeyAction::stageAddPrevious},
        {QStringLiteral("stage.turnTrussLeft"), KeyAction::turnTrussLeft},
        {QStringLiteral("stage.turnTrussRight"), KeyAction::turnTrussRight},
    };
    const auto it = byID.find(id);
    if (it == byID.end()) return std::nullopt;
    return it->second;
}

// Stands in when the stored step is missing, not a number or not above zero.
constexpr double defaultAngleStep = 15;

}  // namespace

bool ShowStore::performShortcut(const QString& actionID) {
    const std::optional<KeyAction> action = storeKeyAction(actionID);
    if (!action) return false;
    switch (*action) {
    case KeyAction::tapTempo: {
        // Read before taking the lock, so waiting for the engine does not make the tap count as
        // later.
        const double now = uptime_->uptime();
        std::lock_guard guard(engine_->lock);
        engine_->clock.tap(now);
        return true;
    }
    case KeyAction::blackout:
        setBlackout(!blackout_);
        return true;
    case KeyAction::selectAll:
        selectAll();
        return true;
    case KeyAction::clearSelection:
        clearStageSelection();
        return true;
    case KeyAction::find:
        drawer_.openForSearch();
        return true;
    case KeyAction::libraryDrawer:
        drawer_.toggle();
        return true;
    case KeyAction::lock:
        setLocked(!locked_);
        return true;
    case KeyAction::stageDeselect:
        // Tests the same three things clearStageSelection clears. With none set the key is
        // reported as unused, while clearSelection above returns true either way.
        if (selection_.empty() && !screenSelected_ && !pickedTruss_) return false;
        clearStageSelection();
        return true;
    case KeyAction::stageNext:
        stepSelection(1, false);
        return true;
    case KeyAction::stagePrevious:
        stepSelection(-1, false);
        return true;
    case KeyAction::stageAddNext:
        stepSelection(1, true);
        return true;
    case KeyAction::stageAddPrevious:
        stepSelection(-1, true);
        return true;
    case KeyAction::turnTrussLeft:
        return turnPickedTruss(true);
    case KeyAction::turnTrussRight:
        return turnPickedTruss(false);
    }
    // Reached only by a value outside the enum, as each case returns.
    return false;
}

void ShowStore::clearStageSelection() {
    setSelection({});
    setScreenSelected(false);
    setPickedTruss(std::nullopt);
}

bool ShowStore::turnPickedTruss(bool left) {
    if (!pickedTruss_) return false;
    const Truss* truss = nullptr;
    for (const Truss& t : show().trusses)
        if (t.id == *pickedTruss_) {
            truss = &t;
            break;
        }
    // Covers a picked truss that is no longer in the show and one without a plan angle.
    if (!truss || !truss->planAngle()) return false;

    bool ok = false;
    double step = settings_->value(QStringLiteral("drawingAngleStep")).toDouble(&ok);
    // Zero, negative and infinite steps fall back too: 0 would turn nothing, and a negative step
    // would swap left and right.
    if (!ok || !std::isfinite(step) || !(step > 0)) step = defaultAngleStep;
    std::optional<MirrorLine> mirror;
    if (settings_->value(QStringLiteral("drawingMirror")).toBool()) {
        const QString axis = settings_->value(QStringLiteral("drawingMirrorAxis")).toString();
        // An unknown axis name falls back to the centre line.
        mirror = MirrorLine{MirrorLine::axisFromRaw(axis).value_or(MirrorLine::Axis::centerLine), 0};
    }
    const QUuid id = truss->id;
    // Left is the positive direction: with a step of 15, left passes 15 and right passes -15.
    return turnTruss(id, left ? step : -step, mirror);
}

}  // namespace lumora
