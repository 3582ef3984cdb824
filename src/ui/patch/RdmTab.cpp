/*
 * Shows the Art-Net nodes heard and a card for each RDM device found, and sends what is changed on
 * a card to the fixture. RDMManager's signals queue rebuild, which throws the cards away and makes
 * new ones from the device list, so a card is replaced rather than updated; a timer redraws the
 * node rows alone every second. Requests go from a card to RDMManager, and a new address also
 * reaches the patch, through a callback into the store. The manager may be null: the tab then
 * shows its texts and sends nothing.
 */
#include "ui/patch/RdmTab.h"

#include <QComboBox>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "dmx/RDMManager.h"
#include "engine/LightingEngine.h"
#include "store/ShowStore.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/WidgetKit.h"
#include "ui/patch/PatchWindow.h"
#include "ui/patch/logic/PatchTexts.h"
#include "ui/patch/logic/RdmTexts.h"

namespace lumora {

using namespace patch;

namespace {

// The return after the switch covers a value outside the enumerators; a new tone needs its own
// case or it is drawn as primary text.
QColor rdmToneColor(Tone tone) {
    switch (tone) {
    case Tone::primary: return Color::textPrimary();
    case Tone::muted: return Color::textSecondary();
    case Tone::amber: return Color::warning();
    case Tone::green: return Color::ok();
    case Tone::red: return Color::alert();
    }
    return Color::textPrimary();
}

// With `mono` the digits share one width, for addresses and other numbers that should line up.
QLabel* rdmText(const QString& text, double size, const QColor& color, QWidget* parent, bool mono = false) {
    return Kit::text(text, mono ? Fonts::monospacedDigits(size) : Fonts::system(size), color, parent);
}

// The slots the patch uses in a universe, leaving out the fixture at `skipAddress` (the device's own).
std::vector<bool> rdmSlotsInUse(const ShowStore& store, int universe, std::optional<int> skipAddress) {
    // 513 entries let slot n sit at index n, from 1 to 512; index 0 is never set.
    std::vector<bool> used(513, false);
    for (const PatchedFixture& f : store.show().fixtures) {
        // A fixture that follows another has no slots of its own to count, as it shares those of
        // its original.
        if (f.universe != universe || f.follows || (skipAddress && f.address == *skipAddress)) continue;
        const int n = store.footprint(f);
        // Clipped to the universe: a fixture at 510 with 5 channels marks 510, 511 and 512 and
        // nothing beyond.
        for (int s = f.address; s < f.address + n && s <= 512; ++s)
            if (s >= 1) used[size_t(s)] = true;
    }
    return used;
}

}  // namespace

// Lays out one reading of a device, from top to bottom: names and buttons, the editable fields,
// its place in the patch, overlaps, problems. Rows with nothing to say are left out. Nothing here
// listens for later readings.
RdmDeviceCard::RdmDeviceCard(ShowStore& store, RDMManager* rdm, const RDMDevice& device, std::vector<RDMDevice> overlaps,
                             std::shared_ptr<UndoRegistrar> undo, QWidget* parent)
    : QWidget(parent), store(store), rdm(rdm), device(device), undo(std::move(undo)) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Color::withOpacity(Color::raised(), 0.55));
    setPalette(p);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    // Empty when the show has no universe on the device's port. The card then names no patched
    // fixture and offers no Add to Patch, since both need a universe number.
    const std::optional<int> universe = showUniverse(store.show().output.universes, device.portAddress);

    auto* header = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(rdmText(device.title(), 16.25, Color::textPrimary(), this));
    names->addWidget(rdmText(deviceDetails(device, universe), 12.5, Color::textSecondary(), this, true));
    header->addLayout(names);
    header->addStretch(1);
    auto* identify = identify_ = new QCheckBox(QStringLiteral("Identify"), this);
    identify->setChecked(device.identifying);
    identify->setToolTip(QStringLiteral("Makes the fixture flash or move so you can find it. Not mid-service."));
    // `clicked` comes from the user and not from setChecked, so putting the tick back does not
    // send a second request. The box has already flipped by now, and `on` keeps what was asked
    // for.
    connect(identify, &QCheckBox::clicked, this, [this, identify](bool on) {
        identify->setChecked(this->device.identifying);  // it follows the device's answer
        if (this->rdm) this->rdm->identify(this->device.uid, on);
    });
    header->addWidget(identify);
    auto* again = new QPushButton(this);
    Kit::setButtonSymbol(again, QStringLiteral("arrow.clockwise"), Color::textSecondary());
    again->setFlat(true);
    again->setToolTip(QStringLiteral("Read it again"));
    connect(again, &QPushButton::clicked, this, [this] {
        if (this->rdm) this->rdm->readDetails(this->device.uid);
    });
    header->addWidget(again);
    column->addLayout(header);

    const auto& info = device.info;
    // Without details yet there is nothing to edit, so the address and label fields are not made.
    // That is why applyAddress tests its fields before writing to them.
    if (!info) {
        column->addWidget(device.problem ? rdmText(*device.problem, 13.75, Color::warning(), this)
                                         : rdmText(QStringLiteral("Reading\u2026"), 13.75, Color::textSecondary(), this));
    } else {
        auto* fields = new QHBoxLayout;
        fields->setSpacing(16);
        auto* addressGroup = new QHBoxLayout;
        addressGroup->setSpacing(6);
        addressGroup->addWidget(rdmText(QStringLiteral("Address"), 13.75, Color::textSecondary(), this));
        // A device without a start address gets an empty field rather than a number that could be
        // mistaken for one.
        address_ = new QLineEdit(info->startAddress ? QString::number(*info->startAddress) : QString(), this);
        address_->setFixedWidth(52);
        addressGroup->addWidget(address_);
        addressGroup->addWidget(rdmText(rangeEnd(device), 13.75, Color::textSecondary(), this, true));
        auto* set = set_ = new QPushButton(QStringLiteral("Set"), this);
        set->setToolTip(QStringLiteral("Sets the fixture's address over RDM. The patched fixture at its old address "
                                       "moves with it."));
        set->setVisible(false);
        // The field already has its text when this is connected, so filling it does not show the
        // button; typing does, once offersSet agrees.
        connect(address_, &QLineEdit::textChanged, this, [this, set](const QString& t) { set->setVisible(offersSet(this->device, t)); });
        connect(address_, &QLineEdit::returnPressed, this, [this] { applyAddress(address_->text()); });
        connect(set, &QPushButton::clicked, this, [this] { applyAddress(address_->text()); });
        addressGroup->addWidget(set);
        fields->addLayout(addressGroup);
        // With fewer than two personalities there is nothing to choose, so the channel count
        // stands in for the picker and mode_ is not made.
        if (info->personalityCount < 2) {
            fields->addWidget(rdmText(QStringLiteral("%1 channels").arg(info->footprint), 13.75, Color::textSecondary(), this));
        } else {
            auto* mode = mode_ = new QComboBox(this);
            // Personalities count from 1 while picker entries count from 0, so the number goes
            // along as item data: entry 0 carries personality 1. Selecting and reading both use
            // the data, not the index.
            for (int n = 1; n <= info->personalityCount; ++n) mode->addItem(personalityEntry(device, n), n);
            mode->setCurrentIndex(mode->findData(info->personality));
            connect(mode, &QComboBox::activated, this, [this, mode](int i) { pickPersonality(mode->itemData(i).toInt()); });
            auto* modeRow = new QHBoxLayout;
            modeRow->addWidget(rdmText(QStringLiteral("Mode"), 13.75, Color::textSecondary(), this));
            modeRow->addWidget(mode);
            fields->addLayout(modeRow);
        }
        auto* labelGroup = new QHBoxLayout;
        labelGroup->setSpacing(6);
        labelGroup->addWidget(rdmText(QStringLiteral("Label"), 13.75, Color::textSecondary(), this));
        label_ = new QLineEdit(device.label.value_or(QString()), this);
        label_->setPlaceholderText(QStringLiteral("none"));
        label_->setFixedWidth(140);
        connect(label_, &QLineEdit::returnPressed, this, [this] { applyLabel(label_->text()); });
        labelGroup->addWidget(label_);
        fields->addLayout(labelGroup);
        fields->addStretch(1);
        column->addLayout(fields);
    }

    // The patch row.
    const PatchedFixture* patched = nullptr;
    // Only a fixture that starts at exactly the device's address in the same universe counts as
    // its patch entry; the first one found wins. A device at 12 is not matched by a fixture at 10
    // with 8 channels, though that one covers slot 12.
    if (universe && info && info->startAddress)
        for (const PatchedFixture& f : store.show().fixtures)
            if (f.universe == *universe && f.address == *info->startAddress) {
                patched = &f;
                break;
            }
    if (patched) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(Kit::symbol(QStringLiteral("checkmark.circle.fill"), Color::ok(), 15, this));
        row->addWidget(rdmText(patchedAsText(*patched), 13.75, Color::textPrimary(), this));
        // Stays empty when the fixture's profile or its mode is not found, so footprintMismatch is
        // told that the count is unknown instead of being given a 0.
        std::optional<int> count;
        if (const FixtureProfile* profile = store.profile(*patched))
            if (const auto* mode = profile->mode(patched->mode)) count = int(mode->channels.size());
        if (const auto mismatch = footprintMismatch(info->footprint, count))
            row->addWidget(rdmText(*mismatch, 13.75, Color::warning(), this));
        row->addStretch(1);
        column->addLayout(row);
    } else if (info && info->footprint >= 1 && universe) {
        // Offered only to a device that uses at least one slot on a universe of the show. The
        // conditions of this branch are also what make the dereferences of `universe` and `info`
        // in the handler valid.
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(Kit::symbol(QStringLiteral("exclamationmark.circle"), Color::warning(), 15, this));
        row->addWidget(rdmText(QStringLiteral("Not in the patch"), 13.75, Color::textPrimary(), this));
        auto* add = new QPushButton(QStringLiteral("Add to Patch\u2026"), this);
        connect(add, &QPushButton::clicked, this, [this, universe] {
            // Tested at the click and not when the card is built, because the tab sets the
            // callback after the card's constructor has run.
            if (addToPatch)
                addToPatch(AddPrefill{deviceSearchText(this->device), *universe, this->device.info->startAddress,
                                      this->device.info->footprint});
        });
        row->addWidget(add);
        row->addStretch(1);
        column->addLayout(row);
    }
    if (!overlaps.empty()) {
        auto* row = new QHBoxLayout;
        row->addWidget(Kit::symbol(QStringLiteral("exclamationmark.triangle.fill"), Color::warning(), 13, this));
        row->addWidget(rdmText(overlapText(overlaps), 13.75, Color::warning(), this));
        row->addStretch(1);
        column->addLayout(row);
    }
    // Without details the problem already stands in place of the fields, so it is added here only
    // when there are details; otherwise it would show twice.
    if (info && device.problem) column->addWidget(rdmText(*device.problem, 13.75, Color::warning(), this));
    // Made hidden and kept for the card's life; applyAddress fills and shows it.
    warning_ = rdmText(QString(), 13.75, Color::warning(), this);
    warning_->setWordWrap(true);
    warning_->hide();
    column->addWidget(warning_);
}

