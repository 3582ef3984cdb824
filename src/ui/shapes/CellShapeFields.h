#pragma once

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QWidget>

#include "model/geometry/LengthUnit.h"
#include "model/rig/CellShape.h"
#include "ui/shapes/logic/ShapeFieldRules.h"

class QFormLayout;
class QLabel;

namespace lumora {

// The settings of one circle, donut or cone of cells: only the rows that matter for its kind and
// wiring, lengths in the operator's unit, and a footer that checks the cells and channels. Every
// change goes out through `set` as the whole edited shape; the owner stores it and hands the stored
// shape back with setShape. It never changes the kind.
class CellShapeFields : public QWidget {
public:
    CellShapeFields(CellShape shape, std::optional<int> cells, std::optional<int> channelsPerCell, LengthUnit unit,
                    std::function<void(const CellShape&)> set, QWidget* parent = nullptr);

    void setShape(const CellShape& shape);
    void setChannelsPerCell(std::optional<int> channels);
    const CellShape& shape() const { return shown; }

    // The rows shown, in order, and what they hold; the footer's text (empty: none).
    std::vector<shapes::ShapeRow> rowsShown() const;
    QString label(shapes::ShapeRow row) const;
    QWidget* field(shapes::ShapeRow row) const;
    QString footerText() const;
    bool footerWarns() const;

private:
    void build();
    void refresh();
    QWidget* makeField(shapes::ShapeRow row);
    void write(const CellShape& edited);

    CellShape shown;
    std::optional<int> cells;
    std::optional<int> channelsPerCell;
    LengthUnit unit;
    std::function<void(const CellShape&)> set;

    QFormLayout* form = nullptr;
    QLabel* footer = nullptr;
    std::vector<shapes::ShapeRowPlan> plan;
    bool warns = false;
    std::map<shapes::ShapeRow, QWidget*> fields;
    std::map<shapes::ShapeRow, QLabel*> labels;
};

}  // namespace lumora
