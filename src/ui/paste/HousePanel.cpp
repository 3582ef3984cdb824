/*
 * Builds the panel that fades the house lights, the fader row it repeats, and the top bar button
 * that opens it. Edits go out through the store, and its fieldChanged signal brings them back:
 * refresh() throws the rows away and makes them anew from the show, while refreshLevels() only
 * moves the faders already there. The dragging_ flag picks between the two, so a slider is not
 * replaced under the hand that moves it. Deletions carry the panel's own origin in the shared undo
 * history, and refreshUndo() offers the Undo button while the newest step has that mark.
 */
#include "ui/paste/HousePanel.h"

#include <algorithm>
#include <cmath>

#include <QContextMenuEvent>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QVBoxLayout>

#include "store/ShowStore.h"
#include "store/UndoRegistrar.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/WidgetKit.h"
#include "ui/paste/PasteTexts.h"
#include "ui/paste/Popover.h"

namespace lumora {

namespace {

// Slider positions for a level from 0 to 1, so one position is 0.1%. Inside HousePanel's methods
// the same name means the class's own constant, the text that marks its undo steps, which hides
// this number.
constexpr int kHouseSteps = 1000;

QFrame* houseDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, Color::hairline());
    line->setPalette(pal);
    return line;
}

QLabel* dimText(const QString& text, double size, QWidget* parent) {
    QLabel* l = Kit::text(text, Fonts::system(size), Color::textSecondary(), parent);
    l->setWordWrap(true);
    return l;
}

// A row that opens its menu on a right click.
class HouseMenuRow : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void(const QPoint&)> menu;

protected:
    // A right click on the row's slider gets here too, because QSlider ignores context menu events
    // and Qt then offers them to the parent. The position is global since QMenu::exec wants screen
    // coordinates.
    void contextMenuEvent(QContextMenuEvent* e) override {
        if (menu) menu(e->globalPos());
    }
};

}  // namespace

ZoneRow::ZoneRow(const QString& name, double level, const std::optional<QString>& detail, bool bold,
                 std::function<void(double)> set, QWidget* parent)
    : QWidget(parent), name_(name), set_(std::move(set)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* names = new QWidget(this);
    // Wide enough for the standard zones' names ("Overhead cans") at this size.
    names->setFixedWidth(124);
    auto* col = new QVBoxLayout(names);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(Kit::text(name, Fonts::system(15, bold ? QFont::DemiBold : QFont::Normal), Color::textPrimary(), names));
    if (detail) col->addWidget(Kit::text(*detail, Fonts::system(11.25), Color::textSecondary(), names));
    row->addWidget(names);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setRange(0, kHouseSteps);
    // Set before valueChanged is connected, so building a row writes nothing to the store.
    // Rounding picks the nearest position: 0.4567 gives 456.7 and so 457, where the cast alone
    // would give 456.
    slider_->setValue(int(std::lround(level * kHouseSteps)));
    row->addWidget(slider_, 1);
    percent_ = Kit::text(HouseTexts::percent(level), Fonts::monospacedDigits(13.75), Color::textSecondary(), this);
    percent_->setFixedWidth(44);
    percent_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(percent_);
    // Every value the slider passes goes to the store at once.
    connect(slider_, &QSlider::valueChanged, this, [this](int v) {
        percent_->setText(HouseTexts::percent(v / double(kHouseSteps)));
        // What goes out is the position, not the level the row was built with: 457 is handed on as
        // 0.457.
        if (set_) set_(v / double(kHouseSteps));
    });
}

QString ZoneRow::percentText() const { return percent_->text(); }

void ZoneRow::setLevel(double level) {
    // With the signal blocked the valueChanged handler does not run, so the percentage has to be
    // written here as well. It comes from the level itself, not from the rounded slider position.
    const QSignalBlocker quiet(slider_);
    slider_->setValue(int(std::lround(level * kHouseSteps)));
    percent_->setText(HouseTexts::percent(level));
}

