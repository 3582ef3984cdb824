/*
 * Shows and edits the show's tempo sources, MIDI triggers and feedback outputs, and lists the MIDI
 * being heard. Controls write through the store; its fieldChanged signal comes back and redraws
 * the view only when the part of the show drawn here differs from the last snapshot. Learning and
 * the last heard message redraw just their own sections, and a timer compares the devices with
 * what was drawn. Trigger and feedback rows are thrown away and rebuilt rather than updated, so a
 * click inside one puts off its change until the click has been handled.
 */
#include "ui/settings/TempoSettingsView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "engine/LightingEngine.h"
#include "midi/MidiBeatInput.h"
#include "midi/MidiFeedbackPort.h"
#include "midi/PadLightBytes.h"
#include "model/busking/BuskTexts.h"
#include "store/ShowStore.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/settings/MidiTexts.h"
#include "ui/settings/SettingsForm.h"

namespace lumora {

using namespace settings_form;

namespace {

// These actions have a row whether or not a trigger is set. Each is a different alternative of the
// variant, which keeps the names from learnRowName distinct; two scene actions would share one
// index and so one name.
const MidiTrigger::Action kFixedActions[] = {{MidiTrigger::Action::Tap{}}, {MidiTrigger::Action::Blackout{}},
                                             {MidiTrigger::Action::NextScene{}}, {MidiTrigger::Action::PreviousScene{}}};

QString learnRowName(const MidiTrigger::Action& action) {
    return QStringLiteral("learnRow:%1").arg(action.value.index());
}

QLabel* monoDim(const QString& text) {
    QLabel* label = noteText(text, dim());
    QFont f = Fonts::system(13);
    // The style hint lets Qt pick another fixed-width font where no family is called "monospace".
    f.setStyleHint(QFont::Monospace);
    f.setFamily(QStringLiteral("monospace"));
    label->setFont(f);
    label->setWordWrap(false);
    return label;
}

QToolButton* removeTriggerButton(QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QStringLiteral("removeTrigger"));
    b->setAutoRaise(true);
    b->setIcon(QIcon(Icons::pixmap(QStringLiteral("minus.circle"), Color::textSecondary(), 32)));
    b->setIconSize(QSize(16, 16));
    b->setToolTip(QStringLiteral("Remove this trigger"));
    return b;
}

}  // namespace

