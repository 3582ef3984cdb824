#pragma once

#include <QWidget>

#include "ui/stage/view/DrawingAids.h"

class QMenu;
class QToolButton;

namespace lumora {

class CompactLabel;
class SettingsStore;

// The drawing aids' toggles (Grid, Angle, Mirror) and their menu of steps and mirror line, written
// straight to the settings, so every holder of the aids sees a change at once.
class DrawingAidsControls : public QWidget {
    Q_OBJECT
public:
    // `angle`: the angle toggle and the outline wording of the mirror help (the room editor);
    // `compact`: the toggles show their symbols only.
    DrawingAidsControls(SettingsStore& settings, bool angle, bool compact, QWidget* parent = nullptr);

    CompactLabel* gridToggle() const { return grid_; }
    CompactLabel* angleToggle() const { return angle_; }  // none without `angle`
    CompactLabel* mirrorToggle() const { return mirror_; }
    QToolButton* optionsButton() const { return options_; }
    QMenu* optionsMenu() const { return menu_; }

    void refresh();

private:
    void rebuildMenu();

    SettingsStore& settings;
    DrawingAidsSettings aids;
    bool angleShown;
    bool updating = false;
    CompactLabel* grid_;
    CompactLabel* angle_ = nullptr;
    CompactLabel* mirror_;
    QToolButton* options_;
    QMenu* menu_;
};

}  // namespace lumora
