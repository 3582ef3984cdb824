#pragma once

#include <functional>

#include <QStyledItemDelegate>

namespace lumora {

// The patch table's cells: typed fields that commit when editing ends (Return or leaving the field),
// the address field that commits on Return only, pickers for mode and orientation, the universe
// stepper, the pan/tilt invert pair, and the muted colour of type texts and shared addresses.
class PatchCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The mount cell is a menu button: a click asks for its menu, to be shown under this rectangle
    // (in the table's viewport).
    std::function<void(const QModelIndex&, const QRect&)> openMountMenu;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

}  // namespace lumora
