/*
 * Builds the menu bar around the main view and keeps it in step with the show store and the
 * shortcut store. buildMenus creates the fixed items once through add, which also files them in
 * two lists: those with an action id and those the lock disables. After that refreshMenus rewrites
 * titles, keys, checks and enabled states from the stores, on the signals connected in the
 * constructor and after menu actions. Clicks run the other way, for instance into the store or the
 * environment's callbacks.
 */
#include "ui/main/MainWindow.h"

#include "ui/paste/LookEditCommands.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>

#include "keys/KeyShortcutStore.h"
#include "store/ShowStore.h"
#include "ui/main/MainView.h"
#include "ui/stage/MainViewState.h"
#include "ui/stage/StageArea.h"
#include "ui/kit/WidgetKit.h"

namespace lumora {

MainWindow::MainWindow(const WindowEnvironment& environment, QWidget* parent) : QMainWindow(parent), env(environment) {
    setWindowTitle(QStringLiteral("Lumora"));
    setObjectName(QStringLiteral("main"));
    view_ = new MainView(env, false, this);
    view_->setMinimumSize(kMinimumWidth, kMinimumHeight);
    setCentralWidget(view_);
    connect(view_->stageArea(), &StageArea::drawerChanged, this, &MainWindow::refreshMenus);
    resize(kDefaultWidth, kDefaultHeight);
    // Both stores are optional, and without them the menus still build. The filter names the
    // fields the menus depend on; selection is among them because the disabling items are made for
    // the selected fixtures. The drawer comes in through drawerChanged above instead.
    if (env.store)
        connect(env.store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
            using F = ShowStore::Field;
            if (f == F::locked || f == F::blackout || f == F::keys || f == F::show || f == F::selection) refreshMenus();
        });
    if (env.keys) connect(env.keys, &KeyShortcutStore::effectiveChanged, this, &MainWindow::refreshMenus);
    // The order matters: refreshMenus uses drawer_, enableAll_, updates_ and disablePlaceholder_
    // without a null test, and buildMenus is what sets them.
    buildMenus();
    refreshMenus();
}

void MainWindow::setCheckForUpdates(std::function<void()> check) {
    checkForUpdates_ = std::move(check);
    refreshMenus();
}

// Only the host part of the URL counts; its path and query are not looked at. Before a check has
// been set, an "update" URL does nothing.
void MainWindow::handleOpenURL(const QUrl& url) {
    if (url.host() == QLatin1String("update") && checkForUpdates_) checkForUpdates_();
}

// The object name is the action id, or the first title when there is no id, and menuAction
// searches by it. It stays fixed, so "vazari.blackout" still finds its item while the title reads
// "Release Blackout". Items with an id get their shortcut in refreshMenus; for the others the
// caller sets one on the returned action, and refreshMenus leaves it alone.
QAction* MainWindow::add(QMenu* menu, const QString& title, const QString& actionID, std::function<void()> run,
                         bool notWhileLocked) {
    QAction* a = menu->addAction(title);
    a->setObjectName(actionID.isEmpty() ? title : actionID);
    if (!actionID.isEmpty()) keyed.push_back({a, actionID, title});
    a->setShortcutContext(Qt::WindowShortcut);
    // The parameter hides the member of the same name, hence this->.
    if (notWhileLocked) this->notWhileLocked.push_back(a);
    connect(a, &QAction::triggered, this, [run = std::move(run)] { run(); });
    return a;
}

QAction* MainWindow::menuAction(const QString& idOrTitle) const {
    for (QAction* a : findChildren<QAction*>())
        if (a->objectName() == idOrTitle) return a;
    return nullptr;
}