// isHidden looks at the label's own state. isVisible would also be false whenever the card or the
// tab around it is not on screen, and the text would seem missing.
QString RdmDeviceCard::warning() const { return warning_->isHidden() ? QString() : warning_->text(); }

// Checks the typed address against the patch, shows the outcome, and sends it if there is an
// address to send. A warning alone does not stop it; only a missing check.address does. Without a
// manager the check and its message still work.
void RdmDeviceCard::applyAddress(const QString& typed) {
    const std::optional<int> universe = showUniverse(store.show().output.universes, device.portAddress);
    const std::optional<int> old = device.info ? device.info->startAddress : std::nullopt;
    // The device's own fixture is left out so that a short move does not collide with itself. One
    // at 10 with 8 channels holds 10 to 17; moving it to 14 would otherwise find 14 to 17 taken.
    const std::vector<bool> others = universe ? rdmSlotsInUse(store, *universe, old) : std::vector<bool>();
    const AddressCheck check = checkDeviceAddress(device, typed, others);
    const QString shown = check.refusal ? *check.refusal : check.warning.value_or(QString());
    warning_->setText(shown);
    warning_->setVisible(!shown.isEmpty());
    // A refused entry does not stay in the field: it goes back to the device's address, and the
    // label field to the device's label, so the card shows what the fixture really has.
    if (!check.address) {
        if (address_) address_->setText(old ? QString::number(*old) : QString());
        if (label_) label_->setText(device.label.value_or(QString()));
        return;
    }
    if (!rdm) return;
    // The callback may run after a rebuild has deleted this card, so it holds the store's address
    // and not `this`; the store has to outlive the request. The history is held weakly so that a
    // pending request does not keep it alive, and followAddressChange gets null if it is gone.
    ShowStore* s = &store;
    std::weak_ptr<UndoRegistrar> weakUndo = undo;
    // The patch is not touched here. It follows when the manager runs the callback with the
    // universe and the old and new address.
    rdm->readdress(device.uid, *check.address, store.show().output.universes,
                   [s, weakUndo](int u, int from, int to) {
                       const AddressFollow follow = s->followAddressChange(u, from, to, weakUndo.lock());
                       RDMManager::AddressFollow out;
                       // The store's result is translated into the manager's own type. Any outcome
                       // other than moved or several is reported as nonePatched, so a new outcome
                       // needs a branch here.
                       out.kind = follow.outcome == AddressFollow::Outcome::moved   ? RDMManager::AddressFollow::Kind::moved
                                  : follow.outcome == AddressFollow::Outcome::several ? RDMManager::AddressFollow::Kind::several
                                                                                       : RDMManager::AddressFollow::Kind::nonePatched;
                       out.count = follow.count;
                       return out;
                   });
}