// The header, the empty body and the command buttons are made once here; later refreshes replace
// only what is inside body_. The shared pointer keeps the history alive at least as long as the
// panel.
HousePanel::HousePanel(ShowStore& s, QWidget* parent) : QWidget(parent), store(s), undo_(s.history()) {
    setFixedWidth(360);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Color::panel());
    setPalette(pal);
    // A request's callback runs after the method that asked has returned, so it must hold ids or
    // nothing, not references into the show.
    askName = [this](NameRequest request) {
        auto* sheet = new NameSheet(std::move(request), window());
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
    };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->addWidget(Kit::symbol(QStringLiteral("lightbulb.2"), Color::textPrimary(), 16.25, this));
    header->addWidget(Kit::text(QStringLiteral("House lights"), Fonts::system(16.25, QFont::DemiBold), Color::textPrimary(), this));
    header->addStretch(1);
    fade_ = new QDoubleSpinBox(this);
    fade_->setRange(0, 30);
    fade_->setSingleStep(0.5);
    fade_->setDecimals(1);
    fade_->setPrefix(QStringLiteral("Fade "));
    fade_->setSuffix(QStringLiteral(" s"));
    fade_->setFont(Fonts::monospacedDigits(13.75));
    fade_->setToolTip(QStringLiteral("How long house changes take"));
    header->addWidget(fade_);
    column->addLayout(header);
    connect(fade_, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        const double fade = std::clamp(v, 0.0, 30.0);
        // An equal value stops here, so it causes neither a change nor a save. Changing the show
        // and scheduling its save are separate calls, and a new value needs both.
        if (store.show().houseFade == fade) return;
        store.changeShow([&](ShowFile& show) { show.houseFade = fade; });
        store.scheduleSave();
    });

    body_ = new QWidget(this);
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    bodyLayout_->setSpacing(12);
    column->addWidget(body_);
    column->addWidget(houseDivider(this));

    auto* commands = new QHBoxLayout;
    zoneFromSelection_ = new QPushButton(QStringLiteral("Zone from Selection…"), this);
    zoneFromSelection_->setToolTip(QStringLiteral("Make a zone of the selected fixtures"));
    saveLook_ = new QPushButton(QStringLiteral("Save as House Look…"), this);
    undoButton_ = new QPushButton(this);
    commands->addWidget(zoneFromSelection_);
    commands->addWidget(saveLook_);
    commands->addStretch(1);
    column->addLayout(commands);
    column->addWidget(undoButton_, 0, Qt::AlignLeft);
    connect(zoneFromSelection_, &QPushButton::clicked, this, &HousePanel::askZoneFromSelection);
    connect(saveLook_, &QPushButton::clicked, this, &HousePanel::askSaveLook);
    connect(undoButton_, &QPushButton::clicked, this, [this] {
        // Only the panel's own step: anything done since hides the button.
        if (undo_->undoOrigin() == kHouseSteps) undo_->undo();  // its steps never refuse
        refresh();
    });
    // Steps made elsewhere in the program also decide whether the button may stay, so it follows
    // the history's own signal and not just the panel's actions.
    connect(undo_.get(), &UndoRegistrar::changed, this, &HousePanel::refreshUndo);
    column->addWidget(dimText(QStringLiteral("Right-click a zone to rename it, pick its fixtures, or let scenes set it. "
                                             "Otherwise scenes leave the house as it is."),
                              12.5, this));

    connect(&store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
        // The selection counts because it enables Zone from Selection. Notices that come while a
        // fader hands on its value are skipped, as a rebuild would delete the slider being
        // dragged.
        if ((f == ShowStore::Field::show || f == ShowStore::Field::selection) && !dragging_) refresh();
    });
    // Has to come last: refresh() fills the body layout and sets the state of the three command
    // buttons, which must exist by then.
    refresh();
}

QString HousePanel::fadeText() const { return QString::asprintf("Fade %.1f s", store.show().houseFade); }

