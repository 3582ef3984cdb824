/*
 * Puts together the scenes panel: tabs, bars, one of three lists, the controller's card and the
 * tempo strip. Changes in the store schedule a refresh, which decides what is visible and rebuilds
 * just the list in front. Naming, editing and deleting each keep their pending state in an
 * optional and share one sheet, so opening one closes whichever was open. The panel's parts can be
 * swapped for other widgets; the typed pointers to the built-in ones are then cleared, and refresh
 * leaves the replacements' contents alone.
 */
#include "ui/scenes/ScenesPanel.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "engine/LightingEngine.h"
#include "model/show/SettingsStore.h"
#include "store/ShowStore.h"
#include "store/UndoRegistrar.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/WidgetKit.h"
#include "ui/scenes/TempoPanel.h"
#include "ui/scenes/ChangesBar.h"
#include "ui/scenes/model/ChangesBarModel.h"
#include "ui/scenes/CopiesBar.h"
#include "ui/scenes/FollowHold.h"
#include "ui/scenes/OrvaneCard.h"
#include "ui/scenes/PresetsList.h"
#include "ui/scenes/ServiceList.h"
#include "ui/scenes/OwnScenesList.h"
#include "ui/scenes/SceneEditor.h"
#include "ui/scenes/SceneMenuBuilder.h"
#include "ui/scenes/SceneRowView.h"
#include "ui/scenes/model/SceneDeletion.h"
#include "ui/scenes/model/SceneTexts.h"
#include "ui/scenes/model/ScenesColors.h"

