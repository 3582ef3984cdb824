/*
 * Setters that do more than store one value and signal it; setting the value already held emits
 * nothing.
 */
#include "ui/stage/MainViewState.h"

namespace lumora {

void MainViewState::setEditingLayout(bool on) {
    if (on == editingLayout_) return;
    editingLayout_ = on;
    emit editingLayoutChanged(on);
    emit changed();
}

void MainViewState::setCameraMode(CameraMode mode) {
    if (mode == cameraMode_) return;
    cameraMode_ = mode;
    axes_ = StageModes::axesFor(mode);
    emit changed();
}

}  // namespace lumora
