#pragma once

#include <map>

#include <QAbstractButton>
#include <QWidget>

#include "ui/main/TopBarTexts.h"
#include "ui/kit/WindowEnvironment.h"

class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QSlider;

namespace lumora {

class OutputPill;

// The Blackout button: its own face, red while the output is dark.
class BlackoutButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit BlackoutButton(QWidget* parent = nullptr);
    void setOn(bool on);
    bool isOn() const { return on_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool on_ = false;
};

// The strip across the top of the main window: the controls that act on the whole show. Every
// control acts through the store; the bar keeps no state of its own besides the window's two flags.
class TopBar : public QWidget {
    Q_OBJECT
public:
    explicit TopBar(const WindowEnvironment& env, QWidget* parent = nullptr);

    // The main window's flag: the DMX monitor strip is shown (the button is tinted while it is).
    void setShowMonitor(bool shown);
    bool showMonitor() const { return showMonitor_; }

    // Views of other parts of the console placed in their slots (screens pill, house, haze).
    void setHostedView(TopBarTexts::Item item, QWidget* view);
    QWidget* item(TopBarTexts::Item item) const;
    // The items in the row now, left to right.
    std::vector<TopBarTexts::Item> shownItems() const;

    // The Blackout button's context menu as it would open now (empty while locked).
    std::unique_ptr<QMenu> blackoutMenu();
    void learnBlackoutTrigger();
    void toggleLock();

    QPushButton* blindButton() const { return blind_; }
    BlackoutButton* blackoutButton() const { return blackout_; }
    QPushButton* lockButton() const { return lock_; }
    QPushButton* monitorButton() const { return monitor_; }
    QPushButton* fixturesButton() const { return fixtures_; }
    QPushButton* settingsButton() const { return settings_; }
    QSlider* liveFadeSlider() const { return fadeSlider_; }
    QLabel* liveFadeText() const { return fadeText_; }
    QSlider* grandMasterSlider() const { return gmSlider_; }
    QLabel* grandMasterText() const { return gmText_; }
    OutputPill* outputPill() const { return output_; }

    // Slider travel in steps; positions are steps / kSliderSteps.
    static constexpr int kSliderSteps = 1000;

signals:
    void monitorToggled(bool shown);
    void patchRequested();

private:
    void refresh();
    void refreshLayout();
    void showBlindLook(bool on);
    void showMonitorLook(bool shown);

    WindowEnvironment env;
    bool showMonitor_ = false;
    bool updating = false;
    std::map<TopBarTexts::Item, QWidget*> items;
    QHBoxLayout* row;
    QLabel* fadeSymbol_;
    QSlider* fadeSlider_;
    QLabel* fadeText_;
    QSlider* gmSlider_;
    QLabel* gmText_;
    QPushButton* blind_;
    BlackoutButton* blackout_;
    QPushButton* monitor_;
    QPushButton* fixtures_;
    QPushButton* lock_;
    QPushButton* settings_;
    OutputPill* output_;
};

}  // namespace lumora
