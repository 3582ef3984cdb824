/*
 * Builds a window with a header, a table page, a page for an empty patch and an RDM page, and
 * keeps them in step with the show store. Edits go through PatchEdits into the store; the store's
 * change signal then calls refresh, which rebuilds the rows, lays the selection back and remakes
 * the footer. The selection lives in selection_, with the table as a view of it:
 * showSelectionInTable writes it out and readTableSelection takes the user's changes in, while
 * syncingSelection keeps the two from answering each other. The constructor makes the widgets
 * before its closing refresh, which reads them.
 */
#include "ui/patch/PatchWindow.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "engine/LightingEngine.h"
#include "model/show/SettingsStore.h"
#include "store/ShowStore.h"
#include "store/UndoRegistrar.h"
#include "ui/kit/PlainText.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/WidgetKit.h"
#include "ui/patch/AddFixtureSheet.h"
#include "ui/patch/PatchCellDelegate.h"
#include "ui/patch/RdmTab.h"
#include "ui/stage/PracticalMenu.h"
#include "ui/patch/logic/PatchEdits.h"
#include "ui/patch/logic/PatchTableModel.h"
#include "ui/patch/logic/PlacePlan.h"

namespace lumora {

using namespace patch;

namespace {

// The order of the entries in the sort picker. A sort left out here could not be picked, and
// findData would give -1 for it, which leaves the picker blank.
constexpr PatchSort kPatchSorts[] = {PatchSort::number, PatchSort::name, PatchSort::address, PatchSort::type,
                                     PatchSort::position};

// The table opens the fixture menu for the clicked row, or for the whole selection around it.
class PatchTableView : public QTableView {
public:
    std::function<void(QMenu&, const std::set<QUuid>&)> fillMenu;

protected:
    // A click below the last row has no index and opens nothing. With rows 2 and 3 selected, a
    // click on 3 passes both ids, while a click on 5 passes the id of 5 alone.
    void contextMenuEvent(QContextMenuEvent* event) override {
        const QModelIndex at = indexAt(event->pos());
        if (!at.isValid() || !fillMenu) return;
        std::set<QUuid> ids;
        if (selectionModel()->isRowSelected(at.row(), {})) {
            for (const QModelIndex& i : selectionModel()->selectedRows()) ids.insert(i.data(PatchTableModel::IdRole).toUuid());
        } else {
            ids.insert(at.data(PatchTableModel::IdRole).toUuid());
        }
        // The menu lives on the stack: exec blocks until it closes, so the actions run while the
        // menu and its submenus still exist.
        QMenu menu(this);
        fillMenu(menu, ids);
        menu.exec(event->globalPos());
    }
};

}  // namespace

// Members are initialised in the order the class declares them, not the order written here: undo_
// has to stay declared before edits, which is built from it. The history is the store's own, so
// undo steps made here outlive the window. Without sortSettings the sort is kept in the show's
// settings.
PatchWindow::PatchWindow(ShowStore& store, RDMManager* rdm, std::set<QUuid> selection, SettingsStore* sortSettings,
                         QWidget* parent)
    : QWidget(parent),
      store(store),
      rdm(rdm),
      sortSettings(sortSettings ? sortSettings : &store.settings()),
      undo_(store.history()),
      edits(std::make_unique<PatchEdits>(store, undo_)),
      selection_(std::move(selection)) {
    setWindowTitle(QStringLiteral("Patch"));
    setAutoFillBackground(true);
    Kit::closeOnEscapeAndCtrlW(this);
    resize(kSize);
    // Read before buildHeader, which sets the picker from sort_. A missing or unknown stored value
    // gives no sort, and the default, by number, stays.
    if (const auto raw = patchSortFromRaw(this->sortSettings->value(QStringLiteral("patchSort")).toString())) sort_ = *raw;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 16, 16, 16);
    buildHeader(headerRow);
    column->addWidget(header);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    column->addWidget(rule);

    body_ = new QStackedWidget(this);
    column->addWidget(body_, 1);