void RdmDeviceCard::pickPersonality(int picked) {
    // The picker keeps showing the device's personality until the device has taken the new one.
    if (mode_ && device.info) mode_->setCurrentIndex(mode_->findData(device.info->personality));
    // Picking the personality the device already has sends nothing and asks nothing.
    if (!device.info || picked == device.info->personality) return;
    bool sure = false;
    // When set, this callback answers in place of the message box, which would otherwise block
    // until someone clicks.
    if (confirmModeChange) {
        sure = confirmModeChange();
    } else {
        QMessageBox ask(QMessageBox::Question, QStringLiteral("Change the fixture's mode?"),
                        QStringLiteral("It changes how many channels the fixture listens to and what each does. Its "
                                       "patch entry needs the matching mode, and fixtures after it may need new "
                                       "addresses."),
                        QMessageBox::Cancel, this);
        QPushButton* change = ask.addButton(QStringLiteral("Change Mode"), QMessageBox::AcceptRole);
        ask.exec();
        // Compares with the one button that agrees, so Cancel, Escape and closing the box all
        // count as no.
        sure = ask.clickedButton() == change;
    }
    if (sure && rdm) rdm->setPersonality(device.uid, picked);
}

// The texts the card shows, gathered from labels at any depth. Labels that are hidden, such as an
// unused warning, or that have no text are skipped.
QStringList RdmDeviceCard::lines() const {
    QStringList out;
    for (const QLabel* l : findChildren<QLabel*>())
        if (!l->isHidden() && !l->text().isEmpty()) out << l->text();
    return out;
}