TempoSettingsView::TempoSettingsView(SettingsEnvironment env_, QWidget* parent) : QWidget(parent), env(std::move(env_)) {
    const Form form = makeForm(this);
    QVBoxLayout* tempo = addSection(form, QStringLiteral("Where the tempo comes from"));
    followOrvane = new QCheckBox(QStringLiteral("Each song’s BPM from Orvane"), this);
    midiClock = new QCheckBox(QStringLiteral("MIDI clock"), this);
    tempo->addWidget(followOrvane);
    tempo->addWidget(midiClock);
    auto* bpmRow = new QHBoxLayout;
    bpmRow->addWidget(new QLabel(QStringLiteral("Manual BPM")));
    bpmRow->addStretch(1);
    bpm = new QLineEdit(this);
    bpm->setFixedWidth(60);
    bpm->setAccessibleName(QStringLiteral("Manual BPM"));
    bpmRow->addWidget(bpm);
    tempo->addLayout(bpmRow);

    QVBoxLayout* triggerSection = addSection(form, QStringLiteral("MIDI triggers"), nullptr, midi_texts::triggersFooter);
    triggers = new QVBoxLayout;
    triggers->setSpacing(6);
    triggerSection->addLayout(triggers);
    programChanges = new QCheckBox(QStringLiteral("Program changes recall scenes in list order"), this);
    programChanges->setToolTip(midi_texts::programTip);
    triggerSection->addWidget(programChanges);

    QVBoxLayout* buskingSection = addSection(form, QStringLiteral("Busking"), nullptr, midi_texts::buskingFooter);
    auto* buskingRow = new QHBoxLayout;
    buskingSummary = noteText(QString(), dim());
    buskingRow->addWidget(buskingSummary, 1);
    busking = new QPushButton(QStringLiteral("Busking…"), this);
    buskingRow->addWidget(busking);
    buskingSection->addLayout(buskingRow);

    feedback = addSection(form, QStringLiteral("MIDI feedback"), nullptr, midi_texts::feedbackFooter);
    feedbackBox = feedback->parentWidget();
    midiIn = addSection(form, QStringLiteral("MIDI in"));
    midiInBox = midiIn->parentWidget();
    finish(form);

    connect(followOrvane, &QCheckBox::toggled, this, [this](bool on) { writeSwitch(&BeatSettings::followOrvane, on); });
    connect(midiClock, &QCheckBox::toggled, this, [this](bool on) { writeSwitch(&BeatSettings::followMidiClock, on); });
    connect(programChanges, &QCheckBox::toggled, this,
            [this](bool on) { writeSwitch(&BeatSettings::programChangesRecallScenes, on); });
    // editingFinished comes on Return or when the field loses focus, so half-typed numbers don't
    // reach the tempo.
    connect(bpm, &QLineEdit::editingFinished, this, &TempoSettingsView::commitBpm);
    connect(busking, &QPushButton::clicked, this, [this] {
        if (env.openWindow) env.openWindow(QStringLiteral("busking"));
    });
    // A change of the show that leaves the snapshot equal is ignored, so edits made elsewhere
    // don't rebuild the rows. Learning and lastMidi aren't in the snapshot and are handled by
    // their own fields.
    connect(env.store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
        if (f == ShowStore::Field::show && shownPart() != shown) refresh();
        else if (f == ShowStore::Field::learning) refreshTriggers();
        else if (f == ShowStore::Field::lastMidi) refreshMidiIn();
    });
    outputsWatch = new QTimer(this);
    outputsWatch->setInterval(1000);
    connect(outputsWatch, &QTimer::timeout, this, &TempoSettingsView::lookAtDevices);
    outputsWatch->start();
    // Comes last because it fills the layouts made above and takes the first snapshot for
    // fieldChanged to compare with.
    refresh();
}

// Copies just what the view draws. Scenes are cut down to id and name, which the trigger labels
// can depend on, and busking to its count: editing one mapping among five changes nothing here,
// adding a sixth does.
TempoSettingsView::ShownPart TempoSettingsView::shownPart() const {
    const ShowFile& show = env.store->show();
    ShownPart part{show.beat, show.midiTriggers, show.buskMappings.size(), show.midiFeedback, {}};
    for (const VazarIcene& scene : show.scenes) part.scenes.emplace_back(scene.id, scene.name);
    return part;
}

void TempoSettingsView::refresh() {
    shown = shownPart();
    const ShowFile& show = env.store->show();
    for (auto [box, on] : {std::pair{followOrvane, show.beat.followOrvane}, std::pair{midiClock, show.beat.followMidiClock},
                           std::pair{programChanges, show.beat.programChangesRecallScenes}}) {
        // setChecked emits toggled when the state changes, which would call writeSwitch from
        // inside a redraw. The blocker lasts for one pass of the loop, so each box is live again
        // straight after.
        const QSignalBlocker quiet(box);
        box->setChecked(on);
    }
    // Text being typed is left alone; commitBpm puts the stored value back into the field when
    // editing ends.
    if (!bpm->hasFocus()) bpm->setText(midi_texts::bpmText(show.beat.bpm));
    buskingSummary->setText(midi_texts::buskingSummary(int(show.buskMappings.size())));
    refreshTriggers();
    refreshFeedback();
    refreshMidiIn();
}