void HousePanel::refresh() {
    const ShowFile& show = store.show();
    {
        // The box keeps one decimal, so a stored fade of 1.25 is shown rounded. Unblocked,
        // valueChanged would write the rounded value back to the show just for displaying it.
        const QSignalBlocker quiet(fade_);
        fade_->setValue(show.houseFade);
    }
    // The rows are made anew from the show: zones come and go from anywhere.
    while (QLayoutItem* item = bodyLayout_->takeAt(0)) {
        // Deleted later and not at once, because a rebuild can be set off by a click on one of
        // these very widgets, whose signal is then still being delivered. The layout item does not
        // own its widget and goes right away.
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    // The old widgets are only waiting for deletion, so no pointer to them may stay. After the
    // rebuild exactly one of empty_ and all_ is set, depending on whether the show has zones.
    empty_ = nullptr;
    all_ = nullptr;
    zones_.clear();
    zoneIDs_.clear();
    looks_.clear();
    if (show.houseZones.empty()) {
        empty_ = dimText(QStringLiteral("No house lights yet. Add fixtures as an overhead can, pendant, wall sconce or cove "
                                        "(Fixtures ▸ Add), or select some and make a zone of them below."),
                         13.75, body_);
        bodyLayout_->addWidget(empty_);
    } else {
        auto* lookRow = new QWidget(body_);
        auto* looks = new QHBoxLayout(lookRow);
        looks->setContentsMargins(0, 0, 0, 0);
        looks->setSpacing(6);
        for (const HousePreset& p : show.housePresets) {
            auto* b = new QPushButton(p.name, lookRow);
            // Copied, since p refers into the show's list, which may have changed by the time the
            // button is clicked.
            const QUuid id = p.id;
            connect(b, &QPushButton::clicked, this, [this, id] { store.recallHousePreset(id); });
            b->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(b, &QWidget::customContextMenuRequested, this, [this, b, id](const QPoint& at) {
                // exec() blocks until the menu closes, and the temporary unique_ptr lives to the
                // end of this statement, so the menu exists for as long as it is open.
                lookMenu(id)->exec(b->mapToGlobal(at));
            });
            looks->addWidget(b);
            looks_.push_back(b);
        }
        looks->addStretch(1);
        bodyLayout_->addWidget(lookRow);
        // The All fader stands at the brightest zone: with zones at 20% and 80% it shows 80%.
        // Moving it sends its own value for all zones and does not scale them in proportion.
        double most = 0;
        for (const HouseZone& z : show.houseZones) most = std::max(most, store.houseZoneLevel(z));
        // Wraps each store change made by a fader. While the change runs, dragging_ keeps the
        // fieldChanged handler from rebuilding the rows; afterwards the faders are brought up to
        // date in place, so the All fader follows a single zone and the zones follow All.
        const auto during = [this](const std::function<void()>& change) {
            dragging_ = true;
            change();
            dragging_ = false;
            refreshLevels();
        };
        all_ = new ZoneRow(QStringLiteral("All"), most, std::nullopt, true,
                           [this, during](double v) { during([&] { store.setAllHouseZones(v); }); }, body_);
        bodyLayout_->addWidget(all_);
        bodyLayout_->addWidget(houseDivider(body_));
        for (const HouseZone& z : show.houseZones) {
            auto* holder = new HouseMenuRow(body_);
            auto* l = new QVBoxLayout(holder);
            l->setContentsMargins(0, 0, 0, 0);
            const QUuid id = z.id;
            auto* row = new ZoneRow(z.name, store.houseZoneLevel(z),
                                    z.followsScenes ? std::optional(QStringLiteral("scenes set it")) : std::nullopt, false,
                                    [this, id, during](double v) { during([&] { store.setHouseLevels({{id, v}}); }); }, holder);
            l->addWidget(row);
            // Finds the zone by id when the menu is asked for, because z is a reference that must
            // not be used after this refresh.
            holder->menu = [this, id](const QPoint& at) {
                for (const HouseZone& zone : store.show().houseZones)
                    if (zone.id == id) {
                        zoneMenu(zone)->exec(at);
                        // The loop has to end here: an action chosen in the menu may have changed
                        // houseZones, which would leave the iteration stale.
                        return;
                    }
            };
            bodyLayout_->addWidget(holder);
            zones_.push_back(row);
            // Runs parallel to zones_: refreshLevels() takes the id and the row at the same index,
            // so the two lists must be filled and cleared together.
            zoneIDs_.push_back(id);
        }
    }
    zoneFromSelection_->setEnabled(!store.selection().empty());
    saveLook_->setEnabled(!show.houseZones.empty());
    refreshUndo();
    adjustSize();
}

void HousePanel::refreshUndo() {
    // The panel offers its own last deletion while nothing else has been done since.
    const bool offered = undo_->undoOrigin() == kHouseSteps;
    undoButton_->setText(QStringLiteral("Undo ") + undo_->undoName());
    // Asks whether the button would show within the panel, which isVisible() cannot tell before
    // the panel is on screen. In the constructor's first refresh isVisible() would be false and
    // equal an offer of false, so the method would return here and the button would appear with
    // the panel.
    if (undoButton_->isVisibleTo(this) == offered) return;
    undoButton_->setVisible(offered);
    adjustSize();
}

void HousePanel::refreshLevels() {
    const auto& zones = store.show().houseZones;
    double most = 0;
    // Rows are matched to zones by id, not by position in the show. A row whose zone is no longer
    // there keeps its last level and does not count for the All fader.
    for (size_t i = 0; i < zoneIDs_.size(); ++i)
        for (const HouseZone& z : zones)
            if (z.id == zoneIDs_[i]) {
                const double level = store.houseZoneLevel(z);
                most = std::max(most, level);
                zones_[i]->setLevel(level);
            }
    // Null while the show has no zones. A held All slider is left where the hand has it, and a
    // released one goes to the brightest zone.
    if (all_ && !all_->slider()->isSliderDown()) all_->setLevel(most);
}

// The menu has no parent, so the caller owns it and must keep it until it has closed. The zone
// reference is read only while the menu is built; the actions keep its id.
std::unique_ptr<QMenu> HousePanel::zoneMenu(const HouseZone& zone) {
    auto menu = std::make_unique<QMenu>();
    const QUuid id = zone.id;
    // Gives the actions a fresh copy of the zone, or nothing when it has been deleted since the
    // menu was made. They edit the copy and hand it back through updateHouseZone(), so other
    // fields changed in the meantime are kept.
    const auto stored = [this, id]() -> std::optional<HouseZone> {
        for (const HouseZone& z : store.show().houseZones)
            if (z.id == id) return z;
        return std::nullopt;
    };
    menu->addAction(QStringLiteral("Select Its Fixtures"), this, [this, stored] {
        if (const auto z = stored()) store.setSelection(std::set<QUuid>(z->fixtureIDs.begin(), z->fixtureIDs.end()));
    });
    QAction* follows = menu->addAction(QStringLiteral("Scenes Set This Zone"), this, [this, stored] {
        if (auto z = stored()) {
            z->followsScenes = !z->followsScenes;
            store.updateHouseZone(*z);
        }
    });
    follows->setCheckable(true);
    // Setting the check mark does not emit triggered, so the action above does not run. That
    // action flips the stored flag and pays no heed to the check mark.
    follows->setChecked(zone.followsScenes);
    menu->addAction(QStringLiteral("Rename…"), this, [this, id] { askRename(id); });
    if (!store.selection().empty())
        menu->addAction(QStringLiteral("Add Selected Fixtures"), this, [this, stored] {
            auto z = stored();
            if (!z) return;
            // Appends only the fixtures the zone lacks and keeps the order of those it has: a zone
            // of A and B with B and C selected becomes A, B, C.
            for (const QUuid& f : store.selection())
                if (std::find(z->fixtureIDs.begin(), z->fixtureIDs.end(), f) == z->fixtureIDs.end()) z->fixtureIDs.push_back(f);
            store.updateHouseZone(*z);
        });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Delete Zone"), this, [this, id] {
        // Named so that it lives to the end of the handler and spans the delete call below. A
        // temporary would be gone before the step is recorded, and the Undo button goes by this
        // origin.
        const UndoRegistrar::Origin mine(*undo_, kHouseSteps);
        store.deleteHouseZone(id, undo_);
    });
    return menu;
}

