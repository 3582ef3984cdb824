// The demo's main window at its default size, its washes moving: each step moves the engine on one
// frame (25 ms) and the stage's redraw clock with it, ticks the stage and lets the window paint what
// it asked for (at most 30 times a second), its overlays and the flush included, inside `stageFrames`
// for callgrind's --toggle-collect. Arguments: the frames (default 40), then "front"
// (the default), "perspective" or "top". Qt's raster helpers hand work to its thread pool; run once
// with 0 frames and subtract to count every thread's share: callgrind's whole-run totals differ by
// exactly what the frames cost. DEMO_WINDOW_PNG keeps the window at the last frame.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QApplication>
#include <QImage>

#include "app/DemoShow.h"
#include "engine/LightingEngine.h"
#include "keys/KeyShortcutStore.h"
#include "keys/LumoraShortcut.h"
#include "support/QuietStore.h"
#include "ui/kit/Palette.h"
#include "ui/main/MainView.h"
#include "ui/stage/MainViewState.h"
#include "ui/main/MainWindow.h"
#include "ui/stage/view/StageView.h"

using namespace lumora;

__attribute__((noinline)) void stageFrames(test::QuietStore& quiet, StageView& stage, double& t, int count) {
    LightingEngine& engine = quiet.store->engine();
    for (int i = 0; i < count; ++i) {
        t += 0.025;
        quiet.clock.set(t);
        engine.tick(t);
        stage.tick();
        QCoreApplication::sendPostedEvents();
    }
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    applyDarkAppearance(app);
    const int frames = argc > 1 ? std::atoi(argv[1]) : 40;
    CameraMode mode = CameraMode::front;
    if (argc > 2 && std::strcmp(argv[2], "perspective") == 0) mode = CameraMode::perspective;
    if (argc > 2 && std::strcmp(argv[2], "top") == 0) mode = CameraMode::top;

    test::QuietStore quiet;
    ShowStore& store = *quiet.store;
    makeDemoShow(store);
    KeyShortcutStore keys(lumora_shortcuts::catalog(), nullptr, QStringLiteral("keyboardShortcuts"));
    WindowEnvironment env;
    env.store = &store;
    env.keys = &keys;
    MainWindow window(env);
    window.view()->state()->setCameraMode(mode);
    window.show();
    window.activateWindow();
    auto* stage = window.findChild<StageView*>();
    if (!stage) {
        std::fprintf(stderr, "no stage view\n");
        return 1;
    }
    stage->setFocus();
    // Past the live scene's fade: the washes are lit and moving.
    double t = quiet.clock.uptime() + 5;
    stage->setPaceClock([&t] { return t; });
    // Strobes and spins drawn at one moment, so that runs draw the same pictures.
    stage->setClock([] { return 700'000'000.0; });
    // Warm: fonts, the kept layers, the thread pool's threads.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    stageFrames(quiet, *stage, t, 5);
    stageFrames(quiet, *stage, t, frames);
    std::printf("stage %dx%d, %d frames\n", stage->width(), stage->height(), frames);
    if (const QByteArray out = qgetenv("DEMO_WINDOW_PNG"); !out.isEmpty()) {
        // The last frame drawn, however the rate fell.
        t += 0.1;
        stage->tick();
        QCoreApplication::sendPostedEvents();
        window.grab().save(QString::fromUtf8(out));
    }
    return 0;
}