// Compares with what refreshFeedback and refreshMidiIn recorded when they last drew, so a second
// without a change rebuilds nothing and an open menu in a row survives.
void TempoSettingsView::lookAtDevices() {
    if (env.midiFeedback && env.midiFeedback->destinations() != shownDestinations) refreshFeedback();
    // The sources themselves are read only when drawn; MIDI starting brings them, so it draws again.
    if (env.midi && env.midi->isRunning() != shownMidiRuns) refreshMidiIn();
}

// One writer for all three boxes, told which field by a member pointer. A value already stored
// stops here, with no announcement and no save. The announcement has to follow the change so that
// whoever reads the settings on hearing it finds the new value.
void TempoSettingsView::writeSwitch(bool BeatSettings::*field, bool on) {
    if (env.store->show().beat.*field == on) return;
    env.store->changeShow([&](ShowFile& show) { show.beat.*field = on; });
    env.store->announceMidiConfig();
    env.store->scheduleSave();
}

void TempoSettingsView::commitBpm() {
    const auto value = midi_texts::manualBpm(bpm->text());
    // Not a number: nothing changes, and the field shows the stored tempo again.
    if (!value) {
        bpm->setText(midi_texts::bpmText(env.store->show().beat.bpm));
        return;
    }
    env.store->changeShow([&](ShowFile& show) { show.beat.bpm = *value; });
    // The beat count carries on at the old tempo up to now; only its rate changes.
    env.store->engine().setTempo(*value, BeatClock::Source::manual);
    env.store->scheduleSave();
    // Shows the number in the stored format. The refresh that changeShow can set off skips the
    // field while it has focus, so it has to be set here.
    bpm->setText(midi_texts::bpmText(*value));
}

// Builds a row in one of three states: waiting for a message, with only Cancel; bound, with the
// message, a remove button and Learn; or unbound, with Learn alone. The row has no parent until
// the caller adds it to a layout.
QWidget* TempoSettingsView::makeLearnRow(const MidiTrigger::Action& action) {
    ShowStore* store = env.store;
    auto* row = new QWidget;
    row->setObjectName(learnRowName(action));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(new QLabel(action.label(store->show().scenes)));
    line->addStretch(1);
    if (store->learning() == action) {
        QLabel* waiting = noteText(QStringLiteral("Press something…"), Color::accent());
        waiting->setWordWrap(false);
        line->addWidget(waiting);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"));
        connect(cancel, &QPushButton::clicked, this, [this, store] {
            // Ending the learning redraws the trigger rows, this button included, so it waits for
            // the event loop instead of running inside the button's own signal. With the view as
            // context, the call is dropped if the view goes first. The lambda holds the store and
            // nothing from the row.
            QTimer::singleShot(0, this, [store] {
                store->setLearning(std::nullopt);
                store->announceMidiConfig();
            });
        });
        line->addWidget(cancel);
        return row;
    }
    if (const auto trigger = store->midiTrigger(action)) {
        line->addWidget(monoDim(trigger->message.label()));
        QToolButton* minus = removeTriggerButton(row);
        // The id is copied because the delayed call runs after this trigger reference is gone from
        // scope.
        const QUuid id = trigger->id;
        connect(minus, &QToolButton::clicked, this, [this, store, id] {
            QTimer::singleShot(0, this, [store, id] { store->removeMidiTrigger(id); });
        });
        line->addWidget(minus);
    }
    auto* learn = new QPushButton(QStringLiteral("Learn"));
    connect(learn, &QPushButton::clicked, this, [this, store, action] {
        QTimer::singleShot(0, this, [store, action] {
            // Busking's learning is cleared before this one starts, so the next message isn't
            // awaited by both. The announcement comes after both are set.
            store->setBuskLearning(std::nullopt);
            store->setLearning(action);
            store->announceMidiConfig();
        });
    });
    line->addWidget(learn);
    return row;
}

