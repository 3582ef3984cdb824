/*
 * Edits the show's room and stage through rows of sliders and choices built from the stored stage.
 * A control copies the stage from the store, changes one part and passes it to edit(), which
 * writes it, schedules a save and registers the undo. The store's change signal then leads through
 * stageChanged() to rebuild(), which makes the whole form anew, since rows and ranges depend on
 * the stage. While a slider is held, dragStart keeps the stage from before the drag: rebuilding
 * waits and no undo is registered until the release.
 */
#include "ui/settings/StageShapeEditor.h"

#include <algorithm>
#include <cmath>

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include "model/geometry/Vec3.h"
#include "model/show/SettingsStore.h"
#include "store/ShowStore.h"
#include "store/UndoRegistrar.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/settings/SettingsForm.h"
#include "ui/settings/StageShapeRules.h"

namespace lumora {

namespace {

// Ticks of a slider whose ends are not on the unit's grid.
constexpr int stageShapeFreeTicks = 1000;

const QString stageEditName = QStringLiteral("Room and Stage");

// Declared ahead because the two functions call each other: an edit registers its undo, and that
// undo is itself an edit.
void applyStageEdit(ShowStore* store, const std::weak_ptr<UndoRegistrar>& undo, const Stage& to, const Vec3& shift);

// The step that puts the stage back, and moves the rig back with it; undoing registers the redo.
void registerStageUndo(ShowStore* store, const std::weak_ptr<UndoRegistrar>& undo, const Stage& before, const Vec3& shift) {
    // The steps hold the history weakly, since a step that owned the history holding it would keep
    // both alive. An empty pointer also serves as the way to register nothing.
    if (auto registrar = undo.lock())
        registrar->registerUndo(stageEditName, [store, undo, before, shift] {
            // Each pass turns the shift round: an edit that moved the rig by 2 is undone with -2,
            // and that edit registers a redo with 2 again.
            applyStageEdit(store, undo, before, Vec3{} - shift);
        });
}

void applyStageEdit(ShowStore* store, const std::weak_ptr<UndoRegistrar>& undo, const Stage& to, const Vec3& shift) {
    // A copy, taken before the store changes, because the undo step needs the old stage.
    const Stage before = store->show().stage;
    // Only a real shift goes through setRoom; anything up to 1e-9 counts as no movement.
    if (shift.length() > 1e-9) store->setRoom(to, shift);
    else store->updateStage(to);
    store->scheduleSave();
    registerStageUndo(store, undo, before, shift);
}

QLabel* stageShapeText(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(font);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    return l;
}

// The section is part of the key so that equal labels in two sections stay apart: the slope's
// slider is named "length:Audience floor:Slope".
QString stageRowKey(const QString& section, const QString& label) { return section + QLatin1Char(':') + label; }

// Empties the form; its widgets go later, since the one clicked may be the one calling.
void clearStageShapeLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Hidden at once, because the widget stays a child of the editor until the event loop
            // deletes it; the lookups below skip hidden ones.
            w->hide();
            w->deleteLater();
        }
        if (QLayout* inner = item->layout()) clearStageShapeLayout(inner);  // the item is the layout itself
        delete item;
    }
}

}  // namespace

StageShapeEditor::StageShapeEditor(ShowStore* store, std::function<void(const QString&)> openWindow,
                                   std::shared_ptr<UndoRegistrar> undo, QWidget* parent)
    : QWidget(parent), store(store), openWindow(std::move(openWindow)), undo(std::move(undo)), column(new QVBoxLayout(this)) {
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    // The stage is compared with the one the form was built from, so changes elsewhere in the show
    // do not rebuild it.
    connect(store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
        if (f == ShowStore::Field::show && this->store->show().stage != drawn) stageChanged();
    });
    // The figures, the slider steps and the footnote depend on the unit.
    connect(&store->settings(), &SettingsStore::changed, this, [this](const QString& key) {
        if (key == QLatin1String(lengthUnitKey)) stageChanged();
    });
    rebuild();
}

void StageShapeEditor::stageChanged() {
    // Mid-drag the slider under the hand stays; the form catches up when it lets go.
    if (pending || dragStart) {
        pending = true;
        return;
    }
    // Set before the timer runs, so that further changes until then join the same rebuild.
    pending = true;
    QTimer::singleShot(0, this, [this] {
        // A drag began while the timer waited. pending stays true, and the slider's release asks
        // for the rebuild again.
        if (dragStart) return;
        rebuild();
    });
}