void RdmDeviceCard::applyLabel(const QString& typed) {
    if (rdm) rdm->setLabel(device.uid, typed);
}

// Makes the fixed frame once: the header, a holder for the node rows and a scrolling holder for
// the cards. The two holders get their layouts here, and the rebuild methods cast back to
// QVBoxLayout, so the type must stay the same in both places.
RdmTab::RdmTab(ShowStore& store, RDMManager* rdm, QWidget* parent) : QWidget(parent), store(store), rdm(rdm) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 12, 12, 12);
    header->setSpacing(10);
    search_ = Kit::button(QStringLiteral("Search Again"), QStringLiteral("arrow.clockwise"), this);
    rediscover_ = new QPushButton(QStringLiteral("Rediscover DMX Lines"), this);
    rediscover_->setToolTip(QStringLiteral("Nodes forget their device lists and search their DMX lines again \u2014 some "
                                           "fixtures blink while that runs, so not mid-service."));
    connect(search_, &QPushButton::clicked, this, [this] {
        if (this->rdm) this->rdm->discover(this->store.show().output.universes, false);
    });
    connect(rediscover_, &QPushButton::clicked, this, [this] {
        if (this->rdm) this->rdm->discover(this->store.show().output.universes, true);
    });
    header->addWidget(search_);
    header->addWidget(rediscover_);
    status_ = rdmText(QString(), 13.75, Color::textSecondary(), this);
    status_->setWordWrap(true);
    header->addWidget(status_, 1);
    column->addLayout(header);
    nodes_ = new QWidget(this);
    new QVBoxLayout(nodes_);
    column->addWidget(nodes_);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    devices_ = new QWidget(scroll);
    new QVBoxLayout(devices_);
    scroll->setWidget(devices_);
    column->addWidget(scroll, 1);
    if (rdm) {
        // The braced list needs one common type, so a signal added here must have the same
        // signature as the others. Each signal queues a rebuild of its own.
        for (auto signal : {&RDMManager::devicesChanged, &RDMManager::discoveringChanged, &RDMManager::statusChanged,
                            &RDMManager::tablesChanged, &RDMManager::askedChanged})
            connect(rdm, signal, this, [this] { QTimer::singleShot(0, this, [this] { rebuild(); }); });
    }
    // The node list is read from the engine's latest frame, and none of the signals above stands
    // for it, so it is polled. Only the node rows are redrawn: a full rebuild each second would
    // replace the cards and lose what is being typed in them.
    auto* tick = new QTimer(this);
    connect(tick, &QTimer::timeout, this, [this] { rebuildNodes(); });
    tick->start(1000);
    rebuild();
}