namespace lumora {

namespace {

// A tab's title as a plain button: semibold and bright when open, regular and grey otherwise.
class PanelTabButton : public QAbstractButton {
public:
    PanelTabButton(const QString& title, QWidget* parent) : QAbstractButton(parent) {
        setText(title);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
    }
    // Measured in the semibold font even when the tab is closed, so the header doesn't shift as
    // the tabs change weight.
    QSize sizeHint() const override {
        const QFontMetrics m(Fonts::system(16.25, QFont::DemiBold));
        return {m.horizontalAdvance(text()) + 2, m.height() + 4};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(Fonts::system(16.25, isChecked() ? QFont::DemiBold : QFont::Normal));
        p.setPen(isChecked() ? ScenesColor::text() : ScenesColor::secondary());
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
};

// The tempo strip at the foot of the panel, reading the engine's last frame.
QWidget* scenesTempoPanel(ShowStore* store, QWidget* parent) {
    auto* tempo = new TempoPanel(parent);
    // Beats, tempo and source are read under one hold of the lock, so they belong together.
    tempo->setSource([store] {
        TempoPanel::State s;
        LightingEngine& engine = store->engine();
        // Copy the frame's tempo and let go at once: the frame waits on this lock.
        std::lock_guard hold(engine.lock);
        s.beats = engine.latest().beats;
        s.bpm = engine.latest().bpm;
        s.source = engine.latest().source;
        return s;
    });
    tempo->commitTempo = [store](double bpm) { store->engine().setTempo(bpm, BeatClock::Source::manual); };
    return tempo;
}

QWidget* scenesDivider(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, ScenesColor::line());
    line->setPalette(pal);
    return line;
}

}  // namespace

ScenesPanel::ScenesPanel(ShowStore* store, QWidget* parent)
    : QWidget(parent), store_(store), undo_(store ? store->history() : std::make_shared<UndoRegistrar>()) {
    // The store's time is the default clock; setClock can put another in its place.
    now_ = [store] { return Date::fromUnix(store->unixNow()); };
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ScenesColor::background());
    setPalette(pal);
    showingPresets_ = store_->settings().value(QString::fromLatin1(kShowsPresetsKey)).toBool();
    showingOtherServices_ = store_->settings().value(QString::fromLatin1(kShowsOtherServicesKey)).toBool();

    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 12, 12, 6);
    header->setSpacing(12);
    scenesTab_ = new PanelTabButton(QStringLiteral("Scenes"), this);
    presetsTab_ = new PanelTabButton(QStringLiteral("Presets"), this);
    auto* plus = new QToolButton(this);
    plus->setAutoRaise(true);
    plus->setIcon(QIcon(Icons::pixmap(QStringLiteral("plus"), ScenesColor::text(), 32)));
    plus->setIconSize(QSize(16, 16));
    plus_ = plus;
    header->addWidget(scenesTab_);
    header->addWidget(presetsTab_);
    header->addStretch(1);
    header->addWidget(plus_);
    column_->addLayout(header);
    connect(scenesTab_, &QAbstractButton::clicked, this, [this] { setShowingPresets(false); });
    connect(presetsTab_, &QAbstractButton::clicked, this, [this] { setShowingPresets(true); });
    // What the button saves depends on the tab open at the moment of the click, not on the one
    // open when it was connected.
    connect(plus_, &QAbstractButton::clicked, this, [this] {
        if (showingPresets_) savePresetAs(SceneTexts::newPresetSuggestion(*store_), std::nullopt);
        else saveAs(SceneTexts::newSceneSuggestion(*store_), std::nullopt);
    });

    changesFrame_ = new QWidget(this);
    auto* changesPad = new QVBoxLayout(changesFrame_);
    changesPad->setContentsMargins(12, 0, 12, 8);
    changes_ = new ChangesBar(
        store_, [this](const QString& n, const std::optional<QUuid>& p) { saveAs(n, p); },
        [this](const QString& n, const std::optional<QUuid>& p) { savePresetAs(n, p); }, changesFrame_);
    changesPad->addWidget(changes_);
    column_->addWidget(changesFrame_);

    lists_ = new QStackedWidget(this);
    OwnScenesList::Hooks hooks;
    // The list hands over an id, and the scene is looked up at the click; one that has gone by
    // then is passed over.
    hooks.recall = [this](const QUuid& id) {
        if (const VazarIcene* s = store_->scene(id)) recall(*s, false);
    };
    hooks.menu = [this](const QUuid& id, const QPoint& at) { showSceneMenu(id, at); };
    hooks.toggleFold = [this](const QString& id) { toggleFold(id); };
    ownPage_ = new QWidget(lists_);
    auto* ownColumn = new QVBoxLayout(ownPage_);
    ownColumn->setContentsMargins(0, 0, 0, 0);
    ownColumn->setSpacing(0);
    own_ = new OwnScenesList(store_, std::move(hooks), ownPage_);
    ownColumn->addWidget(own_, 1);
    // This wraps now_ instead of copying it, so a clock set later through setClock also reaches
    // the footer, the service list and the copies bar.
    const Clock clock = [this] { return now_(); };
    ownFooter_ = new OwnScenesFooter(store_, clock, ownPage_);
    ownColumn->addWidget(ownFooter_);
    lists_->addWidget(ownPage_);
    presets_ = new PresetsList(
        store_, [this](const QString& n, const std::optional<QUuid>& p) { savePresetAs(n, p); }, lists_);
    presetsList_ = presets_;
    lists_->addWidget(presetsList_);
    column_->addWidget(lists_, 1);

    cardFrame_ = new QWidget(this);
    auto* cardColumn = new QVBoxLayout(cardFrame_);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(0);
    cardColumn->addWidget(scenesDivider(cardFrame_));
    cardSlot_ = new QVBoxLayout;
    cardSlot_->setContentsMargins(12, 10, 12, 10);
    cardColumn->addLayout(cardSlot_);
    cardFrame_->hide();
    column_->addWidget(cardFrame_);
    column_->addWidget(scenesDivider(this));
    tempoSlot_ = new QVBoxLayout;
    tempoSlot_->setContentsMargins(12, 12, 12, 12);
    column_->addLayout(tempoSlot_);
    tempoSlot_->addWidget(scenesTempoPanel(store_, this));

    service_ = new ServiceList(this, clock, lists_);
    serviceList_ = service_;
    lists_->addWidget(serviceList_);
    card_ = new OrvaneCard(store_, cardFrame_);
    cardSlot_->addWidget(card_);
    copies_ = new CopiesBar(store_, clock, this);
    copies_->setUndo(undo_);
    copiesSlot_ = copies_;
    // One place after the changes bar, which puts the copies bar above the lists although it is
    // made last.
    column_->insertWidget(column_->indexOf(changesFrame_) + 1, copies_);

    // Any field of the store counts, since the rows, bars and card draw on many of them.
    connect(store_, &ShowStore::fieldChanged, this, [this](ShowStore::Field) { scheduleRefresh(); });
    refresh();
}

ScenesPanel::~ScenesPanel() = default;

// Gathers a burst of changes into one refresh: three field changes in a row find the flag set
// after the first, so a single timer runs once control is back in the event loop.
void ScenesPanel::scheduleRefresh() {
    if (refreshPending_) return;
    refreshPending_ = true;
    QTimer::singleShot(0, this, [this] {
        // A direct refresh in the meantime has cleared the flag, and the timer then has nothing
        // left to do.
        if (refreshPending_) refresh();
    });
}

