/*
 * Edits one scene by writing each change into a working copy, scene_, and gives the store the
 * whole copy when Save goes through. The controls depend on the scene: where isOrvaneScene()
 * holds, name and type are read-only and there is no alias block, and a scene with a parent gets
 * no type or preset picker. fillPresetPicker(), showHaze() and showAliases() redraw their part
 * from the copy and return early if it was not made. Save checks the name first, and a refusal
 * keeps the sheet open with a message.
 */
#include "ui/scenes/SceneEditor.h"

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "store/ShowStore.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/WidgetKit.h"
#include "ui/scenes/model/SceneEditorRules.h"
#include "ui/scenes/model/ScenesColors.h"

namespace lumora {

namespace {

QLabel* editorNote(const QString& text, QWidget* parent) {
    auto* note = Kit::text(text, Fonts::system(12.5), ScenesColor::secondary(), parent);
    note->setWordWrap(true);
    return note;
}

}  // namespace

// savedName_ is read from scene_ because the parameter has been moved from by then. scene_ must
// therefore be declared ahead of savedName_ in the class, as members are initialised in
// declaration order.
SceneEditor::SceneEditor(ShowStore* store, VazarIcene scene, QWidget* parent)
    : QDialog(parent), store_(store), scene_(std::move(scene)), savedName_(scene_.name) {
    setModal(true);
    setWindowTitle(QStringLiteral("Edit Scene"));
    setFixedWidth(460);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ScenesColor::background());
    setPalette(pal);
    const bool orvane = scene_.isOrvaneScene();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    title_ = Kit::text(SceneEditorRules::title(*store_, scene_), Fonts::system(18.75, QFont::DemiBold),
                       ScenesColor::text(), this);
    column->addWidget(title_);

    auto* form = new QFormLayout;
    form->setSpacing(10);
    name_ = new QLineEdit(scene_.name, this);
    name_->setEnabled(!orvane);
    if (orvane) name_->setToolTip(QStringLiteral("Orvane names its scenes; this look follows the name."));
    // saveButton_ is created only near the end of the constructor, so nothing may change the text
    // between here and there.
    connect(name_, &QLineEdit::textChanged, this, [this](const QString& t) {
        scene_.name = t;
        saveButton_->setEnabled(!SceneEditorRules::isBlankName(t));
    });
    form->addRow(QStringLiteral("Name"), name_);

    auto* fadeRow = new QHBoxLayout;
    fade_ = new QSlider(Qt::Horizontal, this);
    fade_->setRange(0, 60);  // half seconds
    // Two steps per second: a stepped fade of 1.5 s puts the slider at 3. scene_.fadeSeconds stays
    // as it was until the slider moves, as the handler is connected afterwards.
    fade_->setValue(int(std::lround(SceneEditorRules::steppedFade(scene_.fadeSeconds) * 2)));
    fadeText_ = Kit::text(SceneEditorRules::fadeText(scene_.fadeSeconds), Fonts::monospacedDigits(13), ScenesColor::text(), this);
    fadeText_->setFixedWidth(50);
    fadeText_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(fade_, &QSlider::valueChanged, this, [this](int halves) {
        scene_.fadeSeconds = halves / 2.0;
        fadeText_->setText(SceneEditorRules::fadeText(scene_.fadeSeconds));
    });
    fadeRow->addWidget(fade_, 1);
    fadeRow->addWidget(fadeText_);
    form->addRow(QStringLiteral("Fade"), fadeRow);

    auto* mib = new QWidget(this);
    auto* mibColumn = new QVBoxLayout(mib);
    mibColumn->setContentsMargins(0, 0, 0, 0);
    mibColumn->setSpacing(2);
    moveInBlack_ = new QCheckBox(QStringLiteral("Move in black"), mib);
    moveInBlack_->setChecked(scene_.moveInBlack);
    connect(moveInBlack_, &QCheckBox::toggled, this, [this](bool on) { scene_.moveInBlack = on; });
    mibColumn->addWidget(moveInBlack_);
    mibColumn->addWidget(editorNote(QStringLiteral("Lights that come up here are moved, colored and focused while "
                                                   "they're still dark — during the scene before, or as this one "
                                                   "starts — so they rise already in place instead of sweeping."),
                                    mib));
    form->addRow(mib);

