/*
 * Builds a modal sheet whose controls write straight into a working copy, preset_, and a separate
 * set of ticked scenes, picked_. The constructor gives each control its starting value before
 * connecting it, so opening the sheet changes nothing. The first show loads the picks, and
 * redrawScenes() rebuilds the scene boxes and the build-on block whenever a type or a tick
 * changes. Saving passes the copy, the picks and the build-on choice to PresetRules together.
 */
#include "ui/scenes/PresetEditor.h"

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include "store/ShowStore.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/WidgetKit.h"
#include "ui/scenes/model/PresetIndent.h"
#include "ui/scenes/model/PresetRules.h"
#include "ui/scenes/model/ScenesColors.h"

namespace lumora {

namespace {

QLabel* presetEditorNote(const QString& text, QWidget* parent) {
    auto* note = Kit::text(text, Fonts::system(12.5), ScenesColor::secondary(), parent);
    note->setWordWrap(true);
    return note;
}

QString presetFadeText(double seconds) { return QString::asprintf("%.1f s", seconds); }

// The order here is the order of the boxes on screen and in types_.
constexpr SceneType presetEditorTypes[] = {SceneType::worship, SceneType::speaking, SceneType::video};

}  // namespace

PresetEditor::PresetEditor(ShowStore* store, LightPreset preset, QWidget* parent)
    : QDialog(parent), store_(store), preset_(std::move(preset)) {
    setModal(true);
    setWindowTitle(QStringLiteral("Edit Preset"));
    setFixedWidth(480);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ScenesColor::background());
    setPalette(pal);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    column->addWidget(Kit::text(QStringLiteral("Preset"), Fonts::system(18.75, QFont::DemiBold), ScenesColor::text(), this));