std::unique_ptr<QMenu> HousePanel::lookMenu(const QUuid& look) {
    auto menu = std::make_unique<QMenu>();
    menu->addAction(QStringLiteral("Delete"), this, [this, look] {
        const UndoRegistrar::Origin mine(*undo_, kHouseSteps);
        store.deleteHousePreset(look, undo_);
    });
    return menu;
}

void HousePanel::askZoneFromSelection() {
    // The button is disabled without a selection, but this method is public and can be called
    // directly.
    if (store.selection().empty()) return;
    // The suggested number is one more than the count of zones, so three zones give "Zone 4".
    // After deletions it can match a name already in use.
    askName(NameRequest{QUuid::createUuid(), QStringLiteral("New house zone"),
                        QStringLiteral("Zone %1").arg(store.show().houseZones.size() + 1), QStringLiteral("Save"), std::nullopt,
                        [this](const QString& name) { store.makeHouseZone(name); }});
}

void HousePanel::askSaveLook() {
    if (store.show().houseZones.empty()) return;
    askName(NameRequest{QUuid::createUuid(), QStringLiteral("Save house look"),
                        QStringLiteral("House look %1").arg(store.show().housePresets.size() + 1), QStringLiteral("Save"),
                        std::nullopt, [this](const QString& name) { store.saveHousePreset(name); }});
}