    tablePage_ = new QWidget(body_);
    auto* tableColumn = new QVBoxLayout(tablePage_);
    tableColumn->setContentsMargins(0, 0, 0, 0);
    tableColumn->setSpacing(0);
    auto* view = new PatchTableView;
    table_ = view;
    model_ = new PatchTableModel(store, *edits, this);
    model_->renumber = [this](const std::vector<QUuid>& ids, int index) { edits->renumber(ids, index); };
    table_->setModel(model_);
    auto* cells = new PatchCellDelegate(table_);
    // The rectangle is in the table viewport's coordinates, so its lower left corner is mapped to
    // the screen. The menu is local to this call: whatever popMenu is set to has to be done with
    // it before returning.
    cells->openMountMenu = [this](const QModelIndex& index, const QRect& under) {
        QMenu menu(table_);
        fillMountItems(menu, {index.data(PatchTableModel::IdRole).toUuid()});
        popMenu(menu, table_->viewport()->mapToGlobal(under.bottomLeft()));
    };
    table_->setItemDelegate(cells);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // No editing on a click into a selected row: its editor would open only after the double-click
    // time, and a key typed meanwhile would be lost.
    table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(26);
    table_->horizontalHeader()->setHighlightSections(false);
    // The row order comes from sort_ through the model's rebuild, so a click on a column heading
    // must not sort the rows on its own.
    table_->setSortingEnabled(false);
    table_->setShowGrid(false);
    table_->setAlternatingRowColors(true);
    table_->setDragDropMode(QAbstractItemView::DragDrop);
    table_->setDefaultDropAction(Qt::MoveAction);
    table_->setDragDropOverwriteMode(false);
    view->fillMenu = [this](QMenu& menu, const std::set<QUuid>& ids) { fillFixtureMenu(menu, ids); };
    tableColumn->addWidget(table_, 1);
    auto* footerRow = new QHBoxLayout;
    footerRow->setContentsMargins(10, 10, 10, 10);
    footer_ = Kit::text(QString(), Fonts::system(12.5), Color::textSecondary(), tablePage_);
    footer_->setWordWrap(true);
    footerRow->addWidget(footer_, 1);
    footerButtons_ = new QWidget(tablePage_);
    auto* buttons = new QHBoxLayout(footerButtons_);
    buttons->setContentsMargins(0, 0, 0, 0);
    footerRow->addWidget(footerButtons_);
    tableColumn->addLayout(footerRow);
    body_->addWidget(tablePage_);

    emptyPage_ = new QWidget(body_);
    auto* empty = new QVBoxLayout(emptyPage_);
    empty->setSpacing(8);
    empty->addStretch(1);
    empty->addWidget(Kit::text(QStringLiteral("Nothing patched yet."), Fonts::system(15), Color::textSecondary(), emptyPage_),
                     0, Qt::AlignHCenter);
    auto* addFirst = new QPushButton(QStringLiteral("Add Fixtures\u2026"), emptyPage_);
    connect(addFirst, &QPushButton::clicked, this, [this] { openAddSheet(std::nullopt); });
    empty->addWidget(addFirst, 0, Qt::AlignHCenter);
    empty->addStretch(1);
    body_->addWidget(emptyPage_);

    rdmTab_ = new RdmTab(store, rdm, body_);
    rdmTab_->addToPatch = [this](const AddPrefill& prefill) { openAddSheet(prefill); };
    rdmTab_->setUndo(undo_);
    body_->addWidget(rdmTab_);

