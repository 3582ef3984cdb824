#pragma once

#include <functional>
#include <optional>

#include <QWidget>

#include "engine/BeatClock.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class QMenu;
class QTimer;

namespace lumora {

class BeatDotsView;
class TapButton;

// The live tempo strip: the running BPM (double-click to type one), four beat dots, the clock that
// drives the tempo, and TAP.
class TempoPanel : public QWidget {
    Q_OBJECT
public:
    struct State {
        double beats = 0;
        double bpm = 120;
        BeatClock::Source source = BeatClock::Source::manual;
        std::optional<QString> tapKey;      // label of the tap key, if any
        std::optional<QString> tapTrigger;  // label of the learned MIDI message, if any
        bool operator==(const State&) const = default;
    };

    explicit TempoPanel(QWidget* parent = nullptr);

    // Read while shown, when the beat dots next change and at least ten times a second.
    void setSource(std::function<State()> source);
    void setState(const State& state);
    const State& state() const { return state_; }

    // A typed tempo, already read and within 30 to 300.
    std::function<void(double bpm)> commitTempo;
    std::function<void()> tap;
    std::function<void()> learnTapTrigger;
    std::function<void()> removeTapTrigger;

    bool isEditing() const { return editing_; }
    void beginTyping();
    void commitTyping();
    void cancelTyping();
    void refresh();

    QLabel* bpmLabel() const { return bpm_; }
    QLineEdit* bpmField() const { return field_; }
    QLabel* sourceLabel() const { return source_; }
    QAbstractButton* tapButton() const;
    // The TAP context menu's entries, as they would show now.
    QStringList tapMenuTitles() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void apply();
    void showTapMenu(const QPoint& at);

    State state_;
    std::function<State()> read_;
    bool editing_ = false;
    QLabel* bpm_;
    QLineEdit* field_;
    BeatDotsView* dots_;
    QLabel* source_;
    TapButton* tap_;
    QTimer* timer_;
};

}  // namespace lumora
