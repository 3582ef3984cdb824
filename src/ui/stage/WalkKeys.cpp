/*
 * Turns held walking keys into timed camera steps. An event filter on the application records
 * presses and releases in `held`, the first press starts the timer, and tick() passes the held
 * actions on through step(). Everything ends through stop(), whether the last key is released,
 * focus is lost or the watcher is uninstalled. The callbacks and `keys` should be set before
 * walking is expected, because without `keys` no press is taken.
 */
#include "ui/stage/WalkKeys.h"

#include <algorithm>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

#include "keys/KeyCombo.h"
#include "keys/KeyEventWindow.h"
#include "keys/KeyMonitor.h"
#include "keys/KeyShortcutStore.h"
#include "keys/StoreShortcuts.h"

namespace lumora {

namespace {

// Two presses of the forward key closer than this sprint.
constexpr quint64 kSprintTapMs = 300;

bool isSuperKey(int key) { return key == Qt::Key_Meta || key == Qt::Key_Super_L || key == Qt::Key_Super_R; }

}  // namespace

WalkKeys::WalkKeys(std::function<double()> now_, QObject* parent) : QObject(parent), now(std::move(now_)) {
    // Integer division gives 16 ms, slightly faster than 60 a second; tick() measures the real
    // time, so the walking speed does not depend on it.
    timer.setInterval(1000 / 60);
    connect(&timer, &QTimer::timeout, this, &WalkKeys::tick);
}

// Does not go through stop(), so `stopped` is not called during destruction, when its target may
// already be gone. The qApp check covers outliving the application.
WalkKeys::~WalkKeys() {
    if (installed && qApp) qApp->removeEventFilter(this);
    for (const QMetaObject::Connection& c : observers) disconnect(c);
}

void WalkKeys::start() {
    if (installed || !qApp) return;
    qApp->installEventFilter(this);
    installed = true;
    // Another application or window taking the keyboard would never send the key releases.
    observers.push_back(connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s != Qt::ApplicationActive) stop(true);
    }));
    observers.push_back(connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { stop(true); }));
}

void WalkKeys::uninstall() {
    if (installed && qApp) qApp->removeEventFilter(this);
    installed = false;
    for (const QMetaObject::Connection& c : observers) disconnect(c);
    observers.clear();
    stop(true);
}

// resetControl also forgets the Super key. That is needed when its release may never arrive, as on
// a loss of focus; when the walking keys are merely let go, Super may still be down.
void WalkKeys::stop(bool resetControl) {
    const bool wasWalking = timer.isActive();
    timer.stop();
    held.clear();
    sprinting_ = false;
    if (resetControl) control = false;
    // Called last, after the state is cleared, so the callback sees a walker at rest and may
    // safely call stop() again.
    if (wasWalking) stopped();
}

void WalkKeys::tick() {
    const double t = now();
    const double dt = t - lastTick;
    lastTick = t;
    if (held.empty()) {
        stop(false);
        return;
    }
    std::set<LumoraShortcut> actions;
    // A set merges two keys bound to the same action, so holding both does not double the step.
    for (const auto& [key, action] : held) actions.insert(action);
    // A stall of half a second moves the camera by 0.1 s at most, and a clock that steps back
    // gives 0 rather than a reverse step.
    step(std::clamp(dt, 0.0, 0.1), actions, control || sprinting_);
}

bool WalkKeys::inputBlocked(const QWidget* window, const KeyShortcutStore* keys) {
    if (QApplication::activeModalWidget()) return true;
    if (!window) return false;
    return key_events::isSheet(window) || key_events::hasSheetAttached(window) || isEditableText(window->focusWidget()) ||
           (keys && keys->recordingWindow() && keys->recordingWindow() == window);
}

bool WalkKeys::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
    // Decided once, where the key first reaches its window.
    QWidget* window = key_events::windowWidgetOf(watched);
    if (!window) return false;
    auto* e = static_cast<QKeyEvent*>(event);
    if (isSuperKey(e->key())) {
        // Super is noted but never consumed, so other handlers still see it.
        control = type == QEvent::KeyPress;
        return false;
    }
    if (type == QEvent::KeyRelease) {
        const auto it = held.find(e->key());
        if (it == held.end()) return false;
        // The window system repeats a held key as release and press pairs: the key is still down.
        if (e->isAutoRepeat()) return true;
        const LumoraShortcut action = it->second;
        // The action was remembered at the press, so a release needs no shortcut lookup and is
        // handled even if input has since become blocked.
        held.erase(it);
        if (action == LumoraShortcut::walkForward) {
            sprinting_ = false;
            lastForwardUp = e->timestamp();
        }
        if (held.empty()) stop(false);
        return true;
    }
    const std::optional<KeyCombo> combo = KeyCombo::fromEvent(event);
    if (!combo || !keys || inputBlocked(window, keys)) return false;
    const std::optional<LumoraShortcut> action = store_shortcuts::walkAction(combo->key, combo->modifiers, *keys);
    if (!action || !active()) return false;
    // Taken afresh from the press itself, which corrects a Super press or release that this filter
    // did not see.
    control = e->modifiers().testFlag(Qt::MetaModifier);
    // A forward release at 1000 ms and a press at 1200 ms sprint; a press at 1300 ms does not.
    // Auto-repeat is excluded so a held key cannot trigger it, and the >= test keeps the unsigned
    // subtraction from wrapping.
    if (*action == LumoraShortcut::walkForward && !e->isAutoRepeat() && lastForwardUp && e->timestamp() >= *lastForwardUp &&
        e->timestamp() - *lastForwardUp < kSprintTapMs)
        sprinting_ = true;
    held[e->key()] = *action;
    if (!timer.isActive()) {
        // Starts the clock at the press, otherwise the first step would include the idle time
        // since the last walk.
        lastTick = now();
        timer.start();
    }
    return true;
}

}  // namespace lumora
