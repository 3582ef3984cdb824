/*
 * Draws a cell shape at a fixed height from its own copy, painting the whole picture anew each
 * time.
 */
#include "ui/shapes/CellShapePreviewView.h"

#include <QPainter>

#include "fixtures/CellShapePreview.h"

namespace lumora {

CellShapePreviewView::CellShapePreviewView(CellShape shape, QWidget* parent) : QWidget(parent), shown(std::move(shape)) {
    setObjectName(QStringLiteral("shapePreview"));
    setFixedHeight(150);
    setToolTip(cellShapePreviewHelp);
}

void CellShapePreviewView::setShape(const CellShape& shape) {
    // An equal shape schedules no repaint, so callers may set it freely.
    if (shape == shown) return;
    shown = shape;
    update();
}

void CellShapePreviewView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintCellShapePreview(p, shown, QSizeF(size()));
}

}  // namespace lumora
