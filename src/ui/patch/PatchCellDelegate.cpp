/*
 * Draws and edits the cells of the patch table, where an edit passes through a refusal check
 * before it reaches the model. createEditor picks a combo box, a stepper or a text field by
 * column, and tags it with its cell so that eventFilter can judge Return while the editor is still
 * open. setModelData checks the entry again and hands it to storeLater, which writes once control
 * is back in the event loop. showProblem and clearProblem share one label that explains a refusal
 * beside the editor. Mount and invert cells open no editor for a click: editorEvent handles it,
 * using the same rectangles that paint draws with.
 */
#include "ui/patch/PatchCellDelegate.h"

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QTimer>

#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/patch/PatchStepper.h"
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
    // Reached only by a value outside the enum, which can happen because initStyleOption casts a
    // plain int from the model to a tone.
    return Color::textPrimary();
}

// The two halves of the invert cell: pan on the left, tilt on the right.
QRect invertHalf(const QRect& cell, int which) {
    // Whole-number halving leaves the last pixel column of an odd width in neither half: a cell 51
    // wide gives two halves of 25. editorEvent counts whatever lies outside the left half as tilt,
    // so a click on that column still lands.
    const int w = cell.width() / 2;
    return QRect(cell.left() + which * w, cell.top(), w, cell.height());
}

// The mount cell's small menu button, inset from the row's edges.
QRect mountButtonRect(const QRect& cell) { return cell.adjusted(2, 2, -4, -2); }

