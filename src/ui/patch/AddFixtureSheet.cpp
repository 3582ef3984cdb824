/*
 * Finds a fixture type and patches new fixtures of it into the show. The sheet's list is rebuilt
 * whole from the search text and the state of the local, Elation and catalogue sources; a clicked
 * row's id goes through pick() to choose(), which builds the placing pane the first time and
 * afterwards hands it the new profile. The pane derives its widgets from profile, layout, mode and
 * mount in refill(), while edits of count, universe and address go straight to refreshPlan(),
 * which decides whether Add is on. The filling flag keeps values set by code from being taken for
 * the operator's, so it must be down again before the plan is refreshed. A successful add() calls
 * done, which closes the sheet.
 */
#include "ui/patch/AddFixtureSheet.h"
#include "ui/patch/AddFixtureSources.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "fixtures/BuiltInProfiles.h"
#include "fixtures/FixtureLibrary.h"
#include "model/rig/ChannelFunction.h"
#include "store/ShowStore.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/WidgetKit.h"
#include "ui/patch/logic/DropRouting.h"
#include "ui/patch/PatchStepper.h"
#include "ui/patch/PatchWindow.h"
#include "ui/patch/logic/PatchTexts.h"
#include "ui/patch/logic/PlacePlan.h"
#include "ui/shapes/CellShapeFields.h"
#include "ui/shapes/CellShapePreviewView.h"

namespace lumora {

using namespace patch;

namespace {

// Holds the row's id, the one thing pick() and the context menu get from a clicked item.
constexpr int kProfileIdRole = Qt::UserRole + 1;
// These share one role with bare profile ids, so pick() tests for them before it looks through the
// profiles.
const QString kGenericRowID = QStringLiteral("generic");
const QString kElationRowPrefix = QStringLiteral("elation:");
const QString kCatalogRowPrefix = QStringLiteral("catalog:");

QString placingSideLabel(MountSide side) { return label(side); }

// Blanks and tabs off both ends, as the catalogue and the site search take the text.
QString trimmedSearch(const QString& text) {
    // Only blanks and tabs go, where QString::trimmed() would also take line breaks. " \tfuze "
    // has 7 characters; start stops at 2 and end at 6, so mid(2, 4) gives "fuze". For text that is
    // all blanks start runs up to end, the second loop does not move, and the result is empty.
    qsizetype start = 0, end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t')) ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t')) --end;
    return text.mid(start, end - start);
}

}  // namespace

