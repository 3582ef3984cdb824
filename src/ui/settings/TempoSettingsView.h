#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QWidget>

#include "model/busking/MidiFeedbackOutput.h"
#include "model/busking/MidiTrigger.h"
#include "model/show/BeatSettings.h"
#include "ui/settings/SettingsEnvironment.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace lumora {

// The "Tempo & MIDI" tab: where the tempo comes from, the MIDI triggers and their learning, the
// busking summary, pad feedback per MIDI output and what MIDI input hears.
class TempoSettingsView : public QWidget {
    Q_OBJECT
public:
    explicit TempoSettingsView(SettingsEnvironment env, QWidget* parent = nullptr);

    QCheckBox* followOrvaneSwitch() const { return followOrvane; }
    QCheckBox* midiClockSwitch() const { return midiClock; }
    QCheckBox* programChangesSwitch() const { return programChanges; }
    QLineEdit* bpmField() const { return bpm; }
    QPushButton* buskingButton() const { return busking; }
    // The learn row of a fixed action, and its buttons by title.
    QWidget* learnRow(const MidiTrigger::Action& action) const;
    QPushButton* learnButton(const MidiTrigger::Action& action, const QString& title) const;
    QStringList texts(QWidget* within = nullptr) const;
    QWidget* feedbackSection() const { return feedbackBox; }
    QWidget* midiInSection() const { return midiInBox; }
    void refresh();
    // What comes and goes without the show changing: the MIDI outputs, and MIDI itself starting or
    // stopping. Looked at once a second while shown.
    void lookAtDevices();

private:
    // What the tab shows of the show: every look edit changes the show, and only these redraw it.
    struct ShownPart {
        BeatSettings beat;
        std::vector<MidiTrigger> triggers;
        size_t mappings = 0;
        std::vector<MidiFeedbackOutput> feedback;
        std::vector<std::pair<QUuid, QString>> scenes;
        bool operator==(const ShownPart&) const = default;
    };
    ShownPart shownPart() const;
    void writeSwitch(bool BeatSettings::*field, bool on);
    void commitBpm();
    void refreshTriggers();
    void refreshFeedback();
    void refreshMidiIn();
    QWidget* makeLearnRow(const MidiTrigger::Action& action);
    QWidget* makeFeedbackRow(const QString& destination, bool connected);
    void setFeedbackStyle(MidiFeedbackStyle style, std::optional<bool> exact, const QString& destination);

    SettingsEnvironment env;
    QCheckBox* followOrvane = nullptr;
    QCheckBox* midiClock = nullptr;
    QLineEdit* bpm = nullptr;
    QVBoxLayout* triggers = nullptr;
    QCheckBox* programChanges = nullptr;
    QLabel* buskingSummary = nullptr;
    QPushButton* busking = nullptr;
    QWidget* feedbackBox = nullptr;
    QVBoxLayout* feedback = nullptr;
    QWidget* midiInBox = nullptr;
    QVBoxLayout* midiIn = nullptr;
    std::vector<QString> shownDestinations;
    bool shownMidiRuns = true;
    QTimer* outputsWatch = nullptr;
    ShownPart shown;
};

}  // namespace lumora
