/*
 * Assembles the main window's widgets and routes requests between them, the shared MainViewState,
 * the store and the secondary windows. The constructor builds the children first, then connects
 * the signals, then applies the lock state. Sheets and the patch window open in answer to store
 * fields or state changes, and closing them clears the request behind them. Dropped files join a
 * queue that handleDrops works through one file at a time, pausing for media and chart imports.
 * Without a store the view still stands, with blank side areas and its store-based actions refused
 * or skipped.
 */
#include "ui/main/MainView.h"

#include <algorithm>

#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <QVBoxLayout>

#include "fixtures/FixtureLibrary.h"
#include "fixtures/import/ImportError.h"
#include "keys/KeyMonitor.h"
#include "model/show/SettingsStore.h"
#include "keys/KeyShortcutStore.h"
#include "keys/LumoraShortcut.h"
#include "keys/StoreShortcuts.h"
#include "model/rig/FixtureProfile.h"
#include "store/ShowStore.h"
#include "store/UndoRegistrar.h"
#include "ui/inspector/DisabledPill.h"
#include "ui/inspector/InspectorView.h"
#include "ui/stage/AimKey.h"
#include "ui/stage/Banners.h"
#include "ui/kit/Palette.h"
#include "ui/media/BackdropPaletteSheet.h"
#include "ui/media/LookChangeBanner.h"
#include "ui/stage/LineUpSheet.h"
#include "ui/stage/StageArea.h"
#include "ui/main/ScreensPill.h"
#include "ui/main/TopBar.h"
#include "ui/paste/HazePanel.h"
#include "ui/paste/HousePanel.h"
#include "ui/paste/LookEditCommands.h"
#include "ui/paste/LookNoticeBanner.h"
#include "ui/paste/PasteLookSheet.h"
#include "ui/scenes/ScenesPanel.h"
#include "ui/patch/PatchWindow.h"
#include "ui/chart/ChartImportView.h"

namespace lumora {

namespace {

QWidget* divider(QWidget* parent, bool vertical) {
    auto* line = new QWidget(parent);
    if (vertical)
        line->setFixedWidth(1);
    else
        line->setFixedHeight(1);
    // A plain child widget does not paint its palette's Window colour unless it fills its
    // background, so the line needs both this flag and the palette below.
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, Color::hairline());
    line->setPalette(pal);
    return line;
}

// An area of a later part of the console, at its size, empty until that part is given.
QWidget* emptyArea(QWidget* parent, int width, const QColor& color) {
    auto* area = new QWidget(parent);
    area->setFixedWidth(width);
    area->setAutoFillBackground(true);
    QPalette pal = area->palette();
    pal.setColor(QPalette::Window, color);
    area->setPalette(pal);
    return area;
}

}  // namespace