    // Connected after setModel, because setModel gives the view a new selection model and a
    // connection to the earlier one would hear nothing.
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { readTableSelection(); });
    // Other fields leave the table alone. The refusal is dropped before refresh, because refresh
    // ends in refreshFooter, which would otherwise show it again.
    connect(&store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
        if (f != ShowStore::Field::show) return;
        said.reset();
        refresh();
    });
    edits->refused = [this](const QString& why) { sayInFooter(why); };
    cells->refused = [this](const QString& why) { sayInFooter(why); };

    // The show's history, which the main window steps too; a refusal is said in the footer.
    auto* undoKey = new QShortcut(QKeySequence::Undo, this);
    // The refusal is written straight to the label and not kept in `said`, so the next
    // refreshFooter replaces it.
    connect(undoKey, &QShortcut::activated, this, [this] {
        if (const auto refused = undo_->tryUndo()) footer_->setText(*refused);
    });
    auto* redoKey = new QShortcut(QKeySequence::Redo, this);
    connect(redoKey, &QShortcut::activated, this, [this] {
        if (const auto refused = undo_->tryRedo()) footer_->setText(*refused);
    });
    // The first fill, which also shows the selection handed to the constructor. It has to come
    // last, as it reads the pages, the model, the RDM tab and the footer.
    refresh();
}

// Defined here because the header only forward-declares PatchEdits, and the unique_ptr needs the
// whole type to delete it.
PatchWindow::~PatchWindow() = default;

void PatchWindow::buildHeader(QHBoxLayout* row) {
    row->setSpacing(10);
    row->addWidget(Kit::text(QStringLiteral("Fixtures"), Fonts::system(20, QFont::DemiBold), Color::textPrimary(), this));
    count_ = Kit::text(QString(), Fonts::system(13.75), Color::textSecondary(), this);
    row->addWidget(count_);
    disabled_ = Kit::text(QString(), Fonts::system(13.75), Color::warning(), this);
    row->addWidget(disabled_);
    row->addSpacing(12);
    // A segmented control: one track, the tab shown lit inside it, as the stage toolbar's pickers.
    auto* tabs = new QFrame(this);
    tabs->setObjectName(QStringLiteral("patchTabs"));
    auto* tabRow = new QHBoxLayout(tabs);
    tabRow->setContentsMargins(2, 2, 2, 2);
    tabRow->setSpacing(2);
    patchTab_ = new QPushButton(QStringLiteral("Patch"), tabs);
    rdmTabButton_ = new QPushButton(QStringLiteral("RDM devices"), tabs);
    // Auto-exclusive buttons under one parent uncheck each other, so setTab only has to check the
    // one it wants.
    for (QPushButton* b : {patchTab_, rdmTabButton_}) {
        b->setCheckable(true);
        b->setAutoExclusive(true);
        b->setFont(Fonts::system(13.75));
        b->setCursor(Qt::PointingHandCursor);
        tabRow->addWidget(b);
    }
    patchTab_->setChecked(true);
    const QColor lit = Color::accent();
    // The call with four strings fills %1 to %4 together; each later arg takes the lowest marker
    // left, so red, green and blue land in %5, %6 and %7 and the text colour in %8. Reordering the
    // calls would swap the colours.
    tabs->setStyleSheet(QStringLiteral("QFrame#patchTabs { background: %1; border: 1px solid %2; border-radius: 7px; }"
                                       "QFrame#patchTabs QPushButton { background: transparent; color: %3; border: none; "
                                       "border-radius: 5px; padding: 3px 14px; }"
                                       "QFrame#patchTabs QPushButton:hover:!checked { background: %4; }"
                                       "QFrame#patchTabs QPushButton:checked { background: rgba(%5, %6, %7, 70); color: %8; }")
                            .arg(Color::appBackground().name(), Color::hairline().name(), Color::textSecondary().name(),
                                 Color::raised().name())
                            .arg(lit.red())
                            .arg(lit.green())
                            .arg(lit.blue())
                            .arg(Color::textPrimary().name()));
    connect(patchTab_, &QPushButton::clicked, this, [this] { setTab(Tab::patch); });
    connect(rdmTabButton_, &QPushButton::clicked, this, [this] { setTab(Tab::rdm); });
    row->addWidget(tabs);
    row->addSpacing(12);

    // One widget holds the label, the picker and the drag hint, so refresh hides or shows them
    // with a single call.
    sortControls_ = new QWidget(this);
    auto* sortRow = new QHBoxLayout(sortControls_);
    sortRow->setContentsMargins(0, 0, 0, 0);
    sortRow->setSpacing(8);
    sortRow->addWidget(Kit::text(QStringLiteral("Sort by"), Fonts::system(13.75), Color::textSecondary(), sortControls_));
    sortMenu_ = new QComboBox(sortControls_);
    // The raw value travels with each entry, and lookups go through findData, so neither the order
    // nor the wording of the entries affects what is stored.
    for (PatchSort s : kPatchSorts) sortMenu_->addItem(label(s), rawValue(s));
    sortMenu_->setCurrentIndex(sortMenu_->findData(rawValue(sort_)));
    // `activated` comes from a user's pick and not from setCurrentIndex, so setSort can move the
    // picker without being called again.
    connect(sortMenu_, &QComboBox::activated, this, [this](int i) {
        if (const auto s = patchSortFromRaw(sortMenu_->itemData(i).toString())) setSort(*s);
    });
    sortRow->addWidget(sortMenu_);
    dragHint_ = Kit::text(QString(), Fonts::system(12.5), Color::textSecondary(), sortControls_);
    sortRow->addWidget(dragHint_);
    row->addWidget(sortControls_);
    row->addStretch(1);

    auto* add = Kit::button(QStringLiteral("Add Fixtures\u2026"), QStringLiteral("plus"), this);
    add->setDefault(false);
    Kit::setTint(add, Color::accent(), Color::appBackground());
    connect(add, &QPushButton::clicked, this, [this] { openAddSheet(std::nullopt); });
    row->addWidget(add);
    auto* done = new QPushButton(QStringLiteral("Done"), this);
    connect(done, &QPushButton::clicked, this, [this] { close(); });
    row->addWidget(done);
}

