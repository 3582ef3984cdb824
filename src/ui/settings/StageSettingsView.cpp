/*
 * Shows three two-way choices kept in the settings store, and an editor for the room and stage
 * when there is a show store. Clicking a radio button writes its setting; the store's change
 * signal then leads to refresh(), which sets the buttons from what is stored, so a change made
 * elsewhere shows here too. The shape editor and the undo shortcuts share one history, which is
 * why a step taken with the keys can reach the editor's changes.
 */
#include "ui/settings/StageSettingsView.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "model/geometry/LengthUnit.h"
#include "model/show/SettingsStore.h"
#include "store/UndoRegistrar.h"
#include "ui/settings/SettingsForm.h"
#include "ui/settings/StageShapeEditor.h"

namespace lumora {

using namespace settings_form;

namespace {

// These keys name stored values. The constructor writes and watches them and refresh() reads them,
// so all three places must use the same text.
const QString kAimKey = QStringLiteral("aimKeyToggles");
const QString kLookInverted = QStringLiteral("lookDragInverted");

// A labelled pair of radio buttons inside a section.
std::pair<QRadioButton*, QRadioButton*> radioPair(QVBoxLayout* section, const QString& label, const QString& first,
                                                  const QString& second, QWidget* owner) {
    auto* row = new QHBoxLayout;
    auto* title = new QLabel(label);
    title->setMinimumWidth(90);
    row->addWidget(title, 0, Qt::AlignTop);
    auto* choices = new QVBoxLayout;
    auto* a = new QRadioButton(first, owner);
    auto* b = new QRadioButton(second, owner);
    // The group ties exactly these two buttons together, so that checking one clears the other
    // without touching the other pairs on the tab.
    auto* group = new QButtonGroup(owner);
    group->addButton(a);
    group->addButton(b);
    choices->addWidget(a);
    choices->addWidget(b);
    row->addLayout(choices, 1);
    section->addLayout(row);
    return {a, b};
}

}  // namespace

// The history is the one passed in, else the show's own, else a new one, so undo_ is set even
// without a store.
StageSettingsView::StageSettingsView(SettingsStore* settings, ShowStore* store, std::function<void(const QString&)> openWindow,
                                     std::shared_ptr<UndoRegistrar> undo, QWidget* parent)
    : QWidget(parent),
      settings(settings),
      undo_(undo ? std::move(undo) : store ? store->history() : std::make_shared<UndoRegistrar>()) {
    const Form form = makeForm(this);
    QVBoxLayout* units = addSection(form, QStringLiteral("Units"));
    std::tie(metric_, imperial_) =
        radioPair(units, QStringLiteral("Lengths"), QStringLiteral("Metric (meters)"), QStringLiteral("Imperial (feet and inches)"), this);
    units->addWidget(helpText(QStringLiteral("How sizes and positions are shown and typed on this computer. The show file and "
                                             "the control API (used by Orvane and by an outside AI assistant) stay in meters, "
                                             "so nothing else changes.")));
    QVBoxLayout* aim = addSection(form, QStringLiteral("Aim key"));
    std::tie(hold_, tap_) = radioPair(aim, QStringLiteral("Ctrl"), QStringLiteral("Hold Ctrl to aim, let go to select"),
                                      QStringLiteral("Tap Ctrl to switch between Select and Aim"), this);
    aim->addWidget(helpText(QStringLiteral("Tapping is easier for anyone who'd rather not hold a key while dragging. Ctrl with "
                                           "another key (Ctrl+T) never switches.")));
    QVBoxLayout* look = addSection(form, QStringLiteral("Looking round in 3D"));
    std::tie(up_, down_) = radioPair(look, QStringLiteral("Right-drag"), QStringLiteral("Drag up to look up"),
                                     QStringLiteral("Drag down to look up, as a flight stick does"), this);
    look->addWidget(helpText(QStringLiteral("Dragging left and right turns the same way either way. Alt-drag follows this too.")));
    QVBoxLayout* room = addSection(form, QStringLiteral("Room and stage"));
    if (store) {
        // The editor gets the same undo_ that the two shortcuts step through; with another
        // history, Ctrl+Z would miss its edits.
        shape_ = new StageShapeEditor(store, std::move(openWindow), undo_, this);
        room->addWidget(shape_);
        // The tab's own keys, so that the keyboard tab can still record Ctrl+Z.
        auto* undoKey = new QShortcut(QKeySequence::Undo, this, [this] { stepHistory(false); });
        undoKey->setContext(Qt::WidgetWithChildrenShortcut);
        auto* redoKey = new QShortcut(QKeySequence::Redo, this, [this] { stepHistory(true); });
        redoKey->setContext(Qt::WidgetWithChildrenShortcut);
    }
    finish(form);

    // A choice is written at once; nothing is written while the default stands.
    connect(metric_, &QRadioButton::toggled, this, [this](bool on) {
        // One click toggles both buttons of a pair, so only the one turned on writes. Inside the
        // constructor a plain "settings" would mean the parameter, which the lambda does not
        // capture; hence this->settings.
        if (on) setLengthUnit(*this->settings, LengthUnit::metric);
    });
    connect(imperial_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) setLengthUnit(*this->settings, LengthUnit::imperial);
    });
    // One connection serves the pair: choosing Hold turns Tap off, which writes false.
    connect(tap_, &QRadioButton::toggled, this, [this](bool on) { this->settings->setValue(kAimKey, on); });
    connect(down_, &QRadioButton::toggled, this, [this](bool on) { this->settings->setValue(kLookInverted, on); });
    // This also answers the tab's own writes; refresh() then finds the buttons as they should be
    // and writes nothing.
    connect(settings, &SettingsStore::changed, this, [this](const QString& key) {
        if (key == lengthUnitKey || key == kAimKey || key == kLookInverted) refresh();
    });
    refresh();
}

void StageSettingsView::refresh() {
    // With signals blocked, setting a button does not run the toggled handlers, so reading the
    // settings never writes them back. The button groups still clear the other button of each
    // pair.
    const QSignalBlocker b1(metric_), b2(imperial_), b3(hold_), b4(tap_), b5(up_), b6(down_);
    const bool imperial = currentLengthUnit(*settings) == LengthUnit::imperial;
    (imperial ? imperial_ : metric_)->setChecked(true);
    const bool taps = settings->value(kAimKey).toBool();
    (taps ? tap_ : hold_)->setChecked(true);
    const bool inverted = settings->value(kLookInverted).toBool();
    (inverted ? down_ : up_)->setChecked(true);
}

void StageSettingsView::stepHistory(bool redo) {
    // The show's history: the step may be one another window made, and it may refuse.
    const std::optional<QString> refused = redo ? undo_->tryRedo() : undo_->tryUndo();
    // An empty result means the step was made; otherwise it holds the reason to show.
    if (!refused) return;
    auto* box = new QMessageBox(QMessageBox::Warning, redo ? QStringLiteral("Can't redo") : QStringLiteral("Can't undo"),
                                *refused, QMessageBox::Ok, this);
    // The reason is shown as it stands, with no markup read into it.
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so the box lives on the heap and deletes itself when closed.
    box->open();
}

}  // namespace lumora
