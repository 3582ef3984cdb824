/*
 * Checks the wording and rules of the MIDI text helpers, then drives the tempo and stage settings
 * through their widgets. The tempo tests build a tab over a test window's store, click, type or
 * change the show, and read the result back from the store, the engine's clock or the texts on the
 * tab. Tests about MIDI being unavailable put a fake backend behind a MidiBeatInput that must be
 * started before the tab is built on it. The stage test needs no store: its view reads and writes
 * an in-memory settings object directly.
 */
#include <cmath>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QTemporaryDir>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "UiTestSupport.h"
#include "WindowTestSupport.h"
#include "engine/LightingEngine.h"
#include "midi/FakeMidi.h"
#include "midi/MidiBeatInput.h"
#include "model/geometry/LengthUnit.h"
#include "ui/kit/Snapshot.h"
#include "ui/settings/MidiTexts.h"
#include "ui/settings/StageSettingsView.h"
#include "ui/settings/TempoSettingsView.h"

using namespace lumora;

namespace {

using Action = MidiTrigger::Action;

// A tempo tab on a live store, with the windows it asks for and the changes to the show recorded.
// Its callbacks hold this, so it must stay where it was built.
struct TempoTab {
    explicit TempoTab(MidiBeatInput* midi = nullptr) {
        SettingsEnvironment env;
        env.store = &w.store();
        env.midi = midi;
        env.openWindow = [this](const QString& id) { opened << id; };
        view = std::make_unique<TempoSettingsView>(env);
        view->resize(608, 1400);
        view->show();
        // Connected after the view is built, so changes counts what a test does and not what
        // construction may cause. Other fields of the store are ignored.
        QObject::connect(&w.store(), &ShowStore::fieldChanged, [this](ShowStore::Field f) {
            if (f == ShowStore::Field::show) ++changes;
        });
    }
    ShowStore& store() { return w.store(); }
    // Runs the events queued by the last click or change, so that work put off to the event loop
    // is done before the next check.
    void settle() { QCoreApplication::processEvents(); }

    // Owns the store the view works on. Declared ahead of the view, it is destroyed after it.
    uitest::Window w;
    std::unique_ptr<TempoSettingsView> view;
    QStringList opened;
    int changes = 0;
};

}  // namespace

TEST(MidiTexts, SummariesRowsAndStyles) {
    EXPECT_EQ(midi_texts::buskingSummary(0), "No keys or faders mapped yet.");
    EXPECT_EQ(midi_texts::buskingSummary(1), "One key or fader mapped.");
    EXPECT_EQ(midi_texts::buskingSummary(12), "12 keys and faders mapped.");
    EXPECT_EQ(midi_texts::lastHeard("Note C3 · ch 1", "Tap tempo"), "Note C3 · ch 1 → Tap tempo");

    using Row = midi_texts::FeedbackRowEntry;
    const std::vector<MidiFeedbackOutput> saved{{"APC", MidiFeedbackStyle::apcMiniMK2, true}, {"Pads", MidiFeedbackStyle::generic, false}};
    // Connected outputs come first in their own order, then saved ones that aren't connected.
    // "Pads" is both and still gets one row; "APC" is only saved, so its row says false.
    EXPECT_EQ(midi_texts::feedbackRows({"Pads", "New"}, saved),
              (std::vector<Row>{{"Pads", true}, {"New", true}, {"APC", false}}));
    EXPECT_TRUE(midi_texts::feedbackRows({}, {}).empty());

    using S = MidiFeedbackStyle;
    // Off removes; a new entry starts without exact colours; a style change keeps the saved flag.
    EXPECT_EQ(midi_texts::withFeedbackStyle(saved, S::off, std::nullopt, "APC"), (std::vector<MidiFeedbackOutput>{saved[1]}));
    EXPECT_EQ(midi_texts::withFeedbackStyle(saved, S::launchpadX, std::nullopt, "LP").back(),
              (MidiFeedbackOutput{"LP", S::launchpadX, false}));
    // An empty optional means "leave the exact colours flag alone": "APC" keeps true even under a
    // style it is merely passing through, so switching back gives the saved entry again.
    const auto generic = midi_texts::withFeedbackStyle(saved, S::generic, std::nullopt, "APC");
    EXPECT_EQ(generic[0], (MidiFeedbackOutput{"APC", S::generic, true}));
    EXPECT_EQ(midi_texts::withFeedbackStyle(generic, S::apcMiniMK2, std::nullopt, "APC")[0], saved[0]);
    // A given value replaces the saved flag, here true with false, while the style stays the same.
    EXPECT_EQ(midi_texts::withFeedbackStyle(saved, S::apcMiniMK2, false, "APC")[0], (MidiFeedbackOutput{"APC", S::apcMiniMK2, false}));
    // A file with the same output twice ends with one entry.
    EXPECT_EQ(midi_texts::withFeedbackStyle({saved[0], saved[0]}, S::generic, std::nullopt, "APC").size(), 1u);

    // Typed tempos are held to 30 to 300: 500 becomes 300 and 12 becomes 30. Infinity still has a
    // nearest limit and gives 300, whereas "nan" has none and is refused like a word.
    EXPECT_EQ(midi_texts::manualBpm("500"), 300);
    EXPECT_EQ(midi_texts::manualBpm("12"), 30);
    EXPECT_EQ(midi_texts::manualBpm("128.5"), 128.5);
    EXPECT_EQ(midi_texts::manualBpm("fast"), std::nullopt);
    EXPECT_EQ(midi_texts::manualBpm("nan"), std::nullopt);
    EXPECT_EQ(midi_texts::manualBpm("inf"), 300);
    EXPECT_EQ(midi_texts::bpmText(std::nan("")), "");
    // Six significant digits in the locale's format, so a whole tempo shows no decimals.
    EXPECT_EQ(midi_texts::bpmText(120), QLocale().toString(120.0, 'g', 6));
}

