#pragma once

#include <functional>

#include <QWidget>

#include "dmx/DMXOutput.h"
#include "model/show/OutputSettings.h"

class QAbstractButton;
class QTimer;

namespace lumora {

class StatusPill;
class OutputSwitch;

// The DMX output switch of the top bar, with the other-source and node pills beside it.
class OutputPill : public QWidget {
    Q_OBJECT
public:
    // What the pill shows: the show's output settings, the last frame's output status, the lock.
    struct State {
        OutputSettings output;
        DMXOutput::Status status;
        bool locked = false;
        bool operator==(const State&) const = default;
    };

    explicit OutputPill(QWidget* parent = nullptr);

    // Read again every 0.5 s while shown: the engine's frame is not observable.
    void setSource(std::function<State()> source);
    void setState(const State& state);
    const State& state() const { return state_; }
    // Called with a copy of the output settings whose `enabled` changed.
    std::function<void(const OutputSettings&)> setOutputSettings;
    // Asks before sending starts; true means "Send DMX". The default shows a message box.
    std::function<bool(const QString& title, const QString& message)> confirm;

    // Reads the source once, as the timer does.
    void refresh();
    // A click on the switch.
    void toggleOutput();

    QAbstractButton* switchButton() const;
    StatusPill* conflictsPill() const { return conflicts_; }
    StatusPill* nodesPill() const { return nodes_; }

protected:
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void apply();

    State state_;
    QString widthFor_;  // the protocol word the switch's width was measured for
    std::function<State()> source_;
    OutputSwitch* switch_;
    StatusPill* conflicts_;
    StatusPill* nodes_;
    QTimer* timer_;
};

}  // namespace lumora