// Going to the RDM tab also asks it to search, which it skips while a search is running. A click
// on the RDM button while that tab is already shown comes through here too and searches again.
void PatchWindow::setTab(Tab tab) {
    tab_ = tab;
    (tab == Tab::patch ? patchTab_ : rdmTabButton_)->setChecked(true);
    if (tab == Tab::rdm) rdmTab_->opened();
    refresh();
}

void PatchWindow::setSort(PatchSort sort) {
    sort_ = sort;
    sortSettings->setValue(QStringLiteral("patchSort"), rawValue(sort));
    sortMenu_->setCurrentIndex(sortMenu_->findData(rawValue(sort)));
    refresh();
}

// An id that has no row stays in selection_ though nothing is highlighted for it; the footer
// counts selection_, not the rows.
void PatchWindow::setSelection(const std::set<QUuid>& ids) {
    selection_ = ids;
    showSelectionInTable();
    refreshFooter();
}

// Takes over what the user selected. An unchanged set returns early, which spares the footer
// buttons from being remade for nothing.
void PatchWindow::readTableSelection() {
    if (syncingSelection) return;
    std::set<QUuid> ids;
    for (const QModelIndex& i : table_->selectionModel()->selectedRows()) ids.insert(i.data(PatchTableModel::IdRole).toUuid());
    if (ids == selection_) return;
    selection_ = std::move(ids);
    refreshFooter();
}

void PatchWindow::showSelectionInTable() {
    // select() emits selectionChanged before it returns. Without this flag readTableSelection
    // would run in the middle and replace selection_ with what the rows hold, losing ids that have
    // no row.
    syncingSelection = true;
    QItemSelection rows;
    std::optional<int> first;
    for (int r = 0; r < model_->rowCount(); ++r)
        if (selection_.contains(model_->fixtures()[size_t(r)].id)) {
            rows.select(model_->index(r, 0), model_->index(r, kPatchColumns - 1));
            if (!first) first = r;
        }
    table_->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
    syncingSelection = false;
    // The first selected row comes into view once, when the window opens.
    if (first && !revealed) {
        revealed = true;
        // Waits for the event loop so that the table has its size before it scrolls. The model may
        // be rebuilt with fewer rows in between, hence the second check of the row; with table_ as
        // context the call is dropped if the table goes first.
        QTimer::singleShot(0, table_, [this, row = *first] {
            if (row < model_->rowCount()) table_->scrollTo(model_->index(row, 0), QAbstractItemView::PositionAtCenter);
        });
    }
}

