/*
 * Builds the stage's toolbar with two faces, one for working and one for editing the layout, and
 * keeps it in step with the view state, show, settings and shortcuts. Clicks go out to the view
 * state, store or settings; their change signals come back to refresh(), rebuildGroups() or
 * rebuildSpread(), which redraw from the current values. The constructor makes the widgets first
 * and calls those three last, because they reach into widgets from both faces. The larger editors
 * open as window-modal sheets or a popover, with flags noting which are open.
 */
#include "ui/stage/StageToolbar.h"

#include <algorithm>

#include <QButtonGroup>
#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "keys/KeyShortcutStore.h"
#include "model/show/SettingsStore.h"
#include "store/ShowStore.h"
#include "ui/stage/DrawingAidsControls.h"
#include "ui/kit/CompactLabel.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/PlainText.h"
#include "ui/kit/WidgetKit.h"
#include "ui/screens/editor/ScreensEditor.h"
#include "ui/settings/StageShapeEditor.h"
#include "ui/stage/TrussEditor.h"
#include "ui/stage/TrussMenu.h"

namespace lumora {

namespace {
// These names serve both to look up the shortcut keys shown in tool tips and, for the library, to
// run the action, so they must match the names the shortcut store and the show store use.
const QString kLibraryAction = QStringLiteral("view.libraryDrawer");
const QString kEditLayoutAction = QStringLiteral("window.editLayout");

// Installs the layout on the widget, which then owns it. The margins are cleared because Qt
// otherwise adds the style's own, which would pile up in nested rows.
QHBoxLayout* hbox(QWidget* w, int spacing) {
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    return l;
}
}  // namespace

// Each button's id in the group is its index in the titles, and that id is what chosen,
// setCurrent() and current() deal in. A QButtonGroup is exclusive by default, so checking one
// segment unchecks the last.
SegmentedPicker::SegmentedPicker(const std::vector<QString>& titles, int width, QWidget* parent)
    : QWidget(parent), group(new QButtonGroup(this)) {
    auto* row = hbox(this, 0);
    for (size_t i = 0; i < titles.size(); ++i) {
        auto* b = new QPushButton(titles[i], this);
        b->setCheckable(true);
        b->setFocusPolicy(Qt::TabFocus);
        // A segment never gets narrower than its title.
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(titles[i]) + 14);
        // Ignoring the size hint lets the row share its width evenly among the segments, whatever
        // their titles; the minimum width set above still holds.
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        group->addButton(b, int(i));
        row->addWidget(b);
    }
    // As wide as asked while there is room; narrower, down to its titles, in a narrow window.
    setMaximumWidth(width);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    preferred = width;
    const QColor a = Color::accent();
    setStyleSheet(QStringLiteral("QPushButton:checked { background: rgba(%1, %2, %3, 70); color: %4; }")
                      .arg(a.red()).arg(a.green()).arg(a.blue()).arg(Color::textPrimary().name()));
    // idClicked comes from clicks, not from setChecked(), so setCurrent() can move the selection
    // without emitting chosen.
    connect(group, &QButtonGroup::idClicked, this, &SegmentedPicker::chosen);
}

// An index with no button is ignored and the present selection stays.
void SegmentedPicker::setCurrent(int index) {
    if (QAbstractButton* b = group->button(index)) b->setChecked(true);
}

// Only the width is replaced by the requested one; the height still comes from the row of buttons.
QSize SegmentedPicker::sizeHint() const { return {preferred, QWidget::sizeHint().height()}; }

int SegmentedPicker::current() const { return group->checkedId(); }
QAbstractButton* SegmentedPicker::segment(int index) const { return group->button(index); }

