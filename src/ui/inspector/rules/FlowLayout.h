#pragma once

#include <vector>

#include <QLayout>
#include <QRect>

namespace lumora {

// Chips left to right, wrapping into further rows when the width runs out. Keeps no cache: each
// pass measures every item once.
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

private:
    std::vector<QSize> itemSizes() const;
    std::vector<QLayoutItem*> items;
    int gap;
};

}  // namespace lumora