void StageShapeEditor::edit(const Stage& next, const Vec3& shift) {
    // The same stage with a shift still counts as an edit, since the rig moves.
    if (next == store->show().stage && shift.length() <= 1e-9) return;
    // A drag is one step, registered when it lets go.
    applyStageEdit(store, dragStart ? std::weak_ptr<UndoRegistrar>() : std::weak_ptr<UndoRegistrar>(undo), next, shift);
}

void StageShapeEditor::chooseRoom(Stage::Room kind) {
    const Stage& now = store->show().stage;
    // A click on the kind already chosen does nothing.
    if (kind == now.room) return;
    const std::optional<stage_shape::RoomChange> change = stage_shape::roomKindChange(now, kind);
    if (!change) {
        // No usable drawing yet: draw it first; the choice keeps showing the stored kind.
        if (openWindow) openWindow(QStringLiteral("draw-room"));
        // The click has already checked the other button, so the form is rebuilt to show the
        // stored kind again.
        rebuild();
        return;
    }
    // The stage and the rig's shift go in together, so one undo step takes both back.
    edit(change->stage, change->shift);
}

void StageShapeEditor::chooseShape(Stage::Shape shape) {
    Stage next = store->show().stage;
    next.shape = shape;
    edit(next, {});
}

QWidget* StageShapeEditor::segments(const QStringList& labels, int current, const QString& help,
                                    std::function<void(int)> chosen) {
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* group = new QButtonGroup(box);
    for (int i = 0; i < labels.size(); ++i) {
        auto* b = new QPushButton(labels[i], box);
        // choice() finds the button by this name, so a label must not be used twice in the form.
        b->setObjectName(QStringLiteral("choice:") + labels[i]);
        b->setCheckable(true);
        b->setChecked(i == current);
        b->setFont(Fonts::system(12.5));
        b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; padding: 3px 10px; }"
                                        "QPushButton:checked { background: %4; color: %5; }")
                             .arg(Color::panel().name(), Color::textSecondary().name(), Color::hairline().name(),
                                  Color::withOpacity(Color::accent(), 0.35).name(QColor::HexArgb), Color::textPrimary().name()));
        group->addButton(b, i);
        row->addWidget(b, 1);
    }
    box->setToolTip(help);
    // idClicked comes from the user's clicks and not from setChecked, so building the row chooses
    // nothing. The id is the label's index.
    connect(group, &QButtonGroup::idClicked, box, [chosen = std::move(chosen)](int i) { chosen(i); });
    return box;
}

