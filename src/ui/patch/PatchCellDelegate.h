#pragma once

#include <functional>

#include <QPointer>
#include <QStyledItemDelegate>

class QLabel;

namespace lumora {

// The patch table's cells: typed fields that commit when editing ends (Return or leaving the field),
// the address field that commits on Return only, pickers for mode and orientation, the universe
// stepper, the pan/tilt invert pair, and the muted colour of type texts and shared addresses.
// An entry that would store nothing is refused in place: on Return the editor stays open with the
// reason under it; on leaving the field the reason goes to `refused`. Stores reach the model once
// the view has let go of the editor, so a table rebuilt by the change never pulls it from under it.
class PatchCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The mount cell is a menu button: a click asks for its menu, to be shown under this rectangle
    // (in the table's viewport).
    std::function<void(const QModelIndex&, const QRect&)> openMountMenu;
    // Why an entry was not stored when its editor closed.
    std::function<void(const QString&)> refused;
    // The reason shown under the open editor; empty when none.
    QString problem() const;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void showProblem(QWidget* editor, const QString& sentence) const;
    void clearProblem(QWidget* editor) const;
    void storeLater(QAbstractItemModel* model, const QModelIndex& index, const QVariant& value) const;

    mutable QPointer<QLabel> problem_;
};

}  // namespace lumora