TEST(TempoSettingsView, SwitchesAndManualTempoWriteTheShowAndTheClock) {
    TempoTab tab;
    // On the box itself, where a pointer would click it.
    const auto tick = [](QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); };
    // The switch starts on, so one click turns it off; the program change switch below starts off.
    // The count of 2 then shows that each click changed the show exactly once.
    tick(tab.view->midiClockSwitch());
    EXPECT_FALSE(tab.store().show().beat.followMidiClock);
    tick(tab.view->programChangesSwitch());
    EXPECT_TRUE(tab.store().show().beat.programChangesRecallScenes);
    EXPECT_EQ(tab.changes, 2);

    QLineEdit* field = tab.view->bpmField();
    struct Case {
        const char* typed;
        double stored;
    };
    // The rows depend on their order: "fast" can't be read, so the 128.5 from the row before must
    // remain.
    const Case cases[] = {{"500", 300}, {"12", 30}, {"128.5", 128.5}, {"fast", 128.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        field->setText(c.typed);
        // Return commits the text, as it would for someone typing.
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(tab.store().show().beat.bpm, c.stored);
        // The clock is shared with the engine, so it is read under the engine's lock. The guard
        // ends with each pass, and the next key press is sent without the lock held.
        std::lock_guard guard(tab.store().engine().lock);
        EXPECT_EQ(tab.store().engine().clock.bpm, c.stored);
        // A typed tempo also makes the clock manual, not just its number.
        EXPECT_EQ(tab.store().engine().clock.source, BeatClock::Source::manual);
    }
    // After the refused "fast" the field has gone back to showing the stored tempo.
    EXPECT_EQ(field->text(), QLocale().toString(128.5, 'g', 6));

    QTest::mouseClick(tab.view->buskingButton(), Qt::LeftButton);
    EXPECT_EQ(tab.opened, QStringList{"busking"});
}

