/*
 * Lists the show's mappings as rows and lets the user retarget, edit, relearn, remove and restore
 * them. The rows hold no state of their own: a control changes the store or the undo history,
 * their signals lead to `scheduleRebuild`, and a queued `rebuild` makes the list again from the
 * store. Handlers therefore capture a mapping's id and look it up when they run. Removals are
 * registered under the `kRemovals` origin, by which `rebuild` decides whether to offer Undo. The
 * popover and the confirmation belong to the card and so survive a rebuild.
 */
#include "ui/busking/MappingsCard.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include "store/ShowStore.h"
#include "store/UndoRegistrar.h"
#include "ui/busking/BuskPopover.h"
#include "ui/busking/BuskRemoval.h"
#include "ui/busking/BuskWidgets.h"
#include "ui/busking/BuskingTexts.h"
#include "ui/busking/MappingEditor.h"
#include "ui/busking/TargetPicker.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"

namespace lumora {

namespace {

// `QColor::fromRgbF` expects parts from 0 to 1, so a value computed outside that range is cut to
// it: 1.2 becomes 1.0 and -0.1 becomes 0.
QColor swatchColor(const RGB& c) {
    return QColor::fromRgbF(float(std::clamp(c.r, 0.0, 1.0)), float(std::clamp(c.g, 0.0, 1.0)), float(std::clamp(c.b, 0.0, 1.0)));
}

QPushButton* smallRowButton(const QString& title, const QString& tip, QWidget* parent) {
    auto* b = new QPushButton(title, parent);
    b->setFont(Fonts::system(12.5));
    b->setToolTip(tip);
    // Reached with Tab but not focused by a click, so pressing a row's button does not take the
    // focus from where it was.
    b->setFocusPolicy(Qt::TabFocus);
    // As narrow as its title: the row's room goes to what the mapping does.
    b->setStyleSheet(QStringLiteral("QPushButton { padding: 2px 8px; min-width: 0; }"));
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return b;
}

}  // namespace

PaintSwatch::PaintSwatch(BuskPaint paint, QWidget* parent) : QWidget(parent), paint(std::move(paint)) {
    setFixedSize(sizeHint());
}

// The constructor fixes the widget to this size, so it depends on `paint` having been set first,
// and the shape cannot change afterwards.
QSize PaintSwatch::sizeHint() const {
    return std::holds_alternative<BuskPaint::Gradient>(paint.value) ? QSize(28, 10) : QSize(10, 10);
}

void PaintSwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    if (const auto* c = std::get_if<BuskPaint::Color>(&paint.value)) {
        p.setBrush(swatchColor(c->rgb));
        p.drawEllipse(rect());
    } else if (const auto* w = std::get_if<BuskPaint::White>(&paint.value)) {
        p.setBrush(swatchColor(RGB::fromKelvin(w->kelvin)));
        p.drawEllipse(rect());
    } else if (const auto* g = std::get_if<BuskPaint::Gradient>(&paint.value)) {
        QLinearGradient fill(0, 0, width(), 0);
        const auto& stops = g->fill.stops;
        // Spreads the stops evenly: three stops land at 0, 0.5 and 1. A single stop is placed at
        // 0, since the division would otherwise be 0 by 0.
        for (size_t i = 0; i < stops.size(); ++i)
            fill.setColorAt(stops.size() == 1 ? 0.0 : double(i) / double(stops.size() - 1), swatchColor(stops[i]));
        // A gradient without stops gets the idle colour, so that the bar still shows.
        p.setBrush(stops.empty() ? QBrush(Color::idle()) : QBrush(fill));
        p.drawRoundedRect(rect(), 3, 3);
    }
}

MappingsCard::MappingsCard(ShowStore* store, QWidget* parent)
    : BuskCard(QStringLiteral("Mappings"), QStringLiteral("list.bullet"), parent), store(store),
      undo(store->history()), list(new QVBoxLayout) {
    list->setSpacing(6);
    body()->addLayout(list);
    auto* shortcut = new QShortcut(QKeySequence::Undo, this);
    // Lets the shortcut work wherever the focus is in the card's window, not just inside the card.
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] { undoLast(); });
    connect(store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
        if (f == ShowStore::Field::show || f == ShowStore::Field::buskLearning) scheduleRebuild();
    });
    // The history can change without a change of the show, and the offer to undo depends on it.
    connect(undo.get(), &UndoRegistrar::changed, this, &MappingsCard::scheduleRebuild);
    rebuild();
}

MappingsCard::~MappingsCard() = default;

void MappingsCard::scheduleRebuild() {
    // A row's own control may be what changed the show: it goes when the event is over.
    if (rebuildPending) return;
    // Several signals from one action lead to a single rebuild: a removal may change both the show
    // and the history, but the second call finds the flag set. With `this` as the context, the
    // queued call is dropped if the card is destroyed first.
    rebuildPending = true;
    QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
}

QString MappingsCard::undoLine() const { return undoText ? undoText->text() : QString(); }