// The order of the steps matters: lookUndo must be set before the scenes panel, stage and
// inspector are handed it, and the stage must exist before its stack is asked for the look
// banners.
MainView::MainView(const WindowEnvironment& environment, bool editingLayout, QWidget* parent)
    : QWidget(parent), env(environment), state_(new MainViewState(this)), keyMonitor(std::make_unique<KeyMonitor>()),
      aimKey_(new AimKey(this)) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Color::appBackground());
    setPalette(pal);
    setAcceptDrops(true);
    // Set before editingLayoutChanged is connected to anything here, which is why the inspector is
    // also given the starting value directly when it is built.
    state_->setEditingLayout(editingLayout);
    if (env.store)
        state_->setAimKeyToggles(env.store->settings().value(QStringLiteral("aimKeyToggles")).toBool());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    topBar_ = new TopBar(env, this);
    column->addWidget(topBar_);
    column->addWidget(divider(this, false));
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    // The show's one history: the inspector's look edits, the stage's gestures, the scenes panel's
    // deletes, and what the other windows edit.
    lookUndo = env.store ? env.store->history() : std::make_shared<UndoRegistrar>();
    // Without a store a blank area of the same fixed width holds the place, so the stage keeps its
    // size and scenes_ is not null.
    if (env.store) {
        auto* panel = new ScenesPanel(env.store, this);
        panel->setFixedWidth(kScenesWidth);
        panel->setUndo(lookUndo);
        scenes_ = panel;
    } else {
        scenes_ = emptyArea(this, kScenesWidth, Color::panel());
    }
    stage_ = new StageArea(env, state_, this);
    stage_->setUndo(lookUndo);
    // Kept as a member, unlike the other dividers, because refresh hides it together with the
    // inspector.
    inspectorLine_ = divider(this, true);
    if (env.store) {
        auto* inspector = new InspectorView(*env.store, env.keys, lookUndo, this);
        inspector->setFixedWidth(kInspectorWidth);
        inspector->setEditingLayout(editingLayout);
        // The inspector is the connection's receiver, so Qt drops the connection when it is
        // destroyed and the captured pointer is not used afterwards.
        connect(state_, &MainViewState::editingLayoutChanged, inspector, [inspector](bool on) { inspector->setEditingLayout(on); });
        inspector->setCameraMode(state_->cameraMode());
        connect(state_, &MainViewState::changed, inspector, [this, inspector] { inspector->setCameraMode(state_->cameraMode()); });
        inspector->setLineUp([this](const QUuid& id) { openLineUpSheet(this, *env.store, id); });
        inspector->setScreensLink(env.screens);
        inspector_ = inspector;
    } else {
        inspector_ = emptyArea(this, kInspectorWidth, Color::panel());
    }
    row->addWidget(scenes_);
    row->addWidget(divider(this, true));
    // The stage is the one stretching column. In a window 1200 wide it gets 1200 - 300 - 340 - 2
    // for the two dividers = 558; with the inspector and its divider hidden by the lock it gets
    // 1200 - 300 - 1 = 899.
    row->addWidget(stage_, 1);
    row->addWidget(inspectorLine_);
    row->addWidget(inspector_);
    column->addLayout(row, 1);

    // Not added to any layout, so that the banners float over the columns; placeBanners has to
    // give it its size and position.
    banners_ = new QWidget(this);
    auto* stack = new QVBoxLayout(banners_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    pairing_ = new PairingBanner(env, banners_);
    learn_ = new MidiLearnBanner(env, banners_);
    stack->addWidget(pairing_, 0, Qt::AlignHCenter);
    stack->addWidget(learn_, 0, Qt::AlignHCenter);
    // The look's banners stand in the stage's own banner stack, under Blind's.
    changes_ = stage_->stack()->lookChangeBanner();
    notice_ = stage_->stack()->lookNotice();
    if (env.screens) {
        // The general settings opener is the fallback; where a single tab can be opened, the pill
        // goes straight to the Screens tab instead.
        std::function<void()> openScreens = env.openSettings;
        if (env.openSettingsTab) openScreens = [open = env.openSettingsTab] { open(QStringLiteral("Screens")); };
        topBar_->setHostedView(TopBarTexts::Item::screens, new ScreensPill(env.screens, env.store, openScreens, topBar_));
    }
    if (env.store) {
        topBar_->setHostedView(TopBarTexts::Item::house, new HouseButton(*env.store, topBar_));
        topBar_->setHostedView(TopBarTexts::Item::haze, new HazeButton(*env.store, topBar_));
    }
    banners_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    if (env.store) {
        disabledPill_ = new DisabledPill(*env.store, this);
        // A change of the show can disable or enable fixtures, which alters both whether the pill
        // is shown and its size. Entering or leaving Edit Layout and placeBanners lead to the same
        // method.
        connect(env.store, &ShowStore::fieldChanged, disabledPill_, [this](ShowStore::Field f) {
            if (f == ShowStore::Field::show) placeDisabledPill();
        });
        connect(state_, &MainViewState::editingLayoutChanged, disabledPill_, [this] { placeDisabledPill(); });
    }

    connect(topBar_, &TopBar::monitorToggled, state_, &MainViewState::setShowMonitor);
    // The button only sets the flag in the state. The state's changed signal then reaches
    // openPatchWhenAsked, so a request from elsewhere, such as a saved import, takes the same
    // path.
    connect(topBar_, &TopBar::patchRequested, this, [this] { state_->setShowPatch(true); });
    connect(state_, &MainViewState::changed, this, [this] { topBar_->setShowMonitor(state_->showMonitor()); });
    connect(state_, &MainViewState::changed, this, [this] { openPatchWhenAsked(); });
    // The truss picked in the store belongs to layout editing, so it is dropped on leaving that
    // mode, including when locking ends it.
    connect(state_, &MainViewState::editingLayoutChanged, this, [this](bool on) {
        if (!on && env.store) env.store->setPickedTruss(std::nullopt);
    });
    // Seeded before the first refresh, so a store that is already locked does not count as having
    // just been locked.
    wasLocked = env.store && env.store->locked();
    if (env.store) {
        connect(env.store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
            if (f == ShowStore::Field::locked) refresh();
            if (f == ShowStore::Field::pasteRequest) presentPasteSheet();
            if (f == ShowStore::Field::paletteRequest) presentPaletteSheet();
        });
        // Keeps the state's copy of the setting current. The toggles function below reads the
        // setting itself at each call and needs no update.
        connect(&env.store->settings(), &SettingsStore::changed, this, [this](const QString& key) {
            if (key == QLatin1String("aimKeyToggles"))
                state_->setAimKeyToggles(env.store->settings().value(key).toBool());
        });
    }
    connect(aimKey_, &AimKey::heldChanged, state_, &MainViewState::setAimKeyHeld);
    aimKey_->toggles = [this] {
        return env.store && env.store->settings().value(QStringLiteral("aimKeyToggles")).toBool();
    };
    presentProblem = [this](const QString& title, const QString& message) {
        QMessageBox box(QMessageBox::Warning, title, message, QMessageBox::Ok, this);
        // Titles and messages can carry file names and error text; plain text keeps Qt from
        // reading markup in them.
        box.setTextFormat(Qt::PlainText);
        box.exec();
        dropProblem_.reset();
    };
    // The view is the timer's context object, so a task still waiting when the view is destroyed
    // is not run.
    later = [this](int milliseconds, std::function<void()> task) { QTimer::singleShot(milliseconds, this, std::move(task)); };
    refresh();
    // Picks up a palette request already in the store, for which no fieldChanged will arrive now.
    presentPaletteSheet();
}