QWidget* StageShapeEditor::lengthRow(const QString& section, double Stage::*field, bool fine, const QString& label,
                                     const QString& help, double min, double max) {
    const LengthUnit unit = currentLengthUnit(store->settings());
    const double step = stage_shape::lengthStep(unit, fine);
    const stage_shape::SliderRange range = stage_shape::sliderRange(min, max, step);
    // A snapped range gets one tick per step: 2 to 10 in steps of 0.5 gives 16 ticks. Any other
    // range is cut into 1000 equal parts.
    const int ticks = range.snapped ? int(std::llround((range.hi - range.lo) / step)) : stageShapeFreeTicks;
    // With nothing to slide over, tick is 0 and the slider stays at 0, which also avoids dividing
    // by zero below.
    const double tick = ticks > 0 ? (range.hi - range.lo) / ticks : 0;
    const double stored = drawn.*field;

    auto* box = new QWidget(this);
    box->setToolTip(help);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* name = stageShapeText(label, Fonts::system(15), Color::textPrimary(), box);
    name->setFixedWidth(92);
    row->addWidget(name);
    auto* slider = new QSlider(Qt::Horizontal, box);
    const QString key = stageRowKey(section, label);
    slider->setObjectName(QStringLiteral("length:") + key);
    slider->setRange(0, ticks);
    // The nearest tick is taken: with 2 to 10 in steps of 0.5, a stored 5.2 gives 6.4 and so tick
    // 6, which stands for 5.0. The value is set before the signals are connected, so building the
    // row does not write that 5.0 over the 5.2.
    slider->setValue(tick > 0 ? int(std::llround((std::clamp(stored, range.lo, range.hi) - range.lo) / tick)) : 0);
    row->addWidget(slider, 1);
    // The stored figure itself, even when the slider sits at an end.
    auto* value = stageShapeText(stage_shape::lengthText(stored, unit), Fonts::monospacedDigits(13.75), settings_form::dim(), box);
    value->setObjectName(QStringLiteral("value:") + key);
    value->setFixedWidth(60);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(value);

    // This marks the start of a drag. Keyboard changes do not press the slider, so each of them
    // becomes an undo step of its own.
    connect(slider, &QSlider::sliderPressed, this, [this] { dragStart = store->show().stage; });
    connect(slider, &QSlider::valueChanged, this, [this, field, step, range, tick, unit, value](int i) {
        const double length = stage_shape::snappedLength(range.lo + i * tick, step, range);
        // The text is set here because the form is not rebuilt during a drag.
        value->setText(stage_shape::lengthText(length, unit));
        // Taken from the store and not from drawn, which keeps the stage of the last rebuild and
        // would put back older values.
        Stage next = store->show().stage;
        next.*field = length;
        edit(next, {});
    });
    connect(slider, &QSlider::sliderReleased, this, [this] {
        // The whole drag becomes one step: from 6 through 7 to 8, one undo returns to 6. A drag
        // that ends where it began registers nothing. Lengths do not move the rig, so the shift is
        // zero.
        if (dragStart && *dragStart != store->show().stage) registerStageUndo(store, undo, *dragStart, {});
        dragStart.reset();
        if (pending) {
            // Both marks must be cleared first, or stageChanged() would take the drag as still
            // going on and only set pending again.
            pending = false;
            stageChanged();
        }
    });
    return box;
}

