/*
 * Checks how screen canvases become something the stage view can draw, from the single rules up to
 * a finished scene. The first tests split a canvas into surfaces, order them by distance from the
 * eye and mark the dragged or picked ones. The next ones turn a layer into coloured cells or a
 * picture frame using numbers alone. The scene tests then run the same rules through
 * addScreenLayers and buildScreens and judge the result by counting the primitives of a StageScene
 * and reading their colours and opacities. They share the wall() canvas and a 1100 × 650 view, so
 * the expected sizes and positions follow from those two.
 */
#include <array>
#include <cmath>

#include <QImage>
#include <QPolygonF>
#include <gtest/gtest.h>

#include "model/show/ShowFile.h"
#include "ui/stage/view/ScreenPass.h"
#include "ui/stage/view/StageCamera.h"

using namespace lumora;

namespace {

// Without a placement the area rides the plane of its canvas; with one it becomes a surface of its
// own. The id doubles as the name, so a failed comparison shows which area it was.
ScreenArea areaOf(const char* id, ScreenRect rect, std::optional<ScreenAreaPlacement> placement = std::nullopt) {
    ScreenArea a;
    a.id = id;
    a.name = id;
    a.rect = rect;
    a.placement = placement;
    return a;
}

// Only x varies, because the tests that use this ask which surfaces exist and not how they look.
ScreenAreaPlacement ownPlace(double x) {
    ScreenAreaPlacement p;
    p.center = {x, 2, -4};
    p.width = 1;
    p.height = 2;
    return p;
}

// A 1920 × 1080 canvas 4 m wide facing the house, its middle 3 m up.
ScreenCanvas wall(const char* id = "wall") {
    ScreenCanvas c;
    c.id = id;
    c.name = QStringLiteral("Wall");
    c.size = {1920, 1080};
    // The height comes from the pixel shape: 4 × 1080 / 1920 = 2.25 m, so the canvas reaches 1.125
    // m above and below its middle.
    c.placement = ScreenPlacement{{0, 3, -4}, 4, 0};
    c.areas = {areaOf("main", {0, 0, 1920, 1080})};
    return c;
}

// With no walker given, the perspective mode falls back to the standard view of the default stage,
// which the eye test relies on.
StageCamera screenCamera(StageCamera::Mode mode, std::optional<View3D> walker = std::nullopt) {
    return StageCamera(mode, Stage{}, {1100, 650}, walker, std::nullopt, std::nullopt);
}

// The default canvas id is the default id of wall(), so a layer and a canvas made without
// arguments belong together.
ScreenLayer layerOf(ScreenMedia media, const char* canvas = "wall") {
    ScreenLayer l;
    l.canvas = canvas;
    l.media = std::move(media);
    return l;
}

size_t countKind(const StageScene& scene, StagePrimitive::Kind kind) {
    return size_t(std::count_if(scene.items().begin(), scene.items().end(),
                                [kind](const StagePrimitive& p) { return p.kind == kind; }));
}

// The captions come out in drawing order, so comparing the whole list also catches a caption drawn
// twice.
std::vector<QString> texts(const StageScene& scene) {
    std::vector<QString> out;
    for (const StagePrimitive& p : scene.items())
        if (p.kind == StagePrimitive::Kind::text) out.push_back(p.text);
    return out;
}

}  // namespace

