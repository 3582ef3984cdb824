#include "ui/patch/PatchCellDelegate.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>

#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/patch/logic/PatchTableModel.h"
#include "ui/patch/logic/PatchTexts.h"

namespace lumora {

using patch::PatchColumn;
using patch::PatchTableModel;

namespace {

QColor patchToneColor(patch::Tone tone) {
    switch (tone) {
    case patch::Tone::primary: return Color::textPrimary();
    case patch::Tone::muted: return Color::textSecondary();
    case patch::Tone::amber: return Color::warning();
    case patch::Tone::green: return Color::ok();
    case patch::Tone::red: return Color::alert();
    }
    return Color::textPrimary();
}

// The two halves of the invert cell: pan on the left, tilt on the right.
QRect invertHalf(const QRect& cell, int which) {
    const int w = cell.width() / 2;
    return QRect(cell.left() + which * w, cell.top(), w, cell.height());
}

// The mount cell's small menu button, inset from the row's edges.
QRect mountButtonRect(const QRect& cell) { return cell.adjusted(2, 2, -4, -2); }

}  // namespace

QWidget* PatchCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
    switch (PatchColumn(index.column())) {
    case PatchColumn::mode:
    case PatchColumn::orientation: {
        auto* box = new QComboBox(parent);
        const QVariantList labels = index.data(PatchTableModel::ChoiceLabelsRole).toList();
        const QVariantList values = index.data(PatchTableModel::ChoicesRole).toList();
        for (int i = 0; i < labels.size() && i < values.size(); ++i) box->addItem(labels[i].toString(), values[i]);
        // A pick is the edit: it goes to the store at once.
        connect(box, &QComboBox::activated, box, [this, box] {
            auto* self = const_cast<PatchCellDelegate*>(this);
            emit self->commitData(box);
            emit self->closeEditor(box);
        });
        return box;
    }
    case PatchColumn::universe: {
        auto* spin = new QSpinBox(parent);
        spin->setRange(1, 64);
        spin->setFont(Fonts::monospacedDigits(13.75));
        connect(spin, &QSpinBox::valueChanged, spin, [this, spin] {
            emit const_cast<PatchCellDelegate*>(this)->commitData(spin);
        });
        return spin;
    }
    case PatchColumn::address: {
        auto* field = new QLineEdit(parent);
        field->setProperty("returned", false);
        // Only Return stores an address; leaving the field keeps the store as it was.
        connect(field, &QLineEdit::returnPressed, field, [field] { field->setProperty("returned", true); });
        return field;
    }
    default: {
        auto* field = qobject_cast<QLineEdit*>(QStyledItemDelegate::createEditor(parent, option, index));
        if (field && PatchColumn(index.column()) != PatchColumn::name) field->setAlignment(Qt::AlignRight);
        return field ? static_cast<QWidget*>(field) : QStyledItemDelegate::createEditor(parent, option, index);
    }
    }
}

void PatchCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        box->setCurrentIndex(box->findData(index.data(Qt::EditRole)));
        return;
    }
    if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        const QSignalBlocker quiet(spin);
        spin->setValue(index.data(Qt::EditRole).toInt());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void PatchCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        if (box->currentIndex() >= 0) model->setData(index, box->currentData(), Qt::EditRole);
        return;
    }
    if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        model->setData(index, spin->value(), Qt::EditRole);
        return;
    }
    if (PatchColumn(index.column()) == PatchColumn::address) {
        auto* field = qobject_cast<QLineEdit*>(editor);
        if (field && field->property("returned").toBool()) model->setData(index, field->text(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void PatchCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    const auto tone = patch::Tone(index.data(PatchTableModel::ToneRole).toInt());
    option->palette.setColor(QPalette::Text, patchToneColor(tone));
    const PatchColumn column = PatchColumn(index.column());
    if (column == PatchColumn::number || column == PatchColumn::universe || column == PatchColumn::address)
        option->font = Fonts::monospacedDigits(13.75);
}

void PatchCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (PatchColumn(index.column()) == PatchColumn::mount) {
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        base.text.clear();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, base.widget);
        // A small menu button: its bevel, the label cut to fit, and a chevron on the right.
        QStyleOptionButton button;
        button.rect = mountButtonRect(option.rect);
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        button.palette = option.palette;
        QApplication::style()->drawControl(QStyle::CE_PushButtonBevel, &button, painter, base.widget);
        const QRect inside = button.rect.adjusted(8, 0, -22, 0);
        const QFont font = Fonts::system(12.5);
        painter->save();
        painter->setFont(font);
        painter->setPen(Color::textPrimary());
        painter->drawText(inside, Qt::AlignVCenter | Qt::AlignLeft,
                          QFontMetrics(font).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, inside.width()));
        const QPixmap chevron = Icons::pixmap(QStringLiteral("chevron.down"), Color::textSecondary(), 10);
        painter->drawPixmap(QPoint(button.rect.right() - 16, button.rect.center().y() - 5), chevron);
        painter->restore();
        return;
    }
    if (PatchColumn(index.column()) != PatchColumn::invert) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    base.text.clear();
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, base.widget);
    const QVariantList flags = index.data(PatchTableModel::InvertRole).toList();
    const bool enabled = flags.value(2).toBool();
    for (int which = 0; which < 2; ++which) {
        QStyleOptionButton box;
        box.rect = invertHalf(option.rect, which).adjusted(4, 0, 0, 0);
        box.text = which == 0 ? QStringLiteral("P") : QStringLiteral("T");
        box.state = (flags.value(which).toBool() ? QStyle::State_On : QStyle::State_Off) |
                    (enabled ? QStyle::State_Enabled : QStyle::State_None);
        box.palette = option.palette;
        QApplication::style()->drawControl(QStyle::CE_CheckBox, &box, painter, base.widget);
    }
}

bool PatchCellDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) {
    if (PatchColumn(index.column()) == PatchColumn::mount && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QRect button = mountButtonRect(option.rect);
        if (mouse->button() != Qt::LeftButton || !button.contains(mouse->position().toPoint()) || !openMountMenu)
            return false;
        openMountMenu(index, button);
        return true;
    }
    if (PatchColumn(index.column()) == PatchColumn::invert && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        QVariantList flags = index.data(PatchTableModel::InvertRole).toList();
        if (mouse->button() != Qt::LeftButton || !flags.value(2).toBool()) return false;
        const int which = invertHalf(option.rect, 0).contains(mouse->position().toPoint()) ? 0 : 1;
        flags[which] = !flags[which].toBool();
        return model->setData(index, flags, PatchTableModel::InvertRole);
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

}  // namespace lumora