// Builds the widgets first, then applies the prefill, picks a mode and fills everything once. In
// the body the parameter names hide the members, and prefill, generic and layout have been moved
// from by then, so the members need this-> here and in the lambdas.
PlacingPane::PlacingPane(ShowStore& store, const FixtureProfile& base, std::optional<AddPrefill> prefill,
                         std::optional<GenericFixtures::Order> generic, GenericFixtures::Layout layout, QWidget* parent)
    : QWidget(parent), store(store), base(base), prefill(std::move(prefill)), generic(std::move(generic)),
      layout(std::move(layout)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 20);
    column->setSpacing(14);
    // The fields scroll, so a cone's many rows never push the footer and Add out of the sheet.
    auto* fieldsScroll = new QScrollArea(this);
    fieldsScroll->setObjectName(QStringLiteral("placingScroll"));
    fieldsScroll->setWidgetResizable(true);
    fieldsScroll->setFrameShape(QFrame::NoFrame);
    fieldsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* fieldsBody = new QWidget(fieldsScroll);
    fieldsBody->setAutoFillBackground(false);
    fieldsScroll->viewport()->setAutoFillBackground(false);
    auto* top = new QVBoxLayout(fieldsBody);
    top->setContentsMargins(20, 20, 20, 0);
    top->setSpacing(14);
    fieldsScroll->setWidget(fieldsBody);
    column->addWidget(fieldsScroll, 1);
    auto* bottom = new QVBoxLayout;
    bottom->setContentsMargins(20, 0, 20, 0);
    bottom->setSpacing(14);
    column->addLayout(bottom);
    auto* header = new QHBoxLayout;
    symbol_ = Kit::symbol(QString(), Color::accent(), 22, this);
    header->addWidget(symbol_);
    auto* names = new QVBoxLayout;
    model_ = Kit::text(QString(), Fonts::system(18.75, QFont::DemiBold), Color::textPrimary(), this);
    line_ = Kit::text(QString(), Fonts::system(13.75), Color::textSecondary(), this);
    names->addWidget(model_);
    names->addWidget(line_);
    header->addLayout(names, 1);
    top->addLayout(header);

    auto* form = new QFormLayout;
    // Kept so that refill() can hide a whole row, its label included.
    form_ = form;
    // Must exist before buildBuiltAs() runs, which uses it as the parent of the controls and hangs
    // its layout on it.
    builtAs_ = new QWidget(this);
    buildBuiltAs();
    form->addRow(QStringLiteral("Built as"), builtAs_);
    name_ = new QLineEdit(this);
    form->addRow(QStringLiteral("Name"), name_);
    mode_ = new QComboBox(this);
    form->addRow(QStringLiteral("Mode"), mode_);
    // activated comes only from a choice by the operator, not from setCurrentIndex(), so refill()
    // can clear and refill this box and the ones below without ending up in their handlers.
    connect(mode_, &QComboBox::activated, this, [this](int i) {
        mode = mode_->itemData(i).toString();
        refill();
    });
    count_ = new PatchStepper(this);
    count_->setSteps(1, 64);
    count_->setValue(1);
    count_->setPrefix(QStringLiteral("How many: "));
    form->addRow(QString(), count_);
    where_ = new QComboBox(this);
    // The item data tells the two targets apart: -1 is the rig, and 0 or more is a HouseStyle.
    // refill() and add() test the sign before they cast it back.
    where_->addItem(QStringLiteral("On the stage rig"), -1);
    for (HouseStyle s : kHouseStyles) where_->addItem(QStringLiteral("House: ") + houseStyleName(s), int(s));
    where_->setToolTip(wherehelp());
    form->addRow(QStringLiteral("Where"), where_);
    mountOn_ = new QComboBox(this);
    form->addRow(QStringLiteral("Mount on"), mountOn_);
    side_ = new QComboBox(this);
    form->addRow(QStringLiteral("Side"), side_);
    // The data is "free", "ground" or a truss id as text, as refill() writes it. effectiveMount()
    // is evaluated before pickedMount is assigned, so sideForPick() gets the mount in force before
    // this choice. If the truss is no longer in the show, the pick is left as it was and refill()
    // lists the current trusses.
    connect(mountOn_, &QComboBox::activated, this, [this](int i) {
        const QString v = mountOn_->itemData(i).toString();
        if (v == "free") pickedMount = FixtureMount::freeInSpace();
        else if (v == "ground") pickedMount = FixtureMount::onGround();
        else if (const Truss* t = this->store.truss(QUuid::fromString(v)))
            pickedMount = FixtureMount::onTruss(t->id, sideForPick(*t, effectiveMount()));
        refill();
    });
    connect(side_, &QComboBox::activated, this, [this](int i) {
        // The mount in force may be the store's default and not a pick. Choosing a side then pins
        // that truss as the operator's own pick, side included.
        const FixtureMount m = effectiveMount();
        if (m.on == FixtureMount::On::truss) pickedMount = FixtureMount::onTruss(m.truss, MountSide(side_->itemData(i).toInt()));
        refill();
    });
    // A full refill and not just a new plan, because the mount rows and the placement note depend
    // on the target.
    connect(where_, &QComboBox::activated, this, [this] { refill(); });
    universe_ = new PatchStepper(this);
    universe_->setSteps(1, 64);
    universe_->setValue(1);
    universe_->setPrefix(QStringLiteral("Universe: "));
    form->addRow(QString(), universe_);
    address_ = new QLineEdit(this);
    form->addRow(QStringLiteral("Start address"), address_);
    top->addLayout(form);
    // Count, universe and address leave the profile and the form rows alone, so these three need
    // only the plan worked out again.
    connect(count_, &QSpinBox::valueChanged, this, [this] { refreshPlan(); });
    connect(universe_, &QSpinBox::valueChanged, this, [this] { refreshPlan(); });
    connect(address_, &QLineEdit::textChanged, this, [this] { refreshPlan(); });

    auto* scroll = new QScrollArea(this);
    channelScroll_ = scroll;
    scroll->setWidgetResizable(true);
    channels_ = Kit::text(QString(), Fonts::monospacedDigits(13.75), Color::textPrimary(), scroll);
    channels_->setTextFormat(Qt::RichText);
    channels_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    channels_->setContentsMargins(8, 8, 8, 8);
    scroll->setWidget(channels_);
    scroll->setMaximumHeight(220);
    top->addWidget(scroll);
    top->addStretch(1);
    room_ = Kit::text(QString(), Fonts::system(13.75), Color::textSecondary(), this);
    bottom->addWidget(room_);
    refusal_ = Kit::text(QString(), Fonts::system(13.75), Color::warning(), this);
    refusal_->setWordWrap(true);
    bottom->addWidget(refusal_);
    auto* footer = new QHBoxLayout;
    note_ = Kit::text(QString(), Fonts::system(12.5), Color::textSecondary(), this);
    note_->setTextFormat(Qt::MarkdownText);
    note_->setWordWrap(true);
    footer->addWidget(note_, 1);
    add_ = new QPushButton(this);
    add_->setDefault(true);
    Kit::setTint(add_, Color::accent(), Color::appBackground());
    // Off reads as off: the tint alone would keep it lit.
    add_->setStyleSheet(add_->styleSheet() + QStringLiteral("QPushButton:disabled { background: %1; color: %2; border-color: %1; }")
                                                 .arg(Color::raised().name(), Color::textSecondary().name()));
    connect(add_, &QPushButton::clicked, this, [this] { add(); });
    footer->addWidget(add_);
    bottom->addLayout(footer);

    // On appearing: the first mode, then the prefill's universe, address and matching mode.
    filling = true;
    // The handlers are already connected, so these setters fire them. With filling up,
    // refreshPlan() returns at once and does not plan with a mode that has not been chosen yet.
    if (this->prefill) {
        universe_->setValue(this->prefill->universe);
        if (this->prefill->address) address_->setText(QString::number(*this->prefill->address));
    }
    filling = false;
    // The mode comes before refill(), which selects it in the box by name and takes the footprint
    // from it.
    chooseModeFor(effectiveProfile());
    refill();
}