// The caption goes to the area with the id "main", else to the first area riding the plane, else
// to the first area that has a surface. Each case below removes one of these choices to bring out
// the next.
TEST(ScreenPieces, WhichSurfacesACanvasHasAndWhichCarriesTheCaption) {
    struct Case {
        const char* name;
        ScreenCanvas canvas;
        size_t surfaces;
        std::optional<QString> captionArea;  // the area of the captioned surface; none: the whole canvas
    };
    ScreenCanvas withMain = wall();
    // The three widths add up to the canvas, 200 + 1520 + 200 = 1920. "main" stands last and has
    // its own place, so only its id can win it the caption.
    withMain.areas = {areaOf("left", {0, 0, 200, 1080}, ownPlace(-3)), areaOf("centre", {200, 0, 1520, 1080}),
                      areaOf("main", {1720, 0, 200, 1080}, ownPlace(3))};
    ScreenCanvas onPlane = withMain;
    // Without an area called "main" the caption moves to "centre", which rides the plane, although
    // "left" comes earlier in the list.
    onPlane.areas[2].id = "right";
    ScreenCanvas allPlaced = onPlane;
    // Now nothing rides the plane, so list order decides and "left" is captioned.
    allPlaced.areas[1].placement = ownPlace(0);
    ScreenCanvas unplacedCanvas = onPlane;
    unplacedCanvas.placement.reset();  // the area riding the plane has none to ride
    ScreenCanvas noSize = wall();
    noSize.size = {0, 1080};
    ScreenCanvas negative = wall();
    negative.size = {1920, -5};
    ScreenCanvas notPlaced = wall();
    notPlaced.placement.reset();
    ScreenCanvas emptyArea = allPlaced;
    // An area without width gives no surface, so the caption passes to the next one, "centre", and
    // two surfaces remain.
    emptyArea.areas[0].rect.width = 0;
    const Case cases[] = {
        {"placed whole", wall(), 1, std::nullopt},
        {"main among placed areas", withMain, 3, "main"},
        {"first area riding the plane", onPlane, 3, "centre"},
        {"every area placed", allPlaced, 3, "left"},
        {"canvas not placed", unplacedCanvas, 2, "left"},
        {"no width", noSize, 0, std::nullopt},
        {"negative height", negative, 0, std::nullopt},
        {"not in the room", notPlaced, 0, std::nullopt},
        {"an area without a size", emptyArea, 2, "centre"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The 2 is the canvas's index, which every piece must carry back so that it can be traced
        // to its canvas.
        const std::vector<ScreenPiece> pieces = screenPieces(c.canvas, 2);
        // A failed ASSERT leaves the whole test and not just this case, so the cases after it do
        // not run.
        ASSERT_EQ(pieces.size(), c.surfaces);
        int captions = 0;
        for (const ScreenPiece& p : pieces) {
            EXPECT_EQ(p.canvas, 2u);
            if (!p.labeled) continue;
            ++captions;
            if (c.captionArea) {
                // front() on an empty list is undefined, so the size has to be settled first.
                ASSERT_EQ(p.areas.size(), 1u);
                EXPECT_EQ(p.areas.front().id, *c.captionArea);
            } else {
                // A surface that stands for the whole canvas carries all the areas of the canvas,
                // in their order.
                EXPECT_EQ(p.areas, c.canvas.areas);
            }
        }
        // A canvas with any surface has exactly one caption, however many surfaces it is split
        // into.
        EXPECT_EQ(captions, pieces.empty() ? 0 : 1);
    }
    // A placed area names itself as its own surface; an area riding the plane does not.
    const std::vector<ScreenPiece> pieces = screenPieces(withMain);
    // Pieces follow the order of the areas. The indexes are in range because the table above has
    // already required three surfaces of this same canvas.
    EXPECT_EQ(pieces[0].own, "left");
    EXPECT_EQ(pieces[1].own, "");
    EXPECT_EQ(pieces[2].own, "main");
}

TEST(ScreenPieces, FarthestFirstWithTiesInLayoutOrder) {
    // Only the middle of the plane is set, as the order is expected to depend on nothing else.
    const auto pieceAt = [](Vec3 centre) {
        ScreenPiece p;
        p.plane.center = centre;
        return p;
    };
    // From here the first case lies 5, 10 and 15 m away, hence 2, 1, 0. In the second, three
    // pieces are 3 m away and one is 10 m: the far one comes first and the others keep their list
    // order. The result holds indexes into the pieces, not the pieces themselves.
    const Vec3 eye{0, 0, 10};
    struct Case {
        const char* name;
        std::vector<Vec3> centres;
        std::vector<size_t> order;
    };
    const Case cases[] = {
        {"near to far", {{0, 0, 5}, {0, 0, 0}, {0, 0, -5}}, {2, 1, 0}},
        {"ties keep the list", {{3, 0, 10}, {-3, 0, 10}, {0, 0, 0}, {0, 3, 10}}, {2, 0, 1, 3}},
        {"none", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ScreenPiece> pieces;
        for (const Vec3& v : c.centres) pieces.push_back(pieceAt(v));
        EXPECT_EQ(screenDrawOrder(pieces, eye), c.order);
    }
}

TEST(ScreenPieces, EyeOfEachCameraMode) {
    const StageCamera front = screenCamera(StageCamera::Mode::front);
    EXPECT_EQ(screenEye(front), front.frontEye());
    const StageCamera walk = screenCamera(StageCamera::Mode::perspective);
    EXPECT_EQ(screenEye(walk), View3D::standard(Stage{}).eye());
    const StageCamera top = screenCamera(StageCamera::Mode::top);
    // A plan view has no standing point, so the eye is put 100 up over the middle of the view. Of
    // two surfaces straight below it, the lower one is then farther and is drawn first.
    EXPECT_EQ(screenEye(top), (Vec3{top.topCenterX(), 100, top.topCenterZ()}));
}

TEST(ScreenPieces, DraggedSelectedAndMarkedSurfaces) {
    // Two surfaces of one canvas: the first has an empty own id and holds the areas riding the
    // plane, the second is the separately placed area "col".
    ScreenPiece whole, placed;
    whole.areas = {areaOf("main", {0, 0, 100, 100}), areaOf("side", {100, 0, 50, 100})};
    placed.own = "col";
    placed.areas = {areaOf("col", {150, 0, 10, 100}, ownPlace(2))};
    struct Case {
        const char* name;
        // The values stand in this order: the picked target, the dragged canvas, the dragged area,
        // and whether dragging a canvas carries its separately placed areas along.
        ScreenMarksState state;
        // Each reads as dragged, selected, and the id of an area to mark within the surface.
        ScreenPieceMarks whole, placed;
    };
    // A target without an area means the canvas itself, which selects all its surfaces, including
    // the placed one.
    const BackdropTarget canvas{"wall", std::nullopt};
    const BackdropTarget side{"wall", QStringLiteral("side")};
    const BackdropTarget col{"wall", QStringLiteral("col")};
    const Case cases[] = {
        {"nothing", {}, {}, {}},
        {"canvas dragged, carry on", {std::nullopt, "wall", std::nullopt, true}, {true, false, {}}, {true, false, {}}},
        {"canvas dragged, carry off", {std::nullopt, "wall", std::nullopt, false}, {true, false, {}}, {false, false, {}}},
        {"placed area dragged", {std::nullopt, "wall", "col", true}, {false, false, {}}, {true, false, {}}},
        {"another canvas dragged", {std::nullopt, "other", std::nullopt, true}, {}, {}},
        {"canvas picked", {canvas}, {false, true, {}}, {false, true, {}}},
        {"area on the plane picked", {side}, {false, false, "side"}, {}},
        {"placed area picked", {col}, {}, {false, true, {}}},
        {"another canvas picked", {BackdropTarget{"other", std::nullopt}}, {}, {}},
        {"picked area the surface lacks", {BackdropTarget{"wall", QStringLiteral("gone")}}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both surfaces are asked about the same state, since the cases differ in how they share
        // it. With carry off, a dragged canvas moves the plane while "col" stays; picking "side"
        // marks it within the plane, whereas picking "col" selects its whole surface.
        EXPECT_EQ(screenPieceMarks(whole, "wall", c.state), c.whole);
        EXPECT_EQ(screenPieceMarks(placed, "wall", c.state), c.placed);
    }
}

TEST(ScreenFaces, FootprintBackgroundAndHatchRules) {
    // The vertical part must exceed 0.3 in size, whichever way it points; exactly 0.3 is not
    // enough, and an upright screen with 0 shows no footprint.
    EXPECT_FALSE(showsScreenFootprint({0, 0.3, 0.95}));
    EXPECT_TRUE(showsScreenFootprint({0, 0.31, 0.95}));
    EXPECT_TRUE(showsScreenFootprint({0, -0.31, 0.95}));

    struct Fill {
        ScreenColor background;
        QColor shown;
    };
    // Black, nearly black and NaN backgrounds give way to one fixed dark blue. A single strong
    // channel, such as the red 0.5 beside two low ones, is enough to keep the colour, and its
    // alpha is kept too.
    const Fill fills[] = {
        {{0.05, 0.07, 0.02, 1}, QColor(28, 38, 51)},
        {{0, 0, 0, 1}, QColor(28, 38, 51)},
        {{NAN, 0, 0, 1}, QColor(28, 38, 51)},
        {{0.5, 0, 0.08, 1}, QColor::fromRgbF(0.5f, 0, 0.08f)},
        {{0, 1, 0, 0.5}, QColor::fromRgbF(0, 1, 0, 0.5f)},
    };
    for (const Fill& f : fills) {
        SCOPED_TRACE(f.background.r);
        // Comparing the packed 8-bit values leaves out the rounding between float and double
        // colours.
        EXPECT_EQ(screenBackgroundFill(f.background).rgba(), f.shown.rgba());
    }

    // Lines every canvas height / 12 (at least 8 pixels) while they still cross the area.
    struct Hatch {
        ScreenRect area;
        double canvasHeight;
        size_t lines;
    };
    // 1200 / 12 gives steps of 100, while 60 / 12 = 5 is raised to 8. Lines start while d is below
    // width + height, here 300, so steps of 8 give 296 / 8 + 1 = 38. The huge area would need
    // millions of lines and stops at 4000; an infinite or negative size gives none.
    const Hatch hatches[] = {
        {{0, 0, 200, 100}, 1200, 3},  // d = 0, 100, 200 < 300
        {{0, 0, 200, 100}, 60, 38},   // 8-pixel steps: 0 … 296
        {{0, 0, 1e9, 100}, 1080, 4000},
        {{0, 0, INFINITY, 100}, 1080, 0},
        {{0, 0, -10, -10}, 1080, 0},
    };
    for (const Hatch& h : hatches) {
        SCOPED_TRACE(h.area.width);
        const auto lines = screenHatch(h.area, h.canvasHeight);
        EXPECT_EQ(lines.size(), h.lines);
        if (!lines.empty()) {
            EXPECT_EQ(lines.front().first, QPointF(0, 0));
            // The lines slant down to the left at 45 degrees. That is why starts beyond the right
            // edge still matter: they cross the area until d reaches width + height.
            EXPECT_EQ(lines.front().second, QPointF(-h.area.height, h.area.height));
        }
    }
}

TEST(ScreenLayers, LayerRectangleFallsBackToTheWholeCanvas) {
    ScreenCanvas c = wall();
    c.areas.push_back(areaOf("side", {100, 50, 300, 200}));
    ScreenLayer l = layerOf(ScreenMedia::colorMedia({1, 0, 0, 1}));
    EXPECT_EQ(screenLayerRect(l, c), (ScreenRect{0, 0, 1920, 1080}));
    l.area = "side";
    EXPECT_EQ(screenLayerRect(l, c), (ScreenRect{100, 50, 300, 200}));
    // An id that no area of the canvas bears counts as no area, so the layer stays visible on the
    // whole canvas.
    l.area = "missing";
    EXPECT_EQ(screenLayerRect(l, c), (ScreenRect{0, 0, 1920, 1080}));
}

TEST(ScreenLayers, GradientAndBeatColourCells) {
    const ScreenRect whole{0, 0, 1920, 1080};
    const ScreenLayer gradient = layerOf(ScreenMedia::gradientMedia({{0, 0, 0, 1}, {1, 1, 1, 1}}, 0));
    // The arguments are the layer, its rectangle, the part of it that is seen, and the beat. A
    // cell of the full grid measures 1920 / 24 = 80 by 1080 / 8 = 135.
    const std::vector<ScreenCell> cells = screenLayerCells(gradient, whole, whole, 0);
    ASSERT_EQ(cells.size(), 24u * 8u);
    // Column by column from the left, each from the top.
    EXPECT_EQ(cells[0].rect, (ScreenRect{0, 0, 80, 135}));
    EXPECT_EQ(cells[1].rect, (ScreenRect{0, 135, 80, 135}));
    EXPECT_EQ(cells[8].rect, (ScreenRect{80, 0, 80, 135}));
    // A cell takes the colour at its middle: the first is at 40 / 1920 = 1/48 of the way, the last
    // at 1880 / 1920 = 47/48.
    EXPECT_NEAR(cells.front().color.r, 1.0 / 48, 1e-9);
    EXPECT_NEAR(cells.back().color.r, 47.0 / 48, 1e-9);

    // Seen in part, the cells shrink in number with the part; never more than 24 × 8.
    EXPECT_EQ(screenLayerCells(gradient, whole, {0, 0, 960, 1080}, 0).size(), 12u * 8u);
    EXPECT_EQ(screenLayerCells(gradient, whole, {0, 0, 1, 1}, 0).size(), 1u);
    // The seen part is vastly wider than the layer here, so the ratio of the two is about 1e300,
    // more than an integer can hold. The count must still stop at the full grid.
    EXPECT_EQ(screenLayerCells(gradient, {0, 0, 1e-300, 1080}, {0, 0, 1, 1080}, 0).size(), 24u * 8u);

    // At 90 degrees the gradient runs from the top down.
    const ScreenLayer down = layerOf(ScreenMedia::gradientMedia({{0, 0, 0, 1}, {1, 1, 1, 1}}, 90));
    const std::vector<ScreenCell> rows = screenLayerCells(down, whole, whole, 0);
    // The same rule down eight rows: the middle of the first is at 0.5 / 8 = 1/16, that of the
    // last at 15/16.
    EXPECT_NEAR(rows[0].color.r, 1.0 / 16, 1e-9);
    EXPECT_NEAR(rows[7].color.r, 15.0 / 16, 1e-9);

    struct Flat {
        const char* name;
        ScreenMedia media;
        ScreenColor color;
    };
    // A gradient without stops and a colour medium without a colour both have to come out as
    // opaque black.
    ScreenMedia noColors;
    noColors.kind = ScreenMedia::Kind::gradient;
    ScreenMedia noColor;
    const Flat flats[] = {
        {"one stop", ScreenMedia::gradientMedia({{0.2, 0.4, 0.6, 1}}, 30), {0.2, 0.4, 0.6, 1}},
        {"no stops", noColors, {0, 0, 0, 1}},
        {"colour without one", noColor, {0, 0, 0, 1}},
    };
    for (const Flat& f : flats) {
        SCOPED_TRACE(f.name);
        for (const ScreenCell& cell : screenLayerCells(layerOf(f.media), whole, whole, 0)) EXPECT_EQ(cell.color, f.color);
    }

    ScreenLayer plain = layerOf(ScreenMedia::colorMedia({1, 0.5, 0, 1}));
    // A steady colour needs one cell; the same colour with a beat effect is handed out on the full
    // grid.
    ASSERT_EQ(screenLayerCells(plain, whole, whole, 0).size(), 1u);
    ScreenLayer pulsed = plain;
    ScreenEffect pulse = ScreenEffect::defaults(ScreenEffect::Kind::beatPulse);
    pulse.amount = 1;
    pulse.beats = 1;
    pulsed.effects = {pulse};
    // With a pulse every beat, beat 2.5 lies half-way between two pulses; the two whole beats
    // before it make no difference.
    const std::vector<ScreenCell> beating = screenLayerCells(pulsed, whole, whole, 2.5);
    ASSERT_EQ(beating.size(), 24u * 8u);
    // Half a beat in: 1 − (1 − 0.5)² of the colour is kept.
    EXPECT_NEAR(beating[0].color.r, 0.75, 1e-9);
    EXPECT_NEAR(beating[0].color.g, 0.375, 1e-9);
    // Pictures have no cells; they are placed by screenPictureFrame instead.
    EXPECT_TRUE(screenLayerCells(layerOf(ScreenMedia::imageMedia("ab")), whole, whole, 0).empty());
}

TEST(ScreenLayers, PictureFrameWithCropAndFit) {
    ScreenLayer l = layerOf(ScreenMedia::imageMedia("ab"));
    l.fit = ScreenFit::fit;
    ScreenTransform t;
    t.cropLeft = 0.1;
    t.cropRight = 0.1;
    l.transform = t;
    // The middle 800 of 1000 × 500 pixels fitted into 1920 × 1080: scaled by 2.16.
    const ScreenPictureFrame f = screenPictureFrame(l, {0, 0, 1920, 1080}, 1000, 500);
    EXPECT_NEAR(f.frame.x, 96, 1e-9);
    EXPECT_NEAR(f.frame.y, 0, 1e-9);
    EXPECT_NEAR(f.frame.width, 1728, 1e-9);
    EXPECT_NEAR(f.frame.height, 1080, 1e-9);
    EXPECT_NEAR(f.whole.x, -120, 1e-9);
    EXPECT_NEAR(f.whole.width, 2160, 1e-9);
    EXPECT_NEAR(f.whole.height, 1080, 1e-9);

    // Crops past 0.9 together are scaled back to leave a tenth.
    t.cropLeft = 0.5;
    t.cropRight = 0.5;
    l.transform = t;
    const ScreenPictureFrame tight = screenPictureFrame(l, {0, 0, 100, 100}, 100, 100);
    EXPECT_NEAR(tight.crop.left + tight.crop.right, 0.9, 1e-9);

    struct Tint {
        double amount, opacity;
    };
    // The amount is held between 0 and 1 and multiplied by 0.6: 2 counts as 1 and gives 0.6, 0.5
    // gives 0.3, and a negative or NaN amount gives no wash.
    for (const Tint& c : {Tint{2, 0.6}, Tint{0.5, 0.3}, Tint{-1, 0}, Tint{NAN, 0}}) {
        SCOPED_TRACE(c.amount);
        ScreenEffect e = ScreenEffect::defaults(ScreenEffect::Kind::tint);
        e.amount = c.amount;
        EXPECT_NEAR(screenTintOpacity(e), c.opacity, 1e-12);
    }
}

TEST(ScreenLayers, InputCaptionFallsBackToCamera) {
    ScreenLayout layout;
    ScreenInput cam;
    cam.id = "in1";
    cam.name = "Pulpit cam";
    layout.inputs = {cam};
    EXPECT_EQ(screenInputCaption(layout, ScreenMedia::inputMedia("in1")), QStringLiteral("● Pulpit cam"));
    // An id the layout does not know gets the same general caption as a medium without any id.
    EXPECT_EQ(screenInputCaption(layout, ScreenMedia::inputMedia("in9")), QStringLiteral("● Camera"));
    ScreenMedia none;
    none.kind = ScreenMedia::Kind::input;
    EXPECT_EQ(screenInputCaption(layout, none), QStringLiteral("● Camera"));
}

namespace {

// Holds everything buildScreens takes besides the camera. A test changes the fields it is about
// and builds again, so scenes from one rig differ only by those changes.
struct ScreenSceneRig {
    ScreenLayout layout;
    ScreenFrame frame;
    ScreenMarksState marks;
    StageDrawTool tool = StageDrawTool::select;
    ScreenThumbnails thumbnails;
    ScreenLivePictures live;

    ScreenSceneRig() { layout.canvases = {wall()}; }
    StageScene build(const StageCamera& camera) const {
        return buildScreens(layout, camera, frame, marks, tool, thumbnails, live);
    }
};

// The fills and cells in a layer's colour, each at the opacity it was drawn.
std::vector<double> opacitiesOf(const StageScene& scene, QRgb rgb) {
    std::vector<double> out;
    // Alpha is masked off, so a layer still counts as its own colour when it is half faded.
    const auto same = [rgb](const QColor& c) { return (c.rgb() & 0xFFFFFF) == (rgb & 0xFFFFFF); };
    for (const StagePrimitive& p : scene.items()) {
        if (p.kind == StagePrimitive::Kind::fill && same(p.brush.color())) out.push_back(p.brush.color().alphaF());
        // A colour can reach the scene as a plain fill or as cells of a grid, so both are
        // searched.
        for (const auto& [corners, color] : p.cells)
            if (same(color)) out.push_back(color.alphaF());
    }
    return out;
}

}  // namespace

TEST(ScreenScene, FadeOpacityBelowAHundredthDrawsNothing) {
    const ScreenCanvas c = wall();
    const ScreenLayer red = layerOf(ScreenMedia::colorMedia({1, 0, 0, 1}));
    const StageCamera camera = screenCamera(StageCamera::Mode::front);
    const ScreenPlane plane = c.placement->plane(c.size);
    ScreenLayout layout;
    // The limit itself, 0.01, still draws nothing, and neither does NaN; 0.011 below is the first
    // value that does.
    for (double opacity : {0.0, 0.01, -1.0, double(NAN)}) {
        // A fresh scene for each value, so that one wrong drawing does not fail the values after
        // it.
        StageScene s;
        addScreenLayers(s, {&red}, layout, c, plane, camera, 0, opacity, {});
        EXPECT_TRUE(s.empty()) << opacity;
    }
    StageScene s;
    addScreenLayers(s, {&red}, layout, c, plane, camera, 0, 0.011, {});
    EXPECT_EQ(opacitiesOf(s, qRgb(255, 0, 0)).size(), 1u);
}

TEST(ScreenScene, PulsedColourFillsTheFaceAsOneCell) {
    const ScreenCanvas c = wall();
    ScreenLayer pulsed = layerOf(ScreenMedia::colorMedia({1, 0.5, 0, 1}));
    ScreenEffect pulse = ScreenEffect::defaults(ScreenEffect::Kind::beatPulse);
    pulse.amount = 1;
    pulse.beats = 1;
    pulsed.effects = {pulse};
    const StageCamera camera = screenCamera(StageCamera::Mode::front);
    const ScreenPlane plane = c.placement->plane(c.size);
    StageScene s;
    addScreenLayers(s, {&pulsed}, {}, c, plane, camera, 2.5, 1, {});
    ASSERT_EQ(countKind(s, StagePrimitive::Kind::cells), 1u);
    const auto& cells = s.items().front().cells;
    // screenLayerCells gives 24 × 8 cells for such a layer, but the scene must join them into one,
    // covering the face without inner seams.
    ASSERT_EQ(cells.size(), 1u);
    // Half a beat in, the colour three quarters kept, over the whole face.
    EXPECT_EQ(cells.front().second, QColor::fromRgbF(0.75f, 0.375f, 0));
    const std::array<Vec3, 4> corners = plane.corners(plane.rect);
    const auto face = camera.projectPolygon({corners.begin(), corners.end()});
    // The projection may give nothing, so it is checked before it is dereferenced below.
    ASSERT_TRUE(face);
    // Bounding boxes are compared, so the corner the cell starts from does not matter.
    EXPECT_EQ(cells.front().first.boundingRect(), QPolygonF(QList<QPointF>(face->begin(), face->end())).boundingRect());
}

TEST(ScreenScene, GradientCellsAreFilledSharpWithinTheFace) {
    const ScreenCanvas c = wall();
    ScreenLayer gradient = layerOf(ScreenMedia::gradientMedia({{0, 0, 0, 1}, {1, 1, 1, 1}}, 0));
    gradient.opacity = 0.5;
    const ScreenPlane plane = c.placement->plane(c.size);
    View3D close;
    // Aimed at the middle of the wall from 1.5 m at zoom 5, so the face runs far past the edges of
    // the view and has to be cut.
    close.target = {0, 3, -4};
    close.distance = 1.5;
    close.zoom = 5;
    struct Case {
        const char* name;
        StageCamera camera;
    } cases[] = {
        {"whole face in view", screenCamera(StageCamera::Mode::front)},
        {"face past the view's edges", screenCamera(StageCamera::Mode::perspective, close)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        StageScene s;
        addScreenLayers(s, {&gradient}, {}, c, plane, k.camera, 0, 1, {});
        ASSERT_EQ(s.size(), 1u);
        const StagePrimitive& grid = s.items().front();
        EXPECT_EQ(grid.kind, StagePrimitive::Kind::cells);
        EXPECT_FALSE(grid.smooth);
        ASSERT_TRUE(grid.clip);
        ASSERT_FALSE(grid.cells.empty());
        // Every cell lies within the face's outline, which lies within the view's margin.
        const QRectF face = grid.clip->boundingRect();
        // The small allowance on each side takes up rounding in the projection.
        for (const auto& [corners, color] : grid.cells) EXPECT_TRUE(face.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(corners.boundingRect()));
        // The margin is 64 points on every side, which adds 128 to the width and the height.
        EXPECT_TRUE(QRectF(-64, -64, 1100 + 128, 650 + 128).contains(face));
    }
    // Seen whole: 24 × 8 cells, at 1/48 and 47/48 of the way and the layer's opacity.
    StageScene s;
    addScreenLayers(s, {&gradient}, {}, c, plane, screenCamera(StageCamera::Mode::front), 0, 1, {});
    const auto& cells = s.items().front().cells;
    ASSERT_EQ(cells.size(), 24u * 8u);
    EXPECT_EQ(cells.front().second, QColor::fromRgbF(1.0f / 48, 1.0f / 48, 1.0f / 48, 0.5f));
    EXPECT_EQ(cells.back().second, QColor::fromRgbF(47.0f / 48, 47.0f / 48, 47.0f / 48, 0.5f));
}

TEST(ScreenScene, WhatEachFrameShowsOnTheFace) {
    ScreenSceneRig rig;
    const StageCamera front = screenCamera(StageCamera::Mode::front);
    rig.frame.layers = {layerOf(ScreenMedia::colorMedia({1, 0, 0, 1}))};
    EXPECT_EQ(opacitiesOf(rig.build(front), qRgb(255, 0, 0)), std::vector<double>{1.0});
    EXPECT_EQ(texts(rig.build(front)), std::vector<QString>{"Wall"});

    // A fade half-way: the outgoing layers whole, the incoming over them at the progress.
    rig.frame.from = std::vector{layerOf(ScreenMedia::colorMedia({0, 0, 1, 1}))};
    rig.frame.progress = 0.5;
    const StageScene fading = rig.build(front);
    EXPECT_EQ(opacitiesOf(fading, qRgb(0, 0, 255)), std::vector<double>{1.0});
    ASSERT_EQ(opacitiesOf(fading, qRgb(255, 0, 0)).size(), 1u);
    // QColor keeps its channels as integers, so a half does not come back exactly as 1.0 does; the
    // tolerance is for that.
    EXPECT_NEAR(opacitiesOf(fading, qRgb(255, 0, 0)).front(), 0.5, 0.003);

    // A live picture stands in for the layers; Blind's preview layers stand in for both.
    rig.live = [](const ScreenCanvas&) { return QImage(16, 9, QImage::Format_RGB32); };
    const StageScene live = rig.build(front);
    EXPECT_EQ(countKind(live, StagePrimitive::Kind::image), 1u);
    EXPECT_TRUE(opacitiesOf(live, qRgb(255, 0, 0)).empty());
    // The live picture and the fade are still set here, so this also shows that the preview wins
    // over both.
    rig.frame.preview = std::vector{layerOf(ScreenMedia::colorMedia({0, 1, 0, 1}))};
    const StageScene blind = rig.build(front);
    EXPECT_EQ(countKind(blind, StagePrimitive::Kind::image), 0u);
    EXPECT_EQ(opacitiesOf(blind, qRgb(0, 255, 0)), std::vector<double>{1.0});
    EXPECT_TRUE(opacitiesOf(blind, qRgb(255, 0, 0)).empty());
}

TEST(ScreenScene, BackFaceShowsOnlyTheDarkFillAndAFaintOutline) {
    ScreenSceneRig rig;
    rig.frame.layers = {layerOf(ScreenMedia::colorMedia({1, 0, 0, 1}))};
    View3D behind;
    // The target lies beyond the wall, which stands at z = −4, and the half turn makes the view
    // look back at it from behind.
    behind.target = {0, 3, -8};
    behind.turn = 180;  // stands upstage looking toward the house
    const StageScene s = rig.build(screenCamera(StageCamera::Mode::perspective, behind));
    // Two primitives leave no room for the red layer or a caption, and the count makes the indexes
    // below valid.
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s.items()[0].brush.color(), QColor(14, 20, 27));
    EXPECT_EQ(s.items()[1].kind, StagePrimitive::Kind::stroke);
    EXPECT_NEAR(s.items()[1].brush.color().alphaF(), 0.6, 0.003);
    EXPECT_TRUE(texts(s).empty());
}

TEST(ScreenScene, PicturesFromThumbnailsWithPlaceholderAndTint) {
    ScreenSceneRig rig;
    ScreenLayer picture = layerOf(ScreenMedia::imageMedia(QString(64, 'a')));
    ScreenEffect tint = ScreenEffect::defaults(ScreenEffect::Kind::tint);
    tint.amount = 2;
    tint.color = ScreenColor{0, 1, 0, 1};
    picture.effects = {tint};
    picture.opacity = 0.5;
    // The frame takes a copy, so the tint and the opacity have to be set before this.
    rig.frame.layers = {picture};
    const StageCamera front = screenCamera(StageCamera::Mode::front);
    // No thumbnail: the placeholder at the layer's opacity.
    EXPECT_EQ(opacitiesOf(rig.build(front), qRgb(36, 48, 61)).size(), 1u);
    rig.thumbnails = [](const QString& sha) -> std::optional<ScreenThumbnail> {
        if (sha != QString(64, 'a')) return std::nullopt;
        // The small image comes with the size of the full picture. At 1920 × 1080 it has the shape
        // of the canvas and so fills the face exactly.
        return ScreenThumbnail{QImage(64, 36, QImage::Format_RGB32), 1920, 1080};
    };
    const StageScene shown = rig.build(front);
    ASSERT_EQ(countKind(shown, StagePrimitive::Kind::image), 1u);
    EXPECT_TRUE(opacitiesOf(shown, qRgb(36, 48, 61)).empty());
    // The iterator points into the scene, so the scene must be a named variable that outlives it.
    // The count above ensures that an image is found.
    const auto image = std::find_if(shown.items().begin(), shown.items().end(),
                                    [](const StagePrimitive& p) { return p.kind == StagePrimitive::Kind::image; });
    EXPECT_DOUBLE_EQ(image->opacity, 0.5);
    // The unit square maps onto the face: its corners are the projected canvas corners.
    const ScreenPlane plane = wall().placement->plane(wall().size);
    const QPointF topLeft = image->transform.map(QPointF(0, 0));
    EXPECT_NEAR(topLeft.x(), front.project(plane.point(0, 0))->x(), 1e-6);
    // Tint 2 washes at 0.6 × the layer's opacity.
    const std::vector<double> washes = opacitiesOf(shown, qRgb(0, 255, 0));
    ASSERT_EQ(washes.size(), 1u);
    // Amount 2 counts as 1, so the wash is 0.6 × 0.5 = 0.3.
    EXPECT_NEAR(washes.front(), 0.3, 0.003);
}

TEST(ScreenScene, TopViewFootprintAndAreaSpans) {
    ScreenSceneRig rig;
    rig.layout.canvases[0].areas = {areaOf("main", {0, 0, 1500, 1080}), areaOf("side", {1500, 0, 420, 1080})};
    // Of the two areas only this one is excluded, and exactly one stroke of the plan is expected
    // to be dashed.
    rig.layout.canvases[0].areas[1].content = ScreenArea::Content::excluded;
    const StageCamera top = screenCamera(StageCamera::Mode::top);
    const StageScene upright = rig.build(top);
    // Plan line twice, two area spans, the facing tick, the caption.
    EXPECT_EQ(countKind(upright, StagePrimitive::Kind::stroke), 5u);
    EXPECT_EQ(texts(upright), std::vector<QString>{"Wall"});
    const auto dashed = std::count_if(upright.items().begin(), upright.items().end(),
                                      [](const StagePrimitive& p) { return !p.dash.isEmpty(); });
    EXPECT_EQ(dashed, 1);
    // Tipped back with its own pitch, an area shows its face from above.
    ScreenAreaPlacement tipped;
    tipped.center = {0, 1, 0};
    tipped.width = 2;
    tipped.height = 1;
    // At 40 degrees the vertical part of the facing is sin 40° ≈ 0.64, well past the 0.3 from
    // which a footprint is shown.
    tipped.pitch = 40;
    // Its own placement takes the area off the canvas plane, so the plan now holds two surfaces
    // instead of one.
    rig.layout.canvases[0].areas[1].placement = tipped;
    const StageScene lean = rig.build(top);
    // The main area riding the plane: line twice, span, tick; the tipped one adds its footprint.
    EXPECT_EQ(countKind(lean, StagePrimitive::Kind::stroke), 4u + 5u);
    const auto faint = std::count_if(lean.items().begin(), lean.items().end(), [](const StagePrimitive& p) {
        return p.kind == StagePrimitive::Kind::stroke && std::abs(p.brush.color().alphaF() - 0.6) < 0.003;
    });
    EXPECT_EQ(faint, 1);
}

TEST(ScreenScene, RigPointsHoldEveryPlacedScreenCorner) {
    ShowFile show;
    show.screens.canvases = {wall()};
    // The rest of the show is left at its defaults, so the four points are the corners of this one
    // canvas.
    const std::vector<Vec3> points = StageCamera::rigPoints(show);
    ASSERT_EQ(points.size(), 4u);
    // The corners run round the canvas from the left end of its top edge: x = 0 − 4 / 2 = −2, and
    // two corners on, y is at the bottom edge.
    EXPECT_NEAR(points[0].x, -2, 1e-9);
    EXPECT_NEAR(points[0].y, 3 + 1.125, 1e-9);
    EXPECT_NEAR(points[2].y, 3 - 1.125, 1e-9);
}