// Defined here because the header only forward-declares KeyMonitor, and unique_ptr needs the
// complete type to delete it.
MainView::~MainView() = default;

// Compares the lock with its last known value, so that Edit Layout ends on the change to locked
// and not on each call made while locked.
void MainView::refresh() {
    const bool locked = env.store && env.store->locked();
    // Locking ends Edit Layout; unlocking does not bring it back.
    if (locked && !wasLocked) state_->setEditingLayout(false);
    wasLocked = locked;
    inspectorLine_->setVisible(!locked);
    inspector_->setVisible(!locked);
}

PasteLookSheet* MainView::pasteSheet() const { return pasteSheet_.data(); }

// A repeated signal for the request whose sheet is already up does nothing; a request with a new
// id replaces the sheet.
void MainView::presentPasteSheet() {
    if (!env.store) return;
    const std::optional<PasteRequest>& request = env.store->pasteRequest();
    if (!request || (pasteSheet_ && pasteSheet_->request().id == request->id)) return;
    // Closing the old sheet runs its finished handler, which clears the pointer. The store already
    // holds the newer request by then, so the handler's id check leaves that request alone.
    if (pasteSheet_) pasteSheet_->close();
    pasteSheet_ = new PasteLookSheet(*env.store, *request, this);
    pasteSheet_->setAttribute(Qt::WA_DeleteOnClose);
    const QUuid id = request->id;
    // The pointer is cleared here because deletion on close is deferred: until the event loop gets
    // to it, the QPointer would still show the closed sheet as present.
    connect(pasteSheet_, &QDialog::finished, this, [this, id] {
        pasteSheet_ = nullptr;
        // One sheet per request: the request ends when its sheet closes.
        if (env.store && env.store->pasteRequest() && env.store->pasteRequest()->id == id) env.store->setPasteRequest(std::nullopt);
    });
    pasteSheet_->open();
    pasteSheet_->setFocus();
}