// The rounded outline of a cell that reads as a field or a stepper, as the other controls draw.
void drawFieldOutline(QPainter* painter, const QRectF& box, bool selected) {
    painter->setPen(QPen(selected ? Color::appBackground() : Color::hairline(), 1));
    painter->setBrush(selected ? QColor(Qt::transparent) : Color::withOpacity(Color::appBackground(), 0.5));
    // The half-pixel inset centres the 1-wide pen on whole pixels, so the line stays sharp under
    // the antialiasing that paint turns on.
    painter->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

// The universe stepper: its number, and the up and down arrows a stepper has.
void paintUniverseCell(QPainter* painter, const QRect& cell, const QString& universe, bool selected, const QColor& ink,
                       const QColor& muted) {
    const QRect box = cell.adjusted(6, 3, -6, -3);
    drawFieldOutline(painter, box, selected);
    painter->setFont(Fonts::monospacedDigits(13.75));
    painter->setPen(ink);
    painter->drawText(box.adjusted(6, 0, -16, 0), Qt::AlignVCenter | Qt::AlignRight, universe);
    const QPixmap down = Icons::pixmap(QStringLiteral("chevron.down"), muted, 8);
    const QPointF arrows(box.right() - 12, box.center().y());
    painter->drawPixmap(arrows + QPointF(0, 0.5), down);
    // The up arrow is the down pixmap turned half round. With the origin moved 4 to the right,
    // drawing from -4 to 4 and rotating by 180 degrees covers the same 8 columns as the down
    // arrow, but runs upwards from the middle. The save and restore keep the rotation from
    // whatever is drawn next.
    painter->save();
    painter->translate(arrows + QPointF(4, -0.5));
    painter->rotate(180);
    painter->drawPixmap(QPointF(-4, 0), down);
    painter->restore();
}

// The address: the start in a field, then "–" and the last slot it takes, muted; for a follower the
// link, "as #" and its leader's number, and the leader's address, muted.
void paintAddressCell(QPainter* painter, const QRect& cell, const QVariantList& parts, bool follower, bool selected,
                      const QColor& ink, const QColor& muted) {
    // A follower's parts are its leader's number and address; otherwise they are the first and
    // last slot. value() gives an invalid variant for a missing part, which reads as 0, so a short
    // list is painted and not indexed out of range.
    const int first = parts.value(0).toInt(), second = parts.value(1).toInt();
    const QFont small = Fonts::monospacedDigits(12.5);
    if (follower) {
        const QPixmap link = Icons::pixmap(QStringLiteral("link"), muted, 12);
        int x = cell.left() + 6;
        painter->drawPixmap(QPointF(x, cell.center().y() - 6), link);
        x += 16;
        const QFont font = Fonts::monospacedDigits(13.75);
        const QString as = QStringLiteral("as #%1").arg(first);
        painter->setFont(font);
        painter->setPen(ink);
        painter->drawText(QRect(x, cell.top(), cell.right() - x, cell.height()), Qt::AlignVCenter | Qt::AlignLeft, as);
        x += QFontMetrics(font).horizontalAdvance(as) + 4;
        painter->setFont(small);
        painter->setPen(muted);
        painter->drawText(QRect(x, cell.top(), cell.right() - x, cell.height()), Qt::AlignVCenter | Qt::AlignLeft,
                          QString::number(second));
        return;
    }
    const QRect field(cell.left() + 4, cell.top() + 3, 48, cell.height() - 6);
    drawFieldOutline(painter, field, selected);
    painter->setFont(Fonts::monospacedDigits(13.75));
    painter->setPen(ink);
    painter->drawText(field.adjusted(6, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, QString::number(first));
    painter->setFont(small);
    painter->setPen(muted);
    // right() is the last pixel inside the field. In a cell starting at 0 the field covers 4 to
    // 51, so the range's end starts at 56.
    const QRect rest(field.right() + 5, cell.top(), cell.right() - field.right() - 5, cell.height());
    painter->drawText(rest, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("\u2013%1").arg(second));
}

}  // namespace

QWidget* PatchCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
    QWidget* editor = nullptr;
    // The view calls this method on a const delegate, but commitData and closeEditor are non-const
    // signals, so the handlers below need a non-const pointer to emit them.
    auto* self = const_cast<PatchCellDelegate*>(this);
    switch (PatchColumn(index.column())) {
    case PatchColumn::mode:
    case PatchColumn::orientation: {
        auto* box = new QComboBox(parent);
        const QVariantList labels = index.data(PatchTableModel::ChoiceLabelsRole).toList();
        const QVariantList values = index.data(PatchTableModel::ChoicesRole).toList();
        // Labels and values are parallel lists, joined by position; entries past the end of the
        // shorter one are dropped. The value travels as item data, which setEditorData looks up
        // and patchCellEntry reads back.
        for (int i = 0; i < labels.size() && i < values.size(); ++i) box->addItem(labels[i].toString(), values[i]);
        // A pick is the edit: it goes to the store at once.
        connect(box, &QComboBox::activated, self, [self, box] {
            // The commit has to come before the close, since the view reads the pick from the
            // editor while it is still open. The activated signal fires for a user's choice and
            // not for setCurrentIndex, so filling the box stores nothing.
            emit self->commitData(box);
            emit self->closeEditor(box);
        });
        editor = box;
        break;
    }
    case PatchColumn::universe: {
        auto* spin = new PatchStepper(parent);
        spin->setSteps(1, 64);
        spin->setFont(Fonts::monospacedDigits(13.75));
        // Each arrow step is stored; a typed universe once, on Return or on leaving the field.
        spin->setKeyboardTracking(false);
        connect(spin, &QSpinBox::valueChanged, self, [self, spin] {
            if (!spin->withinSteps()) {
                // The refusal is dereferenced without a test, so universeRefusal has to give a
                // sentence for each value that withinSteps turns down. Keep the two in agreement
                // when changing the bounds set above.
                self->showProblem(spin, *patch::universeRefusal(spin->value()));
                return;
            }
            self->clearProblem(spin);
            emit self->commitData(spin);
        });
        editor = spin;
        break;
    }
    default: {
        auto* field = qobject_cast<QLineEdit*>(QStyledItemDelegate::createEditor(parent, option, index));
        if (!field) return nullptr;
        const PatchColumn column = PatchColumn(index.column());
        if (column != PatchColumn::name && column != PatchColumn::address) field->setAlignment(Qt::AlignRight);
        if (column == PatchColumn::address) field->setFont(Fonts::monospacedDigits(13.75));
        // Only Return stores an address; leaving the field keeps the store as it was.
        field->setProperty("returned", false);
        connect(field, &QLineEdit::textEdited, self, [self, field] { self->clearProblem(field); });
        editor = field;
        break;
    }
    }
    // eventFilter receives only the object, so the cell travels with the editor. A persistent
    // index follows its row when rows move and turns invalid when the row is removed, which
    // eventFilter tests for.
    editor->setProperty("cell", QVariant::fromValue(QPersistentModelIndex(index)));
    return editor;
}

void PatchCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // findData gives -1 for a value that is not among the choices. The box then shows no
        // selection, and patchCellEntry returns an invalid variant that setModelData ignores.
        box->setCurrentIndex(box->findData(index.data(Qt::EditRole)));
        return;
    }
    if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        // Without the blocker, setValue would emit valueChanged and the handler from createEditor
        // would commit a value that nobody entered.
        const QSignalBlocker quiet(spin);
        spin->setValue(index.data(Qt::EditRole).toInt());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

namespace {

// What the editor holds, as the model takes it: a pick's value, a stepper's number or a text.
QVariant patchCellEntry(QWidget* editor) {
    if (auto* box = qobject_cast<QComboBox*>(editor)) return box->currentIndex() >= 0 ? box->currentData() : QVariant();
    if (auto* spin = qobject_cast<QSpinBox*>(editor)) return spin->value();
    if (auto* field = qobject_cast<QLineEdit*>(editor)) return field->text();
    return {};
}

}  // namespace

void PatchCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    // The flag is set in eventFilter after Return has passed the check. A commit caused by losing
    // focus or by Tab arrives with it still false and ends here.
    if (PatchColumn(index.column()) == PatchColumn::address && !editor->property("returned").toBool()) return;
    const QVariant entry = patchCellEntry(editor);
    if (!entry.isValid()) return;
    // Checked here as well because commits from leaving a field or from a stepper's arrows do not
    // pass the Return check in eventFilter. The editor may be closing by now, so the reason goes
    // to the refused callback, if one is set, and not to the label.
    if (const auto* table = qobject_cast<const PatchTableModel*>(model))
        if (const std::optional<QString> why = table->refusal(index, entry)) {
            if (refused) refused(*why);
            return;
        }
    storeLater(model, index, entry);
}

void PatchCellDelegate::storeLater(QAbstractItemModel* model, const QModelIndex& index, const QVariant& value) const {
    // The store's change rebuilds the table; by then the view has finished with the editor.
    const QUuid id = index.data(PatchTableModel::IdRole).toUuid();
    const int column = index.column();
    // A zero timer runs after the current event handling has unwound, and with the model as its
    // context it is dropped if the model is destroyed first. The row is looked up again by id: a
    // fixture that moved from row 3 to row 5 meanwhile is written at row 5, and a negative row
    // writes nothing.
    QTimer::singleShot(0, model, [model, id, column, value] {
        const auto* table = qobject_cast<const PatchTableModel*>(model);
        const int row = table ? table->rowOf(id) : -1;
        if (row >= 0) model->setData(model->index(row, column), value, Qt::EditRole);
    });
}

bool PatchCellDelegate::eventFilter(QObject* object, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* editor = qobject_cast<QWidget*>(object);
        const QPersistentModelIndex cell = editor ? editor->property("cell").value<QPersistentModelIndex>() : QPersistentModelIndex();
        const auto* table = qobject_cast<const PatchTableModel*>(cell.model());
        // Combo boxes are left out because a pick commits by itself.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && table && cell.isValid() && !qobject_cast<QComboBox*>(editor)) {
            // With keyboard tracking off, value() lags behind the typing. If the stepper held 3
            // and 7 was typed, the check below would judge 3 unless the text is interpreted first.
            // Interpreting can emit valueChanged, so the stepper's own handler may run before the
            // check.
            if (auto* spin = qobject_cast<QSpinBox*>(editor)) spin->interpretText();
            if (const std::optional<QString> why = table->refusal(cell, patchCellEntry(editor))) {
                // Refused in place: the editor stays open with what was typed and the reason under it.
                showProblem(editor, *why);
                // Swallowing the key keeps it from the base filter, which would commit and close
                // the editor on Return.
                return true;
            }
            // Has to be set before the base filter sees the key, as the commit it starts leads to
            // setModelData, which drops an address without this flag.
            editor->setProperty("returned", true);
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void PatchCellDelegate::showProblem(QWidget* editor, const QString& sentence) const {
    QWidget* host = editor->parentWidget();
    if (!host) return;
    // The label is kept between refusals and made anew only when there is none or the editor sits
    // in another parent, because its position is in the parent's coordinates.
    if (!problem_ || problem_->parentWidget() != host) {
        auto* label = new QLabel(host);
        label->setObjectName(QStringLiteral("cellProblem"));
        label->setWordWrap(true);
        label->setFont(Fonts::system(12.5));
        label->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border: 1px solid %2; "
                                            "border-radius: 4px; padding: 4px 6px; }")
                                 .arg(Color::panel().name(), Color::alert().name()));
        problem_ = label;
    }
    // It goes with the editor it speaks of.
    disconnect(editor, &QObject::destroyed, problem_, nullptr);
    // The disconnect above keeps this to one connection per editor, however many refusals it
    // meets.
    connect(editor, &QObject::destroyed, problem_, &QObject::deleteLater);
    problem_->setText(sentence);
    // At least 300 wide, or as wide as a wider editor, but no wider than the host: an editor of 60
    // gets 300 in a host of 800 and 200 in a host of 200. The width is fixed before adjustSize so
    // that the height fits the wrapped text.
    const int width = std::min(std::max(editor->width(), 300), std::max(host->width(), 1));
    problem_->setFixedWidth(width);
    problem_->adjustSize();
    // Slides the label left when it would overrun: an editor at 600 in a host of 800 puts a
    // 300-wide label at 500. The inner max keeps the upper bound from falling below 0, as
    // std::clamp requires.
    const int x = std::clamp(editor->x(), 0, std::max(0, host->width() - width));
    int y = editor->geometry().bottom() + 3;
    // Flips above the editor when there is no room below. An editor at 380, 24 high, gives y 406;
    // a label 40 high would end at 446 in a host of 420, so it moves to 337.
    if (y + problem_->height() > host->height()) y = std::max(0, editor->y() - problem_->height() - 3);
    problem_->move(x, y);
    problem_->show();
    problem_->raise();
    if (auto* stepper = dynamic_cast<PatchStepper*>(editor)) stepper->setRefused(true);
    else editor->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; }").arg(Color::alert().name()));
}