    auto* tempoRow = new QWidget(this);
    tempoRow->setToolTip(QStringLiteral("Used when Orvane's scene brings no BPM"));
    auto* tempoLine = new QHBoxLayout(tempoRow);
    tempoLine->setContentsMargins(0, 0, 0, 0);
    ownTempo_ = new QCheckBox(QStringLiteral("Own tempo"), tempoRow);
    ownTempo_->setChecked(scene_.bpm.has_value());
    tempo_ = new QSpinBox(tempoRow);
    tempo_->setRange(30, 300);
    tempo_->setSuffix(QStringLiteral(" BPM"));
    tempo_->setFont(Fonts::monospacedDigits(13));
    // Without a tempo of its own the hidden box holds 120. The range applies but the handler isn't
    // connected yet, so a stored 20 would show as 30 and stay 20 in the copy until the box is
    // edited.
    tempo_->setValue(int(scene_.bpm.value_or(120)));
    tempo_->setVisible(scene_.bpm.has_value());
    // The rule settles the copy's tempo first, and the box then follows it.
    connect(ownTempo_, &QCheckBox::toggled, this, [this](bool on) {
        scene_.bpm = SceneEditorRules::toggledTempo(scene_.bpm, on);
        tempo_->setVisible(on);
        if (scene_.bpm) tempo_->setValue(int(*scene_.bpm));
    });
    connect(tempo_, &QSpinBox::valueChanged, this, [this](int bpm) {
        // Keeps a change of the box from giving a tempo to a scene that has none.
        if (scene_.bpm) scene_.bpm = bpm;
    });
    tempoLine->addWidget(ownTempo_);
    tempoLine->addWidget(tempo_);
    tempoLine->addStretch(1);
    form->addRow(tempoRow);

    if (!scene_.hasParent()) {
        type_ = new QComboBox(this);
        type_->addItem(QStringLiteral("None"));
        // The order must match the enum, because the index is the enum's value plus one, with 0
        // for None: a type of value 1 selects index 2, and the handler below turns 2 back into 1.
        for (const SceneType t : {SceneType::worship, SceneType::speaking, SceneType::video})
            type_->addItem(label(t), int(t));
        type_->setCurrentIndex(scene_.sceneType ? int(*scene_.sceneType) + 1 : 0);
        type_->setEnabled(!orvane);
        type_->setToolTip(orvane ? QStringLiteral("Its Orvane scene's type, as Orvane sets it. It picks the preset, "
                                                  "unless one's picked here.")
                                 : QStringLiteral("Its Orvane scene's type — set by Orvane when it cues. It picks the "
                                                  "preset, unless one's picked here."));
        connect(type_, &QComboBox::currentIndexChanged, this, [this](int index) {
            scene_.sceneType = index == 0 ? std::nullopt : std::optional<SceneType>(SceneType(index - 1));
            // The preset entries depend on the type, so they are filled again; in a show without
            // presets this does nothing.
            fillPresetPicker();
        });
        form->addRow(QStringLiteral("Type"), type_);
        if (!store_->show().presets.empty()) {
            preset_ = new QComboBox(this);
            preset_->setToolTip(QStringLiteral("What it builds on: what it doesn't set itself comes from the preset. A "
                                               "scene with a complete look of its own looks the same after picking "
                                               "one; one already building on a preset takes the new one under its "
                                               "own changes."));
            fillPresetPicker();
            // activated reports only the user's choice. currentIndexChanged would also fire while
            // fillPresetPicker() clears and refills the box, and would overwrite scene_.presetID
            // along the way.
            connect(preset_, &QComboBox::activated, this, [this](int index) {
                const QVariant id = preset_->itemData(index);
                scene_.presetID = id.isValid() ? std::optional<QUuid>(id.toUuid()) : std::nullopt;
            });
            form->addRow(QStringLiteral("Preset"), preset_);
        }
    }