BackdropPaletteSheet* MainView::paletteSheet() const { return paletteSheet_.data(); }

// Works like presentPasteSheet, with one difference: an empty request closes the sheet that is up.
void MainView::presentPaletteSheet() {
    if (!env.store) return;
    const std::optional<PaletteRequest>& request = env.store->paletteRequest();
    if (!request) {
        // The request was withdrawn: its sheet goes with it.
        if (paletteSheet_) paletteSheet_->close();
        return;
    }
    if (paletteSheet_ && paletteSheet_->request().id == request->id) return;
    if (paletteSheet_) paletteSheet_->close();
    paletteSheet_ = new BackdropPaletteSheet(*env.store, *request, this);
    paletteSheet_->setAttribute(Qt::WA_DeleteOnClose);
    // The id is copied because request refers to the store's own value, which may hold a newer
    // request, or none, by the time the sheet finishes.
    const QUuid id = request->id;
    connect(paletteSheet_, &QDialog::finished, this, [this, id] {
        paletteSheet_ = nullptr;
        // The request ends when its sheet closes, coloured or not.
        if (env.store && env.store->paletteRequest() && env.store->paletteRequest()->id == id)
            env.store->setPaletteRequest(std::nullopt);
    });
    paletteSheet_->open();
}

void MainView::placeBanners() {
    banners_->adjustSize();
    const QSize s = banners_->sizeHint();
    // Centred across, at a fixed 54 down: in a view 1200 wide, a stack 400 wide starts at x =
    // (1200 - 400) / 2 = 400.
    banners_->setGeometry((width() - s.width()) / 2, 54, s.width(), s.height());
    banners_->raise();
    placeDisabledPill();
}

void MainView::placeDisabledPill() {
    // The pill is created only with a store, so getting past this check also means env.store can
    // be used below.
    if (!disabledPill_) return;
    // Only while the layout is edited, and only with something disabled (the pill hides itself then).
    const bool shown = state_->editingLayout() && !env.store->disabledFixtures().empty();
    disabledPill_->setVisible(shown);
    if (!shown) return;
    disabledPill_->adjustSize();
    // The pill is a child of this view, not of the stack, so the stack's corner is first mapped
    // into this view's coordinates. The offset is 10 less the ring's room: a room of 4 would put
    // the widget 6 in from that corner.
    const QPoint corner = stage_->stack()->mapTo(this, QPoint(0, 0));
    disabledPill_->move(corner + QPoint(10 - QuietButton::kRingRoom, 10 - QuietButton::kRingRoom));
    disabledPill_->raise();
}

void MainView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    placeBanners();
}

void MainView::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    placeBanners();
    // Left alone, the window's first control would take the keyboard: the output switch, where one
    // Space would pause the DMX.
    if (!focusGiven) {
        // Set once and not reset on hiding, so showing the window again does not take the focus
        // from the control that had it.
        focusGiven = true;
        stage_->stack()->setFocus(Qt::ActiveWindowFocusReason);
    }
    aimKey_->onTap = [this] { aimTap(); };
    aimKey_->start();
    if (env.keys)
        keyMonitor->start(env.keys, [this](const QString& id) { return handleShortcut(id); });
}

// Pairs with showEvent: the aim key and the shortcut monitor run only between a show and the next
// hide.
void MainView::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    aimKey_->stop();
    keyMonitor->stop();
}

void MainView::aimTap() {
    if (state_->editingLayout() || (env.store && env.store->locked())) return;
    // From any tool other than Aim the tap goes to Aim; from Aim it goes to Select, not back to
    // the tool used before.
    state_->setTool(state_->tool() == StageTool::aim ? StageTool::select : StageTool::aim);
}