StageToolbar::StageToolbar(const WindowEnvironment& environment, MainViewState* viewState, QWidget* parent)
    : QWidget(parent), env(environment), state(viewState) {
    // Without this a child widget doesn't paint its background, and the panel colour set in the
    // palette wouldn't show.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Color::panel());
    setPalette(pal);
    auto* row = hbox(this, 12);
    row->setContentsMargins(12, 8, 12, 8);

    // The working face.
    working = new QWidget(this);
    auto* w = hbox(working, 12);
    toolPicker_ = new SegmentedPicker({StageModes::tool(StageTool::select).title, StageModes::tool(StageTool::aim).title},
                                      180, working);
    for (int i = 0; i < 2; ++i) {
        const auto choice = StageModes::tool(i == 0 ? StageTool::select : StageTool::aim);
        // The cast relies on SegmentedPicker making its segments as QPushButtons.
        auto* segment = static_cast<QPushButton*>(toolPicker_->segment(i));
        segment->setIcon(QIcon(Icons::pixmap(choice.symbol, Color::textPrimary(), 32)));
        // The picker's own minimum covers the title plus 14, so the icon needs extra room: a title
        // 40 wide gives 54 there and 74 here.
        segment->setMinimumWidth(segment->minimumWidth() + 20);
    }
    connect(toolPicker_, &SegmentedPicker::chosen, this, [this](int i) {
        if (!updating) state->setTool(i == 1 ? StageTool::aim : StageTool::select);
    });
    spread_ = new QToolButton(working);
    spread_->setPopupMode(QToolButton::InstantPopup);
    spread_->setAutoRaise(true);
    // A tool button doesn't take ownership of its menu, so the menu gets the button as its parent
    // and is deleted with it.
    spread_->setMenu(new QMenu(spread_));
    groups_ = new CompactLabel({QStringLiteral("Groups")}, "square.grid.2x2", working);
    groupsMenu_ = new QMenu(groups_);
    connect(groups_, &QAbstractButton::clicked, this,
            [this] { groupsMenu_->popup(groups_->mapToGlobal(QPoint(0, groups_->height()))); });
    w->addWidget(toolPicker_);
    w->addWidget(spread_);
    w->addWidget(groups_, 1);

    // The layout-editing face.
    editing = new QWidget(this);
    auto* e = hbox(editing, 12);
    editingLabel_ = new CompactLabel({QStringLiteral("Editing layout"), QStringLiteral("Layout")}, "square.and.pencil", editing);
    editingLabel_->setFont(Fonts::system(15, QFont::DemiBold));
    editingLabel_->setColor(Color::accent());
    editingLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    editingLabel_->setToolTip(plainToolTip(StageModes::editingLabelHelp()));
    e->addWidget(editingLabel_, 1);
    auto* axesBox = new QWidget(editing);
    auto* a = hbox(axesBox, 2);
    axesBox->setToolTip(plainToolTip(StageModes::axesHelp()));
    for (StageAxis axis : StageModes::axes()) {
        auto* t = new CompactLabel({}, StageModes::axis(axis).symbol, axesBox);
        t->setCheckable(true);
        t->setBordered(true);
        t->setToolTip(plainToolTip(StageModes::axis(axis).title));
        // By the time this runs Qt has already flipped the button. With only depth on, a click on
        // depth unchecks it, toggled() hands back {depth}, and the refresh checks it again.
        connect(t, &QAbstractButton::clicked, this, [this, axis] {
            if (!updating) state->setAxes(StageModes::toggled(state->axes(), axis));
            refresh();  // a refused switch-off puts the toggle back
        });
        a->addWidget(t);
        axes_.push_back(t);
    }
    e->addWidget(axesBox);
    // The drawing aids need the store's settings, so without a store this control isn't made. The
    // truss button below follows the same rule.
    if (env.store) {
        aids_ = new DrawingAidsControls(env.store->settings(), false, true, editing);
        e->addWidget(aids_);
    }
    room_ = new CompactLabel({QStringLiteral("Room & Stage"), QStringLiteral("Room")}, "square.dashed", editing);
    room_->setToolTip(plainToolTip(StageModes::roomHelp()));
    connect(room_, &QAbstractButton::clicked, this, &StageToolbar::openRoomPopover);
    screens_ = new CompactLabel({QStringLiteral("Screens")}, "rectangle.on.rectangle", editing);
    screens_->setToolTip(plainToolTip(StageModes::screensHelp()));
    connect(screens_, &QAbstractButton::clicked, this, [this] {
        editingScreens_ = true;
        if (!env.store) return;
        // A sheet over the whole window, centred on it; it saves as it goes, so closing just ends it.
        auto* sheet = new ScreensEditor(*env.store, std::nullopt, window(), env.screens);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->setWindowModality(Qt::WindowModal);
        connect(sheet, &QDialog::finished, this, [this] { editingScreens_ = false; });
        sheet->open();
        sheet->move(window()->geometry().center() - sheet->rect().center());
    });
    if (env.store) {
        trusses_ = new CompactLabel({QStringLiteral("Trusses & Beams"), QStringLiteral("Trusses")}, "square.split.diagonal.2x2", editing);
        trusses_->setObjectName(QStringLiteral("trussesButton"));
        trusses_->setToolTip(plainToolTip(QStringLiteral(
            "Trusses, wooden beams, pipes and unistrut: fixtures mount on their bottom, sides or top, and move with them")));
        trussMenu_ = new TrussMenu(*env.store, env.store->history(), [this] { openTrussEditor(); }, trusses_);
        connect(trusses_, &QAbstractButton::clicked, this, [this] {
            trussMenu_->popup(trusses_->mapToGlobal(QPoint(0, trusses_->height())));
        });
        e->addWidget(trusses_);
    }
    e->addWidget(room_);
    e->addWidget(screens_);

    library_ = new CompactLabel({QStringLiteral("Library")}, "rectangle.bottomthird.inset.filled", this);
    library_->setCheckable(true);
    library_->setBordered(true);
    connect(library_, &QAbstractButton::clicked, this, [this] {
        // The toggle only asks: the drawer's own state decides what it shows.
        if (env.store) env.store->performShortcut(kLibraryAction);
        // The click has already flipped the button, so this sets it back to what the drawer
        // reports, also when there is no store to ask.
        refresh();
    });
    std::vector<QString> views;
    for (CameraMode m : StageModes::cameraModes()) views.push_back(StageModes::camera(m).title);
    viewPicker_ = new SegmentedPicker(views, 160, this);
    viewPicker_->setToolTip(plainToolTip(StageModes::viewHelp()));
    // The segments were titled from cameraModes() in order, so the clicked index leads straight
    // back to its mode.
    connect(viewPicker_, &SegmentedPicker::chosen, this, [this](int i) {
        if (!updating) state->setCameraMode(StageModes::cameraModes()[size_t(i)]);
    });
    // Made without title or icon; refresh() fills them in, since they depend on whether the layout
    // is being edited.
    layout_ = new CompactLabel({}, {}, this);
    layout_->setBordered(true);
    connect(layout_, &QPushButton::clicked, this, [this] { state->setEditingLayout(!state->editingLayout()); });

    // Both faces sit in the same row. refresh() hides one of them, and a hidden widget takes no
    // room in a layout.
    row->addWidget(working);
    row->addWidget(editing, 1);
    row->addStretch(0);
    row->addWidget(library_);
    row->addWidget(viewPicker_);
    row->addWidget(layout_);

    connect(state, &MainViewState::changed, this, &StageToolbar::refresh);
    if (env.store)
        connect(env.store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
            // A show change can alter the groups, so their menu is refilled here, while refresh()
            // decides whether the Groups button is visible at all.
            if (f == ShowStore::Field::show) rebuildGroups();
            if (f == ShowStore::Field::show || f == ShowStore::Field::keys) refresh();
        });
    if (env.store)
        connect(&env.store->settings(), &SettingsStore::changed, this, [this](const QString& key) {
            // Choosing a spread only writes the setting; this signal is what then updates the
            // button's icon and the check mark. Other keys are skipped.
            if (key == QLatin1String(StageModes::kAimSpreadKey)) rebuildSpread();
        });
    if (env.keys) connect(env.keys, &KeyShortcutStore::effectiveChanged, this, &StageToolbar::refresh);
    rebuildGroups();
    rebuildSpread();
    refresh();
}