// Creates the controls for all layouts at once, whichever one is current. refillBuiltAs() later
// shows those that fit the layout and gives them their values.
void PlacingPane::buildBuiltAs() {
    auto* column = new QVBoxLayout(builtAs_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    // A button group is exclusive by default: checking one kind releases the others, and a click
    // on the checked one leaves it checked.
    auto* group = new QButtonGroup(builtAs_);
    for (const LayoutKind& kind : layoutKinds()) {
        // Tool buttons: a push button's least width would push the pane past the sheet's edge.
        auto* b = new QToolButton(builtAs_);
        b->setText(layoutKindLabel(kind));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setCheckable(true);
        group->addButton(b);
        segments->addWidget(b);
        // The order is that of layoutKinds(), and refillBuiltAs() pairs buttons and kinds by
        // index.
        kindButtons_.push_back(b);
        // The kind is copied into each button's handler, while the layout is read at the click, so
        // layoutForKind() starts from the current one.
        connect(b, &QPushButton::clicked, this, [this, kind] { changeLayout(layoutForKind(kind, layout)); });
    }
    segments->addStretch(1);
    column->addLayout(segments);

    cells_ = new QSpinBox(builtAs_);
    // The range is set before the handler is connected. Raising the minimum to 2 lifts the box
    // from 0 to 2, which would otherwise report a change that nobody made.
    cells_->setRange(2, 64);
    cells_->setPrefix(QStringLiteral("Cells: "));
    connect(cells_, &QSpinBox::valueChanged, this, [this](int n) {
        // Without the filling test, a bar of more than 64 cells would be clamped by the box in
        // refillBuiltAs() and come back here as a new, shorter layout.
        if (!filling) changeLayout(GenericFixtures::Layout::bar(n));
    });
    columns_ = new QSpinBox(builtAs_);
    columns_->setRange(2, 32);
    columns_->setPrefix(QStringLiteral("Columns: "));
    rows_ = new QSpinBox(builtAs_);
    rows_->setRange(1, 32);
    rows_->setPrefix(QStringLiteral("Rows: "));
    // Each keeps the other dimension.
    connect(columns_, &QSpinBox::valueChanged, this, [this](int c) {
        // The rows are read from the current layout and not from the rows box: with 8 by 2,
        // setting 10 columns asks for matrix(10, 2). If the layout is no matrix, the change is
        // dropped.
        if (const auto* m = std::get_if<GenericFixtures::Layout::Matrix>(&layout.value); m && !filling)
            changeLayout(GenericFixtures::Layout::matrix(c, m->rows));
    });
    connect(rows_, &QSpinBox::valueChanged, this, [this](int r) {
        if (const auto* m = std::get_if<GenericFixtures::Layout::Matrix>(&layout.value); m && !filling)
            changeLayout(GenericFixtures::Layout::matrix(m->columns, r));
    });
    auto* steppers = new QHBoxLayout;
    steppers->addWidget(cells_);
    steppers->addWidget(columns_);
    steppers->addWidget(rows_);
    steppers->addStretch(1);
    column->addLayout(steppers);

    shapeBox_ = new QWidget(builtAs_);
    auto* shapeColumn = new QVBoxLayout(shapeBox_);
    shapeColumn->setContentsMargins(0, 0, 0, 0);
    shapeColumn->setSpacing(10);
    const CellShape* shape = std::get_if<CellShape>(&layout.value);
    // The preview and the fields need some shape to be built with, even when the layout is a bar
    // or a matrix. Once the layout is a shape, refillBuiltAs() sets the real one in both.
    const CellShape shown = shape ? *shape : CellShape::standard(CellShape::Kind::circle, 19);
    preview_ = new CellShapePreviewView(shown, shapeBox_);
    shapeColumn->addWidget(preview_);
    // No fixed cell count: the runs decide how many cells the new fixtures have.
    shapeFields_ = new CellShapeFields(shown, std::nullopt, std::nullopt, currentLengthUnit(store.settings()),
                                       [this](const CellShape& edited) {
                                           // An edit that arrives while the layout is something
                                           // else is ignored, so it cannot turn a bar or a matrix
                                           // into a shape.
                                           if (std::holds_alternative<CellShape>(layout.value))
                                               changeLayout(GenericFixtures::Layout::shape(edited));
                                       },
                                       shapeBox_);
    shapeColumn->addWidget(shapeFields_);
    column->addWidget(shapeBox_);
}

// Null if the editor of the runs row is not a QLineEdit, so a caller has to check.
QLineEdit* PlacingPane::runsField() const { return dynamic_cast<QLineEdit*>(shapeFields_->field(shapes::ShapeRow::runs)); }

// Matches the visible text exactly and returns null if no kind carries that label.
QAbstractButton* PlacingPane::builtAsButton(const QString& label) const {
    for (QAbstractButton* b : kindButtons_)
        if (b->text() == label) return b;
    return nullptr;
}

// The kind buttons, the steppers and the shape fields all end here. An equal layout returns early,
// which also spares the chosen mode: going on would reset it. A changed layout gives a new
// profile, so the mode has to be chosen from that profile before refill() shows it.
void PlacingPane::changeLayout(GenericFixtures::Layout changed) {
    if (changed == layout) return;
    layout = std::move(changed);
    chooseModeFor(effectiveProfile());
    refill();
}

void PlacingPane::refillBuiltAs() {
    // The old value is restored at the end and the flag is not simply cleared, because refill()
    // calls this with filling already up and still has boxes to fill afterwards.
    const bool was = filling;
    filling = true;
    const LayoutKind kind = layoutKindOf(layout);
    for (size_t i = 0; i < kindButtons_.size(); ++i) kindButtons_[i]->setChecked(layoutKinds()[i] == kind);
    // At least 1, for a profile that is not generic as well as for an order with no parts.
    const int parts = generic ? std::max(1, int(generic->parts.size())) : 1;
    const auto* bar = std::get_if<GenericFixtures::Layout::Bar>(&layout.value);
    const auto* matrix = std::get_if<GenericFixtures::Layout::Matrix>(&layout.value);
    const auto* shape = std::get_if<CellShape>(&layout.value);
    cells_->setVisible(bar);
    columns_->setVisible(matrix);
    rows_->setVisible(matrix);
    shapeBox_->setVisible(shape);
    if (bar) {
        cells_->setValue(bar->cells);
        // The helper returns the whole sentence, but the spin box draws its prefix and number
        // itself, so both are cut off the front. With "Cells: " (7 characters) and 12 cells,
        // mid(9) leaves the suffix. This holds only while the helper's text starts with the same
        // prefix and number; the rows below work alike.
        cells_->setSuffix(cellsStepperText(bar->cells, parts).mid(cells_->prefix().size() + QString::number(bar->cells).size()));
    }
    if (matrix) {
        columns_->setValue(matrix->columns);
        rows_->setValue(matrix->rows);
        rows_->setSuffix(rowsStepperText(matrix->columns, matrix->rows, parts)
                             .mid(rows_->prefix().size() + QString::number(matrix->rows).size()));
    }
    if (shape) {
        preview_->setShape(*shape);
        shapeFields_->setShape(*shape);
        shapeFields_->setChannelsPerCell(parts);
    }
    filling = was;
}

QString PlacingPane::builtAsText() const {
    QStringList shown;
    for (QAbstractButton* b : kindButtons_)
        if (b->isChecked()) shown << b->text();
    // isHidden() asks about the box itself, where isVisible() would also be false while a parent
    // is not shown. The text is therefore right even before the sheet is on screen.
    for (QSpinBox* box : {cells_, columns_, rows_})
        if (!box->isHidden()) shown << box->text();
    return shown.join(QStringLiteral(" | "));
}

// A generic order wins over base. Its profile is made anew from the current layout at each call
// and returned by value, so callers keep it in a local while they use pointers or iterators into
// it.
FixtureProfile PlacingPane::effectiveProfile() const {
    if (generic) return GenericFixtures::profile(*generic, layout);
    return base;
}

// Starts with the first mode, or an empty name if there are none. A prefill with a footprint then
// takes the first mode of exactly that many channels: for 16 and modes of 8, 16 and 16 channels,
// the second. If none fits, the first mode stays.
void PlacingPane::chooseModeFor(const FixtureProfile& profile) {
    mode = profile.modes.empty() ? QString() : profile.modes.front().name;
    if (prefill && prefill->footprint)
        for (const auto& m : profile.modes)
            if (int(m.channels.size()) == *prefill->footprint) {
                mode = m.name;
                break;
            }
}

void PlacingPane::setBase(const FixtureProfile& newBase, std::optional<GenericFixtures::Order> newGeneric) {
    // The id is read before base and generic are overwritten. If the new profile has the same id,
    // the operator's mode is kept. Name, count, universe, address, layout and mount stay as they
    // are in either case.
    const QString was = effectiveProfile().id;
    base = newBase;
    generic = std::move(newGeneric);
    if (effectiveProfile().id != was) chooseModeFor(effectiveProfile());
    refill();
}

int PlacingPane::footprint() const {
    const FixtureProfile p = effectiveProfile();
    const auto* m = p.mode(mode);
    // A mode the profile does not have counts as one channel, so the plan still gets a usable
    // width.
    return m ? int(m->channels.size()) : 1;
}

FixtureMount PlacingPane::effectiveMount() const {
    // A picked truss counts only while the show still has it; otherwise the store's default for
    // this profile applies. The pick itself is not cleared, so this check has to be made at each
    // use.
    if (pickedMount && (pickedMount->on != FixtureMount::On::truss || store.truss(pickedMount->truss))) return *pickedMount;
    return store.defaultMount(effectiveProfile());
}

// Rewrites the widgets from the pane's state and must not change that state itself. Call it after
// changing the profile, layout, mode or mount.
void PlacingPane::refill() {
    filling = true;
    const FixtureProfile p = effectiveProfile();
    Kit::setSymbol(symbol_, symbol(p.kind), Color::accent(), 22);
    model_->setText(p.model);
    line_->setText(QStringLiteral("%1 \u00B7 %2 \u00B7 %3").arg(p.manufacturer, label(p.kind), sourceLabel(p.source)));
    refillBuiltAs();
    name_->setPlaceholderText(p.model);
    mode_->clear();
    for (const auto& m : p.modes) mode_->addItem(modeOption(m), m.name);
    // The box was just cleared, so the selection is found again by mode name. findData() gives -1
    // for an unknown name, which leaves the box with nothing selected.
    mode_->setCurrentIndex(mode_->findData(mode));

    const bool house = where_->currentData().toInt() >= 0;
    const FixtureMount mount = effectiveMount();
    mountOn_->clear();
    for (const Truss& t : store.show().trusses) mountOn_->addItem(t.displayName(), t.id.toString());
    mountOn_->addItem(QStringLiteral("The ground"), QStringLiteral("ground"));
    mountOn_->addItem(QStringLiteral("Nothing"), QStringLiteral("free"));
    mountOn_->setCurrentIndex(mountOn_->findData(mount.on == FixtureMount::On::truss ? mount.truss.toString()
                                                 : mount.on == FixtureMount::On::ground ? QStringLiteral("ground")
                                                                                        : QStringLiteral("free")));
    // Null for the ground and for free fixtures. The side list then stays empty and its row is
    // hidden below.
    const Truss* member = mount.on == FixtureMount::On::truss ? store.truss(mount.truss) : nullptr;
    side_->clear();
    if (member)
        for (MountSide s : allowedSides(*member)) side_->addItem(placingSideLabel(s), int(s));
    // The side is passed through the truss first: one that is missing from the list just filled
    // would leave the box with no selection.
    if (member) side_->setCurrentIndex(side_->findData(int(member->validSide(mount.side))));
    form_->setRowVisible(mountOn_, !house);
    form_->setRowVisible(side_, !house && member);
    form_->setRowVisible(builtAs_, generic.has_value());
    const std::optional<HouseStyle> style = house ? std::optional(HouseStyle(where_->currentData().toInt())) : std::nullopt;
    // The key the operator gave Edit Layout, or none when they took it away.
    const std::optional<QString> editLayoutKey =
        store.keys() ? store.keys()->keyLabel(QStringLiteral("window.editLayout")) : std::nullopt;
    note_->setText(placementNote(style, mount, member, editLayoutKey.value_or(QString())));

    QString rows;
    // Cell shapes get no table: rows stays empty for them, and the scroll area is hidden further
    // down.
    if (const auto* m = p.mode(mode); m && !std::holds_alternative<CellShape>(layout.value)) {
        for (size_t i = 0; i < m->channels.size(); ++i) {
            // The name is optional. A slot without one keeps its number, shows a dash and has no
            // function; a name that is not in the profile's channel map is shown, also without a
            // function.
            const auto& name = m->channels[i];
            QString function;
            if (name)
                if (const auto c = p.channels.find(*name); c != p.channels.end())
                    function = label(c->second.function) + (c->second.fineOf ? QStringLiteral(" fine") : QString());
            // The label is rich text, so names are escaped or a "<" in one would be read as
            // markup. The two texts go in by a single arg() call, which replaces both in one pass,
            // so a "%3" inside a channel name is left alone. Numbers start at 1.
            rows += QStringLiteral("<tr><td align=right style='color:#98A6B3;padding-right:8px'>%1</td><td width=260>%2</td>"
                                   "<td style='color:#98A6B3'>%3</td></tr>")
                        .arg(i + 1)
                        .arg(name ? name->toHtmlEscaped() : QStringLiteral("\u2014"), function.toHtmlEscaped());
        }
    }
    channels_->setText(QStringLiteral("<table cellspacing=2>") + rows + QStringLiteral("</table>"));
    channelScroll_->setVisible(!rows.isEmpty());
    // With one cell the table may take 220 pixels; with more it gets 80 and scrolls inside them.
    channelScroll_->setMaximumHeight(layoutCellCount(layout) <= 1 ? 220 : 80);
    // Has to come before refreshPlan(), which returns without doing anything while the flag is up.
    filling = false;
    refreshPlan();
}

// Ends in one of three ways: an entry that does not read, a plan that is refused, or a plan that
// can be added, perhaps with a warning. It writes nothing to the store, so it may run at each
// keystroke.
void PlacingPane::refreshPlan() {
    if (filling) return;
    const int n = footprint();
    const int count = count_->value();
    const int universe = universe_->value();
    add_->setText(QStringLiteral("Add %1").arg(count));
    // The third argument alone switches Add: a reason turns it off and becomes its tooltip, none
    // turns it on and clears the tooltip. The second text has its own line, which is hidden when
    // empty.
    const auto show = [this](const ToneText& first, const QString& second, const std::optional<QString>& refused) {
        room_->setText(first.text);
        Kit::setTextColor(room_, first.tone == Tone::amber ? Color::warning() : Color::textSecondary());
        refusal_->setText(second);
        refusal_->setVisible(!second.isEmpty());
        add_->setEnabled(!refused);
        add_->setToolTip(refused.value_or(QString()));
    };
    // Entries that read wrong are said as typed, never clamped, and Add waits for them; the field
    // at fault is outlined as the settings' fields are.
    const std::optional<QString> wrong = entryRefusal(count, universe, address_->text());
    // Only one field is blamed, the count before the universe and the universe before the address.
    // A count of 70 with universe 0 marks the count; with both between 1 and 64, the address is
    // left as the cause.
    QWidget* atFault = !wrong ? nullptr : count < 1 || count > 64 ? static_cast<QWidget*>(count_)
                                         : universe < 1 || universe > 64 ? static_cast<QWidget*>(universe_)
                                                                        : static_cast<QWidget*>(address_);
    // Set on each pass, also to clear old marks: without a fault atFault is null, matches no
    // field, and all three outlines go.
    count_->setRefused(atFault == count_);
    universe_->setRefused(atFault == universe_);
    address_->setStyleSheet(atFault != address_ ? QString()
                                                : QStringLiteral("QLineEdit { border: 1px solid %1; }").arg(Color::alert().name()));
    if (wrong) {
        // With a bad universe there is nothing to suggest an address in. With a bad count the
        // clamp serves the suggestion alone: a count of 200 still refuses Add, while the hint is
        // worked out for 64.
        if (universe < 1 || universe > 64) address_->setPlaceholderText(QString());
        else address_->setPlaceholderText(addressPlaceholder(store.addressPlan(std::clamp(count, 1, 64), n, universe, std::nullopt), universe));
        show({*wrong, Tone::amber}, QString(), wrong);
        return;
    }
    // No value here means that the operator gave no start, and the store then places the fixtures
    // itself.
    const std::optional<int> start = readAddress(address_->text());
    const std::vector<DMXSpot> plan = store.addressPlan(count, n, universe, start);
    // The hint tells what an empty field would give. With a typed start that takes a second plan
    // made without it; otherwise the plan at hand is already that one.
    const std::vector<DMXSpot> suggested = start ? store.addressPlan(count, n, universe, std::nullopt) : plan;
    address_->setPlaceholderText(addressPlaceholder(suggested, universe));
    const ToneText room = roomText(plan, n, universe, count);
    const std::optional<QString> refused = addRefusal(plan, n, count, start);
    if (refused) {
        // One line: the room line where it already says why (no room, wider than a universe).
        const bool roomSaysIt = int(plan.size()) < count || n > 512;
        // The plan may hold fewer spots than asked for. With 10 wanted and 7 found, the room line
        // already gives the reason and stays; for other refusals the reason takes its place. The
        // second line is empty either way, so nothing is said twice.
        show(roomSaysIt ? room : ToneText{*refused, Tone::amber}, QString(), refused);
        // Comes after show(), which has just set the tooltip to the refusal; for a fixture wider
        // than 512 slots the room text replaces it.
        if (n > 512) add_->setToolTip(room.text);
        return;
    }
    // Slots already in use are a warning and no refusal: the last argument of show() below is
    // empty, so Add stays on. Checked only for a start the operator typed.
    const std::optional<QString> inUse = start ? slotsInUseWarning(plan, n, store.channelsInUse()) : std::nullopt;
    show(room, inUse ? *inUse : startTextNote(address_->text()).value_or(QString()), std::nullopt);
}

QString PlacingPane::roomLine() const { return room_->text(); }
QString PlacingPane::refusal() const { return refusal_->isHidden() ? QString() : refusal_->text(); }
QString PlacingPane::placementText() const { return note_->text(); }

void PlacingPane::add() {
    // The button's state carries the verdict of the last refreshPlan(), so a call that does not
    // come from a click is held to the same checks.
    if (!add_->isEnabled()) return;
    const FixtureProfile p = effectiveProfile();
    const std::optional<int> start = readAddress(address_->text());
    // An empty field passes no name at all; the model shown in it is just the placeholder and is
    // not sent as a name.
    const std::optional<QString> name = name_->text().isEmpty() ? std::nullopt : std::optional(name_->text());
    try {
        // The mount is used only on the rig. A house style goes to the store without one, whatever
        // was picked before the mount rows were hidden.
        const int style = where_->currentData().toInt();
        if (style >= 0)
            store.addHouseVazari(p, mode, count_->value(), universe_->value(), start, AddShortfall::addWhatFits, name,
                                 HouseStyle(style));
        else
            store.addFixtures(p, mode, count_->value(), universe_->value(), start, name, effectiveMount());
    } catch (const RigEditRefused& refusal) {
        // The pane stays open with its entries so that they can be corrected. The message lasts
        // until the next refreshPlan() rewrites this line.
        refusal_->setText(QString::fromUtf8(refusal.what()));
        refusal_->show();
        return;
    }
    // Kept last, because the sheet sets this to close itself, and closing also schedules the
    // deletion of this pane. Reached only when the store took the fixtures.
    if (done) done();
}

// The prefill is copied to the heap. In the body the plain name means the parameter, an optional,
// and this->prefill the member, a pointer that may be null.
AddFixtureSheet::AddFixtureSheet(ShowStore& store, std::optional<AddPrefill> prefill, QWidget* parent)
    : QDialog(parent), store(store), prefill(prefill ? std::make_unique<AddPrefill>(*prefill) : nullptr) {
    setWindowTitle(QStringLiteral("Add Fixtures"));
    resize(kSize);
    // The sheet deletes itself when closed, so it must be created with new, and a pointer to it
    // must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* left = new QWidget(this);
    left->setFixedWidth(420);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(0);
    // The text is given at construction, before textChanged is connected, so it cannot set off a
    // rebuild while the list does not exist yet.
    search_ = new QLineEdit(this->prefill ? this->prefill->search : QString(), left);
    search_->setPlaceholderText(QStringLiteral("Search: elation fuze, chauvet par, rgbw\u2026"));
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(12, 12, 12, 12);
    searchRow->addWidget(search_);
    const auto toolButton = [left](const QString& symbolName, const QString& tip, const QString& name) {
        auto* b = new QPushButton(left);
        b->setObjectName(name);
        b->setIcon(QIcon(Icons::pixmap(symbolName, Color::textPrimary(), 36)));
        b->setIconSize(QSize(18, 18));
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        return b;
    };
    import_ = toolButton(QStringLiteral("square.and.arrow.down"),
                         QStringLiteral("Import a fixture's DMX chart (PDF), an OFL .json or a QLC+ .qxf \u2014 or drop one here"),
                         QStringLiteral("importFixture"));
    builder_ = toolButton(QStringLiteral("hammer"), QStringLiteral("Build a profile from a fixture's channel table"),
                          QStringLiteral("buildProfile"));
    searchRow->addWidget(import_);
    searchRow->addWidget(builder_);
    leftColumn->addLayout(searchRow);
    list_ = new QListWidget(left);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    leftColumn->addWidget(list_, 1);
    error_ = Kit::text(QString(), Fonts::system(13.75), Color::alert(), left);
    error_->setWordWrap(true);
    error_->hide();
    leftColumn->addWidget(error_);
    row->addWidget(left);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::VLine);
    row->addWidget(rule);

    right_ = new QStackedWidget(this);
    auto* empty = new QWidget(right_);
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setSpacing(10);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(Kit::symbol(QStringLiteral("light.overhead.right"), Color::textSecondary(), 36, empty), 0, Qt::AlignHCenter);
    emptyColumn->addWidget(Kit::text(QStringLiteral("Pick a fixture type on the left."), Fonts::system(15), Color::textSecondary(), empty),
                           0, Qt::AlignHCenter);
    auto* guide = Kit::text(QStringLiteral("Search the Open Fixture Library, QLC+ and Elation's site by maker or model. Not listed? "
                                           "Drop the fixture's DMX chart PDF here, use a generic profile, or build one from the "
                                           "manual's channel table."),
                            Fonts::system(13.75), Color::textSecondary(), empty);
    guide->setWordWrap(true);
    guide->setAlignment(Qt::AlignHCenter);
    guide->setFixedWidth(320);
    // A wrapping label's height depends on its width. Reserving the height for 320 pixels keeps
    // the centred layout from cutting off the last lines.
    guide->setMinimumHeight(guide->heightForWidth(320));
    emptyColumn->addWidget(guide, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    auto* cancelRow = new QHBoxLayout;
    cancelRow->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), empty);
    connect(cancel, &QPushButton::clicked, this, [this] { close(); });
    cancelRow->addWidget(cancel);
    emptyColumn->addLayout(cancelRow);
    right_->addWidget(empty);
    row->addWidget(right_, 1);

    // The sheet is the timer's context object, so a task still waiting when the sheet is destroyed
    // does not run.
    later = [this](int milliseconds, std::function<void()> task) { QTimer::singleShot(milliseconds, this, std::move(task)); };
    setAcceptDrops(true);
    // Created after the sheet's other children, which puts it above them in the stacking order.
    overlay_ = new FixtureDropOverlay(this);
    overlay_->hide();
    connect(import_, &QPushButton::clicked, this, [this] {
        const QStringList picked = QFileDialog::getOpenFileNames(this, QStringLiteral("Import Fixtures"), QString(),
                                                                 DropRouting::fixtureImportTypes().join(QStringLiteral(";;")));
        // The list is empty when the dialog was cancelled.
        if (!picked.isEmpty()) importFiles(picked);
    });
    connect(builder_, &QPushButton::clicked, this, [this] { openBuilder(); });
    connect(search_, &QLineEdit::textChanged, this, [this] {
        rebuildList();
        searchChanged();
    });
    // The id is taken out of the item as a string of its own before pick() runs, because pick()
    // can lead to rebuildList(), which deletes the item that was clicked.
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { pick(item->data(kProfileIdRole).toString()); });
    connect(list_, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QListWidgetItem* item = list_->itemAt(at);
        if (!item) return;
        const QString id = item->data(kProfileIdRole).toString();
        // Only imported profiles are searched, so built-in, generic and online rows open no menu.
        for (const FixtureProfile& p : this->store.library().imported())
            if (p.id == id && p.source != FixtureProfile::Source::builtIn) {
                QMenu menu(this);
                // The action keeps a copy of the profile, as p refers into the library's list,
                // which the deletion changes.
                menu.addAction(QStringLiteral("Delete from Library"), this, [this, p] { deleteFromLibrary(p); });
                menu.exec(list_->viewport()->mapToGlobal(at));
                // Leaves the loop at once: after a deletion the list it runs over may no longer be
                // the same.
                return;
            }
    });
    // deleteFromLibrary() relies on this for its row to vanish; it does not rebuild the list
    // itself.
    connect(&store.library(), &FixtureLibrary::importedChanged, this, [this] { rebuildList(); });
    // Without online sources catalogs_ and site_ are not set here, so rebuildList() has to cope
    // with both being null.
    if (onlineSourcesForNewSheets())
        useSources(&FixtureCatalogs::of(store.library(), store.settings()),
                   new ElationSite(FixtureSourceServers::fromSettings(store.settings()).elationSite, this));
    rebuildList();
    if (this->prefill) {
        const auto matches = localMatches(search_->text(), builtInProfiles(), store.library().imported());
        // The prefill chooses for the operator only if its search finds exactly one local profile.
        // With none or several, the list is left for them to pick from.
        if (matches.size() == 1) choose(matches.front(), std::nullopt);
    }
}