bool MainView::handleShortcut(const QString& actionID) {
    // Letting go of the aim key after a shortcut is not a tap.
    if (aimKey_->held()) aimKey_->setInterrupted(true);
    const std::optional<LumoraShortcut> action = lumoraShortcutFromRaw(actionID);
    if (!action || !env.store) return false;
    ShowStore& store = *env.store;
    // Refuses these five while locked, before any of them acts. Other actions pass through, paste
    // again among them, and are left to the code they reach.
    switch (*action) {
    case LumoraShortcut::busking:
    case LumoraShortcut::pasteAttribute:
    case LumoraShortcut::find:
    case LumoraShortcut::libraryDrawer:
    case LumoraShortcut::editLayout:
        if (store.locked()) return false;
        break;
    default: break;
    }
    switch (*action) {
    case LumoraShortcut::busking:
        if (env.openWindow) env.openWindow(QStringLiteral("busking"));
        return true;
    case LumoraShortcut::editLayout:
        state_->setEditingLayout(!state_->editingLayout());
        return true;
    case LumoraShortcut::pasteAttribute:
    case LumoraShortcut::pasteAgain: {
        const bool plain = env.keys && store_shortcuts::isPasteAgainKey(nullptr, *env.keys);
        return LookEdit::pasteFromKeyboard(store, actionID, LookEdit::stageHasKeyboard(this), plain);
    }
    // Find and the library drawer have no case of their own here, so once past the lock check they
    // end up in the store with the remaining actions.
    default: {
        const bool used = store.performShortcut(actionID);
        stage_->refresh();  // the drawer is not observed
        return used;
    }
    }
}

// Qt sends the drop only if the drag was accepted here. The lock is checked again in
// importDroppedFiles, since it may change while the drag is under way.
void MainView::dragEnterEvent(QDragEnterEvent* e) {
    if (e->mimeData()->hasUrls() && !(env.store && env.store->locked())) e->acceptProposedAction();
}

void MainView::dropEvent(QDropEvent* e) {
    if (!importDroppedFiles(DropRouting::droppedFiles(*e->mimeData()))) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
}

// Stores the problem without showing it. The text replaces any earlier one, and the flag goes on
// the front drop, the one being worked on; handleDrops presents the text when that drop's paths
// run out.
void MainView::reportProblem(const QString& path, const QString& reason) {
    dropProblem_ = DropRouting::problem(path, reason);
    if (!drops_.empty()) drops_.front().problem = true;
}

bool MainView::importDroppedFiles(const QStringList& paths) {
    if (!env.store || env.store->locked()) return false;
    // Taken at once; the files are read after the drop has been answered, one drop after another.
    drops_.push_back(PendingDrop{paths});
    // Returning true means the files were taken, not that they were read. The zero timer runs
    // handleDrops from the event loop, after dropEvent has returned.
    QTimer::singleShot(0, this, [this] { handleDrops(); });
    return true;
}