void MappingsCard::rebuild() {
    // Cleared at the start, so that a change arriving during the rebuild can queue another one.
    rebuildPending = false;
    buskview::clearLayout(list);
    // The row parts and the pointers below refer to widgets that have just been cleared away, so
    // they are reset before anything can read them through the accessors.
    rows_.clear();
    dividers_ = 0;
    empty = nullptr;
    removeAll = nullptr;
    undo_ = nullptr;
    undoText = nullptr;
    const std::vector<BuskMapping>& mappings = store->show().buskMappings;
    if (mappings.empty()) {
        empty = buskview::label(buskview::noMappingsText(), 15, Color::textSecondary(), this);
        list->addWidget(empty);
    }
    for (const BuskMapping& m : mappings) {
        MappingRowParts parts;
        parts.id = m.id;
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        parts.message = buskview::text(m.message.shortLabel(), Fonts::monospacedDigits(15, QFont::DemiBold), Color::accent(), this);
        parts.message->setFont([] {
            QFont f = Fonts::system(15, QFont::DemiBold);
            f.setStyleHint(QFont::Monospace);
            f.setFamily(QStringLiteral("monospace"));
            return f;
        }());
        // One width for all rows lines up the arrows and what follows them.
        parts.message->setFixedWidth(110);
        row->addWidget(parts.message);
        row->addWidget(buskview::label(QStringLiteral("→"), 15, Color::textSecondary(), this));
        if (const std::optional<BuskPaint> paint = BuskPaint::of(m.action)) {
            parts.swatch = new PaintSwatch(*paint, this);
            row->addWidget(parts.swatch);
        }
        parts.action = buskview::label(buskview::rowLabel(m), 15, Color::textPrimary(), this);
        // The label may be cut short, as its own width is ignored and it can shrink to 60; the
        // tooltip gives the summary.
        parts.action->setToolTip(buskview::rowSummary(*store, m));
        parts.action->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        parts.action->setMinimumWidth(60);
        row->addWidget(parts.action, 1);
        row->addSpacing(6);
        // A live change time and a grand master do not act on fixtures, so their rows have no
        // target picker and `parts.target` stays null.
        const bool fixtures = !std::holds_alternative<BuskAction::LiveChangeTime>(m.action.value) &&
                              !std::holds_alternative<BuskAction::GrandMaster>(m.action.value);
        if (fixtures) {
            // A mapping that itself selects fixtures may not have the current selection as its
            // target, hence the false for Select.
            parts.target = new TargetPicker(store, m.target, !std::holds_alternative<BuskAction::Select>(m.action.value), true, this);
            parts.target->setFixedWidth(150);
            // Copied for the handlers, because `m` refers into the show's list and is not to be
            // relied on after this loop.
            const QUuid id = m.id;
            parts.target->chosen = [this, id](const BuskTarget& t) {
                for (const BuskMapping& stored : this->store->show().buskMappings)
                    if (stored.id == id) {
                        // The copy carries the action and message as they are now stored, so just
                        // the target changes. The return straight after the update matters, since
                        // the list being looped over may have changed.
                        BuskMapping copy = stored;
                        copy.target = t;
                        this->store->updateBuskMapping(copy);
                        return;
                    }
            };
            row->addWidget(parts.target);
        }
        parts.edit = smallRowButton(QStringLiteral("Edit"), QStringLiteral("Change what it does, its color, or the message it answers to"), this);
        const QUuid id = m.id;
        connect(parts.edit, &QPushButton::clicked, this, [this, id, b = parts.edit] { openEditorFor(id, b); });
        row->addWidget(parts.edit);
        // The row waiting for a new message shows Cancel in place of Learn, so exactly one of
        // `parts.learn` and `parts.cancel` is set.
        if (buskview::isRelearning(store->buskLearning(), m.id)) {
            row->addWidget(buskview::label(QStringLiteral("Press…"), 13.75, Color::accent(), this, false, QFont::DemiBold));
            parts.cancel = smallRowButton(QStringLiteral("Cancel"), {}, this);
            connect(parts.cancel, &QPushButton::clicked, this, [this] {
                store->setBuskLearning(std::nullopt);
                store->announceMidiConfig();
            });
            row->addWidget(parts.cancel);
        } else {
            parts.learn = smallRowButton(QStringLiteral("Learn"), QStringLiteral("Move this to another key or fader"), this);
            connect(parts.learn, &QPushButton::clicked, this, [this, id] {
                for (const BuskMapping& stored : store->show().buskMappings)
                    if (stored.id == id) {
                        // Passing the id along with the current action and target ties the
                        // learning to this mapping, which is also how the row is recognised as
                        // relearning at the next rebuild.
                        store->startBuskLearning(BuskLearning{BuskLearning::One{stored.action, stored.target, id}});
                        return;
                    }
            });
            row->addWidget(parts.learn);
        }
        parts.remove = new QPushButton(this);
        parts.remove->setFlat(true);
        parts.remove->setIcon(QIcon(Icons::pixmap(QStringLiteral("minus.circle"), Color::textSecondary(), 32)));
        parts.remove->setIconSize(QSize(16, 16));
        parts.remove->setToolTip(QStringLiteral("Remove"));
        parts.remove->setAccessibleName(QStringLiteral("Remove"));
        connect(parts.remove, &QPushButton::clicked, this, [this, id] { removeOne(id); });
        row->addWidget(parts.remove);
        list->addLayout(row);
        rows_.push_back(parts);
        // Puts a line between rows but not after the last: three mappings give two dividers.
        if (m.id != mappings.back().id) {
            auto* line = new QFrame(this);
            line->setFixedHeight(1);
            line->setStyleSheet(QStringLiteral("background: %1;").arg(Color::hairline().name()));
            list->addWidget(line);
            ++dividers_;
        }
    }
    auto* foot = new QHBoxLayout;
    foot->setSpacing(10);
    // A removal is offered back while it is the show's last step.
    const bool removed = undo->undoOrigin() == kRemovals;
    // A refusal takes the place of the removal text. It can also appear alone, without the Undo
    // button, when the step that failed was not a removal of this card.
    if (removed || !problem.isEmpty()) {
        undoText = buskview::label(problem.isEmpty() ? QStringLiteral("Removed. Undo puts it back where it was.") : problem, 12.5,
                                   problem.isEmpty() ? Color::textSecondary() : Color::warning(), this, true);
        foot->addWidget(undoText, 1);
        if (removed) {
            undo_ = smallRowButton(QStringLiteral("Undo"), QStringLiteral("Put back what was removed"), this);
            connect(undo_, &QPushButton::clicked, this, [this] { undoLast(); });
            foot->addWidget(undo_);
        }
    } else {
        foot->addStretch(1);
    }
    if (!mappings.empty()) {
        removeAll = smallRowButton(QStringLiteral("Remove All…"), {}, this);
        buskview::setTextColor(removeAll, Color::alert());
        connect(removeAll, &QPushButton::clicked, this, [this] { askRemoveAll(); });
        foot->addWidget(removeAll);
    }
    list->addLayout(foot);
}