void TempoSettingsView::refreshTriggers() {
    removeAll(triggers);
    for (const MidiTrigger::Action& action : kFixedActions) triggers->addWidget(makeLearnRow(action));
    const ShowFile& show = env.store->show();
    for (const MidiTrigger& trigger : show.midiTriggers) {
        // Triggers of the fixed actions already show in their learn rows. With one tap trigger and
        // two scene triggers, the section has four learn rows and two scene rows.
        if (!std::holds_alternative<MidiTrigger::Action::Scene>(trigger.action.value)) continue;
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("sceneTrigger"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(new QLabel(trigger.action.label(show.scenes)));
        line->addStretch(1);
        line->addWidget(monoDim(trigger.message.label()));
        QToolButton* minus = removeTriggerButton(row);
        const QUuid id = trigger.id;
        ShowStore* store = env.store;
        connect(minus, &QToolButton::clicked, this, [this, store, id] {
            QTimer::singleShot(0, this, [store, id] { store->removeMidiTrigger(id); });
        });
        line->addWidget(minus);
        triggers->addWidget(row);
    }
}

// Works out the whole new list first and compares it with the stored one, so choosing the current
// style again writes and saves nothing. An empty exact means the caller has no say on exact
// colors, as when a style is picked from the menu.
void TempoSettingsView::setFeedbackStyle(MidiFeedbackStyle style, std::optional<bool> exact, const QString& destination) {
    ShowStore* store = env.store;
    auto next = midi_texts::withFeedbackStyle(store->show().midiFeedback, style, exact, destination);
    if (next == store->show().midiFeedback) return;
    // After the click: the row that asked goes with the redraw.
    QTimer::singleShot(0, this, [store, next = std::move(next)] {
        store->changeShow([&](ShowFile& show) { show.midiFeedback = next; });
        store->scheduleSave();
    });
}

QWidget* TempoSettingsView::makeFeedbackRow(const QString& destination, bool connected) {
    const ShowFile& show = env.store->show();
    // A destination with no saved entry is drawn as off. If the list held the same destination
    // twice, the first entry would count.
    MidiFeedbackOutput saved{destination, MidiFeedbackStyle::off, false};
    for (const MidiFeedbackOutput& o : show.midiFeedback)
        if (o.destination == destination) {
            saved = o;
            break;
        }
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("feedbackRow:") + destination);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->addWidget(new QLabel(destination));
    if (!connected) line->addWidget(helpText(QStringLiteral("Not connected")));
    line->addStretch(1);
    if (hasColorPads(saved.style)) {
        auto* exact = new QCheckBox(QStringLiteral("Exact colors"));
        // Set before the connection is made, so drawing the box doesn't write to the store.
        exact->setChecked(saved.exactColors);
        exact->setToolTip(midi_texts::exactTip);
        connect(exact, &QCheckBox::toggled, this,
                [this, destination, style = saved.style](bool on) { setFeedbackStyle(style, on, destination); });
        line->addWidget(exact);
    }
    auto* menu = new QComboBox;
    menu->setAccessibleName(QStringLiteral("Lights"));
    menu->setFixedWidth(230);
    for (MidiFeedbackStyle style : kMidiFeedbackStyles) menu->addItem(midi_texts::styleLabel(style), int(style));
    // The style's number is used as the menu index, while the handler below looks the index up in
    // kMidiFeedbackStyles. Both agree only while that list runs in the order of the enum's values,
    // starting at zero.
    menu->setCurrentIndex(int(saved.style));
    // activated comes only from the user's choice, not from setCurrentIndex, so drawing the row
    // writes nothing.
    connect(menu, &QComboBox::activated, this, [this, destination](int index) {
        setFeedbackStyle(kMidiFeedbackStyles[size_t(index)], std::nullopt, destination);
    });
    line->addWidget(menu);
    column->addLayout(line);
    if (saved.style == MidiFeedbackStyle::off) {
        // The hint appears only while the output is off and its name matches a known model. Use It
        // takes the same path as the menu, after which the redrawn row shows the style's help
        // instead.
        if (const auto model = knownModel(destination)) {
            auto* hint = new QHBoxLayout;
            hint->setSpacing(8);
            hint->addWidget(helpText(QStringLiteral("Looks like the ") + midi_texts::styleLabel(*model) + QStringLiteral(".")));
            auto* use = new QPushButton(QStringLiteral("Use It"));
            connect(use, &QPushButton::clicked, this,
                    [this, destination, m = *model] { setFeedbackStyle(m, std::nullopt, destination); });
            hint->addWidget(use);
            hint->addStretch(1);
            column->addLayout(hint);
        }
    } else {
        column->addWidget(helpText(midi_texts::styleHelp(saved.style)));
    }
    if (const auto note = dawPortNote(destination, saved.style)) {
        QLabel* warning = noteText(*note, Color::warning());
        warning->setFont(Fonts::system(12.5));
        column->addWidget(warning);
    }
    return row;
}