// Safe to call repeatedly: everything is read anew from the store. The rows must be rebuilt before
// the selection is laid over them, since that step looks fixtures up by row.
void PatchWindow::refresh() {
    const ShowFile& show = store.show();
    count_->setText(QStringLiteral("%1 patched").arg(show.fixtures.size()));
    const size_t disabled = store.disabledFixtures().size();
    disabled_->setVisible(disabled > 0);
    disabled_->setText(QStringLiteral("%1 disabled").arg(disabled));
    sortControls_->setVisible(tab_ == Tab::patch && !show.fixtures.empty());
    sortMenu_->setToolTip(sortTooltip(sort_));
    dragHint_->setText(dragHint(sort_).text);
    dragHint_->setToolTip(dragHintTooltip(sort_));
    if (tab_ == Tab::rdm) body_->setCurrentWidget(rdmTab_);
    else body_->setCurrentWidget(show.fixtures.empty() ? emptyPage_ : tablePage_);

    const LengthUnit units = currentLengthUnit(store.settings());
    // A dragged row means a new number, which has a visible meaning only while the rows run by
    // number; under the other sorts both dragging and dropping are off.
    model_->reorders = sort_ == PatchSort::number;
    model_->rebuild(sort_, units);
    table_->setDragEnabled(model_->reorders);
    table_->setAcceptDrops(model_->reorders);
    // Widths are set on each refresh because they depend on the length unit, which is a setting
    // that can change. The name column then stretches over what is left, whatever width the loop
    // gave it.
    for (int c = 0; c < kPatchColumns; ++c) {
        const auto col = PatchColumn(c);
        table_->setColumnWidth(c, PatchTableModel::width(col, units));
    }
    table_->horizontalHeader()->setSectionResizeMode(int(PatchColumn::name), QHeaderView::Stretch);
    showSelectionInTable();
    refreshFooter();
}

QString PatchWindow::footerText() const { return footer_->text(); }

void PatchWindow::sayInFooter(const QString& why) {
    said = why;
    refreshFooter();
}

// Picks the footer's message and remakes its buttons for the current selection. It needs neither
// the model nor the table, so a change of selection can call it without a full refresh.
void PatchWindow::refreshFooter() {
    std::map<int, std::set<int>> overlaps;
    {
        LightingEngine& engine = store.engine();
        // Copy the frame's overlaps and let go at once: the frame waits on this lock.
        std::lock_guard hold(engine.lock);
        overlaps = engine.latest().overlaps;
    }
    // A refusal in `said` outranks the rest: while it is set, the overlap warning and the
    // duplicate note are not even considered.
    const ToneText message = said ? ToneText{*said, Tone::amber} : footerMessage(overlapWarning(overlaps), note, selection_);
    footer_->setText(message.text);
    Kit::setTextColor(footer_, message.tone == Tone::amber ? Color::warning() : Color::textSecondary());

    // The buttons are made anew: the disable choices follow the selection.
    for (QWidget* old : footerButtons_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) old->deleteLater();
    auto* row = static_cast<QHBoxLayout*>(footerButtons_->layout());
    footerButtons_->setVisible(!selection_.empty());
    if (selection_.empty()) return;
    auto* dup = new QPushButton(QStringLiteral("Duplicate"), footerButtons_);
    dup->setToolTip(duplicateTooltip(int(selection_.size())));
    connect(dup, &QPushButton::clicked, this, [this] { duplicate(selection_, false); });
    row->addWidget(dup);
    for (const DisableChoice& choice : store.disableChoices(selection_)) {
        auto* b = new QPushButton(choice.title, footerButtons_);
        // The choice is copied into the handler, as the list it comes from is gone once the loop
        // ends.
        connect(b, &QPushButton::clicked, this, [this, choice] { edits->setDisabled(choice.disables, choice.ids); });
        row->addWidget(b);
    }
    auto* removeButton = new QPushButton(QStringLiteral("Remove"), footerButtons_);
    Kit::setTint(removeButton, Color::live(), Color::textPrimary());
    connect(removeButton, &QPushButton::clicked, this, [this] { remove(selection_, true); });
    row->addWidget(removeButton);
}

