/*
 * Draws the presets as a column of clickable rows and runs the edit sheet and the delete question
 * for one of them. rebuild() compares fresh row models with the last ones and replaces the row
 * widgets only when the models or the lock differ. Rows report back through callbacks that carry a
 * preset's id. The row menu leads to setEditing() and setDeleting(), which each keep one dialog at
 * a time; dialogs open without blocking, so their results arrive through signals.
 */
#include "ui/scenes/PresetsList.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "store/ShowStore.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/WidgetKit.h"
#include "ui/scenes/ChangedDot.h"
#include "ui/scenes/LookSwatchView.h"
#include "ui/scenes/PresetEditor.h"
#include "ui/scenes/SceneMenuBuilder.h"
#include "ui/scenes/model/ScenesColors.h"

namespace lumora {

namespace {

QWidget* presetGuideLine(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedSize(1, 26);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, ScenesColor::line());
    line->setPalette(pal);
    return line;
}

}  // namespace

PresetRowView::PresetRowView(const PresetRowModel& model, const LightPreset& preset, QWidget* parent)
    : QWidget(parent), model_(model) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 3, 0, 3);
    row->setSpacing(8);
    if (const std::optional<int> inset = PresetRules::guideInset(model.depth)) {
        row->addSpacing(*inset);
        row->addWidget(presetGuideLine(this));
    }
    row->addWidget(new LookSwatchView(model.strip, LookSwatchView::Shape::bar, QSize(6, 26), this));
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    auto* nameLine = new QHBoxLayout;
    nameLine->setSpacing(4);
    auto* name = Kit::text(model.name, Fonts::system(15, model.active ? QFont::DemiBold : QFont::Normal),
                           model.active ? ScenesColor::cyan() : ScenesColor::text(), this);
    nameLine->addWidget(name);
    if (model.modified) nameLine->addWidget(new ChangedDot(QStringLiteral("Changed since brought up"), this), 0, Qt::AlignVCenter);
    nameLine->addStretch(1);
    text->addLayout(nameLine);
    const std::vector<PresetFact> facts = PresetRules::facts(preset, model.used);
    if (!facts.empty()) {
        auto* factsLine = new QHBoxLayout;
        factsLine->setSpacing(6);
        for (const PresetFact& f : facts) {
            auto* box = new QWidget(this);
            auto* h = new QHBoxLayout(box);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(3);
            if (!f.symbol.isEmpty()) h->addWidget(Kit::symbol(f.symbol, ScenesColor::secondary(), 12.5, box));
            h->addWidget(Kit::text(f.text, Fonts::system(12.5), ScenesColor::secondary(), box));
            box->setToolTip(f.tooltip);
            factsLine->addWidget(box);
        }
        factsLine->addStretch(1);
        text->addLayout(factsLine);
    }
    row->addLayout(text, 1);
}

// Letting go of the left button outside the row cancels the click. The callback may lead to a
// rebuild of the list, but rebuild() drops rows with deleteLater(), so this one still exists for
// the base class call.
void PresetRowView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && clicked) clicked();
    QWidget::mouseReleaseEvent(event);
}

void PresetRowView::contextMenuEvent(QContextMenuEvent* event) {
    if (menuRequested) menuRequested(event->globalPos());
}

PresetsList::PresetsList(ShowStore* store, NewPreset newPreset, QWidget* parent)
    : QScrollArea(parent), store_(store), newPreset_(std::move(newPreset)) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    content_ = new QWidget;
    content_->setAutoFillBackground(false);
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(8, 4, 8, 8);
    column_->setSpacing(0);

    empty_ = new QWidget(content_);
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->setContentsMargins(12, 12, 12, 12);
    emptyColumn->setSpacing(8);
    for (const QString& line :
         {QStringLiteral("A preset is a starting look. Scenes build on their preset and keep only what they change, so a "
                         "change to the preset reaches every scene that hasn't changed that."),
          QStringLiteral("Give a preset a type — Worship, Speaking, Music / Video — and Orvane's scenes of that type build "
                         "on it. One with no lighting scene of its own brings the preset up.")}) {
        auto* label = Kit::text(line, Fonts::system(13.75), ScenesColor::secondary(), empty_);
        label->setWordWrap(true);
        emptyColumn->addWidget(label);
    }
    first_ = new QPushButton(QStringLiteral("Save What's On Stage as a Preset…"), empty_);
    emptyColumn->addSpacing(4);
    emptyColumn->addWidget(first_, 0, Qt::AlignLeft);
    connect(first_, &QPushButton::clicked, this, [this] {
        if (newPreset_) newPreset_(QStringLiteral("Preset 1"), std::nullopt);
    });
    // empty_ stays first in the column and the stretch last; rebuild() puts the rows between them.
    column_->addWidget(empty_);
    column_->addStretch(1);
    setWidget(content_);
}

