#include "ui/stage/view/EngineFrameWatch.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "engine/LightingEngine.h"

namespace lumora {

EngineFrameWatch::EngineFrameWatch(std::function<void()> moved)
    : moved_(std::make_shared<std::function<void()>>(std::move(moved))) {}

void EngineFrameWatch::armAfter(LightingEngine& engine, uint64_t seen) {
    // The engine rings on its own thread: the ring only posts, and the watch is looked for on this
    // one, where it is destroyed.
    std::weak_ptr<std::function<void()>> watch = moved_;
    engine.ringWhenFramesMove(moved_.get(), seen, [watch] {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return;
        QMetaObject::invokeMethod(
            app,
            [watch] {
                if (const auto moved = watch.lock()) (*moved)();
            },
            Qt::QueuedConnection);
    });
}

}  // namespace lumora
