/*
 * Builds the controls for one canvas and sends their edits to the store. The constructor lays
 * everything out from a copy of the canvas, and the handlers name the canvas to the store by that
 * copy's id. They don't write the copy, so a stored change shows when the detail is built again.
 * Selection travels outwards by two callbacks: one tells which canvas is to be shown, the other
 * which area is selected and whether the detail must be redrawn for it.
 */
#include "ui/screens/editor/CanvasDetail.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "store/ShowStore.h"
#include "ui/kit/CommitFields.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/screens/editor/AreaRow.h"
#include "ui/screens/editor/CanvasAreasView.h"
#include "ui/screens/editor/CanvasDetailRules.h"
#include "ui/screens/editor/EdgeColumnsRow.h"
#include "ui/screens/editor/PlacementSection.h"
#include "ui/screens/editor/EditorParts.h"

namespace lumora {

namespace {

namespace C = CanvasDetailRules;

// The column comes back without an owner: the caller must add it to a layout or set it on a
// widget.
QVBoxLayout* captioned(const QString& caption, QWidget* control, QWidget* parent) {
    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    column->addWidget(EditorParts::text(caption, 12.5, QFont::Normal, Color::textSecondary(), parent));
    column->addWidget(control);
    return column;
}

void paintWell(QPushButton* well, const ScreenColor& c) {
    const QColor shown = C::wellColor(c);
    // The name as HexRgb leaves alpha out, so a half-transparent blue shows as solid #0000ff.
    well->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid %2; border-radius: 4px; }")
                            .arg(shown.name(QColor::HexRgb), Color::fromHex(0x6A7C8E).name()));
}

}  // namespace

