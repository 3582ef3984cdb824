/*
 * Checks that a fixture body put together from stored coverage layers equals the same body painted
 * directly. For each body and pixel ratio the layers are made once from a scene in one set of
 * colours, then laid into an image for several other looks and compared with paintScene under the
 * same transform. The order matters: the layers must exist, the shapes must match and the layers
 * must fit before anything is laid. The end covers scenes that must be turned down.
 */
#include <iterator>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

#include "fixtures/BuiltInProfiles.h"
#include "model/show/ShowFile.h"
#include "ui/stage/view/CoverageLayers.h"
#include "ui/stage/view/FixturePass.h"
#include "ui/stage/view/StageCamera.h"

using namespace lumora;

namespace {

struct Body {
    const char* name;
    const FixtureProfile* profile;
    bool selected = false;
    bool held = false;
};

// Cells differ from their neighbours in green and in level, so a mix-up between them shows in the
// pixels. For twelve cells the level factor runs from 0.5 to 0.94 and green from 0 to 0.88.
DMXRenderer::Emission lit(RGB colour, double level, int cells) {
    DMXRenderer::Emission e;
    e.color = colour;
    e.level = level;
    for (int c = 0; c < cells; ++c) e.cells.push_back({{colour.r, 0.08 * c, colour.b}, level * (0.5 + 0.04 * c)});
    return e;
}

}  // namespace

// A body laid from the coverage of its fills, made while it had other colours, is the body QPainter
// paints in its new ones, pixel for pixel: every kind of body, selected or held, at one and two pixels
// a point. A body moved does not fit the layers, and a scene of no solid fill makes none.
TEST(CoverageLayers, ABodyLaidInNewColoursIsTheBodyPainted) {
    const Body bodies[] = {
        {"a moving wash", &builtInMovingWash()},
        {"a par, selected", &builtInRGBPar(), true},
        {"a pixel bar", &builtInPixelBar12()},
        {"a spot, held", &builtInMovingSpot(), false, true},
        {"a held bar, selected", &builtInPixelBar12(), true, true},
    };
    for (const Body& b : bodies) {
        ShowFile show;
        show.profiles[b.profile->id] = *b.profile;
        PatchedFixture f;
        f.id = QUuid::createUuid();
        f.profileID = b.profile->id;
        f.position = {0.3, 4, 0};
        // An empty state is enough: the body counts as held because the optional has a value.
        if (b.held) f.held = FixtureState{};
        show.fixtures.push_back(f);
        StagePassOptions options;
        if (b.selected) options.selection.insert(f.id);
        const int cells = b.profile->kind == FixtureKind::bar ? 12 : 0;
        for (const double ratio : {1.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << b.name << " at " << ratio);
            const StageCamera camera(StageCamera::Mode::front, show.stage, {300, 200}, std::nullopt,
                                     RigBox::of(StageCamera::rigPoints(show)), std::nullopt);
            // Both scenes come from the same fixture, camera and options, so they differ in the
            // emission alone unless a look asks for hover.
            const auto bodyOf = [&](const DMXRenderer::Emission& e, bool hovered = false) {
                StagePassOptions shown = options;
                if (hovered) shown.hover = f.id;
                StageScene scene;
                addFixtureBody(scene, show, camera, f, &e, shown, false);
                return scene;
            };
            const StageScene before = bodyOf(lit({1, 0.2, 0.6}, 0.9, cells));
            const StageScene after = bodyOf(lit({0.1, 0.7, 0.3}, 0.35, cells));
            QRectF extent;
            // A path's bounding rectangle leaves out the width of the pen, so each is widened by 3
            // to keep strokes and soft edges inside the image.
            for (const StagePrimitive& p : before.items()) extent |= p.path.boundingRect().adjusted(-3, -3, 3, 3);
            const QSize size = (extent.size() * ratio).toSize();
            // QTransform applies the left factor first: a point is scaled, then shifted in pixels.
            // With extent.left() at 100 and a ratio of 2, x = 100 goes to 200 and then to 0.
            const QTransform transform =
                QTransform::fromScale(ratio, ratio) * QTransform::fromTranslate(-extent.left() * ratio, -extent.top() * ratio);
            const std::optional<CoverageLayers> layers = CoverageLayers::of(before, size, transform);
            ASSERT_TRUE(layers);
            ASSERT_TRUE(CoverageLayers::sameShapes(before, after));
            ASSERT_TRUE(layers->fits(after, size, transform));
            // Laid again and again, as a fading body is: a stroke over what it found before is laid
            // as it was, and over anything else, or in another colour, painted again.
            const StageScene looks[] = {after, bodyOf(lit({0.9, 0.5, 0.1}, 0.6, cells)), after,
                                        bodyOf(lit({0.9, 0.5, 0.1}, 0.6, cells), true), after};
            for (size_t look = 0; look < std::size(looks); ++look) {
                SCOPED_TRACE(testing::Message() << "look " << look);
                const StageScene& scene = looks[look];
                // Hovering may change the shapes of a body, and layers hold for one set of shapes
                // only, so such a look is passed over.
                if (!CoverageLayers::sameShapes(before, scene)) continue;
                // Both images share their data here; the first fill detaches them, so laying into
                // one does not touch the other.
                QImage laid(size, QImage::Format_ARGB32_Premultiplied), painted = laid;
                laid.fill(Qt::transparent);
                painted.fill(Qt::transparent);
                // One set of layers serves the whole row of looks, so anything it keeps from one
                // laying meets different colours in the next.
                layers->lay(scene, laid);
                {
                    QPainter painter(&painted);
                    painter.setRenderHint(QPainter::Antialiasing, true);
                    painter.setTransform(transform);
                    paintScene(painter, scene);
                }
                int covered = 0, differing = 0;
                for (int y = 0; y < size.height(); ++y)
                    for (int x = 0; x < size.width(); ++x) {
                        // A differing pixel adds 1, as the comparison converts to an integer; no
                        // tolerance is given.
                        differing += laid.pixel(x, y) != painted.pixel(x, y);
                        covered += painted.pixel(x, y) != 0;
                    }
                EXPECT_EQ(differing, 0);
                // Two empty images would also be equal. The least area grows with the square of
                // the ratio: 40 pixels at 1, 160 at 2.
                EXPECT_GT(covered, 40 * ratio * ratio);
            }
            // The shift comes after the scaling, so it is one device pixel, and even that makes
            // the stored coverage unusable.
            EXPECT_FALSE(layers->fits(after, size, transform * QTransform::fromTranslate(1, 0)));
        }
    }
    QPainterPath here, there;
    here.addEllipse(QPointF(10, 10), 4, 4);
    there.addEllipse(QPointF(11, 10), 4, 4);
    StageScene moved, other;
    // Size and colour are the same for both; the centre, one unit further right, is all that tells
    // them apart.
    moved.fill(here, QColor(200, 40, 90));
    other.fill(there, QColor(200, 40, 90));
    EXPECT_FALSE(CoverageLayers::sameShapes(moved, other));
    // The one fill is a radial gradient, not a plain colour, so there is no coverage to recolour.
    StageScene glow;
    QRadialGradient g(QPointF(10, 10), 8);
    g.setColorAt(0, Qt::white);
    g.setColorAt(1, Qt::transparent);
    glow.fill(QPainterPath(), g);
    EXPECT_FALSE(CoverageLayers::of(glow, {20, 20}, {}));
}
