/*
 * Measures two views of a linked screens app against a scripted peer: the status panel after a
 * change in reported health, and a row of output pictures repainted whole. Each benchmark fills in
 * the peer's outputs before connecting, builds its view on the link and runs the rig so that
 * answers arrive. Both also report a counter that shows whether the intended work took place,
 * since a link that delivered nothing would still give a time.
 */
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QPainter>

#include "support/QuietStore.h"
#include "ui/ScreensLinkRig.h"
#include "ui/kit/Palette.h"
#include "ui/screens/LiveOutputPicture.h"
#include "ui/screens/OutputPicturesRow.h"
#include "ui/settings/VistrelStatusPanel.h"

using namespace lumora;

namespace {

// Seeds give different pictures: the hue moves 45 degrees and the white block 40 pixels per seed.
// For seeds 0 to 7 the block starts at 200 to 480 and so ends by 1280, inside the 1920 width.
QByteArray fullHdJpeg(int seed) {
    QImage image(1920, 1080, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(image.rect(), QColor::fromHsv((seed * 45) % 360, 180, 200));
    p.fillRect(QRect(200 + seed * 40, 200, 800, 500), Qt::white);
    // Painting is ended before the image is encoded.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

// The status panel of a connected screens app with 32 outputs; each pass the app reports one
// output's frame rate anew, and the panel is built again from the link.
void BM_StatusPanelAfterHealthChange(benchmark::State& state) {
    test::LinkRig rig;
    // Every fifth output, from index 4 to 29, is missing and carries a reason: 6 of the 32, with
    // 26 running. The panel thus has both states to show.
    for (int i = 0; i < 32; ++i)
        rig.peer.peerHealth.outputs.push_back({QStringLiteral("out%1").arg(i),
                                               i % 5 == 4 ? VistrelHealth::Output::State::missing
                                                          : VistrelHealth::Output::State::running,
                                               i % 5 == 4 ? std::optional<QString>(QStringLiteral("Display unplugged")) : std::nullopt,
                                               30.0});
    rig.connect();
    VistrelStatusPanel panel(rig.link.get(), false);
    panel.resize(608, 900);
    panel.show();
    int changes = 0;
    QObject::connect(rig.link.get(), &VistrelLink::healthChanged, &panel, [&changes] { ++changes; });
    double fps = 30;
    for (auto _ : state) {
        // Output 0 starts at 30, so the first pass reports 29 and each later one differs from the
        // last. A repeated value would be no change of health.
        fps = fps == 30 ? 29 : 30;
        rig.peer.peerHealth.outputs[0].fps = fps;
        // Runs the rig for the link's own health interval, so the next report falls due within the
        // pass.
        rig.run(rig.link->timing().health);
        // Widgets given to deleteLater are freed here, inside the timing. Otherwise they could
        // pile up from pass to pass, as this loop never returns to an event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        benchmark::DoNotOptimize(panel.headlineText());
    }
    // Each pass must have been a change of health, or nothing was measured.
    state.counters["changed"] = double(changes) / double(state.iterations());
}
BENCHMARK(BM_StatusPanelAfterHealthChange)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The picture row with eight live full-HD pictures, 44 points high, repainted whole.
void BM_PictureRowRepaint(benchmark::State& state) {
    test::LinkRig rig;
    std::map<QString, QByteArray> pictures;
    test::QuietStore quiet;
    ShowFile show;
    for (int i = 0; i < 8; ++i) {
        ScreenOutput o;
        o.id = QStringLiteral("out%1").arg(i);
        o.name = QStringLiteral("Output %1").arg(i + 1);
        show.screens.outputs.push_back(o);
        // The key is the whole request path, such as /preview/out0, because the responder below
        // looks pictures up by path.
        pictures[QStringLiteral("/preview/") + o.id] = fullHdJpeg(i);
        rig.peer.peerHealth.outputs.push_back({o.id, VistrelHealth::Output::State::running, std::nullopt, 60.0});
    }
    quiet.store->setShow(show);
    // Starts from the peer's healthy answer and swaps in the JPEG body only for a known preview
    // path; other requests keep the healthy answer.
    rig.peer.respond = [&](const test::ScriptedRequest& r) -> std::optional<test::ScriptedAnswer> {
        auto a = rig.peer.healthy(r);
        if (const auto it = pictures.find(r.path); it != pictures.end()) a->body = it->second;
        return a;
    };
    rig.connect();
    OutputPicturesRow row(rig.link.get(), quiet.store.get());
    row.resize(800, 80);
    row.show();
    // Lets the picture requests be answered before the timing starts.
    rig.run(0.01);
    // Twice the size at a pixel ratio of 2, as on a high-density screen: the 800 by 80 row is
    // painted onto 1600 by 160 pixels.
    QImage canvas(row.size() * 2, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(2);
    for (auto _ : state) {
        // Clears the last pass's pixels, so that each repaint starts from the same background.
        canvas.fill(Color::panel());
        row.render(&canvas);
        benchmark::ClobberMemory();
    }
    int live = 0;
    // Should come to 8; a lower count means some outputs were drawn without their picture and the
    // time is too low.
    for (auto* p : row.pictures()) live += p->showsPicture() ? 1 : 0;
    state.counters["live"] = live;
}
BENCHMARK(BM_PictureRowRepaint)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    // Set before QApplication is constructed, which reads it; a platform already chosen is kept.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    applyDarkAppearance(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