// Several parameters share their names with members. In the body the plain name is the parameter,
// perhaps already moved from, so handlers that run later go through this-> and the selection is
// read from selectedArea_.
CanvasDetail::CanvasDetail(ShowStore& store, const ScreenCanvas& canvas, std::vector<ScreenProblem> problems,
                           Select select, QWidget* parent, std::optional<QString> selectedArea,
                           AreaSelect areaSelected)
    : QWidget(parent),
      store(store),
      canvas(canvas),
      select(std::move(select)),
      selectedArea_(std::move(selectedArea)),
      areaSelected(std::move(areaSelected)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // The list may be null, and then takes no row or spacing.
    if (QWidget* list = EditorParts::problemList(problems, this)) column->addWidget(list);

    auto* identity = new QHBoxLayout;
    identity->setSpacing(10);
    name_ = new CommitField(canvas.name, 200, false, QString(), [this](const QString& n) { rename(n); }, this);
    identity->addLayout(captioned(QStringLiteral("Name"), name_, this));
    // A widget around caption and field, so that the tip shows over both.
    auto* idBox = new QWidget(this);
    idBox->setToolTip(C::kIDTip);
    id_ = new CommitField(canvas.id, 140, true, QString(), [this](const QString& t) { changeID(t); }, idBox);
    auto* idColumn = captioned(QStringLiteral("ID"), id_, idBox);
    idColumn->setContentsMargins(0, 0, 0, 0);
    idBox->setLayout(idColumn);
    identity->addWidget(idBox);
    auto* sizeBox = new QWidget(this);
    auto* sizeRow = new QHBoxLayout(sizeBox);
    sizeRow->setContentsMargins(0, 0, 0, 0);
    sizeRow->setSpacing(4);
    width_ = new NumberField(double(canvas.size.width), QString(), 0, [this](double v) { setWidth(v); }, sizeBox);
    width_->setFixedWidth(70);
    height_ = new NumberField(double(canvas.size.height), QStringLiteral(" px"), 0, [this](double v) { setHeight(v); },
                              sizeBox);
    height_->setFixedWidth(86);
    sizeRow->addWidget(width_);
    sizeRow->addWidget(EditorParts::text(QStringLiteral("\u00D7"), 15, QFont::Normal, Color::textSecondary(), sizeBox));
    sizeRow->addWidget(height_);
    identity->addLayout(captioned(QStringLiteral("Size"), sizeBox, this));
    identity->addStretch(1);
    auto* trash = EditorParts::removeButton(C::kRemoveTip, 16, this);
    trash->setToolTip(C::kRemoveTip);
    connect(trash, &QToolButton::clicked, this, [this] { remove(); });
    remove_ = trash;
    identity->addWidget(trash);
    column->addLayout(identity);

    auto* backdropRow = new QHBoxLayout;
    backdropRow->setSpacing(18);
    backdrop_ = new QCheckBox(QStringLiteral("Backdrop"), this);
    backdrop_->setFont(EditorParts::text(QString(), 15, QFont::Normal, Color::textPrimary(), this)->font());
    // Set before the signal is connected; otherwise building the detail would itself write to the
    // store.
    backdrop_->setChecked(canvas.backdrop);
    backdrop_->setToolTip(C::kBackdropTip);
    connect(backdrop_, &QCheckBox::toggled, this, [this](bool on) {
        this->store.updateCanvas(this->canvas.id, [on](ScreenCanvas& c) { c.backdrop = on; });
    });
    backdropRow->addWidget(backdrop_);
    auto* background = new QWidget(this);
    background->setToolTip(C::kBackgroundTip);
    auto* backgroundRow = new QHBoxLayout(background);
    backgroundRow->setContentsMargins(0, 0, 0, 0);
    backgroundRow->setSpacing(6);
    backgroundRow->addWidget(
        EditorParts::text(QStringLiteral("Background"), 15, QFont::Normal, Color::textPrimary(), background));
    auto* well = new QPushButton(background);
    well->setAccessibleName(QStringLiteral("Background"));
    well->setFixedSize(38, 22);
    paintWell(well, canvas.background);
    connect(well, &QPushButton::clicked, this, [this] {
        const QColor picked = QColorDialog::getColor(C::wellColor(this->canvas.background), this,
                                                     QStringLiteral("Background"));
        // A cancelled dialog gives an invalid colour, and the background stays as it is.
        if (picked.isValid()) setBackground(C::pickedColor(picked));
    });
    backgroundRow->addWidget(well);
    keyBlue_ = new QPushButton(QStringLiteral("Key blue"), background);
    keyBlue_->setToolTip(C::kKeyBlueTip);
    // In a dialog, an auto-default button could be pressed by Return typed in one of the fields.
    keyBlue_->setAutoDefault(false);
    connect(keyBlue_, &QPushButton::clicked, this, [this] { setBackground(C::kKeyBlue); });
    black_ = new QPushButton(QStringLiteral("Black"), background);
    black_->setAutoDefault(false);
    connect(black_, &QPushButton::clicked, this, [this] { setBackground(C::kBlack); });
    backgroundRow->addWidget(keyBlue_);
    backgroundRow->addWidget(black_);
    backdropRow->addWidget(background);
    backdropRow->addStretch(1);
    column->addLayout(backdropRow);

    auto* areasHeading = new QHBoxLayout;
    areasHeading->addWidget(EditorParts::text(QStringLiteral("Areas"), 15, QFont::DemiBold, Color::textPrimary(), this));
    areasHeading->addWidget(EditorParts::text(C::kAreasHint, 13.75, QFont::Normal, Color::textSecondary(), this), 1);
    column->addLayout(areasHeading);

    // The lights set into this canvas, counted in the legend and drawn on the picture.
    const ShowFile& show = store.show();
    // Worked out over all the fixtures and canvases; the loop keeps the points that fall on this
    // canvas.
    const auto points = ScreenLayout::samplePoint(show.fixtures, show.screens.canvases, 0.5, 8);
    std::vector<CanvasAreasView::Sample> samples;
    for (const ScreenSamplePoint& p : points) {
        if (p.canvas != canvas.id) continue;
        // Points carry the fixture's id as text without braces, so the UUID is written the same
        // way to compare. A point that matches no fixture is left out of both the picture and the
        // count.
        const auto fixture = std::find_if(show.fixtures.begin(), show.fixtures.end(), [&](const PatchedFixture& f) {
            return f.id.toString(QUuid::WithoutBraces) == p.id;
        });
        if (fixture != show.fixtures.end()) samples.push_back({int(fixture->number), p.x, p.y});
    }
    // Counted here because the samples are moved into the view next.
    const qsizetype setInto = qsizetype(samples.size());
    areas_ = new CanvasAreasView(
        canvas, selectedArea_, std::move(samples), [this](const QString& id, const ScreenRect& r) { commitArea(id, r); },
        [this](const ScreenRect& r) { addArea(r); },
        [this](const std::optional<QString>& id) {
            // No redraw is asked for: the view has the new selection already, and this press may
            // be the start of a drag that a rebuilt detail would cut off.
            selectedArea_ = id;
            if (this->areaSelected) this->areaSelected(id, false);
        },
        this);
    areas_->setMaximumSize(760, 300);
    // The left alignment holds the view at its hinted width; the maximum just set would otherwise
    // let the layout stretch it to 760 points.
    column->addWidget(areas_, 0, Qt::AlignLeft);
    // The legend row: the outlines, the lights set into it, and at its right end the edge columns.
    auto* legendRow = new QHBoxLayout;
    legendRow->setSpacing(14);
    // The picture's two outlines, as it draws them.
    legendRow->addWidget(EditorParts::legendSwatch(QStringLiteral("Content allowed"), Color::accent(), false, this));
    legendRow->addWidget(EditorParts::legendSwatch(QStringLiteral("Content kept out"), Color::warning(), true, this));
    if (const std::optional<QString> legend = C::setIntoText(setInto))
        legendRow->addWidget(EditorParts::text(*legend, 12.5, QFont::Normal, Color::textSecondary(), this));
    legendRow->addStretch(1);
    edgeColumns_ = new EdgeColumnsRow(store, canvas, this);
    legendRow->addWidget(edgeColumns_);
    column->addLayout(legendRow);

    if (canvas.areas.empty()) {
        column->addWidget(EditorParts::text(C::kNoAreas, 13.5, QFont::Normal, Color::textSecondary(), this));
    } else {
        for (const ScreenArea& area : canvas.areas) {
            std::vector<ScreenProblem> own;
            // Matched by canvas and area together, so the problem of an area with the same id on
            // another canvas stays out of this row.
            for (const ScreenProblem& p : problems)
                if (p.subject.kind == ScreenProblem::Subject::Kind::area && p.subject.id == canvas.id &&
                    p.subject.area == area.id)
                    own.push_back(p);
            auto* row = new AreaRow(store, canvas, area, selectedArea_ == area.id, std::move(own),
                                    [this, id = area.id] {
                                        // The id is captured by value, as the loop's area is gone
                                        // when the row is clicked. A redraw is asked for here
                                        // because the picture and the rows were given their
                                        // selection when built.
                                        selectedArea_ = id;
                                        if (this->areaSelected) this->areaSelected(id, true);
                                    },
                                    this);
            column->addWidget(row);
            areaRows_.push_back(row);
        }
    }
    placement_ = new PlacementSection(store, canvas, this);
    column->addWidget(placement_);
}