void ScenesPanel::refresh() {
    // Cleared before the work, so a change that arrives during the rebuild can schedule another
    // refresh.
    refreshPending_ = false;
    const bool locked = store_->locked();
    scenesTab_->setChecked(!showingPresets_);
    presetsTab_->setChecked(showingPresets_);
    scenesTab_->update();
    presetsTab_->update();
    plus_->setVisible(!locked);
    plus_->setToolTip(showingPresets_ ? QStringLiteral("Save what's on stage as a new preset")
                                      : SceneTexts::newSceneTooltip(*store_));
    const bool changed = !locked && ChangesBarModel::shown(*store_);
    if (changed) changes_->refresh();
    changesFrame_->setVisible(changed);
    if (copiesSlot_)
        copiesSlot_->setVisible(!locked && !showingPresets_ && store_->hasOrvaneList() &&
                                (store_->show().mirrorCopies || store_->copiesCleared()));
    // isVisibleTo asks whether the bar would show if the panel did, so it is also rebuilt while
    // the panel itself is still hidden. A bar put in by setCopiesBar is shown and hidden, but not
    // rebuilt.
    if (copiesSlot_ && copiesSlot_ == copies_ && copies_->isVisibleTo(this)) copies_->rebuild();
    // The hidden lists stay as they were and are rebuilt when a refresh brings them to the front.
    // The comparisons below match the built-in lists only.
    QWidget* list = currentList();
    lists_->setCurrentWidget(list);
    if (list == ownPage_) {
        own_->rebuild(folded_, locked);
        ownFooter_->rebuild(locked);
    } else if (list == service_) {
        service_->rebuild(locked);
    } else if (list == presets_) {
        presets_->rebuild(locked);
    }
    // The card needs something to report, a last cue or an Orvane list; without either its frame
    // goes too, divider included.
    const bool card = cardSlot_->count() > 0 && (store_->lastCue() || store_->orvaneList());
    cardFrame_->setVisible(card);
    if (card && card_ && cardSlot_->indexOf(card_) >= 0) card_->rebuild(locked);
}

// Presets come first, whatever the store holds. With the Scenes tab open, the service list is used
// when there is an Orvane list, and the own scenes otherwise.
QWidget* ScenesPanel::currentList() const {
    if (showingPresets_) return presetsList_;
    if (serviceList_ && store_->hasOrvaneList()) return serviceList_;
    return ownPage_;
}

// An empty clock is ignored, because now_ is called without a check.
void ScenesPanel::setClock(Clock now) {
    if (now) now_ = std::move(now);
    scheduleRefresh();
}

void ScenesPanel::showMenu(const std::vector<MenuEntry>& entries, const QPoint& global) {
    // popup returns at once, so the menu has to outlive this call; it deletes itself when it
    // closes.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    fillSceneMenu(menu, entries);
    menu->popup(global);
}

void ScenesPanel::setShowingPresets(bool on) {
    showingPresets_ = on;
    store_->settings().setValue(QString::fromLatin1(kShowsPresetsKey), on);
    refresh();
}

// The refresh is scheduled, not run here: the click comes from a header inside the list, and its
// handler should return before that list is rebuilt.
void ScenesPanel::setShowingOtherServices(bool on) {
    showingOtherServices_ = on;
    store_->settings().setValue(QString::fromLatin1(kShowsOtherServicesKey), on);
    scheduleRefresh();
}

void ScenesPanel::toggleFold(const QString& id) {
    // The set holds what is folded, so an unknown id counts as open. The first toggle finds
    // nothing to erase and inserts the id; the second erases it. Folds are not written to the
    // settings.
    if (!folded_.erase(id)) folded_.insert(id);
    scheduleRefresh();
}

// The open group is expanded even when its id is in the folded set, and the set stays untouched,
// so the fold returns once another group is open.
bool ScenesPanel::isExpanded(const QString& id, const std::optional<QString>& openGroup) const {
    if (openGroup && *openGroup == id) return true;
    return !folded_.contains(id);
}

// Instantly means a fade of 0 seconds passed along; otherwise no fade is given and the choice is
// left to the store.
void ScenesPanel::recall(const VazarIcene& scene, bool instantly) {
    store_->takeScene(scene.id, instantly ? std::optional<double>(0) : std::nullopt);
}

// Only puts up the name sheet. The store is called from the request's done, after a name has been
// confirmed.
void ScenesPanel::saveAs(const QString& suggestion, const std::optional<QUuid>& parent) {
    const SceneTexts::NameTexts texts = SceneTexts::newSceneTexts(*store_, parent);
    NameRequest request;
    request.title = texts.title;
    request.name = suggestion;
    request.action = QStringLiteral("Save");
    request.message = texts.message;
    request.done = [this, parent](const QString& name) { store_->saveLiveAsScene(name, {}, parent); };
    naming_ = std::move(request);
    presentNameSheet();
}

