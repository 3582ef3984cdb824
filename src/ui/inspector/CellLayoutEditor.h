#pragma once

#include <functional>
#include <optional>

#include <QWidget>

#include "model/geometry/LengthUnit.h"
#include "model/rig/CellLayout.h"

class QLabel;
class QSpinBox;
class QVBoxLayout;

namespace lumora {

class CellShapeFields;
class CellShapePreviewView;
class LengthField;
class SegmentedPicker;

// How a multi-cell fixture's cells lie, over a layout and a length that belong to its owner: row,
// grid or shape; the row's length, the grid's columns and width, a shape's preview and fields.
// Edits go to the owner's callbacks, which answer with display(); nothing is kept here.
class CellLayoutEditor : public QWidget {
public:
    static constexpr double kShortestLength = 0.05;

    CellLayoutEditor(int count, LengthUnit unit, QWidget* parent = nullptr);

    // A new layout: from the picker (fresh, from the count alone), the columns or the shape's fields.
    std::function<void(const CellLayout&)> layoutWritten;
    // A length typed, in metres, at least kShortestLength.
    std::function<void(double)> lengthWritten;

    // Shows the layout and length; a shape of the kind shown catches up in place, so typing keeps
    // its field.
    void display(const CellLayout& layout, double length);
    const std::optional<CellLayout>& shown() const { return shown_; }

    SegmentedPicker* picker() const { return picker_; }
    LengthField* lengthField() const { return length_; }
    QSpinBox* columnsField() const { return columns_; }
    QLabel* gridLabel() const { return gridLabel_; }
    CellShapeFields* shapeFields() const { return fields_; }
    CellShapePreviewView* preview() const { return preview_; }

private:
    void rebuild(const CellLayout& layout, double length);
    void lengthRow(const QString& label, double length);

    int count_;
    LengthUnit unit_;
    std::optional<CellLayout> shown_;
    QVBoxLayout* column_ = nullptr;
    SegmentedPicker* picker_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* bodyColumn_ = nullptr;
    LengthField* length_ = nullptr;
    QSpinBox* columns_ = nullptr;
    QLabel* gridLabel_ = nullptr;
    CellShapeFields* fields_ = nullptr;
    CellShapePreviewView* preview_ = nullptr;
};

}  // namespace lumora