// Takes the name as typed, an empty one included, and leaves the id alone.
void CanvasDetail::rename(const QString& name) {
    store.updateCanvas(canvas.id, [&](ScreenCanvas& c) { c.name = name; });
}

void CanvasDetail::changeID(const QString& typed) {
    // The id asked for may differ from the typed text, so the later steps use this one.
    const QString asked = C::askedID(typed);
    if (!store.changeCanvasID(canvas.id, asked)) {
        // The store refused the id, so the field goes back to the one the canvas still has.
        id_->setValue(canvas.id);
        return;
    }
    // The canvas now goes by the new id, and a selection holding the old one would no longer find
    // it.
    if (select) select(ScreensItem::ofCanvas(asked));
}

void CanvasDetail::setWidth(double typed) {
    // Typing 0 stores 1 and 70000 stores 65536; a value that is no finite number stores nothing.
    // The height is not touched.
    if (const std::optional<qint64> w = C::heldPixels(typed))
        store.updateCanvas(canvas.id, [w](ScreenCanvas& c) { c.size.width = *w; });
}

// As setWidth(), for the height alone.
void CanvasDetail::setHeight(double typed) {
    if (const std::optional<qint64> h = C::heldPixels(typed))
        store.updateCanvas(canvas.id, [h](ScreenCanvas& c) { c.size.height = *h; });
}

// Shared by the colour dialog and the two preset buttons. All four channels are replaced, alpha
// included.
void CanvasDetail::setBackground(const ScreenColor& color) {
    store.updateCanvas(canvas.id, [&](ScreenCanvas& c) { c.background = color; });
}

void CanvasDetail::commitArea(const QString& id, const ScreenRect& rect) {
    const ScreenArea* area = canvas.area(id);
    // An id this detail's copy doesn't hold is ignored.
    if (!area) return;
    // The store gets a whole area, not just a rectangle: its other fields go back as this detail
    // holds them, which is why the copy must be current.
    ScreenArea moved = *area;
    moved.rect = rect;
    store.updateCanvas(canvas.id, [&](ScreenCanvas& c) { c.replaceArea(moved); });
}

void CanvasDetail::addArea(const ScreenRect& rect) {
    // Selected before the store redraws the sheet, so the new detail shows it selected.
    const std::optional<ScreenArea> added = store.addArea(canvas.id, QStringLiteral("Area"), rect);
    // If nothing was added, the selection stays. Otherwise the new area's id is known only from
    // the store's answer.
    if (!added) return;
    selectedArea_ = added->id;
    if (areaSelected) areaSelected(added->id, true);
}

void CanvasDetail::remove() {
    // A full copy taken before the removal, since the undo step puts back the slices as well as
    // the canvas.
    const ScreenLayout before = store.show().screens;
    // A canvas that is already gone must not leave an undo step that changes nothing.
    if (!before.canvas(canvas.id)) return;
    store.removeCanvas(canvas.id);
    EditorParts::registerLayoutBack(store, before, C::kRemoveStep);
    // Nothing is selected in its place. This comes last, as the sheet may replace this detail in
    // answer.
    if (select) select(std::nullopt);
}

}  // namespace lumora
