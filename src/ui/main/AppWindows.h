#pragma once

#include <map>
#include <functional>
#include <optional>

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include "ui/settings/SettingsEnvironment.h"
#include "ui/busking/BuskingDevices.h"

namespace lumora {

class ShowStore;

// The application's other windows, each open at most once: asking for an open one brings it to
// the front. Their views come with their own parts of the console; until then a window opens empty.
class AppWindows {
public:
    struct Scene {
        QString title;
        QSize size;
        QSize minimum;
    };
    // "busking", "draw-room", "subscriptions"; none for an id that names no window.
    static std::optional<Scene> scene(const QString& id);
    static constexpr QSize kSettingsSize{640, 560};

    explicit AppWindows(ShowStore* store) : store(store) {}
    ~AppWindows();
    // The main window: each other window opens as its child, centred over it.
    void setMainWindow(QWidget* main) { mainWindow = main; }
    // What the settings window's tabs read; without it they have the store alone.
    void setSettingsEnvironment(SettingsEnvironment env) { settingsEnv = std::move(env); }
    // What the busking window shows of the application's MIDI; without it, only the last message.
    void setBuskingDevices(BuskingDevices devices) { buskingDevices = std::move(devices); }
    // A window of `size` centred on `over`, moved inside `screen` where it would stick out.
    static QRect centredPlace(const QRect& over, QSize size, const QRect& screen);
    QWidget* open(const QString& id);
    // What a window shows, made when it opens; the Subscriptions window's comes from the application.
    void setContent(const QString& id, std::function<QWidget*(QWidget* parent)> make) { contents[id] = std::move(make); }
    // The settings window, fixed at its size, disabled under the lock; at the tab of that title
    // ("Keyboard") when one is given.
    QWidget* openSettings(const QString& tab = {});
    QWidget* window(const QString& id) const;

private:
    QWidget* bringUp(const QString& key, const std::function<QWidget*()>& make);

    ShowStore* store;
    std::optional<SettingsEnvironment> settingsEnv;
    QPointer<QWidget> mainWindow;
    std::map<QString, QPointer<QWidget>> windows;
    std::optional<BuskingDevices> buskingDevices;
    std::map<QString, std::function<QWidget*(QWidget*)>> contents;
};

}  // namespace lumora