// The footer passes selection_ itself as `ids`, so the sources must be counted before selection_
// is replaced by the copies. The show already holds the copies by then, and they are left out of
// the count. With 3 fixtures chosen and 2 copies made, the shortfall is 3 - 2 = 1.
void PatchWindow::duplicate(const std::set<QUuid>& ids, bool sharing) {
    const std::vector<PatchedFixture> copies = edits->duplicate(ids, sharing);
    int sources = 0;
    for (const PatchedFixture& f : store.show().fixtures) sources += ids.contains(f.id) && !std::any_of(copies.begin(), copies.end(), [&](const PatchedFixture& c) { return c.id == f.id; });
    const int shortfall = sources - int(copies.size());
    // The copies become the selection, ready to be moved or edited; when none could be made the
    // old selection stays.
    if (!copies.empty()) {
        std::set<QUuid> made;
        for (const PatchedFixture& c : copies) made.insert(c.id);
        selection_ = made;
    }
    // The note is stored with the selection it belongs to, so this has to follow the change of
    // selection_. A duplicate that has nothing to say clears the note of an earlier one.
    if (const auto text = duplicateNote(shortfall)) note = DuplicateNote{*text, selection_};
    else note.reset();
    refresh();
}

// From the footer, `ids` is selection_ itself, so it may be cleared only after the edit has used
// it. From the menu the ids can be of a row outside the selection, which is therefore left as it
// is.
void PatchWindow::remove(const std::set<QUuid>& ids, bool fromFooter) {
    edits->remove(ids);
    if (fromFooter) selection_.clear();
    refresh();
}

// One sheet at a time: an open one is sent away and sheet_ moves on to the new one. The QPointer
// turns null when a sheet deletes itself, so the test never meets a dangling pointer.
void PatchWindow::openAddSheet(std::optional<AddPrefill> prefill) {
    if (sheet_) sheet_->deleteLater();
    auto* sheet = new AddFixtureSheet(store, prefill, this);
    sheet_ = sheet;
    sheet->show();
}

