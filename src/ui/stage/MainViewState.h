#pragma once

#include <set>
#include <utility>

#include <QObject>

#include "ui/stage/StageModes.h"

namespace lumora {

// The little state the main window's parts share: the stage tool, Edit Layout, the camera view,
// the drag axes and which of the window's extras are open. Not saved: a new window starts afresh.
class MainViewState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    StageTool tool() const { return tool_; }
    bool editingLayout() const { return editingLayout_; }
    CameraMode cameraMode() const { return cameraMode_; }
    const std::set<StageAxis>& axes() const { return axes_; }
    bool aimKeyToggles() const { return aimKeyToggles_; }
    bool aimKeyHeld() const { return aimKeyHeld_; }
    bool showPatch() const { return showPatch_; }
    bool showMonitor() const { return showMonitor_; }
    StageTool activeTool() const {
        return StageModes::activeTool(tool_, editingLayout_, aimKeyToggles_, aimKeyHeld_);
    }

    void setTool(StageTool tool) { set(tool_, tool); }
    void setEditingLayout(bool on);
    // A new view replaces the drag axes with its own pair.
    void setCameraMode(CameraMode mode);
    void setAxes(std::set<StageAxis> axes) { set(axes_, std::move(axes)); }
    void setAimKeyToggles(bool toggles) { set(aimKeyToggles_, toggles); }
    void setAimKeyHeld(bool held) { set(aimKeyHeld_, held); }
    void setShowPatch(bool shown) { set(showPatch_, shown); }
    // The patch window with its add sheet open, as the empty stage asks for it.
    void askAddFixtures() {
        addSheetAsked_ = true;
        if (showPatch_) emit changed();
        else setShowPatch(true);
    }
    // Whether the add sheet was asked for since the last call.
    bool takeAddSheetAsk() { return std::exchange(addSheetAsked_, false); }
    void setShowMonitor(bool shown) { set(showMonitor_, shown); }

signals:
    void changed();
    void editingLayoutChanged(bool on);

private:
    template <class T>
    void set(T& slot, T value) {
        if (slot == value) return;
        slot = std::move(value);
        emit changed();
    }

    StageTool tool_ = StageTool::select;
    bool editingLayout_ = false;
    CameraMode cameraMode_ = CameraMode::front;
    std::set<StageAxis> axes_ = StageModes::axesFor(CameraMode::front);
    bool aimKeyToggles_ = false;
    bool aimKeyHeld_ = false;
    bool showPatch_ = false;
    bool addSheetAsked_ = false;
    bool showMonitor_ = false;
};

}  // namespace lumora
