/*
 * Builds the form for one output: its name and id, link state, device, picture size, frame rate,
 * feed, slices and preview. Simple edits go through update(), which changes a copy of the output
 * the form was built with and stores the whole record. Changing the id and removing the output
 * also touch the looks' backdrops, so there the order of the store calls matters. The state pill
 * is the part this code refreshes in place, through showState() each time the link reports a
 * change.
 */
#include "ui/screens/editor/OutputDetail.h"

#include <algorithm>
#include <iterator>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include "screens/VistrelLink.h"
#include "store/ShowStore.h"
#include "ui/kit/CommitFields.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/PlainText.h"
#include "ui/kit/StatusPill.h"
#include "ui/screens/LiveOutputPicture.h"
#include "ui/screens/OutputStates.h"
#include "ui/screens/editor/CanvasDetailRules.h"
#include "ui/screens/editor/DeviceFields.h"
#include "ui/screens/editor/EditorParts.h"
#include "ui/screens/editor/OutputDetailRules.h"
#include "ui/screens/editor/OutputFeedSection.h"
#include "ui/screens/editor/OutputPreview.h"
#include "ui/screens/editor/SliceRow.h"

namespace lumora {

namespace {

namespace O = OutputDetailRules;

// The returned layout has no parent until the caller adds it to another one. The given parent is
// for the caption label.
QVBoxLayout* outputCaptioned(const QString& caption, QWidget* control, QWidget* parent) {
    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    column->addWidget(EditorParts::text(caption, 12.5, QFont::Normal, Color::textSecondary(), parent));
    column->addWidget(control);
    return column;
}

}  // namespace

// The link may be null, in which case the pill is worked out as not connected. The problems come
// by value because the list is split below.
OutputDetail::OutputDetail(ShowStore& store, VistrelLink* link, const ScreenOutput& output,
                           std::vector<ScreenProblem> problems, Select select, QWidget* parent)
    : QWidget(parent), store(store), output(output), select(std::move(select)), link_(link) {
    const ScreenLayout& layout = store.show().screens;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // Slice problems stand on their slice rows.
    std::vector<ScreenProblem> ofSlices;
    // Copied out before they are erased from the list; what remains goes on the card at the top.
    std::ranges::copy_if(problems, std::back_inserter(ofSlices),
                         [](const ScreenProblem& p) { return p.subject.kind == ScreenProblem::Subject::Kind::slice; });
    std::erase_if(problems, [](const ScreenProblem& p) { return p.subject.kind == ScreenProblem::Subject::Kind::slice; });
    if (QWidget* list = EditorParts::problemList(problems, this)) column->addWidget(list);

    auto* identity = new QHBoxLayout;
    identity->setSpacing(10);
    name_ = new CommitField(output.name, 200, false, QString(), [this](const QString& n) { rename(n); }, this);
    identity->addLayout(outputCaptioned(QStringLiteral("Name"), name_, this));
    id_ = new CommitField(output.id, 140, true, QString(), [this](const QString& t) { changeID(t); }, this);
    identity->addLayout(outputCaptioned(QStringLiteral("ID"), id_, this));
    on_ = new QCheckBox(QStringLiteral("On"), this);
    on_->setChecked(output.enabled);
    on_->setToolTip(O::kOnTip);
    // Connected after setChecked, since toggled also fires on changes made by code and would write
    // to the store while the form is built.
    connect(on_, &QCheckBox::toggled, this, [this](bool on) { update([on](ScreenOutput& o) { o.enabled = on; }); });
    identity->addWidget(on_);
    identity->addStretch(1);
    pill_ = new StatusPill(this);
    identity->addWidget(pill_);
    // Called once here so the pill is right before the link first reports a change.
    showState();
    output_states::onLinkChange(link, pill_, [this] { showState(); });
    auto* trash = EditorParts::removeButton(QStringLiteral("Remove"), 16, this);
    connect(trash, &QToolButton::clicked, this, [this] { remove(); });
    remove_ = trash;
    identity->addWidget(trash);
    column->addLayout(identity);

    auto* deviceRow = new QHBoxLayout;
    deviceRow->setSpacing(10);
    kind_ = new QComboBox(this);
    kind_->setFixedWidth(150);
    for (const O::KindChoice& k : O::kindChoices()) {
        kind_->addItem(k.title);
        if (k.kind == output.device.kind) kind_->setCurrentIndex(kind_->count() - 1);
    }
    // The menu index is looked up in kindChoices(), so that list must keep the same order between
    // the two calls.
    connect(kind_, &QComboBox::activated, this, [this](int i) { setKind(O::kindChoices().at(size_t(i)).kind); });
    deviceRow->addLayout(outputCaptioned(QStringLiteral("Sends to"), kind_, this));
    deviceRow->addWidget(new DeviceFields(output.device, false,
                                          [this](const ScreenDevice& d) { update([&](ScreenOutput& o) { o.device = d; }); },
                                          this),
                         0, Qt::AlignBottom);
    deviceRow->addStretch(1);
    column->addLayout(deviceRow);

    auto* pictureRow = new QHBoxLayout;
    pictureRow->setSpacing(10);
    auto* sizeBox = new QWidget(this);
    auto* sizeRow = new QHBoxLayout(sizeBox);
    sizeRow->setContentsMargins(0, 0, 0, 0);
    sizeRow->setSpacing(4);
    width_ = new NumberField(double(output.size.width), QString(), 0, [this](double v) { setWidth(v); }, sizeBox);
    width_->setFixedWidth(70);
    height_ = new NumberField(double(output.size.height), QStringLiteral(" px"), 0, [this](double v) { setHeight(v); },
                              sizeBox);
    height_->setFixedWidth(86);
    sizes_ = new QToolButton(sizeBox);
    sizes_->setAutoRaise(true);
    sizes_->setIcon(QIcon(Icons::pixmap(QStringLiteral("chevron.down"), Color::textSecondary(), 32)));
    sizes_->setIconSize(QSize(12, 12));
    sizes_->setToolTip(O::kSizesTip);
    sizes_->setPopupMode(QToolButton::InstantPopup);
    // The button's icon is already a chevron, so Qt's own menu arrow is hidden.
    sizes_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    auto* sizesMenu = new QMenu(sizes_);
    for (const O::SizeEntry& e : O::sizeEntries(layout.canvases)) {
        if (e.separatorBefore) sizesMenu->addSeparator();
        // The size is copied into the action, as the entry it comes from is gone once the loop
        // ends.
        sizesMenu->addAction(e.label, this, [this, size = e.size] { setSize(size); });
    }
    sizes_->setMenu(sizesMenu);
    sizeRow->addWidget(width_);
    sizeRow->addWidget(EditorParts::text(QStringLiteral("\u00D7"), 15, QFont::Normal, Color::textSecondary(), sizeBox));
    sizeRow->addWidget(height_);
    sizeRow->addWidget(sizes_);
    pictureRow->addLayout(outputCaptioned(QStringLiteral("Picture"), sizeBox, this));
    frameRate_ = new QComboBox(this);
    frameRate_->setFixedWidth(100);
    for (double rate : O::frameRateEntries(output.frameRate)) {
        // The rate itself is kept as item data, so the choice is read back as the exact number and
        // not parsed from its text.
        frameRate_->addItem(O::frameRateText(rate), rate);
        // An exact comparison: the output's rate is selected only if the list holds that very
        // value.
        if (rate == output.frameRate) frameRate_->setCurrentIndex(frameRate_->count() - 1);
    }
    connect(frameRate_, &QComboBox::activated, this,
            [this](int i) { setFrameRate(frameRate_->itemData(i).toDouble()); });
    pictureRow->addLayout(outputCaptioned(QStringLiteral("Frame rate"), frameRate_, this));
    pictureRow->addStretch(1);
    column->addLayout(pictureRow);
    feed_ = new OutputFeedSection(store, output, this);
    column->addWidget(feed_);

    auto* slicesHeader = new QHBoxLayout;
    slicesHeader->addWidget(EditorParts::text(QStringLiteral("Slices"), 15, QFont::DemiBold, Color::textPrimary(), this));
    slicesHeader->addWidget(EditorParts::text(O::kSlicesHint, 13.75, QFont::Normal, Color::textSecondary(), this));
    slicesHeader->addStretch(1);
    addSlice_ = new QToolButton(this);
    addSlice_->setText(QStringLiteral("Add Slice"));
    addSlice_->setIcon(QIcon(Icons::pixmap(QStringLiteral("plus"), Color::textPrimary(), 32)));
    addSlice_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    addSlice_->setAutoRaise(true);
    addSlice_->setPopupMode(QToolButton::InstantPopup);
    addSlice_->setToolTip(O::kAddSliceTip);
    // A slice needs a canvas to show, so the button is off while the layout has none.
    addSlice_->setEnabled(!layout.canvases.empty());
    auto* sliceMenu = new QMenu(addSlice_);
    for (const O::SliceEntry& e : O::sliceEntries(layout.canvases))
        sliceMenu->addAction(e.label, this, [this, canvas = e.canvas, fitted = e.fitted] { addSlice(canvas, fitted); });
    addSlice_->setMenu(sliceMenu);
    slicesHeader->addWidget(addSlice_);
    column->addLayout(slicesHeader);
    preview_ = new OutputPreview(output, layout.canvases, this);
    // The screens app's own picture over the drawn one, once it sends one.
    live_ = new LiveOutputPicture(link, output, true, preview_, this);
    // Takes the preview's size so that the live picture and the drawn one cover the same area.
    live_->setFixedSize(preview_->size());
    column->addWidget(live_);
    // Rows follow the order of the output's slices, and a slice problem finds its row by that
    // index: one with index 1 goes to the second row.
    for (size_t i = 0; i < output.slices.size(); ++i) {
        std::vector<ScreenProblem> sliceProblems;
        for (const ScreenProblem& p : ofSlices)
            if (p.subject.index == int(i))
                sliceProblems.push_back(p);
        auto* row = new SliceRow(store, output, int(i), layout.canvases, std::move(sliceProblems), this);
        column->addWidget(row);
        slices_.push_back(row);
    }
}

// Each change starts from the output as the form was built, and the whole record is stored. No
// former id is passed, because changes made this way keep the id.
void OutputDetail::update(const std::function<void(ScreenOutput&)>& change) {
    ScreenOutput changed = output;
    change(changed);
    store.updateOutput(std::nullopt, changed);
}

// Without a link there is no health to read, and the rules decide from the remaining facts whether
// a pill is shown. When they give none, the pill is hidden and keeps its old face unseen.
void OutputDetail::showState() {
    const bool connected = link_ && link_->status().kind() == VistrelLink::Status::Kind::connected;
    const auto shown = O::statePill(connected, link_ ? link_->health() : std::nullopt, output.id);
    pill_->setVisible(shown.has_value());
    if (!shown) return;
    pill_->setFace(shown->face);
    pill_->setToolTip(plainToolTip(shown->tip));
    // A new face can need another width, so the row is asked to lay itself out again.
    pill_->updateGeometry();
}

void OutputDetail::rename(const QString& name) {
    update([&](ScreenOutput& o) { o.name = name; });
}

// The new id is worked out with the former one at hand, and the store needs the former one to find
// the record. The record is stored and selected even when the id comes out the same.
void OutputDetail::changeID(const QString& typed) {
    const QString former = output.id;
    const QString fresh = O::newID(typed, store.show().screens, former);
    ScreenOutput changed = output;
    changed.id = fresh;
    // The new id is cleared in the looks first and the former entries are then moved to it; the
    // other way round, the entries just moved would be dropped. With an unchanged id, the drop
    // would hit the output's own backdrops, so both steps are skipped.
    if (fresh != former) {
        store.dropOutputBackdrops(fresh);
        store.rewriteRenamedOutputBackdrops(former, changed);
    }
    store.updateOutput(former, changed);
    if (select) select(ScreensItem::ofOutput(fresh));
}

// What the device keeps from its former kind is decided by withKind(), whereas an input's device
// starts empty.
void OutputDetail::setKind(ScreenDevice::Kind kind) {
    update([&](ScreenOutput& o) { o.device = O::withKind(o.device, kind); });
}

// A number the rules turn down leaves the output untouched. The height is not adjusted to match.
void OutputDetail::setWidth(double typed) {
    if (const auto w = CanvasDetailRules::heldPixels(typed)) update([&](ScreenOutput& o) { o.size.width = *w; });
}

void OutputDetail::setHeight(double typed) {
    if (const auto h = CanvasDetailRules::heldPixels(typed)) update([&](ScreenOutput& o) { o.size.height = *h; });
}

// Width and height go in one update, so the store is not given a size with one side new and the
// other old.
void OutputDetail::setSize(const ScreenSize& size) {
    update([&](ScreenOutput& o) { o.size = size; });
}

void OutputDetail::setFrameRate(double rate) {
    update([&](ScreenOutput& o) { o.frameRate = rate; });
}

// The menu was filled when the form was built, so the canvas is looked up again and nothing
// happens if it has gone.
void OutputDetail::addSlice(const QString& canvasID, bool fitted) {
    const ScreenCanvas* canvas = store.show().screens.canvas(canvasID);
    if (!canvas) return;
    // The pointer leads into the store's own layout, which adding a slice changes; the copy stays
    // valid throughout the call.
    const ScreenCanvas copy = *canvas;
    store.addSlice(output.id, copy.id, fitted, copy);
}

// Both copies are taken before the first change, because undo has to bring back the backdrops
// along with the layout. The step is registered once the drop and the removal are done, so a
// single undo covers both. An output already gone returns early and adds no step.
void OutputDetail::remove() {
    const ScreenLayout before = store.show().screens;
    if (!before.output(output.id)) return;
    const auto looksBefore = EditorParts::looksBackdrops(store);
    store.dropOutputBackdrops(output.id);
    store.removeOutput(output.id);
    EditorParts::registerLayoutBack(store, before, O::kRemoveStep, looksBefore);
    // Clears the selection, as the output it pointed to no longer exists.
    if (select) select(std::nullopt);
}

}  // namespace lumora
