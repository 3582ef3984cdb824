#pragma once

#include <optional>
#include <vector>

#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QWidget>

#include "model/look/Atmosphere.h"

class QButtonGroup;
class QDoubleSpinBox;
class QLabel;
class QSlider;
class QTimer;

namespace lumora {

class ShowStore;
struct PatchedFixture;

// The burst period stepper, shown as "1 min 30 s".
class BurstPeriodBox : public QSpinBox {
    Q_OBJECT
public:
    using QSpinBox::QSpinBox;

protected:
    QString textFromValue(int value) const override;
};

// The auto-off stepper, shown as "Turns itself off after 2.5 hours".
class AutoOffBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit AutoOffBox(QWidget* parent);
    QString textFromValue(double value) const override;
};

// One hazer's card: number, name, model, a haze fader and, with a fan channel, a fan fader.
class HazerCard : public QWidget {
    Q_OBJECT
public:
    HazerCard(ShowStore& store, const PatchedFixture& hazer, QWidget* parent);
    QSlider* hazeSlider() const { return haze_; }
    QSlider* fanSlider() const { return fan_; }
    QLabel* disabledLabel() const { return disabled_; }
    void refresh();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ShowStore& store;
    QUuid id;
    QSlider* haze_;
    QLabel* hazeText_;
    QSlider* fan_ = nullptr;
    QLabel* fanText_ = nullptr;
    QLabel* disabled_ = nullptr;
};

// The haze: standard levels, nonstop or in bursts, each hazer's levels and the auto-off. While
// the console is locked only Off works. The status, mode and countdown follow the haze run once
// a second.
class HazePanel : public QWidget {
    Q_OBJECT
public:
    explicit HazePanel(ShowStore& store, QWidget* parent = nullptr);

    QPushButton* presetButton(HazePreset preset) const { return presets_[size_t(preset)]; }
    QPushButton* modeButton(HazeMode mode) const;
    QSpinBox* burstLength() const { return run_; }
    BurstPeriodBox* burstPeriod() const { return every_; }
    AutoOffBox* autoOff() const { return autoOff_; }
    QLabel* statusLabel() const { return status_; }
    QLabel* countdownLabel() const { return countdown_; }
    QLabel* noteLabel() const { return note_; }
    const std::vector<HazerCard*>& cards() const { return cards_; }

    // The settings and the lock; rebuilds the cards when the hazers change.
    void refresh();
    // The status line, the mode and the countdown from the haze run now; the timer's tick.
    void refreshStatus();

private:
    ShowStore& store;
    std::vector<QPushButton*> presets_;
    QButtonGroup* modes_;
    QWidget* controls_;
    QSpinBox* run_;
    BurstPeriodBox* every_;
    AutoOffBox* autoOff_;
    QLabel* status_;
    QLabel* countdown_;
    QLabel* note_;
    QWidget* cardsBox_;
    std::vector<HazerCard*> cards_;
    std::vector<QUuid> cardIDs_;
    QTimer* timer_;
};

// The top bar's haze button, shown only with hazers in the rig: "Off", "Interval", "Haze 55%".
class HazeButton : public QPushButton {
    Q_OBJECT
public:
    explicit HazeButton(ShowStore& store, QWidget* parent = nullptr);
    void refresh();
    HazePanel* openPanel();
    HazePanel* panel() const { return panel_; }
    bool running() const { return running_; }

private:
    void showFace(const QString& text, bool running);

    ShowStore& store;
    bool running_ = false;
    std::optional<QString> face_;  // the text and state last applied, so an unchanged second costs no repaint
    QPointer<HazePanel> panel_;  // goes with its popover
    QTimer* timer_;
};

}  // namespace lumora