    auto* form = new QFormLayout;
    form->setSpacing(10);
    name_ = new QLineEdit(preset_.name, this);
    form->addRow(QStringLiteral("Name"), name_);
    base_ = new QComboBox(this);
    base_->setToolTip(QStringLiteral("It shows that preset with its own changes on top, so a change there reaches it "
                                     "wherever it doesn't change that itself. Changing this keeps how it looks now."));
    // This entry has no item data, so the handler below gets an invalid QVariant for it and stores
    // no parent.
    base_->addItem(QStringLiteral("Nothing — the fixtures' defaults"));
    for (const LightPreset* p : PresetRules::baseChoices(*store_, preset_))
        base_->addItem(indentedPresetName(p->name, 0, PresetIndentPlace::buildsOn), p->id);
    if (!preset_.parentID) base_->setCurrentIndex(0);
    else base_->setCurrentIndex(base_->findData(*preset_.parentID));  // -1: a parent no longer offered
    // Index -1 is ignored: a parent that isn't among the choices leaves the box blank and stays in
    // preset_ until another entry is picked.
    connect(base_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0) return;
        const QVariant id = base_->itemData(index);
        preset_.parentID = id.isValid() ? std::optional(id.toUuid()) : std::nullopt;
    });
    form->addRow(QStringLiteral("Builds on"), base_);
    auto* fadeBox = new QWidget(this);
    fadeBox->setToolTip(QStringLiteral("When it comes up on its own — a Orvane scene of its type with no lighting scene"));
    auto* fadeRow = new QHBoxLayout(fadeBox);
    fadeRow->setContentsMargins(0, 0, 0, 0);
    fade_ = new QSlider(Qt::Horizontal, fadeBox);
    fade_->setRange(0, 60);  // half seconds
    // A fade of 2.5 s becomes step 5, and the 30 s limit becomes 60. A stored 2.3 s gives 4.6 and
    // puts the handle at 5, but the copy and the label keep 2.3 until the slider is moved.
    fade_->setValue(int(std::lround(std::clamp(preset_.fadeSeconds, 0.0, 30.0) * 2)));
    fadeText_ = Kit::text(presetFadeText(preset_.fadeSeconds), Fonts::monospacedDigits(13), ScenesColor::text(), fadeBox);
    fadeText_->setFixedWidth(50);
    fadeText_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(fade_, &QSlider::valueChanged, this, [this](int halves) {
        preset_.fadeSeconds = halves / 2.0;
        fadeText_->setText(presetFadeText(preset_.fadeSeconds));
    });
    fadeRow->addWidget(fade_, 1);
    fadeRow->addWidget(fadeText_);
    form->addRow(QStringLiteral("Fade"), fadeBox);
    column->addLayout(form);

    auto* typesBlock = new QVBoxLayout;
    typesBlock->setSpacing(6);
    typesBlock->addWidget(Kit::text(QStringLiteral("For these Orvane scene types"), Fonts::system(15, QFont::DemiBold),
                                    ScenesColor::text(), this));
    typesBlock->addWidget(presetEditorNote(
        QStringLiteral("Their scenes build on it, unless another preset is picked for one. A scene of these types with no "
                       "lighting scene of its own brings this preset up."),
        this));
    auto* typeRow = new QHBoxLayout;
    typeRow->setSpacing(14);
    for (const SceneType t : presetEditorTypes) {
        auto* box = new QCheckBox(label(t), this);
        box->setFont(Fonts::system(15));
        box->setIcon(QIcon(Icons::pixmap(symbol(t), ScenesColor::text(), 32)));
        box->setChecked(std::ranges::find(preset_.types, t) != preset_.types.end());
        if (const std::optional<QString> tip = PresetRules::typeTooltip(*store_, preset_, t)) box->setToolTip(*tip);
        connect(box, &QCheckBox::toggled, this, [this, t](bool on) {
            PresetRules::setType(preset_.types, t, on);
            // The ticks and notes are worked out from preset_ with its types, so the scene list
            // must follow. It can be redrawn at once because this box isn't one of the lines being
            // deleted.
            redrawScenes();
        });
        typeRow->addWidget(box);
        types_.push_back(box);
    }
    typeRow->addStretch(1);
    typesBlock->addLayout(typeRow);
    column->addLayout(typesBlock);

    scenesBlock_ = new QWidget(this);
    auto* scenesOuter = new QVBoxLayout(scenesBlock_);
    scenesOuter->setContentsMargins(0, 0, 0, 0);
    scenesOuter->setSpacing(6);
    scenesOuter->addWidget(Kit::text(QStringLiteral("Scenes picking it"), Fonts::system(15, QFont::DemiBold),
                                     ScenesColor::text(), scenesBlock_));
    scenesOuter->addWidget(presetEditorNote(QStringLiteral("Over their type's preset."), scenesBlock_));
    scenesScroll_ = new QScrollArea(scenesBlock_);
    scenesScroll_->setFrameShape(QFrame::NoFrame);
    scenesScroll_->setWidgetResizable(true);
    scenesScroll_->setMaximumHeight(180);
    scenesScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Made without a parent; setWidget() below makes the scroll area its owner.
    auto* sceneList = new QWidget;
    scenesColumn_ = new QVBoxLayout(sceneList);
    scenesColumn_->setContentsMargins(0, 0, 0, 0);
    scenesColumn_->setSpacing(3);
    scenesScroll_->setWidget(sceneList);
    scenesOuter->addWidget(scenesScroll_);
    column->addWidget(scenesBlock_);

    buildOnBlock_ = new QWidget(this);
    auto* buildOnColumn = new QVBoxLayout(buildOnBlock_);
    buildOnColumn->setContentsMargins(0, 0, 0, 0);
    buildOnColumn->setSpacing(2);
    buildOn_ = new QCheckBox(buildOnBlock_);
    buildOn_->setChecked(buildOnIt_);
    connect(buildOn_, &QCheckBox::toggled, this, [this](bool on) { buildOnIt_ = on; });
    buildOnNote_ = presetEditorNote({}, buildOnBlock_);
    buildOnNote_->setContentsMargins(22, 0, 0, 0);
    buildOnColumn->addWidget(buildOn_);
    buildOnColumn->addWidget(buildOnNote_);
    column->addWidget(buildOnBlock_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    saveButton_ = new QPushButton(QStringLiteral("Save"), this);
    saveButton_->setDefault(true);
    saveButton_->setAutoDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(saveButton_);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveButton_, &QPushButton::clicked, this, [this] { save(); });
    connect(name_, &QLineEdit::textChanged, this, [this](const QString& t) {
        preset_.name = t;
        saveButton_->setEnabled(!PresetRules::nameIsBlank(t));
    });
    // The field got its text before its handler was connected, so the button's first state has to
    // be set here.
    saveButton_->setEnabled(!PresetRules::nameIsBlank(preset_.name));
    // picked_ is still empty at this point; the first show draws the list again with the loaded
    // picks.
    redrawScenes();
}