QWidget* StageShapeEditor::slopeRow() {
    auto* box = new QWidget(this);
    box->setToolTip(QStringLiteral("How steeply the seating rises toward the back of the house, in degrees; level for a flat floor"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* name = stageShapeText(QStringLiteral("Slope"), Fonts::system(15), Color::textPrimary(), box);
    name->setFixedWidth(92);
    row->addWidget(name);
    auto* slider = new QSlider(Qt::Horizontal, box);
    const QString key = stageRowKey(QStringLiteral("Audience floor"), QStringLiteral("Slope"));
    slider->setObjectName(QStringLiteral("length:") + key);
    // One tick is one degree, so the slider's value is used as the angle directly.
    slider->setRange(0, 30);
    // Only the slider is rounded and held to 0 to 30: a stored 12.6 puts it at 13, and 42 at 30.
    // The stored rake stays as it is until the slider moves.
    slider->setValue(int(std::llround(std::clamp(drawn.rake, 0.0, 30.0))));
    row->addWidget(slider, 1);
    auto* value = stageShapeText(stage_shape::slopeText(drawn.rake), Fonts::monospacedDigits(13.75), settings_form::dim(), box);
    value->setObjectName(QStringLiteral("value:") + key);
    value->setFixedWidth(60);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(value);
    connect(slider, &QSlider::sliderPressed, this, [this] { dragStart = store->show().stage; });
    connect(slider, &QSlider::valueChanged, this, [this, value](int degrees) {
        Stage next = store->show().stage;
        next.rake = stage_shape::roundedRake(degrees);
        value->setText(stage_shape::slopeText(next.rake));
        edit(next, {});
    });
    // This ends the drag as in lengthRow: one undo step, then the rebuild that was held back.
    connect(slider, &QSlider::sliderReleased, this, [this] {
        if (dragStart && *dragStart != store->show().stage) registerStageUndo(store, undo, *dragStart, {});
        dragStart.reset();
        if (pending) {
            pending = false;
            stageChanged();
        }
    });
    return box;
}

void StageShapeEditor::rebuild() {
    // Cleared first, so that a change arriving from here on can ask for another rebuild.
    pending = false;
    const QWidget* focused = focusWidget();
    const QString focusName = focused && focused->hasFocus() ? focused->objectName() : QString();
    clearStageShapeLayout(column);
    // The old button is on its way out, and a new one is made only for a drawn room.
    draw = nullptr;
    // The rows below are built from this copy, and later changes of the show are compared with it.
    drawn = store->show().stage;
    const LengthUnit unit = currentLengthUnit(store->settings());
    const bool box = drawn.room == Stage::Room::box;

    const auto addSection = [this](const QString& title) {
        auto* section = new QVBoxLayout;
        section->setSpacing(6);
        section->addWidget(stageShapeText(title, Fonts::system(13.75, QFont::DemiBold), settings_form::dim(), this));
        column->addLayout(section);
        return section;
    };
    const auto addRows = [this](QVBoxLayout* section, const QString& title, const std::vector<stage_shape::LengthRow>& rows) {
        for (const stage_shape::LengthRow& r : rows)
            section->addWidget(lengthRow(title, r.field, r.fine, r.label, r.help, r.min, r.max));
    };

    const QString roomTitle = QStringLiteral("Room");
    QVBoxLayout* room = addSection(roomTitle);
    room->addWidget(segments({QStringLiteral("Box"), QStringLiteral("Drawn")}, box ? 0 : 1,
                             QStringLiteral("A box from its width, depth and height, or the room's walls drawn from above"),
                             [this](int i) { chooseRoom(i == 0 ? Stage::Room::box : Stage::Room::drawn); }));
    if (!box) {
        auto* b = new QPushButton(drawn.hasUsableDrawing() ? QStringLiteral("Redraw the room…") : QStringLiteral("Draw the room…"), this);
        b->setObjectName(QStringLiteral("drawRoom"));
        b->setIcon(QIcon(Icons::pixmap(QStringLiteral("pencil.and.outline"), Color::textPrimary(), 32)));
        connect(b, &QPushButton::clicked, this, [this] {
            if (openWindow) openWindow(QStringLiteral("draw-room"));
        });
        room->addWidget(b, 0, Qt::AlignLeft);
        draw = b;
    }
    addRows(room, roomTitle, stage_shape::roomRows(drawn));

    const QString stageTitle = QStringLiteral("Stage");
    QVBoxLayout* stage = addSection(stageTitle);
    // The shape is offered for a box room only. The labels must stand in the order of
    // Stage::Shape, since the index is cast to it and back.
    if (box)
        stage->addWidget(segments({QStringLiteral("Rectangle"), QStringLiteral("Thrust"), QStringLiteral("Rounded front")},
                                  int(drawn.shape), {}, [this](int i) { chooseShape(Stage::Shape(i)); }));
    addRows(stage, stageTitle, stage_shape::stageRows(drawn));

    const QString floorTitle = QStringLiteral("Audience floor");
    QVBoxLayout* floor = addSection(floorTitle);
    floor->addWidget(slopeRow());
    // The pit's row comes and goes with the stage, one reason why the form is built anew instead
    // of having its values updated.
    if (stage_shape::showsPit(drawn)) addRows(floor, floorTitle, {stage_shape::pitRow(drawn)});

    const QString rigTitle = QStringLiteral("Rig");
    addRows(addSection(rigTitle), rigTitle, {stage_shape::trimRow()});

    footnote = settings_form::helpText(stage_shape::footnote(unit), this);
    footnote->setObjectName(QStringLiteral("stageFootnote"));
    column->addWidget(footnote);

    if (!focusName.isEmpty())
        if (auto* again = findChild<QWidget*>(focusName); again && again->isVisibleTo(this)) again->setFocus(Qt::OtherFocusReason);
}

QSlider* StageShapeEditor::slider(const QString& section, const QString& label) const {
    // Just after a rebuild the old row may still be a child under the same name. It was hidden
    // through its box, so the parent is checked too. isHidden() rather than isVisible() lets this
    // work before the window is shown.
    for (QSlider* s : findChildren<QSlider*>(QStringLiteral("length:") + stageRowKey(section, label)))
        if (!s->isHidden() && !s->parentWidget()->isHidden()) return s;
    return nullptr;
}

QLabel* StageShapeEditor::valueText(const QString& section, const QString& label) const {
    for (QLabel* l : findChildren<QLabel*>(QStringLiteral("value:") + stageRowKey(section, label)))
        if (!l->isHidden() && !l->parentWidget()->isHidden()) return l;
    return nullptr;
}

QAbstractButton* StageShapeEditor::choice(const QString& text) const {
    for (QAbstractButton* b : findChildren<QAbstractButton*>(QStringLiteral("choice:") + text))
        if (!b->isHidden() && !b->parentWidget()->isHidden()) return b;
    return nullptr;
}

}  // namespace lumora