void MappingsCard::askRemoveAll() {
    const size_t count = store->show().buskMappings.size();
    if (count == 0) return;
    confirm = new QMessageBox(QMessageBox::Warning, buskview::removeAllTitle(count), buskview::removeAllMessage(),
                              QMessageBox::Cancel, this);
    // The box deletes itself when closed, and `confirm` is a QPointer, so `confirmation()` then
    // returns null by itself.
    confirm->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* remove = confirm->addButton(QStringLiteral("Remove All"), QMessageBox::DestructiveRole);
    // Enter cancels, so removing everything takes a deliberate choice of the other button.
    confirm->setDefaultButton(QMessageBox::Cancel);
    confirm->setText(buskview::removeAllTitle(count));
    confirm->setInformativeText(buskview::removeAllMessage());
    connect(remove, &QPushButton::clicked, this, [this] { removeAllConfirmed(); });
    // `open` returns at once; the removal happens later in the button's handler, which reads the
    // show again and so also covers mappings added in the meantime.
    confirm->open();
}

void MappingsCard::removeAllConfirmed() {
    // The ids are gathered before anything is removed, because the removal changes the list they
    // come from.
    std::set<QUuid> ids;
    for (const BuskMapping& m : store->show().buskMappings) ids.insert(m.id);
    problem.clear();
    // Has to be a named local made before the removal: it marks the steps registered while it
    // lives, and an unnamed temporary would be gone before the next line.
    const UndoRegistrar::Origin mine(*undo, kRemovals);
    removeBuskMappingsUndoably(*store, *undo, ids, QStringLiteral("Remove All Mappings"));
}

void MappingsCard::removeOne(const QUuid& id) {
    // An earlier refusal is dropped here, as it would otherwise cover the text that offers this
    // removal back.
    problem.clear();
    const UndoRegistrar::Origin mine(*undo, kRemovals);
    removeBuskMappingsUndoably(*store, *undo, {id}, QStringLiteral("Remove Mapping"));
}

void MappingsCard::undoLast() {
    if (!undo->canUndo()) return;
    // `tryUndo` returns a text when it refuses and nothing when it succeeds, so a successful undo
    // also clears an old refusal.
    problem = undo->tryUndo().value_or(QString());
    // Asked for explicitly because a refused undo may change neither the show nor the history, and
    // the refusal would then stay unseen.
    scheduleRebuild();
}

void MappingsCard::openEditorFor(const QUuid& id, QWidget* anchor) {
    // Closing the previous popover first keeps a single editor open at a time. Being a QPointer,
    // `popover` is null here if that one was already deleted.
    if (popover) popover->close();
    // Held by the card, not the row: rows are built again after every change the editor stores.
    popover = new BuskPopover(this);
    popover->body()->setContentsMargins(0, 0, 0, 0);
    editor = new MappingEditor(store, id, popover);
    popover->body()->addWidget(editor);
    popover->showBeside(anchor);
}

}  // namespace lumora