void PatchCellDelegate::clearProblem(QWidget* editor) const {
    if (problem_) problem_->hide();
    if (auto* stepper = dynamic_cast<PatchStepper*>(editor)) stepper->setRefused(false);
    else editor->setStyleSheet(QString());
}

// isHidden reports the explicit hide done by clearProblem, whereas isVisible would also be false
// while a parent is not on screen.
QString PatchCellDelegate::problem() const { return problem_ && !problem_->isHidden() ? problem_->text() : QString(); }

void PatchCellDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
    // A released editor says nothing more: a stepper interprets its text once more as it goes.
    disconnect(editor, nullptr, this, nullptr);
    // Comes after the disconnect, which removes only the editor's connections to this delegate.
    // The one from destroyed to the label stays, so the label is still deleted with its editor.
    clearProblem(editor);
    QStyledItemDelegate::destroyEditor(editor, index);
}

void PatchCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    const auto tone = patch::Tone(index.data(PatchTableModel::ToneRole).toInt());
    // The tone shows only in cells whose text the base class paints; paint picks its own ink for
    // the mount, universe and address cells.
    option->palette.setColor(QPalette::Text, patchToneColor(tone));
    const PatchColumn column = PatchColumn(index.column());
    if (column == PatchColumn::number || column == PatchColumn::universe || column == PatchColumn::address)
        option->font = Fonts::monospacedDigits(13.75);
}

void PatchCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (PatchColumn(index.column()) == PatchColumn::mount) {
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        // The style draws the item with no text, which gives the row's background and selection;
        // the cell's own content goes on top. The other hand-drawn columns below do the same.
        base.text.clear();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, base.widget);
        // A small menu button: its bevel, the label cut to fit, and a chevron on the right.
        QStyleOptionButton button;
        button.rect = mountButtonRect(option.rect);
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        button.palette = option.palette;
        QApplication::style()->drawControl(QStyle::CE_PushButtonBevel, &button, painter, base.widget);
        // The text stops 22 short of the right edge and the 10-wide chevron starts 16 short of it,
        // leaving a gap of 6 between them.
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
    if (PatchColumn(index.column()) == PatchColumn::universe || PatchColumn(index.column()) == PatchColumn::address) {
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        base.text.clear();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, base.widget);
        const bool selected = option.state & QStyle::State_Selected;
        const QColor ink = selected ? option.palette.color(QPalette::HighlightedText) : Color::textPrimary();
        const QColor muted = selected ? ink : Color::textSecondary();
        // The view uses one painter for many cells, so font, pen and antialiasing must be put back
        // before the next one.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (PatchColumn(index.column()) == PatchColumn::universe)
            paintUniverseCell(painter, option.rect, index.data(Qt::DisplayRole).toString(), selected, ink, muted);
        else
            paintAddressCell(painter, option.rect, index.data(PatchTableModel::AddressPartsRole).toList(),
                             index.data(PatchTableModel::FollowerRole).toBool(), selected, ink, muted);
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
    // The list holds pan inverted, tilt inverted, and whether the pair can be changed. A missing
    // entry reads as false, so an empty list draws two disabled, unticked boxes.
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
        // openMountMenu is a callback that may be unset, and calling an empty std::function
        // throws, hence the test before the call.
        if (mouse->button() != Qt::LeftButton || !button.contains(mouse->position().toPoint()) || !openMountMenu)
            return false;
        openMountMenu(index, button);
        return true;
    }
    if (PatchColumn(index.column()) == PatchColumn::invert && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        QVariantList flags = index.data(PatchTableModel::InvertRole).toList();
        // A true third flag also proves that the list has at least three entries, so indexing it
        // by 0 or 1 below is in range.
        if (mouse->button() != Qt::LeftButton || !flags.value(2).toBool()) return false;
        const int which = invertHalf(option.rect, 0).contains(mouse->position().toPoint()) ? 0 : 1;
        flags[which] = !flags[which].toBool();
        // The whole list goes back with one flag flipped: a click on tilt turns {true, false,
        // true} into {true, true, true}. No editor is open here, so the write is made at once and
        // not through storeLater.
        return model->setData(index, flags, PatchTableModel::InvertRole);
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

}  // namespace lumora