// Defined here because destroying the unique_ptr member needs AddPrefill to be a complete type.
AddFixtureSheet::~AddFixtureSheet() = default;

// Builds the rows from members alone, so a change of search, choice or download state is shown by
// calling this again. It deletes the old items, so no item pointer may be kept across a call.
void AddFixtureSheet::rebuildList() {
    list_->clear();
    const auto header = [this](const QString& text) {
        auto* item = new QListWidgetItem(text, list_);
        item->setFlags(Qt::NoItemFlags);
        item->setFont(Fonts::system(13.75, QFont::DemiBold));
        item->setForeground(Color::textSecondary());
    };
    const auto addRow = [this](const QString& title, const QString& subtitle, const QString& symbolName, const QString& id) {
        auto* item = new QListWidgetItem(title + QLatin1Char('\n') + subtitle, list_);
        item->setIcon(QIcon(Icons::pixmap(symbolName, Color::textSecondary(), 40)));
        item->setData(kProfileIdRole, id);
        item->setSizeHint(QSize(400, 44));
        // While a generic order is chosen, only the generic row is marked and the profile ids are
        // not compared. Without one, the row whose id equals the chosen profile's is marked.
        const bool selected = chosen_ && (id == kGenericRowID ? generic.has_value() : (!generic && chosen_->id == id));
        item->setSelected(selected);
        if (selected) item->setForeground(Color::accent());
    };
    if (const auto order = GenericFixtures::order(search_->text())) {
        header(QStringLiteral("Generic, by channel order"));
        QStringList names;
        for (const auto& part : order->parts) names << part.name;
        addRow(QStringLiteral("Generic ") + order->code,
               QStringLiteral("%1 channels: %2 \u00B7 one light, a bar, a matrix or a shape").arg(order->parts.size()).arg(names.join(QStringLiteral(", "))),
               QStringLiteral("slider.horizontal.3"), kGenericRowID);
    }
    header(QStringLiteral("On this computer"));
    for (const FixtureProfile& p : localMatches(search_->text(), builtInProfiles(), store.library().imported()))
        addRow(p.model, profileSubtitle(p), symbol(p.kind), p.id);

    // A section header with its state on the right.
    const auto stateHeader = [this](const QString& text, const QString& state, bool spinning, const QString& name) {
        auto* item = new QListWidgetItem(list_);
        item->setFlags(Qt::NoItemFlags);
        // The item has no text of its own, since the title is drawn by the widget laid over it.
        // This gives screen readers the section's name.
        item->setData(Qt::AccessibleTextRole, text);
        // Created without a parent; setItemWidget() below hands it over to the list.
        auto* row = new QWidget;
        row->setObjectName(name);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(4, 6, 12, 2);
        auto* title = Kit::text(text, Fonts::system(13.75, QFont::DemiBold), Color::textSecondary(), row);
        line->addWidget(title, 0, Qt::AlignTop);
        if (spinning) line->addWidget(Kit::text(QStringLiteral("\u25CC"), Fonts::system(11.25), Color::accent(), row), 0, Qt::AlignTop);
        // The state wraps beside the title rather than pushing the list sideways.
        auto* stateLabel = Kit::text(state, Fonts::system(11.25), Color::textSecondary(), row);
        stateLabel->setObjectName(name + QStringLiteral("State"));
        stateLabel->setWordWrap(true);
        stateLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Ignored makes the layout disregard the text's natural width, so a long state takes the
        // space that is left and wraps.
        stateLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->addWidget(stateLabel, 1);
        // On the first build the list has not been laid out yet and its viewport width means
        // nothing. 100 or less is taken as that case, and 400 is used, just under the 420 of the
        // left column.
        const int width = list_->viewport()->width() > 100 ? list_->viewport()->width() : 400;
        row->setFixedWidth(width);
        // The item does not follow its widget's size, so the height is set by hand. The wrapped
        // state can need more than the size hint says, hence the larger of the two.
        item->setSizeHint(QSize(width, std::max(row->sizeHint().height(), line->heightForWidth(width))));
        list_->setItemWidget(item, row);
    };
    const auto busyRow = [this](const QString& title, const QString& subtitle, const QString& symbolName, const QString& id,
                                const QString& tip, bool busy, bool enabled) {
        auto* item = new QListWidgetItem(title + QLatin1Char('\n') + subtitle + (busy ? QStringLiteral(" \u00B7 fetching\u2026") : QString()),
                                         list_);
        item->setIcon(QIcon(Icons::pixmap(symbolName, busy ? Color::accent() : Color::textSecondary(), 40)));
        item->setData(kProfileIdRole, id);
        item->setSizeHint(QSize(400, 44));
        item->setToolTip(tip);
        if (!enabled) item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
    };
    if (!elation_.empty() || elationState_) {
        stateHeader(QStringLiteral("Elation's site"), elationState_.value_or(QString()), false, QStringLiteral("elationHeader"));
        // Products may be listed while site_ is null; the tooltip's domain is then empty.
        const QString domain = site_ ? site_->site().host() : QString();
        for (const ElationCatalog::Product& p : elation_) {
            QString subtitle = QStringLiteral("Elation \u00B7 its DMX chart, read here");
            if (!p.type.isEmpty()) subtitle += QStringLiteral(" \u00B7 ") + p.type;
            // One chart at a time: while one is fetched, its own row says so and all rows of this
            // section are disabled. Catalogue downloads below work the same way with a flag of
            // their own, so neither blocks the other.
            busyRow(p.title, subtitle, QStringLiteral("doc.text.magnifyingglass"), kElationRowPrefix + p.handle,
                    QStringLiteral("Download ") + p.title + QStringLiteral("'s DMX Traits PDF from ") + domain +
                        QStringLiteral(" and read it into a profile to check"),
                    fetchingChart_ == p.handle, !fetchingChart_);
        }
    }
    stateHeader(QStringLiteral("Online catalogs"), catalogs_ ? catalogs_->catalogState().value_or(QString()) : QString(),
                catalogs_ && catalogs_->loadingCatalog(), QStringLiteral("catalogHeader"));
    // Emptied and refilled together with the list, because pick() looks up the clicked catalogue
    // id in these entries.
    catalogRows_.clear();
    if (catalogs_) {
        const QString trimmed = trimmedSearch(search_->text());
        // With nothing typed, the section shows the results for "elation" and is not left empty.
        catalogRows_ = trimmed.isEmpty() ? catalogs_->search(QStringLiteral("elation"), 60) : catalogs_->search(trimmed, 200);
    }
    for (const CatalogEntry& e : catalogRows_)
        busyRow(e.model, e.manufacturer + QStringLiteral(" \u00B7 ") + sourceLabel(e.source), QStringLiteral("icloud.and.arrow.down"),
                kCatalogRowPrefix + e.id(), QString(), downloading_ == e.id(), !downloading_);
}