// Runs until the queue is empty or a file needs asynchronous work. In that case it returns with
// dropsBusy_ still true, which turns other calls away, and the import's callback clears the flag
// and calls it again. Each new asynchronous branch must do both, or the queue stops.
void MainView::handleDrops() {
    if (dropsBusy_ || !env.store) return;
    dropsBusy_ = true;
    while (!drops_.empty()) {
        PendingDrop& drop = drops_.front();
        if (drop.next >= drop.paths.size()) {
            const bool problem = drop.problem;
            // Removed before the alert, because the default alert runs its own event loop. Drops
            // made meanwhile join the back of the queue, their handleDrops call returns on
            // dropsBusy_, and this loop takes them up afterwards.
            drops_.pop_front();
            // Only the last problem of a drop is shown; any dismissal clears it.
            if (problem && dropProblem_ && presentProblem) presentProblem(QStringLiteral("Couldn't read that file"), *dropProblem_);
            continue;
        }
        // Advanced before the file is handled, so a callback resumes at the following one. With a
        // chart and a fixture file dropped, next is 1 while the chart is read, 2 after the fixture
        // file, and 2 >= 2 then ends the drop.
        const QString path = drop.paths[drop.next++];
        const DropRouting::Route route = DropRouting::route(path);
        if (route == DropRouting::Route::ignored) continue;
        if (route == DropRouting::Route::media) {
            // Hashed and copied off the main thread; the next file waits for this one.
            env.store->importMedia({path}, [self = QPointer<MainView>(this)](std::vector<MediaItem>, QStringList problems) {
                // The import may outlast the window, so the callback holds a QPointer and does
                // nothing once the view is gone.
                if (!self) return;
                if (!problems.isEmpty() && !self->drops_.empty()) {
                    self->dropProblem_ = problems.first();
                    self->drops_.front().problem = true;
                }
                self->dropsBusy_ = false;
                self->handleDrops();
            });
            return;
        }
        // The size limit depends on the route. The result holds either the bytes or the reason
        // they could not be read, and a reason moves the loop on to the next file.
        auto read = DropRouting::readFile(path, DropRouting::maxBytes(route));
        if (auto* reason = std::get_if<QString>(&read)) {
            reportProblem(path, *reason);
            continue;
        }
        const QByteArray& bytes = std::get<QByteArray>(read);
        if (route == DropRouting::Route::chart) {
            // The reader runs in a process of its own; the next file waits for it.
            importers_.chart(bytes, QFileInfo(path).completeBaseName(), this, [this, path](ChartImporter::DraftRead result) {
                if (const QString* problem = std::get_if<QString>(&result)) {
                    reportProblem(path, *problem);
                } else {
                    chartReview_ = ChartReview{QUuid::createUuid(), std::get<ChartImporter::Draft>(std::move(result)),
                                               QFileInfo(path).fileName()};
                    presentChartReview();
                }
                dropsBusy_ = false;
                handleDrops();
            });
            return;
        }
        // C++ takes the first handler that matches, so std::runtime_error comes last, behind the
        // two types that carry their own wording. A failed file is reported and the loop goes on
        // with the next one.
        try {
            const FixtureProfile profile =
                route == DropRouting::Route::qlcFixture
                    ? importers_.qlc(bytes)
                    : importers_.ofl(bytes, DropRouting::manufacturerKey(path), DropRouting::fixtureKey(path));
            env.store->library().save(profile);
            state_->setShowPatch(true);
        } catch (const FixtureLibrary::FileError& failure) {
            reportProblem(path, failure.sentence());
        } catch (const FixtureImportError& error) {
            reportProblem(path, error.description());
        } catch (const std::runtime_error& error) {
            reportProblem(path, QString::fromUtf8(error.what()));
        }
    }
    dropsBusy_ = false;
}

ChartImportView* MainView::chartSheet() const {
    // Looked up inside the dialog rather than stored, so there is no second pointer to keep in
    // step with chartDialog_.
    return chartDialog_ ? chartDialog_->findChild<ChartImportView*>() : nullptr;
}

void MainView::clearChartReview() {
    // Reset before closing, so the dialog's finished handler finds no review left to clear.
    chartReview_.reset();
    if (chartDialog_) chartDialog_->close();
}

// One sheet per reading: a later chart's review takes the place of an earlier one.
void MainView::presentChartReview() {
    if (chartDialog_) {
        // The earlier dialog's finished handler is cut off first; chartReview_ already holds the
        // new review when this runs.
        chartDialog_->disconnect(this);
        chartDialog_->close();
    }
    const ChartReview& review = *chartReview_;
    auto* dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Check the Fixture"));
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    // A profile may have no modes; the view then gets an empty mode name, since front() on an
    // empty list is undefined.
    const FixtureProfile& profile = review.draft.profile;
    auto* view = new ChartImportView(profile, review.draft.warnings, review.source,
                                     [this](const FixtureProfile& p) { return saveChartProfile(p); },
                                     profile.modes.empty() ? QString() : profile.modes.front().name, dialog);
    layout->addWidget(view);
    dialog->setFixedSize(ChartImportView::kSize);
    connect(view, &ChartImportView::dismissed, dialog, &QDialog::accept);
    // The handler keeps the id, not the review, and so clears chartReview_ only if it still holds
    // the reading this dialog was opened for.
    const QUuid id = review.id;
    connect(dialog, &QDialog::finished, this, [this, id] {
        if (chartReview_ && chartReview_->id == id) chartReview_.reset();
    });
    chartDialog_ = dialog;
    dialog->open();
}

