/*
 * Places items in rows from left to right and reports how much height a given width needs. The
 * size hint, the minimum size, the height for a width and the final geometry run the same placing
 * over the same cached item sizes, so the height promised for a width is the height used at that
 * width.
 */
#include "ui/inspector/rules/FlowLayout.h"

#include <algorithm>

#include <QWidget>

namespace lumora {

FlowLayout::FlowLayout(int spacing, QWidget* parent) : QLayout(parent), gap(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items until takeAt hands one over, so taking the first until none is left
// frees them all.
FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

FlowLayout::Placed FlowLayout::place(const std::vector<QSize>& sizes, int width, int spacing) {
    const int rowWidth = width > 0 ? width : 300;
    Placed placed;
    int x = 0, y = 0, rowHeight = 0;
    for (const QSize& s : sizes) {
        // The x > 0 test keeps an item wider than the row at its start, with no empty row above
        // it. In a row of 100 with spacing 5, widths 40, 40 and 30 put the third at 90; 90 + 30 is
        // over 100, so it wraps.
        if (x + s.width() > rowWidth && x > 0) {
            y += rowHeight + spacing;
            x = 0;
            rowHeight = 0;
        }
        placed.origins.emplace_back(x, y);
        x += s.width() + spacing;
        rowHeight = std::max(rowHeight, s.height());
    }
    placed.size = QSize(rowWidth, y + rowHeight);
    return placed;
}

void FlowLayout::addItem(QLayoutItem* item) {
    items.push_back(item);
    measured.reset();
}

void FlowLayout::invalidate() {
    measured.reset();
    QLayout::invalidate();
}
int FlowLayout::count() const { return int(items.size()); }
QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < count() ? items[size_t(index)] : nullptr;
}
QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= count()) return nullptr;
    QLayoutItem* item = items[size_t(index)];
    items.erase(items.begin() + index);
    measured.reset();
    return item;
}

const std::vector<QSize>& FlowLayout::itemSizes() const {
    if (!measured) {
        measured.emplace();
        for (QLayoutItem* item : items) measured->push_back(item->sizeHint());
    }
    return *measured;
}

// Width 0 selects the default row width in place().
QSize FlowLayout::sizeHint() const { return place(itemSizes(), 0, gap).size; }

QSize FlowLayout::minimumSize() const {
    int widest = 0;
    for (const QSize& s : itemSizes()) widest = std::max(widest, s.width());
    // At least 1, since a width of 0 would be measured as a row of 300.
    return {widest, heightForWidth(std::max(widest, 1))};
}

int FlowLayout::heightForWidth(int width) const { return place(itemSizes(), width, gap).size.height(); }

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const std::vector<QSize> sizes = itemSizes();  // a copy: placing the items may invalidate the layout
    const Placed placed = place(sizes, rect.width(), gap);
    for (size_t i = 0; i < items.size(); ++i)
        items[i]->setGeometry(QRect(rect.topLeft() + placed.origins[i], sizes[i]));
}

}  // namespace lumora