// Fits the list to the store and the lock. built_ makes the first call go through even when there
// are no presets, since an empty model list would equal the starting one.
void PresetsList::rebuild(bool locked) {
    const bool none = store_->show().presets.empty();
    empty_->setVisible(none);
    first_->setVisible(!locked);
    std::vector<PresetRowModel> models = none ? std::vector<PresetRowModel>{} : PresetRules::rows(*store_);
    if (built_ && models == models_ && locked == locked_) return;
    built_ = true;
    locked_ = locked;
    models_ = std::move(models);
    // Deletion waits for the event loop, because a rebuild may start from a row's own click. Until
    // then the old row is taken out of the layout and hidden, or it would show among the new ones.
    for (PresetRowView* v : views_) {
        column_->removeWidget(v);
        v->hide();
        v->deleteLater();
    }
    views_.clear();
    int at = column_->indexOf(empty_) + 1;
    for (const PresetRowModel& m : models_) {
        const LightPreset* preset = store_->preset(m.id);
        // A model whose preset can't be found gets no row, so views_ may be shorter than models_.
        if (!preset) continue;
        auto* view = new PresetRowView(m, *preset, content_);
        const QUuid id = m.id;
        // Locked rows get no callbacks; the row's event handlers check for that and do nothing.
        if (locked) {
            view->setToolTip(QStringLiteral("Locked — unlock to work on presets."));
        } else {
            ShowStore* store = store_;
            view->clicked = [store, id] { store->applyPreset(id); };
            view->menuRequested = [this, id](const QPoint& global) {
                // Looked up when the menu is asked for, since the preset may have changed or gone
                // after the row was built.
                const LightPreset* p = store_->preset(id);
                if (!p) return;
                auto* menu = new QMenu(this);
                // popup() returns at once, so the menu has to outlive this call and delete itself
                // on closing.
                menu->setAttribute(Qt::WA_DeleteOnClose);
                fillSceneMenu(menu, menuFor(*p));
                menu->popup(global);
            };
        }
        column_->insertWidget(at++, view);
        view->show();
        views_.push_back(view);
    }
}

// Edit and delete only open their dialogs; the store is changed once the dialog is confirmed.
std::vector<MenuEntry> PresetsList::menuFor(const LightPreset& preset) {
    PresetListActions actions;
    actions.newPreset = newPreset_;
    actions.edit = [this](const LightPreset& p) { setEditing(p); };
    actions.askDelete = [this](const LightPreset& p) { setDeleting(p); };
    return PresetRules::presetMenu(*store_, preset, actions);
}

PresetEditor* PresetsList::editor() const { return editor_.data(); }

// Opens the sheet for a preset, or just closes it for nullopt. The old sheet is disconnected
// before it is closed: its finished signal would otherwise run the handler below and reset the
// editing_ just set to the new preset.
void PresetsList::setEditing(std::optional<LightPreset> preset) {
    editing_ = std::move(preset);
    if (editor_) {
        editor_->disconnect(this);
        editor_->close();
        editor_->deleteLater();
        editor_ = nullptr;
    }
    if (!editing_) return;
    editor_ = new PresetEditor(store_, *editing_, this);
    // Runs after both Save and Cancel. The sheet is still emitting here, so it is deleted later
    // rather than on the spot.
    connect(editor_, &QDialog::finished, this, [this] {
        editing_.reset();
        if (editor_) editor_->deleteLater();
        editor_ = nullptr;
    });
    editor_->open();
}

// Asks before deleting, or withdraws the question for nullopt. Unlike the sheet, an earlier
// question needs no deleteLater(), as WA_DeleteOnClose takes care of it.
void PresetsList::setDeleting(std::optional<LightPreset> preset) {
    if (question_) {
        question_->disconnect(this);
        question_->close();
        question_ = nullptr;
    }
    deleting_ = std::move(preset);
    if (!deleting_) return;
    auto* box = new QMessageBox(QMessageBox::Warning, PresetRules::deleteTitle(deleting_), PresetRules::deleteMessage(),
                                QMessageBox::NoButton, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    QPushButton* del = box->addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // Return and Esc both land on Cancel, so deleting takes a deliberate choice.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    question_ = box;
    // Qt emits buttonClicked before finished, so deleting_ still holds the preset when
    // confirmDelete() needs it. The reset on finished also covers a close without a button.
    connect(box, &QMessageBox::buttonClicked, this, [this, del](QAbstractButton* b) {
        if (b == del) confirmDelete();
        else deleting_.reset();
    });
    // Not on `destroyed`: that also comes while this list is being torn down.
    connect(box, &QDialog::finished, this, [this] { deleting_.reset(); });
    box->open();
}

// Clears deleting_ in either case, so a second call deletes nothing.
void PresetsList::confirmDelete() {
    if (deleting_) store_->deletePreset(deleting_->id);
    deleting_.reset();
}

}  // namespace lumora