// Indexes by the enum's value, which works only while StageModes::axes() lists the axes in the
// enum's order.
QAbstractButton* StageToolbar::axisToggle(StageAxis axis) const { return axes_[size_t(axis)]; }

void StageToolbar::openTrussEditor() {
    // The flag stops a second sheet from opening while one is up. It clears on the sheet's
    // finished signal, because open() returns at once instead of waiting for the sheet to close.
    if (!env.store || editingTrusses_) return;
    editingTrusses_ = true;
    // A sheet over the whole window; each field saves as it goes, so closing just ends it.
    auto* sheet = new TrussEditor(*env.store, env.store->history(), window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    connect(sheet, &QDialog::finished, this, [this] { editingTrusses_ = false; });
    sheet->open();
    // Centred after open(), since a dialog that hasn't been shown may not have its final size yet.
    sheet->move(window()->geometry().center() - sheet->rect().center());
}

void StageToolbar::openRoomPopover() {
    if (!env.store) return;
    // Calling this while the popover is up closes it instead. The pointer isn't cleared here:
    // closing leads to deletion, and the destroyed handler below does the resetting.
    if (roomPopover_) {
        roomPopover_->close();
        return;
    }
    editingRoom_ = true;
    auto* pop = new QFrame(this, Qt::Popup);
    pop->setObjectName(QStringLiteral("roomPopover"));
    pop->setAttribute(Qt::WA_DeleteOnClose);
    pop->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(pop);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(pop);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* form = new StageShapeEditor(env.store, env.openWindow, env.store->history(), scroll);
    form->setContentsMargins(14, 14, 14, 14);
    scroll->setWidget(form);
    layout->addWidget(scroll);
    // The height follows the window less 80, kept between 320 and 620: a 600-high window gives
    // 520, a 900-high one 620, and a 350-high one 320.
    pop->resize(400, std::min(620, std::max(320, window()->height() - 80)));
    // Tied to destruction rather than to the button, so the pointer and flag are also reset when a
    // click outside dismisses the popup.
    connect(pop, &QObject::destroyed, this, [this] {
        roomPopover_ = nullptr;
        editingRoom_ = false;
    });
    roomPopover_ = pop;
    // Centres the popover under the button with a gap of 4. With a button 100 wide and the popover
    // at 400, the offset is 50 - 200 = -150, so it starts 150 left of the button's edge.
    const QPoint below = room_->mapToGlobal(QPoint(room_->width() / 2 - pop->width() / 2, room_->height() + 4));
    pop->move(below);
    pop->show();
}

// Redraws the button and refills its menu from the stored spread. It is rebuilt whole, as the
// check mark moves from one entry to another; without a store there is nothing to read and the
// button stays as it is.
void StageToolbar::rebuildSpread() {
    if (!env.store) return;
    const AimSpread current = StageModes::readAimSpread(env.store->settings());
    const auto info = StageModes::spreadInfo(current);
    spread_->setIcon(QIcon(Icons::pixmap(info.symbol, Color::textPrimary(), 32)));
    spread_->setToolTip(plainToolTip(StageModes::spreadHelp(current)));
    QMenu* menu = spread_->menu();
    menu->clear();
    // Qt hides the tool tips of menu actions by default, and the entries' descriptions are shown
    // only through them.
    menu->setToolTipsVisible(true);
    for (AimSpread s : StageModes::aimSpreads()) {
        const auto i = StageModes::spreadInfo(s);
        QAction* act = menu->addAction(i.name, this, [this, s] { StageModes::writeAimSpread(env.store->settings(), s); });
        if (s == current) act->setIcon(QIcon(Icons::pixmap("checkmark", Color::textPrimary(), 32)));
        act->setToolTip(i.description);
    }
}

void StageToolbar::rebuildGroups() {
    QMenu* menu = groupsMenu_;
    menu->clear();
    if (!env.store) return;
    for (const FixtureGroup& g : env.store->show().groups) {
        // The ids are copied into the action, so a menu entry doesn't refer to the group record
        // after the show changes. The refill on a show change brings in the new members.
        const std::set<QUuid> ids(g.fixtureIDs.begin(), g.fixtureIDs.end());
        menu->addAction(StageModes::groupTitle(g.name, qsizetype(g.fixtureIDs.size())), this,
                        [this, ids] { env.store->setSelection(ids); });
    }
}

// Pushes the current state into the widgets without changing that state. While updating is set,
// the tool, axis and view handlers pass nothing back to the view state, so a redraw can't be taken
// for a choice by the user.
void StageToolbar::refresh() {
    updating = true;
    const bool editingLayout = state->editingLayout();
    working->setVisible(!editingLayout);
    editing->setVisible(editingLayout);
    library_->setVisible(!editingLayout);
    // The picker has two segments, so pickerTool() first folds Move into Select: Aim gives 1, the
    // others 0.
    toolPicker_->setCurrent(StageModes::pickerTool(state->activeTool()) == StageTool::aim ? 1 : 0);
    toolPicker_->setToolTip(plainToolTip(StageModes::toolHelp(state->aimKeyToggles())));
    groups_->setVisible(env.store && !env.store->show().groups.empty());
    for (StageAxis axis : StageModes::axes()) axes_[size_t(axis)]->setChecked(state->axes().contains(axis));
    const bool shown = env.store && env.store->drawer().shown();
    library_->setChecked(shown);
    library_->setToolTip(plainToolTip(Kit::titleWithKeys(env.keys, StageModes::libraryTitle(shown), kLibraryAction)));
    const auto modes = StageModes::cameraModes();
    // The position found is the segment number, so top gives 2. A mode not in the list would give
    // 3, which setCurrent() ignores.
    viewPicker_->setCurrent(int(std::find(modes.begin(), modes.end(), state->cameraMode()) - modes.begin()));
    if (editingLayout)
        layout_->setTitles({QStringLiteral("Done")}, "checkmark");
    else
        layout_->setTitles({QStringLiteral("Edit Layout"), QStringLiteral("Edit")}, "square.and.pencil");
    layout_->setProminent(editingLayout);
    // Set after the titles, because changing a Qt button's text through setText() also overwrites
    // its shortcut.
    layout_->setShortcut(Kit::menuShortcut(env.keys, kEditLayoutAction));
    layout_->setToolTip(
        plainToolTip(Kit::titleWithKeys(env.keys, StageModes::editLayoutTitle(editingLayout), kEditLayoutAction)));
    updating = false;
}

}  // namespace lumora
