#pragma once

#include <optional>
#include <vector>

#include <QLayout>
#include <QRect>

namespace lumora {

// Chips left to right, wrapping into further rows when the width runs out. The items' sizes are
// measured once and kept until the layout is invalidated (an item added, taken or changed): a
// layout pass asks for the size hint, the height for a width and the geometry in turn.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(int spacing, QWidget* parent = nullptr);
    ~FlowLayout() override;

    struct Placed {
        std::vector<QPoint> origins;
        QSize size;
    };
    // The places of items of these sizes in a row `width` wide (300 when none is given).
    static Placed place(const std::vector<QSize>& items, int width, int spacing);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    void invalidate() override;

private:
    const std::vector<QSize>& itemSizes() const;
    std::vector<QLayoutItem*> items;
    mutable std::optional<std::vector<QSize>> measured;
    int gap;
};

}  // namespace lumora