void PresetEditor::showEvent(QShowEvent* event) {
    loadPicks();
    QDialog::showEvent(event);
}

// Reads the store's picks once. A show event can come again, for instance when a minimised window
// is restored, and a second load would throw away ticks changed since the first.
void PresetEditor::loadPicks() {
    if (loaded_) return;
    loaded_ = true;
    picked_ = PresetRules::initialPicks(*store_, preset_.id);
    redrawScenes();
}

// Builds the scene lines anew from the store, the copy and picked_, then decides whether the
// build-on block applies. The old lines are deleted on the spot, so this must not run inside a
// signal from one of their boxes.
void PresetEditor::redrawScenes() {
    for (QWidget* line : sceneLines_) delete line;
    sceneLines_.clear();
    // The boxes were children of the lines and are gone with them, so their pointers must go too.
    // Deleting a widget also takes it out of its layout, which leaves the closing stretch for the
    // loop below; otherwise each redraw would add one more.
    sceneBoxes_.clear();
    while (QLayoutItem* item = scenesColumn_->takeAt(0)) delete item;
    const std::vector<const VazarIcene*> listed = PresetRules::listedScenes(*store_);
    scenesBlock_->setVisible(!listed.empty());
    for (const VazarIcene* s : listed) {
        const PresetRules::ScenePick pick = PresetRules::scenePick(*store_, preset_, picked_, *s);
        auto* line = new QWidget(scenesColumn_->parentWidget());
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        auto* box = new QCheckBox(s->name, line);
        box->setFont(Fonts::system(13.75));
        row->addWidget(box);
        if (pick.note) row->addWidget(Kit::text(*pick.note, Fonts::system(13.75), ScenesColor::secondary(), line));
        row->addStretch(1);
        box->setChecked(pick.ticked);
        box->setEnabled(pick.enabled);
        const QUuid id = s->id;
        // A redraw deletes this very box, which must not happen while its toggled signal is still
        // running. So picked_ changes at once and the redraw waits for the event loop.
        connect(box, &QCheckBox::toggled, this, [this, id](bool on) {
            if (on) picked_.insert(id);
            else picked_.erase(id);
            // Redrawn once the box has finished its own toggle.
            QMetaObject::invokeMethod(this, [this] { redrawScenes(); }, Qt::QueuedConnection);
        });
        scenesColumn_->addWidget(line);
        sceneLines_.push_back(line);
        sceneBoxes_.push_back(box);
    }
    scenesColumn_->addStretch(1);
    // Asked again on each redraw, because both the types and the ticks go into the answer. With no
    // such scenes the block is hidden, yet buildOnIt_ keeps its value and is still passed on when
    // saving.
    const std::vector<const VazarIcene*> along = PresetRules::scenesToTakeAlong(*store_, preset_, picked_);
    buildOnBlock_->setVisible(!along.empty());
    if (!along.empty()) {
        buildOn_->setText(PresetRules::buildOnTitle(along));
        buildOnNote_->setText(PresetRules::buildOnExplanation(int(along.size())));
    }
}

void PresetEditor::save() {
    // The button is already disabled for a blank name, but save() is public and can be called
    // without it.
    if (PresetRules::nameIsBlank(preset_.name)) return;
    PresetRules::save(*store_, preset_, picked_, buildOnIt_);
    accept();
}

}  // namespace lumora