TEST(TempoSettingsView, LearnMovesBetweenRowsAndTriggersAreListedAndRemoved) {
    TempoTab tab;
    // Learning for busking is begun first so that the click below has something to end: only one
    // kind of learning may wait for the next message.
    tab.store().startBuskLearning(BuskLearning{});
    QTest::mouseClick(tab.view->learnButton(Action{Action::Tap{}}, "Learn"), Qt::LeftButton);
    tab.settle();
    EXPECT_EQ(tab.store().learning(), Action{Action::Tap{}});
    EXPECT_FALSE(tab.store().buskLearning());
    EXPECT_TRUE(tab.view->texts(tab.view->learnRow(Action{Action::Tap{}})).contains("Press something…"));

    // Pressing Learn on a second row moves the learning there without a cancel in between; the
    // first row's button must then read "Learn" again.
    QTest::mouseClick(tab.view->learnButton(Action{Action::Blackout{}}, "Learn"), Qt::LeftButton);
    tab.settle();
    EXPECT_EQ(tab.store().learning(), Action{Action::Blackout{}});
    EXPECT_NE(tab.view->learnButton(Action{Action::Tap{}}, "Learn"), nullptr);
    // learnButton() finds a button by its row and its label, so asking for "Cancel" also checks
    // that the learning row's button has changed its wording.
    QTest::mouseClick(tab.view->learnButton(Action{Action::Blackout{}}, "Cancel"), Qt::LeftButton);
    tab.settle();
    EXPECT_FALSE(tab.store().learning());

    VazarIcene scene;
    scene.id = QUuid::createUuid();
    scene.name = "Welcome";
    const MidiTrigger tap{QUuid::createUuid(), {MidiMessage::Kind::note, 0, 60}, Action{Action::Tap{}}};
    const MidiTrigger recall{QUuid::createUuid(), {MidiMessage::Kind::programChange, 0, 2}, Action{Action::Scene{scene.id}}};
    // Refers to a scene id that isn't in the show, to bring up the row for a deleted scene.
    const MidiTrigger gone{QUuid::createUuid(), {MidiMessage::Kind::note, 1, 61}, Action{Action::Scene{QUuid::createUuid()}}};
    // The tap trigger sits between the other two, so removing it also shows that the rest keep
    // their order.
    tab.store().changeShow([&](ShowFile& show) {
        show.scenes = {scene};
        show.midiTriggers = {recall, tap, gone};
    });
    const QStringList texts = tab.view->texts();
    EXPECT_TRUE(texts.contains("Recall “Welcome”"));
    EXPECT_TRUE(texts.contains("Recall a deleted scene"));
    EXPECT_TRUE(tab.view->texts(tab.view->learnRow(Action{Action::Tap{}})).contains(tap.message.label()));
    auto* minus = tab.view->learnRow(Action{Action::Tap{}})->findChild<QToolButton*>("removeTrigger");
    ASSERT_NE(minus, nullptr);
    QTest::mouseClick(minus, Qt::LeftButton);
    tab.settle();
    EXPECT_EQ(tab.store().show().midiTriggers, (std::vector<MidiTrigger>{recall, gone}));
    // The row is looked up again, because the one from before the click may have been replaced.
    EXPECT_EQ(tab.view->learnRow(Action{Action::Tap{}})->findChild<QToolButton*>("removeTrigger"), nullptr);
}

TEST(TempoSettingsView, FeedbackRowsOfSavedOutputsAndMidiIn) {
    TempoTab tab;
    EXPECT_TRUE(tab.view->texts(tab.view->feedbackSection()).contains("No MIDI outputs connected."));
    EXPECT_TRUE(tab.view->texts(tab.view->midiInSection()).contains("No MIDI devices connected."));

    // Saves an output that no device provides. It must still get a row, marked as not connected,
    // so that it can be changed or removed.
    tab.store().changeShow([](ShowFile& show) {
        show.midiFeedback = {{"Launchpad X LPX DAW Out", MidiFeedbackStyle::launchpadX, false}};
    });
    QWidget* section = tab.view->feedbackSection();
    const QStringList texts = tab.view->texts(section);
    EXPECT_FALSE(texts.contains("No MIDI outputs connected."));
    EXPECT_TRUE(texts.contains("Not connected"));
    EXPECT_TRUE(texts.contains(midi_texts::styleHelp(MidiFeedbackStyle::launchpadX)));
    EXPECT_TRUE(section->findChild<QCheckBox*>() != nullptr);  // exact colours offered for a pad model
    auto* menu = section->findChild<QComboBox*>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->currentText(), "Novation Launchpad X");
    // Taken after the setup above, which already changed the show, so the later check counts the
    // menu's change alone.
    const int before = tab.changes;
    emit menu->activated(0);  // Off: the saved entry goes, and so does its row
    tab.settle();
    EXPECT_TRUE(tab.store().show().midiFeedback.empty());
    EXPECT_EQ(tab.changes, before + 1);
    // Fetches the section afresh instead of using the earlier pointer. With the last entry gone,
    // the empty message is back.
    EXPECT_TRUE(tab.view->texts(tab.view->feedbackSection()).contains("No MIDI outputs connected."));

    tab.store().setLastMidi(ShowStore::LastMidi{{MidiMessage::Kind::note, 0, 60}, "Tap tempo", Date{}});
    EXPECT_TRUE(tab.view->texts(tab.view->midiInSection())
                    .contains(midi_texts::lastHeard(MidiMessage{MidiMessage::Kind::note, 0, 60}.label(), "Tap tempo")));
}