void MainWindow::buildMenus() {
    ShowStore* store = env.store;
    QMenuBar* bar = menuBar();
    // Makes a click handler for one action id. The id is captured by value, because the handler
    // outlives this call by the life of the menu.
    const auto perform = [this, store](const QString& id) {
        return [this, store, id] {
            if (!store) return;
            store->performShortcut(id);
            view_->stageArea()->refresh();  // the drawer is not observed
            refreshMenus();
        };
    };

    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    add(file, QStringLiteral("Quit"), {}, [] { QApplication::closeAllWindows(); }, false)
        ->setShortcut(QKeySequence::Quit);

    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    editCommands_ = new LookEditCommands(edit, store, env.keys, this);
    editCommands_->historyStep = [view = view_](bool redo) { view->undoStep(redo); };
    add(edit, QStringLiteral("Find Media…"), QStringLiteral("edit.find"), perform(QStringLiteral("edit.find")), true);
    edit->addSeparator();
    // Where desktop programs keep their settings; the key is the desktop's own, as the keys settings say.
    add(edit, QStringLiteral("Settings…"), {}, [this] {
        if (env.openSettings) env.openSettings();
    }, false)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));

    QMenu* view = bar->addMenu(QStringLiteral("&View"));
    drawer_ = add(view, QStringLiteral("Library Drawer"), QStringLiteral("view.libraryDrawer"),
                  perform(QStringLiteral("view.libraryDrawer")), true);
    // A click flips the check mark by itself; the refresh that perform runs afterwards sets it to
    // what the store says. Setting it from code emits toggled but not triggered, so a refresh
    // never runs the action.
    drawer_->setCheckable(true);
    // The media sites, signed in on their own pages; what is downloaded lands in the media folders.
    add(view, QStringLiteral("Subscriptions…"), {},
        [this] {
            if (env.openWindow) env.openWindow(QStringLiteral("subscriptions"));
        },
        true);

    lights_ = bar->addMenu(QStringLiteral("&Lights"));
    add(lights_, QStringLiteral("Tap Tempo"), QStringLiteral("vazari.tapTempo"), perform(QStringLiteral("vazari.tapTempo")),
        false);
    // Passes false for the lock rule, as Tap Tempo and the selection items do, so a locked show
    // can still be blacked out and released.
    blackout_ = add(lights_, QStringLiteral("Blackout"), QStringLiteral("vazari.blackout"),
                    [store] {
                        if (store) store->setBlackout(!store->blackout());
                    },
                    false);
    lights_->addSeparator();
    add(lights_, QStringLiteral("Select All Fixtures"), QStringLiteral("vazari.selectAll"),
        perform(QStringLiteral("vazari.selectAll")), false);
    add(lights_, QStringLiteral("Clear Selection"), QStringLiteral("vazari.clearSelection"),
        perform(QStringLiteral("vazari.clearSelection")), false);
    lights_->addSeparator();
    // Stands in the disabling group when the selection offers no choices. It is permanently
    // disabled, so its handler is empty.
    disablePlaceholder_ = add(lights_, QStringLiteral("Disable Selected Fixtures"), {}, [] {}, false);
    enableAll_ = add(lights_, QStringLiteral("Enable All Fixtures"), {}, [store] {
        if (store) store->enableAll();
    }, false);
    lights_->addSeparator();
    // The window the top bar's Fixtures button opens, reachable from the keyboard too.
    add(lights_, QStringLiteral("Fixtures…"), {}, [this] { view_->state()->setShowPatch(true); }, true);
    add(lights_, QStringLiteral("Busking…"), QStringLiteral("vazari.busking"),
        [this] {
            if (env.openWindow) env.openWindow(QStringLiteral("busking"));
        },
        true);

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    // Help's key as the keyboard settings name it (Ctrl+?, typed with Shift), which desktop programs
    // give their list of keys.
    add(help, QStringLiteral("Keyboard Shortcuts"), {}, [this] {
        if (env.openSettingsTab) env.openSettingsTab(QStringLiteral("Keyboard"));
    }, false)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Question));
    help->addSeparator();
    updates_ = add(help, QStringLiteral("Check for Updates…"), {}, [this] {
        if (checkForUpdates_) checkForUpdates_();
    }, false);
    add(help, QStringLiteral("About Lumora"), {}, [this] {
        if (env.showAbout) env.showAbout();
    }, false);
}

// Rebuilds the group from nothing on each refresh. The choices are inserted before enableAll_ one
// after another, so they keep the order the store gave them.
void MainWindow::refreshDisableChoices(bool locked) {
    // Later: the chosen item is still delivering its click when the store's change arrives here.
    for (QAction* a : disableChoices_) {
        lights_->removeAction(a);
        // Leaving the window's object tree at once keeps menuAction from finding an outdated item
        // that still waits for its deferred deletion.
        a->setParent(nullptr);
        a->deleteLater();
    }
    disableChoices_.clear();
    const std::vector<DisableChoice> choices = env.store ? env.store->disableChoices(env.store->selection()) : std::vector<DisableChoice>{};
    disablePlaceholder_->setVisible(choices.empty());
    disablePlaceholder_->setEnabled(false);
    for (const DisableChoice& choice : choices) {
        auto* a = new QAction(choice.title, lights_);
        a->setObjectName(choice.disables ? QStringLiteral("disableChoice") : QStringLiteral("enableChoice"));
        a->setEnabled(!locked);
        // The choice is captured by value with its fixture ids, so the item acts on the selection
        // it was built for. A new selection brings new items through refreshMenus.
        connect(a, &QAction::triggered, this, [store = env.store, choice] {
            if (store) store->setDisabled(choice.disables, choice.ids);
        });
        lights_->insertAction(enableAll_, a);
        disableChoices_.push_back(a);
    }
}

void MainWindow::refreshMenus() {
    ShowStore* store = env.store;
    const bool locked = store && store->locked();
    for (Keyed& k : keyed) {
        if (k.action == blackout_)
            k.title = store && store->blackout() ? QStringLiteral("Release Blackout") : QStringLiteral("Blackout");
        k.action->setShortcut(Kit::menuShortcut(env.keys, k.id));
        k.action->setText(k.title);
    }
    for (QAction* a : notWhileLocked) a->setEnabled(!locked);
    drawer_->setChecked(store && store->drawer().shown());
    refreshDisableChoices(locked);
    // Needs a store, at least one disabled fixture and no lock: with two fixtures disabled the
    // item is enabled, and locking the show disables it again.
    enableAll_->setEnabled(store && !store->disabledFixtures().empty() && !locked);
    updates_->setEnabled(bool(checkForUpdates_));
}

}  // namespace lumora
