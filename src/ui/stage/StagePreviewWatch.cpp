/*
 * Ties a subscription for output pictures to the stage view's visibility and the show's screen
 * layout. Show and hide events and show changes lead to rewatch(), which swaps the subscription
 * when the wanted outputs differ; arriving pictures make the view redraw, and it fetches them
 * through the callback installed here.
 */
#include "ui/stage/StagePreviewWatch.h"

#include <QEvent>

#include "store/ShowStore.h"
#include "ui/stage/view/ScreenPass.h"
#include "ui/stage/view/StageView.h"

namespace lumora {

StagePreviewWatch::StagePreviewWatch(StageView* view, StagePreviewSource source, QObject* parent)
    : QObject(parent), view_(view), source_(std::move(source)) {
    ShowStore* store = view_->showStore();
    view_->setLivePictures([store, picture = source_.picture](const ScreenCanvas& canvas) -> std::optional<QImage> {
        if (!store || !picture) return std::nullopt;
        const auto output = ScreenLayout::wholeCanvasOutput(store->show().screens.outputs, canvas);
        return output ? picture(output->id) : std::nullopt;
    });
    view_->installEventFilter(this);
    // Ends the watch and unhooks from the view while the pointer is still good. Once it is null,
    // rewatch() and previewsChanged() do nothing with the view.
    connect(view_, &StageView::goingAway, this, [this] {
        stop();
        view_->removeEventFilter(this);
        view_->setLivePictures({});
        view_ = nullptr;
    });
    if (store)
        connect(store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
            if (f == ShowStore::Field::show) rewatch();
        });
    if (source_.onArrival) source_.onArrival(this, [this] { previewsChanged(); });
    rewatch();
}

StagePreviewWatch::~StagePreviewWatch() { stop(); }

void StagePreviewWatch::previewsChanged() {
    if (view_ && !watched_.empty()) view_->livePictureArrived();
}

bool StagePreviewWatch::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) rewatch();
    return false;
}

void StagePreviewWatch::rewatch() {
    std::set<QString> wanted;
    if (view_ && view_->isVisible() && view_->showStore()) wanted = wholeCanvasOutputs(view_->showStore()->show().screens);
    // Equal sets aren't enough to return early: a non-empty set with no watch held goes on and
    // asks again.
    if (wanted == watched_ && watch_.has_value() == !wanted.empty()) return;
    stop();
    watched_ = std::move(wanted);
    if (!watched_.empty() && source_.watch) watch_ = source_.watch(watched_);
}

void StagePreviewWatch::stop() {
    if (watch_ && source_.unwatch) source_.unwatch(*watch_);
    watch_.reset();
    watched_.clear();
}

}  // namespace lumora