void TempoSettingsView::refreshFeedback() {
    removeAll(feedback);
    // Recorded for lookAtDevices before the rows are built. Without a feedback port the list is
    // empty, but the saved outputs still go into feedbackRows, which tells for each row whether
    // it's connected.
    shownDestinations = env.midiFeedback ? env.midiFeedback->destinations() : std::vector<QString>{};
    const auto rows = midi_texts::feedbackRows(shownDestinations, env.store->show().midiFeedback);
    if (rows.empty()) feedback->addWidget(noteText(QStringLiteral("No MIDI outputs connected."), dim()));
    for (const auto& r : rows) feedback->addWidget(makeFeedbackRow(r.destination, r.connected));
}

void TempoSettingsView::refreshMidiIn() {
    removeAll(midiIn);
    if (const auto& last = env.store->lastMidi()) {
        auto* line = new QHBoxLayout;
        line->addWidget(new QLabel(QStringLiteral("Last heard")));
        line->addStretch(1);
        line->addWidget(noteText(midi_texts::lastHeard(last->message.label(), last->did), dim()));
        midiIn->addLayout(line);
    }
    // Without the application's MIDI to ask, it runs as far as the tab knows.
    shownMidiRuns = !env.midi || env.midi->isRunning();
    const std::vector<QString> sources = env.midi && shownMidiRuns ? env.midi->sourceNames() : std::vector<QString>{};
    if (sources.empty()) midiIn->addWidget(noteText(busk::noMidiSourcesText(shownMidiRuns), dim()));
    for (const QString& name : sources) midiIn->addWidget(new QLabel(name));
    if (const auto name = env.midi ? env.midi->destinationName() : std::nullopt)
        midiIn->addWidget(noteText(midi_texts::virtualDestination(*name), dim()));
}

// Finds rows of the fixed actions only. Scene rows carry another object name, so a scene action
// gives null.
QWidget* TempoSettingsView::learnRow(const MidiTrigger::Action& action) const {
    return findChild<QWidget*>(learnRowName(action));
}

// The title tells the row's states apart: while an action is being learned, asking for "Learn"
// gives null and "Cancel" gives the button.
QPushButton* TempoSettingsView::learnButton(const MidiTrigger::Action& action, const QString& title) const {
    if (QWidget* row = learnRow(action))
        for (QPushButton* b : row->findChildren<QPushButton*>())
            if (b->text() == title) return b;
    return nullptr;
}

// Collects the labels under the given widget, or under the whole view when it's null. Button and
// checkbox captions aren't QLabels and are left out. The cast only gives both branches the same
// pointer type; nothing is changed.
QStringList TempoSettingsView::texts(QWidget* within) const {
    QStringList out;
    for (QLabel* l : (within ? within : const_cast<TempoSettingsView*>(this))->findChildren<QLabel*>())
        if (!l->text().isEmpty()) out << l->text();
    return out;
}

}  // namespace lumora