// Returns true if the id started a download or led to a choice. An id that is not listed, or an
// online row clicked while a download of its kind is running, gives false and changes nothing.
bool AddFixtureSheet::pick(const QString& id) {
    if (id.startsWith(kElationRowPrefix)) {
        for (const ElationCatalog::Product& p : elation_)
            if (kElationRowPrefix + p.handle == id && !fetchingChart_) {
                // Returns right after starting, so the loop does not go on over products that the
                // call may have changed.
                fetchChart(p);
                return true;
            }
        return false;
    }
    if (id.startsWith(kCatalogRowPrefix)) {
        for (const CatalogEntry& e : catalogRows_)
            if (kCatalogRowPrefix + e.id() == id && !downloading_) {
                downloadEntry(e);
                return true;
            }
        return false;
    }
    if (id == kGenericRowID) {
        // The order is read from the search box again and not kept from the row. If the text no
        // longer reads as one, the click does nothing.
        const auto order = GenericFixtures::order(search_->text());
        if (!order) return false;
        choose(GenericFixtures::profile(*order, GenericFixtures::parse(search_->text())), order);
        return true;
    }
    // Built-in profiles come first, so they win if an imported one has the same id.
    for (const auto* list : {&builtInProfiles(), &store.library().imported()})
        for (const FixtureProfile& p : *list)
            if (p.id == id) {
                choose(p, std::nullopt);
                return true;
            }
    return false;
}