// A search already running is left to finish. This one passes false, so opening the tab does not
// start the line search that can make fixtures blink.
void RdmTab::opened() {
    if (rdm && !rdm->discovering()) rdm->discover(store.show().output.universes, false);
}

// Direct children come in the order they were created, which is the order rebuild took from
// sortedDevices.
std::vector<RdmDeviceCard*> RdmTab::cards() const {
    std::vector<RdmDeviceCard*> out;
    for (auto* c : devices_->findChildren<RdmDeviceCard*>(Qt::FindDirectChildrenOnly)) out.push_back(c);
    return out;
}

// Runs both from rebuild and from the timer. The rows hold only labels and symbols with no
// handlers of their own, so they can be deleted on the spot.
void RdmTab::rebuildNodes() {
    auto* layout = static_cast<QVBoxLayout*>(nodes_->layout());
    // takeAt hands over the layout item but not the widget in it, so both are deleted; for a
    // stretch the widget is null, and deleting null does nothing.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(8);
    layout->addWidget(rdmText(QStringLiteral("Nodes"), 13.75, Color::textSecondary(), nodes_));
    std::vector<ArtNet::Node> heard;
    {
        LightingEngine& engine = store.engine();
        // Held just long enough to copy the list. The widgets are made after the lock is released,
        // as building them here would keep the engine waiting.
        std::lock_guard hold(engine.lock);
        heard = engine.latest().output.nodes;
    }
    const bool discovering = rdm && rdm->discovering();
    const auto summaries = RDMManager::nodeSummaries(heard);
    if (summaries.empty())
        layout->addWidget(rdmText(discovering ? QStringLiteral("Looking for Art-Net nodes\u2026")
                                              : QStringLiteral("No Art-Net nodes heard. Search Again asks them."),
                                  13.75, Color::textSecondary(), nodes_));
    for (const RDMNodeSummary& node : summaries) {
        // The row owns its labels and chips, so deleting this one widget at the next redraw takes
        // them all.
        auto* row = new QWidget(nodes_);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        line->addWidget(Kit::symbol(QStringLiteral("network"), Color::textSecondary(), 15, row));
        line->addWidget(rdmText(node.name, 15, Color::textPrimary(), row));
        line->addWidget(rdmText(node.ip, 13.75, Color::textSecondary(), row, true));
        if (!node.rdmCapable) line->addWidget(rdmText(QStringLiteral("doesn\u2019t say it does RDM"), 12.5, Color::warning(), row));
        for (ArtNet::PortAddress port : node.outputs) {
            PortFacts facts;
            const std::optional<int> universe = showUniverse(store.show().output.universes, port);
            facts.ours = universe.has_value();
            facts.rdmOff = node.rdmOff.contains(port);
            facts.discovering = discovering;
            // Left at its default until the manager has a list of asked ports, which keeps a port
            // that was passed over apart from a search that has not been made.
            if (rdm && rdm->asked()) facts.asked = std::find(rdm->asked()->begin(), rdm->asked()->end(), port) != rdm->asked()->end();
            // Tables are looked up by the node's address and then by port. A gap at either step
            // leaves facts.devices as it was, and portStatus gets to word that case.
            if (rdm)
                if (const auto t = rdm->tables().find(node.ip); t != rdm->tables().end())
                    if (const auto n = t->second.find(port); n != t->second.end()) facts.devices = n->second;
            const ToneText status = portStatus(facts);
            auto* chip = rdmText(portChipText(port, universe, status.text), 12.5, rdmToneColor(status.tone), row, true);
            chip->setContentsMargins(7, 3, 7, 3);
            chip->setStyleSheet(QStringLiteral("background:#1F2B36;border-radius:9px;"));
            line->addWidget(chip);
        }
        line->addStretch(1);
        layout->addWidget(row);
    }
}

