#pragma once

#include <functional>

#include <QMainWindow>

#include "ui/kit/WindowEnvironment.h"

class QAction;
class QMenu;
class QUrl;

namespace lumora {

class MainView;

// The window with id "main": the main view under the application's menus, whose items carry their
// keys from the shortcut store and act on the show store.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kDefaultWidth = 1440;
    static constexpr int kDefaultHeight = 900;
    static constexpr int kMinimumWidth = 1100;
    static constexpr int kMinimumHeight = 680;

    explicit MainWindow(const WindowEnvironment& env, QWidget* parent = nullptr);

    MainView* view() const { return view_; }
    // The updater's check; none in a demo run, and "Check for Updates…" is then disabled.
    void setCheckForUpdates(std::function<void()> check);
    // A URL opened with the application: host "update" checks for updates, anything else is ignored.
    void handleOpenURL(const QUrl& url);

    // The menu item for an action id ("vazari.blackout"), or by title for items without one.
    QAction* menuAction(const QString& idOrTitle) const;
    // The Edit menu's undo and pasteboard items.
    class LookEditCommands* editCommands() const { return editCommands_; }
    QMenu* lightsMenu() const { return lights_; }
    // Titles, keys, checks and what is enabled, read again from the store and the keys.
    void refreshMenus();

private:
    void buildMenus();
    QAction* add(QMenu* menu, const QString& title, const QString& actionID, std::function<void()> run,
                 bool notWhileLocked);
    // The disabling group's items for the selection, in place of the last ones.
    void refreshDisableChoices(bool locked);

    WindowEnvironment env;
    MainView* view_;
    std::function<void()> checkForUpdates_;
    QMenu* lights_ = nullptr;
    struct Keyed {
        QAction* action;
        QString id;
        QString title;
    };
    std::vector<Keyed> keyed;  // items with an action id
    std::vector<QAction*> notWhileLocked;
    QAction* drawer_ = nullptr;
    QAction* blackout_ = nullptr;
    QAction* disablePlaceholder_ = nullptr;
    std::vector<QAction*> disableChoices_;
    QAction* enableAll_ = nullptr;
    QAction* updates_ = nullptr;
    class LookEditCommands* editCommands_ = nullptr;
};

}  // namespace lumora
