/*
 * Ties a preview watch on the link to a view's visibility: Show begins it, Hide or destruction
 * ends it, and begin() first ends an earlier one, so at most one is held.
 */
#include "ui/screens/WatchPreviews.h"

#include <QEvent>
#include <QWidget>

#include "screens/VistrelLink.h"

namespace lumora {

WatchPreviews::WatchPreviews(VistrelLink* link, QWidget* view, std::set<QString> outputs)
    : QObject(view), link_(link), view_(view), outputs_(std::move(outputs)) {
    view->installEventFilter(this);
    // A view that is already visible sends no Show event to start from.
    if (view->isVisible()) begin();
}

WatchPreviews::~WatchPreviews() { end(); }

void WatchPreviews::setOutputs(std::set<QString> outputs) {
    if (outputs == outputs_) return;
    outputs_ = std::move(outputs);
    end();
    if (view_->isVisible()) begin();
}

bool WatchPreviews::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_) {
        if (event->type() == QEvent::Show && !watch_) begin();
        if (event->type() == QEvent::Hide) end();
    }
    return QObject::eventFilter(watched, event);
}

void WatchPreviews::begin() {
    end();
    if (!link_ || outputs_.empty()) return;
    watch_ = link_->watchPreviews(outputs_);
}

void WatchPreviews::end() {
    if (!watch_) return;
    const QUuid watch = *watch_;
    // Cleared before the call, so an end() reached from inside it finds no watch to end again.
    watch_.reset();
    if (link_) link_->unwatchPreviews(watch);
}

}  // namespace lumora
