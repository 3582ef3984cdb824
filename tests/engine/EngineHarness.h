#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include <QString>
#include <QUuid>

#include "engine/EngineLayerBuilder.h"
#include "engine/LightingEngine.h"
#include "model/screens/Backdrop.h"
#include "model/screens/ScreenLayout.h"
#include "support/FakeNetwork.h"
#include "support/ManualClock.h"

// An engine on a substitute network and a hand-driven clock. Frames run on the engine's thread
// through tick(); the network is only touched there, so the tests read it inside sync().
namespace lumora::test {

class EngineHarness {
public:
    explicit EngineHarness(double bpm = 120, double start = 1000) : clock(start), engine(bpm, clock, network) {}

    void tick(double t) {
        clock.set(t);
        engine.queue().sync([&] { engine.tick(t); });
    }
    LightingEngine::Frame latest() {
        std::lock_guard guard(engine.lock);
        return engine.latest();
    }
    template <class F>
    decltype(auto) locked(F f) {
        std::lock_guard guard(engine.lock);
        return f(engine);
    }
    void pushRig(LightingEngine::Rig rig, double fade = 0, double now = 0) {
        std::lock_guard guard(engine.lock);
        engine.pushRig(std::move(rig), fade, now);
    }
    void setLook(LookState look, double fade, double now, bool moveInBlack = true) {
        std::lock_guard guard(engine.lock);
        engine.setLook(moveInBlack, std::move(look), fade, now);
    }
    // Waits for the tasks posted so far (output settings) to run.
    void drain() {
        engine.queue().sync([] {});
    }
    std::vector<FakeNetwork::Datagram> takeSent() {
        std::vector<FakeNetwork::Datagram> sent;
        engine.queue().sync([&] { sent = network.takeSent(); });
        return sent;
    }

    ManualClock clock;
    FakeNetwork network;
    LightingEngine engine;
};

// Screens for the tests: each backdrop becomes a layer named after its canvas text, and a
// layer's name says what it shows at every point ("#rrggbb", "picture" or "blank"), unless
// `perPoint` names something else for a layer and a point id.
class NamedLayers : public EngineLayerBuilder {
public:
    std::vector<ScreenLayer> engineLayers(const std::vector<Backdrop>& backdrops,
                                          const std::vector<ScreenCanvas>& canvases) const override {
        std::vector<ScreenLayer> layers;
        if (canvases.empty()) return layers;
        for (const Backdrop& b : backdrops) {
            ScreenLayer layer;
            layer.id = b.canvas;
            layer.canvas = QStringLiteral("main");
            layers.push_back(layer);
        }
        return layers;
    }
};

class NamedColors : public ScreenColorSource {
public:
    ScreenColorReading reading(const ScreenSamplePoint& point, const std::vector<ScreenLayer>& layers,
                               const ScreenLayout&, double) const override {
        if (layers.empty()) return ScreenColorReading::nothing();
        QString name = layers.back().id;
        if (const auto it = perPoint.find({name, point.id}); it != perPoint.end()) name = it->second;
        if (name == "picture") return ScreenColorReading::needsVistrel();
        if (!name.startsWith('#')) return ScreenColorReading::nothing();
        const auto value = name.mid(1).toUInt(nullptr, 16);
        return ScreenColorReading::color({((value >> 16) & 255) / 255.0, ((value >> 8) & 255) / 255.0, (value & 255) / 255.0, 1});
    }
    std::map<std::pair<QString, QString>, QString> perPoint;
};

inline Backdrop backdropNamed(const char* name) {
    Backdrop b;
    b.canvas = QString::fromUtf8(name);
    return b;
}

inline ScreenLayout oneCanvas() {
    ScreenLayout layout;
    ScreenCanvas canvas;
    canvas.id = QStringLiteral("main");
    layout.canvases.push_back(canvas);
    return layout;
}

}  // namespace lumora::test
