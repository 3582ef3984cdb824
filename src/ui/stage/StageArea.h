#pragma once

#include <memory>

#include <QPointer>
#include <QWidget>

#include "ui/media/MediaDrawerView.h"
#include "ui/stage/MainViewState.h"
#include "ui/kit/WindowEnvironment.h"

namespace lumora {

class MediaDrawerView;

class BlindBanner;
class LookChangeBanner;
class LookNoticeBanner;
class DMXMonitorView;
class EmptyRig;
class SegmentedPicker;
class StageInteraction;
class StageToolbar;
class UndoRegistrar;

// The stage's stack: the stage picture (an empty area until the stage view is given), the empty-rig
// card, the banner stack (Blind, the look change, the look notice, 8 apart, 10 below the top), the
// Blind frame and, while locked, the view picker in the top-right corner.
class StageStack : public QWidget {
    Q_OBJECT
public:
    StageStack(const WindowEnvironment& env, MainViewState* state, QWidget* parent = nullptr);
    // The stage picture of the stage view's own part; until then the area stays empty.
    void setStageView(QWidget* view);

    EmptyRig* emptyRig() const { return emptyRig_; }
    BlindBanner* blindBanner() const { return blind_; }
    LookChangeBanner* lookChangeBanner() const { return changes_; }
    LookNoticeBanner* lookNotice() const { return notice_; }
    QWidget* bannerStack() const { return banners_; }
    SegmentedPicker* lockedViewPicker() const { return lockedView_; }
    bool showsBlindFrame() const;
    void refresh();

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void place();

    WindowEnvironment env;
    MainViewState* state;
    QWidget* stage_ = nullptr;
    EmptyRig* emptyRig_;
    QWidget* banners_;
    BlindBanner* blind_;
    LookChangeBanner* changes_ = nullptr;
    LookNoticeBanner* notice_ = nullptr;
    SegmentedPicker* lockedView_;
    QWidget* frame_;
};

// The middle column of the main window: toolbar, stage stack, DMX monitor strip, media drawer.
class StageArea : public QWidget {
    Q_OBJECT
public:
    StageArea(const WindowEnvironment& env, MainViewState* state, QWidget* parent = nullptr);

    StageToolbar* toolbar() const { return toolbar_; }
    StageStack* stack() const { return stack_; }
    // The stage's pointer handling; none without a store.
    StageInteraction* interaction() const { return interaction_; }
    // The window's undo history, which the stage's drags join.
    void setUndo(std::shared_ptr<UndoRegistrar> undo);
    QWidget* monitorStrip() const { return monitorStrip_; }
    DMXMonitorView* monitor() const { return monitor_; }
    // The media drawer's place, and its view while the drawer is open.
    QWidget* drawer() const { return drawer_; }
    MediaDrawerView* drawerView() const { return drawerView_; }
    // Reads the store again.
    void refresh();

signals:
    void drawerChanged(bool shown);

private:
    WindowEnvironment env;
    MainViewState* state;
    StageToolbar* toolbar_;
    StageStack* stack_;
    StageInteraction* interaction_ = nullptr;
    QWidget* monitorStrip_;
    DMXMonitorView* monitor_;
    QWidget* drawer_;
    QPointer<MediaDrawerView> drawerView_;
    bool drawerWasShown = false;
};

}  // namespace lumora