void HousePanel::askRename(const QUuid& id) {
    // Stays empty when the id is not found, and the sheet then opens without a suggested name.
    QString current;
    for (const HouseZone& z : store.show().houseZones)
        if (z.id == id) current = z.name;
    askName(NameRequest{QUuid::createUuid(), QStringLiteral("Rename zone"), current, QStringLiteral("Rename"), std::nullopt,
                        [this, id](const QString& name) {
                            // Looked up again: the zone may have changed or gone while the sheet was up.
                            for (const HouseZone& z : store.show().houseZones)
                                if (z.id == id) {
                                    HouseZone renamed = z;
                                    renamed.name = name;
                                    store.updateHouseZone(renamed);
                                    // Leaves at once, because the update may have changed the list
                                    // this loop walks.
                                    return;
                                }
                        }});
}

HouseButton::HouseButton(ShowStore& s, QWidget* parent) : QPushButton(parent), store(s) {
    setToolTip(QStringLiteral("House lights: zones, house looks and the house fade"));
    setFont(Fonts::system(15));
    connect(this, &QPushButton::clicked, this, [this] { openPanel(); });
    connect(&store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
        if (f == ShowStore::Field::show) refresh();
    });
    // As wide at 5% as at 100%: the top bar does not move while the house fades.
    Kit::holdWidestLook(this, {[this] {
        setText(HouseTexts::widestButtonText());
        Kit::setButtonSymbol(this, QStringLiteral("lightbulb.fill"), Color::textPrimary());
    }});
    // Comes after the widest face has been set above, so the button ends up showing the present
    // state of the show.
    refresh();
}

void HouseButton::refresh() {
    lit_ = HouseTexts::bulbLit(store);
    setText(HouseTexts::buttonText(store));
    Kit::setButtonSymbol(this, lit_ ? QStringLiteral("lightbulb.fill") : QStringLiteral("lightbulb"), Color::textPrimary());
}

HousePanel* HouseButton::openPanel() {
    // One panel at a time: a click while it is open gets the same one back.
    if (panel_) return panel_;
    panel_ = new HousePanel(store);
    auto* pop = new Popover(panel_, this);
    connect(pop, &Popover::closed, this, [this, pop] {
        // Cleared at once, because the popover is deleted only later and a click in between would
        // otherwise get the closed panel. The deletion waits since this runs inside the popover's
        // own signal.
        panel_ = nullptr;
        pop->deleteLater();
    });
    pop->showUnderAnchor();
    return panel_;
}

}  // namespace lumora