void ScenesPanel::savePresetAs(const QString& suggestion, const std::optional<QUuid>& parent) {
    const SceneTexts::NameTexts texts = SceneTexts::newPresetTexts(*store_, parent);
    NameRequest request;
    request.title = texts.title;
    request.name = suggestion;
    request.action = QStringLiteral("Save");
    request.message = texts.message;
    request.done = [this, parent](const QString& name) {
        store_->newPresetFromLive(name, parent);
        // Opens the Presets tab, so the new preset is in view even when it was saved from the
        // Scenes tab.
        setShowingPresets(true);
    };
    naming_ = std::move(request);
    presentNameSheet();
}

void ScenesPanel::confirmNaming(const QString& name) {
    if (!naming_) return;
    // Taken out of naming_ before the reset, which would otherwise destroy the callback still to
    // be run. The sheet is closed before that callback, and a name that can't be confirmed closes
    // it without saving.
    const NameRequest request = std::move(*naming_);
    naming_.reset();
    closeSheet();
    const std::optional<QString> confirmed = NameSheetRules::confirmable(name);
    if (confirmed && request.done) request.done(*confirmed);
    scheduleRefresh();
}

void ScenesPanel::cancelNaming() {
    naming_.reset();
    closeSheet();
}

// Setting a scene opens the editor on it; setting nothing closes the open sheet.
void ScenesPanel::setEditing(std::optional<VazarIcene> scene) {
    editing_ = std::move(scene);
    if (editing_) presentEditor();
    else closeSheet();
}

void ScenesPanel::setDeleting(std::optional<VazarIcene> scene) {
    deleting_ = std::move(scene);
    if (deleting_) presentDeleteConfirmation();
    else closeSheet();
}

void ScenesPanel::deleteScene(const QUuid& id) { deleteSceneWithUndo(*store_, id, undo_); }

void ScenesPanel::confirmDelete() {
    // The id is passed by reference out of deleting_, so the deletion must come before the reset.
    if (deleting_) deleteScene(deleting_->id);
    deleting_.reset();
    closeSheet();
}

void ScenesPanel::cancelDelete() {
    deleting_.reset();
    closeSheet();
}

// An empty registrar is ignored. The copies bar gets the same one as the panel, so both record
// into one history.
void ScenesPanel::setUndo(std::shared_ptr<UndoRegistrar> undo) {
    if (undo) undo_ = std::move(undo);
    if (copies_) copies_->setUndo(undo_);
}

// The callbacks hold this panel, so the actions must not be used after it is gone.
ScenePanelActions ScenesPanel::actions() {
    ScenePanelActions a;
    a.recall = [this](const VazarIcene& s, bool instantly) { recall(s, instantly); };
    a.saveAs = [this](const QString& n, const std::optional<QUuid>& p) { saveAs(n, p); };
    a.edit = [this](const VazarIcene& s) { setEditing(s); };
    a.askDelete = [this](const VazarIcene& s) { setDeleting(s); };
    a.deleteNow = [this](const QUuid& id) { deleteScene(id); };
    return a;
}

std::vector<MenuEntry> ScenesPanel::sceneMenu(const VazarIcene& scene) {
    return SceneMenus::sceneMenu(*store_, scene, actions());
}

// A locked row gets a tooltip and no callbacks, so clicks and menu requests do nothing. An
// unlocked one keeps the id, not the scene, because the store may have dropped or changed it by
// the time of the click.
QWidget* ScenesPanel::sceneRow(const VazarIcene& scene, bool locked, const std::optional<QString>& part,
                               QWidget* parent) {
    auto* row = new SceneRowView(*store_, scene, sceneRowFlags(*store_, scene, part), parent);
    if (locked) {
        row->setToolTip(SceneTexts::lockedRowTooltip);
        return row;
    }
    const QUuid id = scene.id;
    row->clicked = [this, id] {
        if (const VazarIcene* s = store_->scene(id)) recall(*s, false);
    };
    row->menuRequested = [this, id](const QPoint& at) { showSceneMenu(id, at); };
    return row;
}

void ScenesPanel::showSceneMenu(const QUuid& id, const QPoint& global) {
    const VazarIcene* scene = store_->scene(id);
    if (!scene) return;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    fillSceneMenu(menu, sceneMenu(*scene));
    menu->popup(global);
}

