// Ten redraws of the stage view at 1100 × 650 on the demo rig inside redrawMany(), then ten paintings of
// its light alone at half size (paintLight) and of its fixtures alone (paintFixtures), for callgrind's
// --toggle-collect. Argument: "front" (the default), "perspective" or "top". STAGE_PROFILE_LIGHT paints
// the light another way: "linear" or "radial" (those gradients only), "solid" (first stop's colour),
// "over" (blended normally), "noaa" (not antialiased); STAGE_PROFILE_SIZES prints the light's primitives
// and area; STAGE_PROFILE_PNG keeps the last redraw.
#include <cstdio>
#include <cstring>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QThreadPool>

#include "app/DemoShow.h"
#include "engine/LightingEngine.h"
#include "support/QuietStore.h"
#include "ui/stage/view/BeamPass.h"
#include "ui/stage/view/StageRenderer.h"

using namespace lumora;

namespace {

// A whole redraw: the renderer keeps its picture, so it is told to draw it all again.
void redraw(StageRenderer& renderer, ShowStore& store, QImage& image) {
    const StageFrameCopy frame = copyStageFrame(store.engine());
    QPainter p(&image);
    p.fillRect(image.rect(), QColor(5, 9, 13));
    renderer.invalidate();
    renderer.render(p, frame, 700'000'000);
}

}  // namespace

__attribute__((noinline)) void redrawMany(StageRenderer& renderer, ShowStore& store, QImage& image, int count) {
    for (int i = 0; i < count; ++i) redraw(renderer, store, image);
}

// The light alone, summed at half size as the redraw sums it, and the fixtures alone at full size.
__attribute__((noinline)) void paintLight(const StageScene& light, QImage& half, QSizeF view, int count) {
    for (int i = 0; i < count; ++i) {
        half.fill(Qt::transparent);
        QPainter p(&half);
        p.setRenderHint(QPainter::Antialiasing, qgetenv("STAGE_PROFILE_LIGHT") != "noaa");
        p.scale(half.width() / view.width(), half.height() / view.height());
        paintScene(p, light);
    }
}

__attribute__((noinline)) void paintFixtures(const StageScene& fixtures, QImage& image, int count) {
    for (int i = 0; i < count; ++i) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        paintScene(p, fixtures);
    }
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    StageCamera::Mode mode = StageCamera::Mode::front;
    if (argc > 1 && std::strcmp(argv[1], "perspective") == 0) mode = StageCamera::Mode::perspective;
    if (argc > 1 && std::strcmp(argv[1], "top") == 0) mode = StageCamera::Mode::top;

    test::QuietStore quiet;
    ShowStore& store = *quiet.store;
    makeDemoShow(store);
    LightingEngine& engine = store.engine();
    std::set<QUuid> all;
    for (const PatchedFixture& f : store.show().fixtures) all.insert(f.id);
    for (int i = 0; i < 3; ++i) engine.tick(1 + 0.025 * i);
    store.setLiveFadeSeconds(3);
    store.setSelectionIntensityAndColor(all, 1, RGB{0.3, 0.6, 1.0});
    store.setSelection({});
    engine.tick(20);
    engine.tick(21.5);

    const ShowFile& show = store.show();
    StageRenderer renderer;
    renderer.setShow(show);
    renderer.setCamera(StageCamera(mode, show.stage, {1100, 650}, std::nullopt, RigBox::of(StageCamera::rigPoints(show)),
                                   std::nullopt));
    QImage image(1100, 650, QImage::Format_ARGB32_Premultiplied);
    redrawMany(renderer, store, image, 0);
    for (int i = 0; i < 3; ++i) redraw(renderer, store, image);  // warm: fonts, kept layers
    redrawMany(renderer, store, image, 10);
    if (const QByteArray out = qgetenv("STAGE_PROFILE_PNG"); !out.isEmpty()) image.save(QString::fromUtf8(out));

    const StageFrameCopy frame = copyStageFrame(engine);
    StageScene light, fixtures;
    buildBeams(light, show, renderer.room(), renderer.camera(), frame.emissions, 700'000'000);
    buildFixtures(fixtures, show, renderer.camera(), frame.emissions, {});
    if (qEnvironmentVariableIsSet("STAGE_PROFILE_SIZES")) {
        double area = 0, grad = 0;
        int linear = 0, radial = 0;
        for (const StagePrimitive& item : light.items()) {
            const QRectF b = item.path.boundingRect() & QRectF(0, 0, 1100, 650);
            const QPolygonF poly = item.path.toFillPolygon();
            double shoelace = 0;
            for (qsizetype i = 0; i < poly.size(); ++i)
                shoelace += poly[i].x() * poly[(i + 1) % poly.size()].y() - poly[(i + 1) % poly.size()].x() * poly[i].y();
            area += std::abs(shoelace) / 2 / 4;
            if (const QGradient* g = item.brush.gradient()) {
                grad += b.width() * b.height() / 4;
                (g->type() == QGradient::LinearGradient ? linear : radial)++;
            }
        }
        std::printf("light: %zu primitives (%d linear, %d radial), %.0f half-size pixels of bounds\n", light.size(), linear,
                    radial, area);
    }
    QImage half(550, 325, QImage::Format_ARGB32_Premultiplied);
    if (const QByteArray only = qgetenv("STAGE_PROFILE_LIGHT"); !only.isEmpty()) {
        // Diagnostics: a part of the light only, or painted another way.
        StageScene part;
        for (StagePrimitive item : light.items()) {
            const QGradient* g = item.brush.gradient();
            if (only == "linear" && (!g || g->type() != QGradient::LinearGradient)) continue;
            if (only == "radial" && (!g || g->type() != QGradient::RadialGradient)) continue;
            if (only == "solid" && g) item.brush = QBrush(g->stops().front().second);
            if (only == "over") item.blend = StagePrimitive::Blend::normal;
            part.items().push_back(item);
        }
        light = part;
    }
    paintLight(light, half, {1100, 650}, 10);
    paintFixtures(fixtures, image, 10);
    return 0;
}
