/*
 * Shows a layout under a row of segments and reports edits without applying them. A pick or a
 * typed value goes out through a callback, and shown_ changes only when display() is called with
 * the result. display() then either updates a shape's widgets in place or has rebuild() replace
 * everything below the picker. A callback that is not set is skipped.
 */
#include "ui/inspector/CellLayoutEditor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ui/inspector/rules/CellLayoutTexts.h"
#include "ui/kit/CommitFields.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/WidgetKit.h"
#include "ui/shapes/CellShapeFields.h"
#include "ui/shapes/CellShapePreviewView.h"
#include "ui/stage/StageToolbar.h"

namespace lumora {

namespace {

// The segment for a layout: row 0, grid 1, shapes from 2. Shape kinds have to be numbered from 0
// in the order of the picker's labels: kind 1 gives segment 3, Donut, and the picker's handler
// turns 3 back into kind 1.
int choiceIndex(const CellLayout& layout) {
    if (layout.asGrid()) return 1;
    if (const CellShape* shape = layout.asShape()) return 2 + int(shape->kind);
    return 0;
}

}  // namespace

// Only the picker exists until the first display(); before that the other widget accessors return
// null.
CellLayoutEditor::CellLayoutEditor(int count, LengthUnit unit, QWidget* parent) : QWidget(parent), count_(count), unit_(unit) {
    setObjectName(QStringLiteral("cellLayoutEditor"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(10);
    picker_ = new SegmentedPicker({QStringLiteral("Row"), QStringLiteral("Grid"), QStringLiteral("Circle"), QStringLiteral("Donut"),
                                   QStringLiteral("Cone")},
                                  300, this);
    picker_->setObjectName(QStringLiteral("cellsAreIn"));
    picker_->setAccessibleName(QStringLiteral("Cells are in"));
    connect(picker_, &SegmentedPicker::chosen, this, [this](int index) {
        // A fresh layout from the count alone: nothing of the one chosen before is carried over.
        CellLayout fresh = CellLayout::row();
        if (index == 1) fresh = CellLayout::grid(inspector::freshGridColumns(count_));
        if (index >= 2) fresh = CellLayout::shape(CellShape::standard(CellShape::Kind(index - 2), count_));
        if (layoutWritten) layoutWritten(fresh);
    });
    column_->addWidget(picker_);
}

void CellLayoutEditor::display(const CellLayout& layout, double length) {
    const CellShape* now = layout.asShape();
    const CellShape* was = shown_ ? shown_->asShape() : nullptr;
    // In place only for a shape of the same kind. A row, a grid or a change of kind, such as
    // circle to donut, goes through rebuild(). `length` is not needed here, since shapes have no
    // length row.
    if (now && was && now->kind == was->kind && fields_ && preview_) {
        // Drawn refitted to the type's cells; the fields show the runs as stored, and warn when they differ.
        preview_->setShape(now->fitted(count_));
        fields_->setShape(*now);
        // Comes last because `was` points into shown_.
        shown_ = layout;
        return;
    }
    rebuild(layout, length);
}

void CellLayoutEditor::lengthRow(const QString& label, double length) {
    auto* row = new QHBoxLayout;
    row->addWidget(Kit::text(label, Fonts::system(13.75), Color::textPrimary(), body_));
    // Raises what is typed to the shortest length: 0.01 goes out as 0.05, while 0.3 goes out
    // unchanged.
    length_ = new LengthField(length, 2, unit_, [this](double v) {
        if (lengthWritten) lengthWritten(std::max(v, kShortestLength));
    }, body_);
    length_->setObjectName(QStringLiteral("cellLength"));
    length_->setFixedWidth(76);
    row->addWidget(length_);
    row->addStretch(1);
    bodyColumn_->addLayout(row);
}

void CellLayoutEditor::rebuild(const CellLayout& layout, double length) {
    shown_ = layout;
    picker_->setCurrent(choiceIndex(layout));
    if (body_) {
        // The edit behind this call may come from a widget inside the old body, so deletion waits
        // for the event loop. Hiding takes it off the screen at once.
        body_->hide();
        body_->deleteLater();
    }
    // These pointed into the old body. Only the ones the new layout uses are set again, so an
    // accessor returns null for a widget that is not shown.
    length_ = nullptr;
    columns_ = nullptr;
    gridLabel_ = nullptr;
    fields_ = nullptr;
    preview_ = nullptr;
    body_ = new QWidget(this);
    bodyColumn_ = new QVBoxLayout(body_);
    bodyColumn_->setContentsMargins(0, 0, 0, 0);
    bodyColumn_->setSpacing(10);
    column_->addWidget(body_);
    if (layout.isRow()) lengthRow(QStringLiteral("Length"), length);
    if (const CellLayout::Grid* grid = layout.asGrid()) {
        auto* row = new QHBoxLayout;
        gridLabel_ = Kit::text(inspector::gridStepperLabel(grid->columns, count_), Fonts::system(13.75), Color::textPrimary(), body_);
        columns_ = new QSpinBox(body_);
        columns_->setObjectName(QStringLiteral("gridColumns"));
        // 12 cells allow 2 to 12 columns; with a single cell the range is 2 to 2 rather than
        // upside down. The value is set before the signal is connected, so showing a grid does not
        // report an edit.
        columns_->setRange(2, std::max(count_, 2));
        columns_->setValue(grid->columns);
        connect(columns_, &QSpinBox::valueChanged, this, [this](int columns) {
            if (layoutWritten) layoutWritten(CellLayout::grid(columns));
        });
        row->addWidget(gridLabel_);
        row->addStretch(1);
        row->addWidget(columns_);
        bodyColumn_->addLayout(row);
        lengthRow(QStringLiteral("Width"), length);
    }
    if (const CellShape* shape = layout.asShape()) {
        preview_ = new CellShapePreviewView(shape->fitted(count_), body_);
        bodyColumn_->addWidget(preview_);
        fields_ = new CellShapeFields(*shape, count_, std::nullopt, unit_, [this](const CellShape& edited) {
            if (layoutWritten) layoutWritten(CellLayout::shape(edited));
        }, body_);
        bodyColumn_->addWidget(fields_);
    }
}

}  // namespace lumora
