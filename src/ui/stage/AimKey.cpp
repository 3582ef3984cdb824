#include "ui/stage/AimKey.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

#include "dmx/UptimeClock.h"

namespace lumora {

namespace {

const SystemUptimeClock& systemClock() {
    static const SystemUptimeClock clock;
    return clock;
}

bool isAimKey(int key) { return key == Qt::Key_Control; }

bool isSpoiler(int key) {
    return key == Qt::Key_Alt || key == Qt::Key_Meta || key == Qt::Key_Super_L || key == Qt::Key_Super_R;
}

// Keys that only change the modifiers: they never interrupt a press on their own.
bool isModifierKey(int key) {
    return isAimKey(key) || isSpoiler(key) || key == Qt::Key_Shift || key == Qt::Key_AltGr ||
           key == Qt::Key_CapsLock || key == Qt::Key_NumLock || key == Qt::Key_Hyper_L || key == Qt::Key_Hyper_R;
}

}  // namespace

AimKey::AimKey(QObject* parent) : QObject(parent) {}

AimKey::~AimKey() { stop(); }

void AimKey::setClock(const UptimeClock* c) { clock = c; }

double AimKey::now() const { return (clock ? *clock : static_cast<const UptimeClock&>(systemClock())).uptime(); }

void AimKey::start() {
    if (started || !QCoreApplication::instance()) return;
    QCoreApplication::instance()->installEventFilter(this);
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            // A key let go while another application was in front never reaches us.
            if (state != Qt::ApplicationActive) release();
        });
        connect(gui, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
            if (window) readModifiers();
        });
    }
    started = true;
}

void AimKey::stop() {
    if (!started) return;
    if (QCoreApplication::instance()) {
        QCoreApplication::instance()->removeEventFilter(this);
        disconnect(QCoreApplication::instance(), nullptr, this, nullptr);
    }
    started = false;
    release();
}

void AimKey::release() {
    setHeld(false);
    downAt.reset();
}

void AimKey::readModifiers() {
    const Qt::KeyboardModifiers mods = queryModifiers ? queryModifiers() : QGuiApplication::queryKeyboardModifiers();
    const bool down = mods.testFlag(Qt::ControlModifier) && !mods.testFlag(Qt::AltModifier) && !mods.testFlag(Qt::MetaModifier);
    if (down == held_) return;
    // Whatever happened meanwhile went elsewhere: letting go now is no tap.
    interrupted_ = true;
    downAt.reset();
    setHeld(down);
}

void AimKey::setHeld(bool held) {
    if (held == held_) return;
    held_ = held;
    emit heldChanged(held);
}

void AimKey::modifiersChanged(bool aimDown, bool spoilerDown) {
    if (aimDown && !held_) {
        // A new press; with Alt or Super already down it is spoilt from the start.
        downAt = now();
        interrupted_ = spoilerDown;
        setHeld(!spoilerDown);
    } else if (aimDown) {
        if (spoilerDown) {
            interrupted_ = true;
            setHeld(false);
        }
    } else if (held_) {
        const bool tap = downAt && !interrupted_ && now() - *downAt < kTapSeconds && toggles && toggles();
        downAt.reset();
        setHeld(false);
        if (tap && onTap) onTap();
    } else if (spoilerDown) {
        interrupted_ = true;
    }
}

void AimKey::otherInput() {
    if (held_) interrupted_ = true;
}

bool AimKey::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // A key event passes the filter once per receiver on its way; the window system's window
        // comes first, and only there is it read.
        if (!watched->isWindowType()) break;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!isModifierKey(key->key())) {
            if (event->type() == QEvent::KeyPress) otherInput();
            break;
        }
        if (key->isAutoRepeat()) break;
        // The event's modifiers may be those from before it; the key itself says what changed.
        const bool press = event->type() == QEvent::KeyPress;
        const Qt::KeyboardModifiers mods = key->modifiers();
        const bool aimDown = isAimKey(key->key()) ? press : mods.testFlag(Qt::ControlModifier);
        bool spoilerDown = isSpoiler(key->key()) ? press : false;
        if (key->key() != Qt::Key_Alt) spoilerDown = spoilerDown || mods.testFlag(Qt::AltModifier);
        if (key->key() != Qt::Key_Meta && key->key() != Qt::Key_Super_L && key->key() != Qt::Key_Super_R)
            spoilerDown = spoilerDown || mods.testFlag(Qt::MetaModifier);
        modifiersChanged(aimDown, spoilerDown);
        break;
    }
    case QEvent::ShortcutOverride: {
        // A menu's key never arrives as a key press: it is asked about first, then taken.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!isModifierKey(key->key())) otherInput();
        break;
    }
    case QEvent::Shortcut: otherInput(); break;
    case QEvent::WindowUnblocked:
        // A modal closed: the keys let go while it was up were not ours to see.
        if (watched->isWindowType()) readModifiers();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto button = static_cast<QMouseEvent*>(event)->button();
        if (button == Qt::LeftButton || button == Qt::RightButton) otherInput();
        break;
    }
    default: break;
    }
    return false;
}

}  // namespace lumora