// The order matters: closing a dialog makes it report a rejection, which would come back here as a
// cancel. So the pointer is cleared and the signals to the panel cut first. deleteLater is used
// because the call may come from one of the sheet's own signals.
void ScenesPanel::closeSheet() {
    if (!sheet_) return;
    QWidget* sheet = sheet_;
    sheet_ = nullptr;
    sheet->disconnect(this);
    sheet->close();
    sheet->deleteLater();
}

void ScenesPanel::presentNameSheet() {
    closeSheet();
    // Works on a copy. naming_ must be set, and keeps the original done, which confirmNaming runs;
    // the id ties this sheet to its request, so an answer to an older one is ignored.
    NameRequest request = *naming_;
    const QUuid id = request.id;
    // The sheet hands the name back to the panel, which saves through the request.
    request.done = [this, id](const QString& name) {
        if (naming_ && naming_->id == id) confirmNaming(name);
    };
    auto* sheet = new NameSheet(std::move(request), this);
    sheet_ = sheet;
    connect(sheet, &QDialog::rejected, this, [this, id] {
        if (naming_ && naming_->id == id) cancelNaming();
    });
    sheet->open();
}

void ScenesPanel::presentDeleteConfirmation() {
    closeSheet();
    const SceneTexts::DeleteQuestion q =
        SceneTexts::deleteQuestion(*deleting_, int(store_->subScenes(deleting_->id).size()));
    auto* box = new QMessageBox(QMessageBox::Warning, q.title, q.message, QMessageBox::NoButton, this);
    // Plain text, so a name with characters such as < is shown as typed and not read as markup.
    box->setTextFormat(Qt::PlainText);
    QPushButton* del = box->addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // Cancel is the default, so pressing Return straight away deletes nothing.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    sheet_ = box;
    connect(box, &QMessageBox::buttonClicked, this, [this, del](QAbstractButton* b) {
        if (b == del) confirmDelete();
        else cancelDelete();
    });
    // For a box dismissed without a button; once a button has been handled, deleting_ is empty and
    // this does nothing.
    connect(box, &QDialog::rejected, this, [this] { if (deleting_) cancelDelete(); });
    box->open();
}

void ScenesPanel::presentEditor() {
    closeSheet();
    auto* editor = new SceneEditor(store_, *editing_, this);
    sheet_ = editor;
    // finished covers both saving and cancelling; the editor has dealt with the store itself, so
    // only the pending state and the sheet are left to clear.
    connect(editor, &QDialog::finished, this, [this] {
        editing_.reset();
        closeSheet();
    });
    editor->open();
}

void ScenesPanel::setCopiesBar(QWidget* bar) {
    // Cleared before the delete, since setUndo and refresh still look at copies_ afterwards.
    // Passing null leaves the panel without a copies bar.
    if (copiesSlot_ == copies_) copies_ = nullptr;
    delete copiesSlot_;
    copiesSlot_ = bar;
    if (bar) column_->insertWidget(column_->indexOf(changesFrame_) + 1, bar);
    scheduleRefresh();
}

// With null there is no service list, and currentList falls back to the own scenes even when the
// store has an Orvane list.
void ScenesPanel::setServiceList(QWidget* list) {
    if (serviceList_) {
        if (serviceList_ == service_) service_ = nullptr;
        lists_->removeWidget(serviceList_);
        delete serviceList_;
    }
    serviceList_ = list;
    if (list) lists_->addWidget(list);
    scheduleRefresh();
}

void ScenesPanel::setControllerCard(QWidget* card) {
    // takeAt hands over the layout item but not its widget, so each is deleted on its own.
    while (QLayoutItem* item = cardSlot_->takeAt(0)) {
        if (item->widget() == card_) card_ = nullptr;
        delete item->widget();
        delete item;
    }
    if (card) cardSlot_->addWidget(card);
    scheduleRefresh();
}

void ScenesPanel::setPresetsList(QWidget* list) {
    // Null is refused here, unlike in the other setters, because currentList returns this widget
    // unchecked when the Presets tab is open.
    if (!list) return;
    if (presetsList_ == presets_) presets_ = nullptr;
    lists_->removeWidget(presetsList_);
    delete presetsList_;
    presetsList_ = list;
    lists_->addWidget(list);
    scheduleRefresh();
}

// No refresh is needed: refresh doesn't touch the tempo strip.
void ScenesPanel::setTempoPanel(QWidget* tempo) {
    while (QLayoutItem* item = tempoSlot_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (tempo) tempoSlot_->addWidget(tempo);
}

}  // namespace lumora