// With no MIDI sequencer and no JACK server no device can connect: "MIDI in" says that, not that
// none is connected, and follows MIDI starting and stopping while the tab is up.
TEST(TempoSettingsView, MidiInSaysWhenMidiItselfCannotRun) {
    // The clock, main thread and backend are declared before the input, and the input before the
    // tab, so each is destroyed before the things it was given.
    ManualClock clock{100};
    test::ManualMainThread main{clock};
    test::FakeBackend backend;
    // Stopped before the input is created, so its first start already finds no server.
    backend.serverStops();
    const auto input = MidiBeatInput::create({}, backend, main, clock);
    input->start("Lumora");
    // The rest of the test only means something if MIDI really failed to start.
    ASSERT_FALSE(input->isRunning());
    TempoTab tab(input.get());
    const QString cannotRun = "MIDI isn’t running on this computer: there’s no MIDI sequencer and no JACK server. Lumora joins "
                              "in by itself once one starts.";
    const QString noDevices = "No MIDI devices connected.";
    const QString virtualInput = midi_texts::virtualDestination("Lumora");
    // Reads the section anew on each call, so no check works on texts from an earlier step.
    const auto shown = [&] { return tab.view->texts(tab.view->midiInSection()); };
    EXPECT_TRUE(shown().contains(cannotRun));
    EXPECT_FALSE(shown().contains(noDevices));

    // Each step lists texts that must show and texts that must not. The last one leaves "APC mini"
    // in the backend's list while the server stops, so the message has to follow whether MIDI runs
    // and not whether devices are listed.
    struct Step {
        const char* what;
        std::function<void()> change;
        std::vector<QString> sources;
        QStringList present, absent;
    } steps[] = {
        {"MIDI starts with nothing plugged in", [&] { backend.serverStarts(); }, {}, {noDevices, virtualInput}, {cannotRun}},
        {"a controller is plugged in", [] {}, {"APC mini"}, {"APC mini", virtualInput}, {cannotRun, noDevices}},
        {"MIDI stops", [&] { backend.serverStops(); }, {"APC mini"}, {cannotRun}, {"APC mini", noDevices, virtualInput}},
    };
    // The steps build on one another: the controller is plugged into the server that the first
    // step started.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        backend.sources.assign(step.sources.begin(), step.sources.end());
        step.change();
        // Tells the input that the backend has changed; it comes after the change so that the
        // input finds the new state.
        input->setupChanged();
        // The sources are read when the tab is drawn, not watched: it draws again to show one.
        if (!step.sources.empty() && input->isRunning()) tab.view->refresh();
        // The first and last steps skip the refresh above, so there this call and the notice to
        // the input are all that can bring the tab up to date.
        tab.view->lookAtDevices();
        for (const QString& text : step.present) EXPECT_TRUE(shown().contains(text)) << text.toStdString();
        for (const QString& text : step.absent) EXPECT_FALSE(shown().contains(text)) << text.toStdString();
    }
}

// The tab on a computer where MIDI cannot run.
TEST(TempoSettingsView, SnapshotMidiInWhenMidiCannotRun) {
    QTemporaryDir temp;
    const QString folder = uitest::keptPictures(temp);
    ManualClock clock{100};
    test::ManualMainThread main{clock};
    test::FakeBackend backend;
    backend.serverStops();
    const auto input = MidiBeatInput::create({}, backend, main, clock);
    input->start("Lumora");
    TempoTab tab(input.get());
    // The tab's constructor has already shown the view, so it is hidden before being handed over
    // for the picture. After the move on the next line tab.view is empty and must not be used.
    tab.view->hide();
    writeSnapshot(std::move(tab.view), "settings-tempo-no-midi.png", folder, 640, 760, std::chrono::milliseconds(0));
    // A null image means that the file is missing or can't be read, so this checks that a picture
    // was written but not what it shows.
    EXPECT_FALSE(QImage(QDir(folder).filePath("settings-tempo-no-midi.png")).isNull());
}

TEST(StageSettingsView, ChoicesAreThisComputersDefaults) {
    InMemorySettingsStore settings;
    StageSettingsView view(&settings);
    // Nothing stored: the locale's unit, hold to aim, drag up to look up.
    EXPECT_EQ(view.imperial()->isChecked(), currentLengthUnit(settings) == LengthUnit::imperial);
    EXPECT_TRUE(view.holdToAim()->isChecked());
    EXPECT_TRUE(view.dragUpLooksUp()->isChecked());
    // Showing a default must not store it, otherwise merely opening the settings would fix the
    // choice.
    EXPECT_FALSE(settings.contains("aimKeyToggles"));

    // Under an imperial locale this click lands on the button that is already checked, and the
    // unit must be stored all the same. Clicking metric afterwards is a real change under either
    // locale.
    view.imperial()->click();
    EXPECT_EQ(settings.value("lengthUnit").toString(), "imperial");
    view.metric()->click();
    EXPECT_EQ(settings.value("lengthUnit").toString(), "metric");
    // The stored flags name the departure from the default, so choosing tap to aim, and below it
    // drag down, each writes true.
    view.tapToAim()->click();
    EXPECT_EQ(settings.value("aimKeyToggles"), QVariant(true));
    view.dragDownLooksUp()->click();
    EXPECT_EQ(settings.value("lookDragInverted"), QVariant(true));
    // Another window's change shows here.
    settings.setValue("lengthUnit", "imperial");
    // No events are run in between, so the view has to follow the stored value as soon as it
    // changes.
    EXPECT_TRUE(view.imperial()->isChecked());
}