// The actions run after this method has returned, so they copy the ids; they act on the fixtures
// the menu was opened for even if the selection changes meanwhile.
void PatchWindow::fillFixtureMenu(QMenu& menu, const std::set<QUuid>& ids) {
    const int count = int(ids.size());
    QAction* dup = menu.addAction(duplicateTitle(count), this, [this, ids] { duplicate(ids, false); });
    dup->setToolTip(duplicateTooltip(count));
    const std::vector<PatchedFixture>& fixtures = store.show().fixtures;
    QAction* lamp = menu.addAction(addLampTitle(count), this, [this, ids] { duplicate(ids, true); });
    lamp->setToolTip(QStringLiteral("A copy that shares the address: another sconce on the house dimmer\u2019s channel, "
                                    "the next can on a circuit. It shows what its original does, and the patch has "
                                    "no overlap to warn about."));
    if (offersOneAddress(ids, fixtures))
        menu.addAction(QStringLiteral("Put on One Address"), this, [this, ids] {
            edits->change(ids, QStringLiteral("Put on One Address"), [&] { store.putOnOneAddress(ids); });
        });
    // Title and edit both use this narrower set, not `ids`: with 3 fixtures chosen of which 1 is
    // in it, the title counts 1 and the others are not touched.
    const std::set<QUuid> followers = chosenFollowers(ids, fixtures);
    if (!followers.empty())
        menu.addAction(giveOwnTitle(int(followers.size())), this, [this, followers] {
            edits->change(followers, QStringLiteral("Give Own Address"), [&] { store.giveOwnAddress(followers); });
        });
    QAction* removeAction = menu.addAction(removeTitle(count), this, [this, ids] { remove(ids, false); });
    removeAction->setProperty("destructive", true);
    // Sets the store's selection, which is separate from this window's selection_.
    menu.addAction(QStringLiteral("Select on Stage"), this, [this, ids] { store.setSelection(ids); });
    for (const DisableChoice& choice : store.disableChoices(ids))
        menu.addAction(choice.title, this, [this, choice] { edits->setDisabled(choice.disables, choice.ids); });
    fillMountItems(*menu.addMenu(QStringLiteral("Mount On")), ids);
    // "Show As" is the stage's own menu; what it changes is taken back here as one undo step.
    const std::vector<PatchedFixture> before = edits->snapshot(ids);
    // The snapshot above is taken while the menu is being filled, before any of its actions can
    // run, so it holds the fixtures as they were before a pick.
    PracticalMenu::makeMenu(&menu, &store, ids);
    // The submenu is found as the menu's last action, so nothing may be added between makeMenu and
    // this lookup.
    if (QMenu* showAs = menu.actions().constLast()->menu())
        for (QAction* choice : showAs->actions())  // connected after the menu's own, so they run after it
            connect(choice, &QAction::triggered, this, [this, before] { edits->registerSince(before, QStringLiteral("Show As")); });
    // The count is tested first, which makes *ids.begin() valid. An id the store no longer knows
    // passes a null profile instead of being dereferenced.
    if (count == 1 && offersLineUp(store.fixture(*ids.begin()) ? store.profile(*store.fixture(*ids.begin())) : nullptr)) {
        QAction* line = menu.addAction(QStringLiteral("Line Up with the Room\u2026"), this, [this, id = *ids.begin()] {
            if (lineUp) lineUp(id);
        });
        line->setEnabled(bool(lineUp));
    }
}

// Two fixtures on the same side of one truss tick that side; add a third on the ground and `same`
// turns false, so nothing is ticked. The loop compares effective mounts, not the stored ones.
void PatchWindow::fillMountItems(QMenu& menu, const std::set<QUuid>& ids) {
    // The mount every one of them shares is ticked.
    std::optional<FixtureMount> shared;
    bool same = true;
    for (const PatchedFixture& f : store.show().fixtures) {
        if (!ids.contains(f.id)) continue;
        const FixtureMount m = store.effectiveMount(f, store.show().trusses);
        if (!shared) shared = m;
        else if (!(*shared == m)) same = false;
    }
    // With no matching fixture `shared` stays empty and every entry is left unticked.
    const auto mark = [&](QAction* a, const FixtureMount& m) {
        a->setCheckable(true);
        a->setChecked(same && shared && *shared == m);
    };
    // Each action gets its own copy of this lambda, and with it the ids, because the local one
    // ends with this method.
    const auto mountTo = [this, ids](const FixtureMount& m) {
        edits->change(ids, QStringLiteral("Mount On"), [&] { store.mount(ids, m); });
    };
    for (const Truss& t : store.show().trusses) {
        QMenu* sides = menu.addMenu(menuText(t.displayName()));
        for (MountSide side : allowedSides(t)) {
            const FixtureMount m = FixtureMount::onTruss(t.id, side);
            mark(sides->addAction(label(side), this, [mountTo, m] { mountTo(m); }), m);
        }
    }
    // As the stage's mount menu: the members, a line, then the ground and nothing.
    if (!store.show().trusses.empty()) menu.addSeparator();
    mark(menu.addAction(QStringLiteral("The Ground"), this, [mountTo] { mountTo(FixtureMount::onGround()); }),
         FixtureMount::onGround());
    mark(menu.addAction(QStringLiteral("Nothing"), this, [mountTo] { mountTo(FixtureMount::freeInSpace()); }),
         FixtureMount::freeInSpace());
}

}  // namespace lumora