void AddFixtureSheet::choose(const FixtureProfile& profile, std::optional<GenericFixtures::Order> order) {
    // Both are set before rebuildList() at the end, which marks the chosen row from them.
    chosen_ = profile;
    generic = order;
    if (!pane_) {
        // Made on the first choice only, which is when the prefill and the layout in the search
        // text are handed over. Later choices reuse the pane, so what was typed into it survives a
        // change of type.
        pane_ = new PlacingPane(store, profile, prefill ? std::optional(*prefill) : std::nullopt, order,
                                GenericFixtures::parse(search_->text()), right_);
        pane_->done = [this] { close(); };
        right_->addWidget(pane_);
        right_->setCurrentWidget(pane_);
    } else {
        pane_->setBase(profile, order);
    }
    rebuildList();
}

void AddFixtureSheet::deleteFromLibrary(const FixtureProfile& profile, const std::function<bool()>& confirm) {
    // A given confirm takes the place of the message box, so deletion can also run without a
    // dialog.
    const bool sure = confirm ? confirm() : QMessageBox::question(this, QStringLiteral("Delete from Library?"),
                                                                  QStringLiteral("“%1 %2” goes to the Trash. Fixtures "
                                                                                 "already patched keep their copy.")
                                                                      .arg(profile.manufacturer, profile.model)) ==
                                                  QMessageBox::Yes;
    if (!sure) return;
    try {
        // The sheet's chosen profile and the pane's base are copies, so a profile that is deleted
        // while chosen can still be added.
        store.library().deleteProfile(profile);
        error_->hide();
    } catch (const FixtureLibrary::FileError& failure) {
        // A failed deletion is reported under the list, and the sheet stays usable. The next one
        // that succeeds hides the message.
        error_->setText(profile.model + QStringLiteral(": ") + failure.sentence());
        error_->show();
    }
}

}  // namespace lumora
