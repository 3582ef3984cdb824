#pragma once

#include <vector>

#include <QWidget>

#include "ui/stage/MainViewState.h"
#include "ui/kit/WindowEnvironment.h"

class QAbstractButton;
class QButtonGroup;
class QMenu;
class QPushButton;
class QToolButton;

namespace lumora {

class CompactLabel;
class DrawingAidsControls;
class TrussMenu;

// A row of checkable segments, one checked at a time.
class SegmentedPicker : public QWidget {
    Q_OBJECT
public:
    SegmentedPicker(const std::vector<QString>& titles, int width, QWidget* parent = nullptr);
    void setCurrent(int index);
    int current() const;
    QAbstractButton* segment(int index) const;
    QSize sizeHint() const override;

signals:
    void chosen(int index);

private:
    QButtonGroup* group;
    int preferred = 0;
};

// Above the stage: the tool, the aim spread, groups, the library, the camera view and Edit Layout.
class StageToolbar : public QWidget {
    Q_OBJECT
public:
    StageToolbar(const WindowEnvironment& env, MainViewState* state, QWidget* parent = nullptr);

    SegmentedPicker* toolPicker() const { return toolPicker_; }
    SegmentedPicker* viewPicker() const { return viewPicker_; }
    QToolButton* spreadPicker() const { return spread_; }
    CompactLabel* groupsButton() const { return groups_; }
    QMenu* groupsMenu() const { return groupsMenu_; }
    CompactLabel* libraryToggle() const { return library_; }
    CompactLabel* layoutButton() const { return layout_; }
    QAbstractButton* axisToggle(StageAxis axis) const;
    CompactLabel* editingLabel() const { return editingLabel_; }
    // The grid, mirror and their steps while editing the layout; none without a store.
    DrawingAidsControls* drawingAids() const { return aids_; }
    CompactLabel* roomButton() const { return room_; }
    CompactLabel* screensButton() const { return screens_; }
    // "Trusses & Beams": its menu adds, picks and opens the sheet; none without a store.
    CompactLabel* trussesButton() const { return trusses_; }
    TrussMenu* trussMenu() const { return trussMenu_; }
    bool editingTrusses() const { return editingTrusses_; }
    // The stage form shown under "Room & Stage" while it is open; none otherwise.
    QWidget* roomPopover() const { return roomPopover_; }
    void openTrussEditor();
    void openRoomPopover();
    bool editingRoom() const { return editingRoom_; }
    bool editingScreens() const { return editingScreens_; }

    void refresh();

private:
    void rebuildGroups();
    void rebuildSpread();

    WindowEnvironment env;
    MainViewState* state;
    bool updating = false;
    bool editingRoom_ = false;
    bool editingScreens_ = false;
    bool editingTrusses_ = false;
    QWidget* working;
    QWidget* editing;
    SegmentedPicker* toolPicker_;
    QToolButton* spread_;
    CompactLabel* groups_;
    QMenu* groupsMenu_;
    CompactLabel* editingLabel_;
    std::vector<CompactLabel*> axes_;
    DrawingAidsControls* aids_ = nullptr;
    CompactLabel* room_;
    CompactLabel* screens_;
    CompactLabel* trusses_ = nullptr;
    TrussMenu* trussMenu_ = nullptr;
    QWidget* roomPopover_ = nullptr;
    CompactLabel* library_;
    SegmentedPicker* viewPicker_;
    CompactLabel* layout_;
};

}  // namespace lumora