// Redraws the whole tab from the manager's present state: buttons, status, node rows, then cards.
// Unsent text in a card goes with the card, as the new one is filled from the device.
void RdmTab::rebuild() {
    const bool discovering = rdm && rdm->discovering();
    // Off without a manager and while a search is running, so a second search cannot be started
    // from here on top of the first.
    search_->setEnabled(rdm && !discovering);
    rediscover_->setEnabled(rdm && !discovering);
    status_->setText(rdm && rdm->status() ? *rdm->status()
                                          : QStringLiteral("Asks the Art-Net nodes which fixtures are on their DMX ports. "
                                                           "Nothing changes on a fixture unless you change it here."));
    rebuildNodes();
    auto* layout = static_cast<QVBoxLayout*>(devices_->layout());
    // Rebuilt from the queue, never from a card's own handler, so the old cards can go at once.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    // Gathered into one list first because each card's overlaps are found by comparing its device
    // with all the others.
    std::vector<RDMDevice> all;
    if (rdm)
        for (const auto& [uid, d] : rdm->devices()) all.push_back(d);
    // Covers three cases with the same page: no manager, a search still running, and a search that
    // found nothing. While searching, the symbol is left out and the title says so. The return
    // keeps the card part below from running on an empty list.
    if (all.empty()) {
        layout->addStretch(1);
        if (!discovering)
            layout->addWidget(Kit::symbol(QStringLiteral("dot.radiowaves.left.and.right"), Color::textSecondary(), 30, devices_),
                              0, Qt::AlignHCenter);
        layout->addWidget(rdmText(discovering ? QStringLiteral("Searching\u2026") : QStringLiteral("No RDM devices found."),
                                  15, Color::textSecondary(), devices_),
                          0, Qt::AlignHCenter);
        auto* hint = rdmText(QStringLiteral("Needs an Art-Net node that supports RDM, fixtures with RDM on, and the universe "
                                            "going out over Art-Net. DMX output doesn't have to be on."),
                             13.75, Color::textSecondary(), devices_);
        hint->setWordWrap(true);
        hint->setAlignment(Qt::AlignHCenter);
        // A wrapping label needs a width to wrap at; centred in the layout without one, its line
        // length would be left to the size hint.
        hint->setFixedWidth(420);
        layout->addWidget(hint, 0, Qt::AlignHCenter);
        layout->addStretch(1);
        return;
    }
    for (const RDMDevice& d : sortedDevices(all)) {
        auto* card = new RdmDeviceCard(store, rdm, d, overlapping(d, all), undo, devices_);
        // Goes through the tab's own callback at the time of the click. The window sets that
        // callback after the tab's constructor, which has already built cards once, so copying it
        // here would have copied an empty one.
        card->addToPatch = [this](const AddPrefill& p) {
            if (addToPatch) addToPatch(p);
        };
        layout->addWidget(card);
    }
    // Takes up the spare height, so a few cards stay at the top at their own size instead of being
    // spread over the area.
    layout->addStretch(1);
}

}  // namespace lumora
