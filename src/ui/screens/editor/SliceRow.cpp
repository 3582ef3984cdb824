/*
 * Builds the card for one slice of an output and turns each control's action into an edited copy
 * of the whole output, handed to the store. The constructor fills the controls from the output it
 * is given and keeps its own copy, which no later method writes to, so a card shows and edits the
 * output as it was when the card was built. Edits of the canvas, the fit and the two rectangles
 * meet in change, which drops those that alter nothing; remove calls the store itself. A rectangle
 * that is not set means the whole canvas or the whole picture.
 */
#include "ui/screens/editor/SliceRow.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "store/ShowStore.h"
#include "ui/kit/CommitFields.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/screens/editor/EditorParts.h"

namespace lumora {

namespace {

namespace S = SliceRowRules;

// The order of the fit buttons, left to right.
constexpr ScreenFit kSliceFits[] = {ScreenFit::fit, ScreenFit::fill, ScreenFit::stretch, ScreenFit::none};
// The largest size and the farthest place, either way from zero, that a typed coordinate can
// reach.
constexpr double kSliceMostPixels = 65'536;

// The pointer leads into the caller's vector, so it holds only while that vector is alive and
// unchanged. Null means no canvas has the slice's id.
const ScreenCanvas* sliceCanvas(const ScreenSlice& slice, const std::vector<ScreenCanvas>& canvases) {
    const auto it = std::ranges::find(canvases, slice.canvas, &ScreenCanvas::id);
    return it == canvases.end() ? nullptr : &*it;
}

}  // namespace

std::vector<S::CanvasItem> S::canvasItems(const ScreenSlice& slice, const std::vector<ScreenCanvas>& canvases) {
    std::vector<CanvasItem> items;
    // The extra item carries the slice's own id as its value, so the menu has an entry to select
    // even when the canvas is gone, and showing the card does not move the slice to another
    // canvas.
    if (!sliceCanvas(slice, canvases))
        items.push_back({slice.canvas.isEmpty() ? QStringLiteral("None") : slice.canvas + QStringLiteral(" (missing)"),
                         slice.canvas});
    for (const ScreenCanvas& c : canvases) items.push_back({c.name, c.id});
    return items;
}

ScreenSize S::takesBounds(const ScreenSlice& slice, const std::vector<ScreenCanvas>& canvases) {
    const ScreenCanvas* c = sliceCanvas(slice, canvases);
    return c ? c->size : ScreenSize{1920, 1080};
}

QString S::fitTitle(ScreenFit fit) {
    switch (fit) {
    case ScreenFit::fit: return QStringLiteral("Fit");
    case ScreenFit::fill: return QStringLiteral("Fill");
    case ScreenFit::stretch: return QStringLiteral("Stretch");
    case ScreenFit::none: return QStringLiteral("1:1");
    }
    return {};
}

QString S::fitTip(ScreenFit fit) {
    switch (fit) {
    case ScreenFit::fit: return QStringLiteral("All of it shows, letterboxed or pillarboxed");
    case ScreenFit::fill: return QStringLiteral("It covers the space, cropped");
    case ScreenFit::stretch: return QStringLiteral("It covers the space, squashed or stretched");
    case ScreenFit::none: return QStringLiteral("Its own pixel size, centered");
    }
    return {};
}

std::optional<ScreenRect> S::withCoordinate(ScreenRect rect, Coordinate which, double typed) {
    // Tested before clamping, because clamp passes NaN through and would turn an infinity into the
    // limit as if it had been typed.
    if (!std::isfinite(typed)) return std::nullopt;
    const bool size = which == Coordinate::width || which == Coordinate::height;
    // The limits are whole numbers, so rounding after the clamp cannot leave the range. A width of
    // 0.3 is held to 1, an x of -2.5 becomes -3, and a width of 70,000 becomes 65,536.
    const double held = std::round(std::clamp(typed, size ? 1.0 : -kSliceMostPixels, kSliceMostPixels));
    switch (which) {
    case Coordinate::x: rect.x = held; break;
    case Coordinate::y: rect.y = held; break;
    case Coordinate::width: rect.width = held; break;
    case Coordinate::height: rect.height = held; break;
    }
    return rect;
}

// Inside the body the parameters hide the members of the same names, while the lambdas call
// methods that use the members. An index outside the slices throws at the `at` call, a negative
// one too, since it turns into a huge size_t.
SliceRow::SliceRow(ShowStore& store, const ScreenOutput& output, int index, const std::vector<ScreenCanvas>& canvases,
                   std::vector<ScreenProblem> problems, QWidget* parent)
    : CardFrame(parent), store(store), output(output), index(index) {
    const ScreenSlice& slice = output.slices.at(size_t(index));
    // Worked out now and kept, because the list of canvases is not stored and setWhole needs the
    // size later.
    takesBounds = S::takesBounds(slice, canvases);
    setObjectName(QStringLiteral("sliceCard"));
    setCard(Color::fromHex(0x1F2B36, 0.45));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(6);

    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    canvas_ = new QComboBox(this);
    canvas_->setFixedWidth(160);
    canvas_->setAccessibleName(QStringLiteral("Canvas"));
    for (const S::CanvasItem& item : S::canvasItems(slice, canvases)) {
        canvas_->addItem(item.title, item.value);
        if (item.value == slice.canvas && canvas_->currentIndex() < 1) canvas_->setCurrentIndex(canvas_->count() - 1);
    }
    // Selects by the id held as item data, not by the title, so canvases that share a name are
    // still told apart.
    canvas_->setCurrentIndex(canvas_->findData(slice.canvas));
    // `activated` comes only from the user's choice, not from setCurrentIndex, so filling the menu
    // stores nothing. Choosing the current canvas again does fire it, and change then drops the
    // edit.
    connect(canvas_, &QComboBox::activated, this, [this](int i) { setCanvas(canvas_->itemData(i).toString()); });
    head->addWidget(canvas_);
    auto* fits = new QWidget(this);
    fits->setFixedWidth(230);
    fits->setToolTip(S::fitTip(slice.fit));
    auto* fitsRow = new QHBoxLayout(fits);
    fitsRow->setContentsMargins(0, 0, 0, 0);
    fitsRow->setSpacing(0);
    for (ScreenFit f : kSliceFits) {
        auto* b = new SegmentButton(QString(), fits);
        b->setText(S::fitTitle(f));
        b->setCheckable(true);
        b->setChecked(f == slice.fit);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // `f` is captured by value, as the loop variable is gone by the time of a click.
        connect(b, &QAbstractButton::clicked, this, [this, f] { setFit(f); });
        fitsRow->addWidget(b);
        fits_.emplace_back(f, b);
    }
    head->addWidget(fits);
    head->addStretch(1);
    auto* trash = EditorParts::removeButton(QStringLiteral("Remove Slice"), 14, this);
    connect(trash, &QToolButton::clicked, this, [this] { remove(); });
    remove_ = trash;
    head->addWidget(trash);
    column->addLayout(head);

    column->addWidget(rectRow(true, slice.from, QStringLiteral("Takes"), QStringLiteral("Whole canvas")));
    column->addWidget(rectRow(false, slice.to, QStringLiteral("Into"), QStringLiteral("Whole picture")));
    for (const ScreenProblem& p : problems) column->addWidget(EditorParts::problemLine(p, 12.5, this));
}

// Builds one line of the card: a caption, the "whole" box and, when the rectangle is set, its four
// number fields. `takes` picks which members receive the widgets and which rectangle their edits
// go to.
QWidget* SliceRow::rectRow(bool takes, const std::optional<ScreenRect>& rect, const QString& label, const QString& whole) {
    auto* row = new QWidget(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    QLabel* caption = EditorParts::text(label, 13.75, QFont::Normal, Color::textSecondary(), row);
    caption->setFixedWidth(40);
    line->addWidget(caption);
    auto* toggle = new QCheckBox(whole, row);
    toggle->setChecked(!rect);
    // Connected after setChecked on purpose: `toggled` also fires on changes made by code, so the
    // other order would call setWhole while the card is still being built.
    connect(toggle, &QCheckBox::toggled, this, [this, takes](bool on) { setWhole(takes, on); });
    line->addWidget(toggle);
    (takes ? wholeCanvas_ : wholePicture_) = toggle;
    if (rect) {
        const std::pair<const char*, S::Coordinate> coordinates[] = {
            {"x", S::Coordinate::x}, {"y", S::Coordinate::y}, {"w", S::Coordinate::width}, {"h", S::Coordinate::height}};
        // Must stay in the same order as `coordinates`, since one index reads both.
        const double values[] = {rect->x, rect->y, rect->width, rect->height};
        for (size_t i = 0; i < 4; ++i) {
            line->addWidget(EditorParts::text(QString::fromLatin1(coordinates[i].first), 12.5, QFont::Normal,
                                              Color::textSecondary(), row));
            // `which` is copied into the callback because the array is local to this block and the
            // field outlives it.
            auto* field = new NumberField(values[i], QString(), 0,
                                          [this, takes, which = coordinates[i].second](double v) {
                                              setCoordinate(takes, which, v);
                                          },
                                          row);
            field->setFixedWidth(58);
            line->addWidget(field);
            (takes ? takesFields_ : intoFields_).push_back(field);
        }
        line->addWidget(EditorParts::text(QStringLiteral("px"), 12.5, QFont::Normal, Color::textSecondary(), row));
    }
    line->addStretch(1);
    return row;
}

QAbstractButton* SliceRow::fitButton(ScreenFit fit) const {
    for (const auto& [f, b] : fits_)
        if (f == fit) return b;
    return nullptr;
}

// The edit runs on a copy that is then compared with the original, so clicking the fit already in
// use never reaches the store. An index outside the slices does nothing.
void SliceRow::change(const std::function<void(ScreenSlice&)>& edit) {
    if (index < 0 || size_t(index) >= output.slices.size()) return;
    ScreenOutput changed = output;
    edit(changed.slices[size_t(index)]);
    if (changed == output) return;
    store.updateOutput(std::nullopt, changed);
}

void SliceRow::setCanvas(const QString& id) {
    change([&](ScreenSlice& s) { s.canvas = id; });
}

void SliceRow::setFit(ScreenFit fit) {
    change([&](ScreenSlice& s) { s.fit = fit; });
}

void SliceRow::setWhole(bool takes, bool whole) {
    // The two rectangles are measured in different spaces: "Takes" in canvas pixels, "Into" in
    // output pixels. Turning "whole" off starts from the full bounds, so on a 2304 by 768 canvas
    // the fields begin at 0, 0, 2304, 768.
    const ScreenSize bounds = takes ? takesBounds : output.size;
    const std::optional<ScreenRect> rect =
        whole ? std::nullopt : std::optional<ScreenRect>(ScreenRect{0, 0, double(bounds.width), double(bounds.height)});
    change([&](ScreenSlice& s) { (takes ? s.from : s.to) = rect; });
}

void SliceRow::setCoordinate(bool takes, SliceRowRules::Coordinate which, double typed) {
    const ScreenSlice& slice = output.slices.at(size_t(index));
    const std::optional<ScreenRect>& present = takes ? slice.from : slice.to;
    // A whole rectangle has no numbers to change, and a typed value must not create one; only
    // setWhole does that.
    if (!present) return;
    const std::optional<ScreenRect> rect = S::withCoordinate(*present, which, typed);
    if (!rect) return;
    change([&](ScreenSlice& s) { (takes ? s.from : s.to) = rect; });
}

void SliceRow::remove() {
    // Checked first because erasing at a position outside the vector is undefined. This does not
    // go through change, whose edit sees a single slice and cannot shorten the list.
    if (index < 0 || size_t(index) >= output.slices.size()) return;
    ScreenOutput changed = output;
    changed.slices.erase(changed.slices.begin() + index);
    store.updateOutput(std::nullopt, changed);
}

}  // namespace lumora
