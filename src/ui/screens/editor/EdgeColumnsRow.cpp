/*
 * Shows the edge-column controls of one canvas and writes their edits to the store. The
 * constructor picks one of three states from a copy of the canvas: three number fields when the
 * layout is present, a start button when the canvas is wide enough, or an empty row. A field edit
 * goes through set() to the rules in edit(), which turn one typed number into a full count, width
 * and gap. The store then applies them to the canvas found by its id.
 */
#include "ui/screens/editor/EdgeColumnsRow.h"

#include <algorithm>
#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "store/ShowStore.h"
#include "ui/kit/CommitFields.h"
#include "ui/kit/Palette.h"
#include "ui/screens/editor/EditorParts.h"

namespace lumora {

namespace {

namespace E = EdgeColumnsRules;

constexpr double kEdgeMostPixels = 65'536;

}  // namespace

// The two fields not edited keep their present values, so the caller can hand over all three
// together. The count is raised to at least 1 even when another field is the one typed in.
std::optional<E::Ask> E::edit(const EdgeColumnLayout& present, Field field, double typed) {
    // This test comes before the clamps because a NaN passes through std::clamp unchanged, and
    // turning it into an int is undefined.
    if (!std::isfinite(typed)) return std::nullopt;
    Ask ask{std::max(1, present.perSide), present.columnWidth, present.gap};
    switch (field) {
    // Clamped as a double first, since a huge value does not fit an int. 2.5 becomes 3, 0 becomes
    // 1 and 40 becomes 12.
    case Field::perSide: ask.perSide = int(std::round(std::clamp(typed, 1.0, 12.0))); break;
    case Field::width: ask.width = std::clamp(typed, 0.0, kEdgeMostPixels); break;
    case Field::gap: ask.gap = std::clamp(typed, 0.0, kEdgeMostPixels); break;
    }
    return ask;
}

// A 3840 by 1080 canvas qualifies, as 3840 is at least 2160; 1920 by 1080 does not.
bool E::offersStart(const ScreenCanvas& canvas) {
    return !canvas.edgeColumnLayout() && canvas.size.width >= 2 * canvas.size.height;
}

EdgeColumnsRow::EdgeColumnsRow(ShowStore& store, const ScreenCanvas& canvas, QWidget* parent)
    : QWidget(parent), store(store), canvas(canvas) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    const std::optional<EdgeColumnLayout> present = canvas.edgeColumnLayout();
    if (present) {
        const auto dim = [this](const QString& t) {
            return EditorParts::text(t, 13.75, QFont::Normal, Color::textSecondary(), this);
        };
        row->addWidget(dim(QStringLiteral("Edge columns")));
        perSide_ = new NumberField(present->perSide, QString(), 0, [this](double v) { set(E::Field::perSide, v); }, this);
        perSide_->setFixedWidth(40);
        perSide_->setToolTip(QStringLiteral("How many columns each side of the main screen"));
        row->addWidget(perSide_);
        row->addWidget(dim(QStringLiteral("a side,")));
        width_ = new NumberField(present->columnWidth, QStringLiteral(" px"), 0, [this](double v) { set(E::Field::width, v); },
                                 this);
        width_->setFixedWidth(70);
        width_->setToolTip(QStringLiteral("Each column\u2019s width in the picture"));
        row->addWidget(width_);
        row->addWidget(dim(QStringLiteral("gap")));
        gap_ = new NumberField(present->gap, QStringLiteral(" px"), 0, [this](double v) { set(E::Field::gap, v); }, this);
        gap_->setFixedWidth(64);
        gap_->setToolTip(QStringLiteral(
            "Pixels between the main screen and the columns beside it in the picture; the main screen takes what\u2019s "
            "left. An LED wall\u2019s columns usually butt up against it: 0."));
        row->addWidget(gap_);
    } else if (E::offersStart(canvas)) {
        start_ = new QPushButton(E::kStart, this);
        // Without this, Enter in a surrounding dialog could press the button.
        start_->setAutoDefault(false);
        start_->setToolTip(QStringLiteral("Lay this canvas out as a main screen between edge columns that keep content "
                                          "out: three a side, 128 px each, to start"));
        connect(start_, &QPushButton::clicked, this, [this] { start(); });
        row->addWidget(start_);
    }
}

// Null for a field that was not built, which is the case for all three while the canvas has no
// edge columns.
NumberField* EdgeColumnsRow::field(E::Field which) const {
    switch (which) {
    case E::Field::perSide: return perSide_;
    case E::Field::width: return width_;
    case E::Field::gap: return gap_;
    }
    return nullptr;
}

void EdgeColumnsRow::start() {
    store.updateCanvas(canvas.id, [](ScreenCanvas& c) { c.setMainWithEdgeColumns(); });
}

// Does nothing when the canvas had no edge columns as the row was built, or when the number is not
// finite. The lambda holds the result by reference, so it has to run before updateCanvas returns.
void EdgeColumnsRow::set(E::Field which, double typed) {
    const std::optional<EdgeColumnLayout> present = canvas.edgeColumnLayout();
    if (!present) return;
    const std::optional<E::Ask> ask = E::edit(*present, which, typed);
    if (!ask) return;
    store.updateCanvas(canvas.id, [&](ScreenCanvas& c) { c.setEdgeColumns(ask->perSide, ask->width, ask->gap); });
}

}  // namespace lumora