    // A haze setting already in the scene brings the block up even without hazers, so it can still
    // be seen and changed.
    if (!store_->hazers().empty() || scene_.haze) {
        hazeBlock_ = new QWidget(this);
        auto* hazeColumn = new QVBoxLayout(hazeBlock_);
        hazeColumn->setContentsMargins(0, 0, 0, 0);
        hazeColumn->setSpacing(4);
        haze_ = new QComboBox(hazeBlock_);
        // The position of an entry is the number exchanged with hazeChoice() and chooseHaze(), so
        // the order can't be changed here alone.
        haze_->addItems({QStringLiteral("Leave as it is"), QStringLiteral("Off"), QStringLiteral("On")});
        hazeColumn->addWidget(haze_);
        hazeRow_ = new QWidget(hazeBlock_);
        auto* levelLine = new QHBoxLayout(hazeRow_);
        levelLine->setContentsMargins(0, 0, 0, 0);
        hazeLevel_ = new QSlider(Qt::Horizontal, hazeRow_);
        hazeLevel_->setRange(5, 100);
        hazePercent_ = Kit::text(QString(), Fonts::monospacedDigits(13), ScenesColor::text(), hazeRow_);
        hazePercent_->setFixedWidth(50);
        hazePercent_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        levelLine->addWidget(hazeLevel_, 1);
        levelLine->addWidget(hazePercent_);
        hazeColumn->addWidget(hazeRow_);
        hazeColumn->addWidget(editorNote(QStringLiteral("When this scene comes up on stage. On sets every hazer to "
                                                        "that much (nonstop, unless an interval is running); Leave as "
                                                        "it is keeps whatever the haze is doing."),
                                         hazeBlock_));
        connect(haze_, &QComboBox::activated, this, [this](int choice) {
            scene_.haze = SceneEditorRules::chooseHaze(scene_.haze, choice);
            showHaze();
        });
        connect(hazeLevel_, &QSlider::valueChanged, this, [this](int percent) {
            // The level counts only while haze is on; without this check a slider change could
            // switch it on. A slider value of 65 gives 0.65 before clamping.
            if (!scene_.haze || scene_.haze->isOff()) return;
            scene_.haze = SceneHaze::at(SceneEditorRules::clampedHazeLevel(percent / 100.0));
            hazePercent_->setText(SceneEditorRules::hazePercent(*scene_.haze->level));
        });
        form->addRow(QStringLiteral("Haze"), hazeBlock_);
        showHaze();
    }
    column->addLayout(form);

    if (!orvane) {
        aliases_ = new QWidget(this);
        auto* block = new QVBoxLayout(aliases_);
        block->setContentsMargins(0, 0, 0, 0);
        block->setSpacing(6);
        block->addWidget(Kit::text(QStringLiteral("Also recalled by these Orvane scenes"), Fonts::system(15, QFont::DemiBold),
                                   ScenesColor::text(), aliases_));
        block->addWidget(editorNote(QStringLiteral("Besides its own name. Case and spaces don't matter."), aliases_));
        aliasRows_ = new QVBoxLayout;
        aliasRows_->setSpacing(2);
        block->addLayout(aliasRows_);
        auto* add = new QHBoxLayout;
        aliasField_ = new QLineEdit(aliases_);
        aliasField_->setPlaceholderText(QStringLiteral("Scene name"));
        add->addWidget(aliasField_, 1);
        const QStringList today = store_->orvaneSceneNames();
        if (!today.isEmpty()) {
            todays_ = new QComboBox(aliases_);
            todays_->addItem(QStringLiteral("Today's"));
            todays_->addItems(today);
            // The first entry is a caption, so index 0 does nothing. A picked name is only copied
            // into the field, and Add is still needed. Going back to the caption doesn't emit
            // activated, so this doesn't call itself.
            connect(todays_, &QComboBox::activated, this, [this](int index) {
                if (index > 0) aliasField_->setText(todays_->itemText(index));
                todays_->setCurrentIndex(0);
            });
            add->addWidget(todays_);
        }
        addAlias_ = new QPushButton(QStringLiteral("Add"), aliases_);
        connect(addAlias_, &QPushButton::clicked, this, &SceneEditor::addTypedAlias);
        add->addWidget(addAlias_);
        block->addLayout(add);
        column->addWidget(aliases_);
        showAliases();
    }

