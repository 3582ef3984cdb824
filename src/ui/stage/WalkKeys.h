#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include <QObject>
#include <QTimer>

#include "keys/LumoraShortcut.h"

class QWidget;

namespace lumora {

class KeyShortcutStore;

// Held walking keys as a stream of small camera steps, 60 a second. It watches the keys at the
// window, before any control takes them, so the walker moves whichever control has the keyboard,
// but never while the window is busy with something typed or asked (see inputBlocked).
class WalkKeys : public QObject {
    Q_OBJECT
public:
    // `now`: seconds of uptime, for the steps' lengths.
    explicit WalkKeys(std::function<double()> now, QObject* parent = nullptr);
    ~WalkKeys() override;

    const KeyShortcutStore* keys = nullptr;
    // Walking acts only while this holds (the pointer is over the stage).
    std::function<bool()> active = [] { return false; };
    // One step: seconds since the last (at most 0.1), the held walking actions, fast (Super or a sprint).
    std::function<void(double seconds, const std::set<LumoraShortcut>& held, bool fast)> step =
        [](double, const std::set<LumoraShortcut>&, bool) {};
    // Walking came to an end.
    std::function<void()> stopped = [] {};

    // Watches the keys; does nothing when already watching.
    void start();
    // Stops watching, and walking.
    void uninstall();
    // Lets go of every key; `stopped` runs when steps were being made.
    void stop(bool resetControl);
    // One step of the 60 Hz timer.
    void tick();

    bool walking() const { return timer.isActive(); }
    bool sprinting() const { return sprinting_; }
    bool isInstalled() const { return installed; }

    // A key in this window belongs to something else: a modal window is up, the window is a sheet
    // or has one open, a text field has the keyboard, or a key is being recorded there.
    static bool inputBlocked(const QWidget* window, const KeyShortcutStore* keys);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<double()> now;
    bool installed = false;
    std::vector<QMetaObject::Connection> observers;
    std::map<int, LumoraShortcut> held;
    bool control = false;
    bool sprinting_ = false;
    std::optional<quint64> lastForwardUp;  // event time, milliseconds
    double lastTick = 0;
    QTimer timer;
};

}  // namespace lumora
