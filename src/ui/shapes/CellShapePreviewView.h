#pragma once

#include <QWidget>

#include "model/rig/CellShape.h"

namespace lumora {

// The preview of a shape's cells in wiring order, 150 high and as wide as its column.
class CellShapePreviewView : public QWidget {
public:
    explicit CellShapePreviewView(CellShape shape, QWidget* parent = nullptr);
    void setShape(const CellShape& shape);
    const CellShape& shape() const { return shown; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    CellShape shown;
};

}  // namespace lumora