    problem_ = Kit::text(QString(), Fonts::system(12.5), Color::alert(), this);
    problem_->setWordWrap(true);
    problem_->hide();
    column->addWidget(problem_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    saveButton_ = new QPushButton(QStringLiteral("Save"), this);
    saveButton_->setDefault(true);
    // As in the save sheet: no Save, by click or Return, for a blank name.
    saveButton_->setEnabled(!SceneEditorRules::isBlankName(scene_.name));
    buttons->addWidget(cancelButton_);
    buttons->addWidget(saveButton_);
    column->addLayout(buttons);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveButton_, &QPushButton::clicked, this, [this] { save(); });
}

// Fills the picker for the current type and selects the scene's preset. An entry's index is the
// count just before it is added; if none matches, the first entry stays selected.
void SceneEditor::fillPresetPicker() {
    if (!preset_) return;
    preset_->clear();
    int current = 0;
    for (const SceneEditorRules::PresetPick& pick : SceneEditorRules::presetPicks(*store_, scene_.sceneType)) {
        // Two empty optionals compare equal, so an entry without an id has to be ruled out first.
        if (pick.presetID && pick.presetID == scene_.presetID) current = preset_->count();
        preset_->addItem(pick.title, pick.presetID ? QVariant(*pick.presetID) : QVariant());
    }
    preset_->setCurrentIndex(current);
}

// Brings the box, the slider and the percentage into line with scene_.haze. Both an unset haze and
// Off hide the level row, as neither has a level to show.
void SceneEditor::showHaze() {
    if (!haze_) return;
    haze_->setCurrentIndex(SceneEditorRules::hazeChoice(scene_.haze));
    const bool level = scene_.haze && !scene_.haze->isOff();
    hazeRow_->setVisible(level);
    if (level) {
        // The slider's handler would write the rounded value back into the scene: a level of 0.333
        // shows as 33 and would become 0.33 just by opening the sheet.
        const QSignalBlocker quiet(hazeLevel_);
        hazeLevel_->setValue(int(std::lround(*scene_.haze->level * 100)));
        hazePercent_->setText(SceneEditorRules::hazePercent(*scene_.haze->level));
    }
}

// Rebuilds the rows from scene_.links. This can run from the Remove button inside one of those
// rows, so the widgets are deleted later, while the layout items, which takeAt() hands over, are
// deleted right away.
void SceneEditor::showAliases() {
    if (!aliasRows_) return;
    while (QLayoutItem* item = aliasRows_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    for (const QString& link : scene_.links) {
        auto* row = new QWidget(aliases_);
        row->setObjectName(QStringLiteral("aliasRow"));
        row->setProperty("alias", link);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(Kit::text(link, Fonts::system(13), ScenesColor::text(), row), 1);
        auto* remove = new QToolButton(row);
        remove->setAutoRaise(true);
        remove->setIcon(QIcon(Icons::pixmap(QStringLiteral("minus.circle"), ScenesColor::secondary(), 32)));
        remove->setIconSize(QSize(16, 16));
        remove->setToolTip(QStringLiteral("Remove"));
        // The alias is captured by value, so it stays intact while removeAlias() changes the list
        // it came from.
        connect(remove, &QToolButton::clicked, this, [this, link] {
            SceneEditorRules::removeAlias(scene_.links, link);
            showAliases();
        });
        line->addWidget(remove);
        aliasRows_->addWidget(row);
    }
}

// Reads the copy and not the widgets, because removed rows can still exist until the event loop
// deletes them.
QStringList SceneEditor::aliasRows() const {
    QStringList out;
    for (const QString& link : scene_.links) out << link;
    return out;
}

// Needs aliasField_, which exists only with the alias block. The field is cleared whatever
// addAlias() did with the text.
void SceneEditor::addTypedAlias() {
    SceneEditorRules::addAlias(scene_.links, scene_.name, aliasField_->text());
    aliasField_->clear();
    showAliases();
}

// Returns true once the store has the scene. If checkedName() throws, the name goes back to the
// one the sheet opened with, in the copy and in the field, while the other edits are kept for
// another try.
bool SceneEditor::save() {
    try {
        scene_.name = SceneEditorRules::checkedName(scene_.name);
    } catch (const SceneNameRefused& refused) {
        problem_->setText(refused.sentence());
        problem_->show();
        scene_.name = savedName_;
        name_->setText(savedName_);
        return false;
    }
    store_->updateScene(scene_);
    accept();
    return true;
}

}  // namespace lumora
