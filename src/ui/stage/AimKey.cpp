#include "ui/stage/AimKey.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace lumora {

AimKey::~AimKey() { stop(); }

void AimKey::start() {
    if (started || !QCoreApplication::instance()) return;
    QCoreApplication::instance()->installEventFilter(this);
    started = true;
}

void AimKey::stop() {
    if (!started) return;
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
    started = false;
    if (held_) {
        held_ = false;
        emit heldChanged(false);
    }
}

void AimKey::handleKey(int key, bool press, bool autoRepeat) {
    if (autoRepeat) return;
    if (key != Qt::Key_Control) {
        // Another key while the aim key is down: letting go is no longer a tap.
        if (press && held_) interrupted_ = true;
        return;
    }
    if (press) {
        if (held_) return;
        held_ = true;
        interrupted_ = false;
        emit heldChanged(true);
        return;
    }
    if (!held_) return;
    held_ = false;
    emit heldChanged(false);
    if (!interrupted_ && onTap) onTap();
}

bool AimKey::eventFilter(QObject* watched, QEvent* event) {
    // A key event reaches the filter once per receiver along its way; it comes to the window
    // system's window first, and only there is it read.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && watched->isWindowType()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        handleKey(key->key(), event->type() == QEvent::KeyPress, key->isAutoRepeat());
    }
    return false;
}

}  // namespace lumora