// Blocks until the operator answers. The question is parented to the review dialog when that is
// up, so it stands over it. Cancel is the default button, and an answer other than Replace,
// including closing the box, returns false.
bool MainView::askToReplace(const FixtureProfile& inLibrary) {
    const QString name = (inLibrary.manufacturer + u' ' + inLibrary.model).trimmed();
    QMessageBox box(QMessageBox::Question, QStringLiteral("Replace \u201c%1\u201d?").arg(name),
                    QStringLiteral("The fixture library already has \u201c%1\u201d from a DMX chart. It goes to the Trash and "
                                   "this one takes its place; fixtures already patched keep their copy.")
                        .arg(name),
                    QMessageBox::Cancel, chartDialog_ ? static_cast<QWidget*>(chartDialog_.data()) : this);
    box.setTextFormat(Qt::PlainText);
    QPushButton* replace = box.addButton(QStringLiteral("Replace"), QMessageBox::AcceptRole);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == replace;
}

// A declined replacement, like a missing store, gives false with no text, while a file error gives
// false with its sentence. Success returns the default outcome and leaves opening the patch window
// to a delayed task.
ChartSaveOutcome MainView::saveChartProfile(const FixtureProfile& profile) {
    if (!env.store) return {false, QString()};
    FixtureLibrary& library = env.store->library();
    const auto& imported = library.imported();
    const auto same = std::find_if(imported.begin(), imported.end(), [&](const FixtureProfile& p) { return p.id == profile.id; });
    try {
        if (same != imported.end()) {
            // Copied before asking: the default question runs an event loop, in which the
            // library's list, and with it the iterator, could change.
            const FixtureProfile inLibrary = *same;
            if (!(confirmReplace ? confirmReplace(inLibrary) : askToReplace(inLibrary))) return {false, QString()};
            library.replace(profile);
        } else {
            library.save(profile);
        }
    } catch (const FixtureLibrary::FileError& failure) {
        return {false, failure.sentence()};
    }
    // The sheet goes first; then the patch window opens with the new profile at hand.
    later(400, [this] { state_->setShowPatch(true); });
    return {};
}

// The patch window opens over the main window with the stage's selection; closing it clears the request.
void MainView::openPatchWhenAsked() {
    // Called on each change of the state, not just when the flag turns on, so it has to cope with
    // a window that is already open: that one is shown and raised, not built again.
    if (!state_->showPatch() || !env.store) return;
    if (!patchWindow_) {
        auto* window = new PatchWindow(*env.store, env.rdm, env.store->selection(), nullptr, this);
        // With a parent alone the widget would be drawn inside the main view; this flag makes it a
        // separate window that the view still owns.
        window->setWindowFlag(Qt::Window);
        window->setAttribute(Qt::WA_DeleteOnClose);
        // Not through `this`: the window also goes while the main view is being destroyed.
        connect(window, &QObject::destroyed, state_, [state = state_] { state->setShowPatch(false); });
        // The sheet sits over the patch window that asked for it.
        window->lineUp = [window, store = env.store](const QUuid& id) { openLineUpSheet(window, *store, id); };
        patchWindow_ = window;
    }
    patchWindow_->show();
    patchWindow_->raise();
    if (state_->takeAddSheetAsk()) {
        // The cast holds because patchWindow_ is assigned in one place, from a new PatchWindow. An
        // add sheet that is already visible is left as it is.
        auto* window = static_cast<PatchWindow*>(patchWindow_.data());
        if (!window->sheet() || !window->sheet()->isVisible()) window->openAddSheet(std::nullopt);
    }
}

// The window's Edit menu calls this (its Undo and Redo keys): one shortcut per key, so none is ambiguous.
void MainView::undoStep(bool redo) {
    // Both calls return nothing on success and the reason when the step is refused, so the alert
    // depends on there being a text.
    const std::optional<QString> refused = redo ? lookUndo->tryRedo() : lookUndo->tryUndo();
    if (refused && presentProblem)
        presentProblem(redo ? QStringLiteral("Can't redo") : QStringLiteral("Can't undo"), *refused);
}

}  // namespace lumora
