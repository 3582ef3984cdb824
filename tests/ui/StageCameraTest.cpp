/*
 * Checks the geometry of the stage camera in its front, top and perspective modes. Framing
 * functions choose an eye and target, or a scale and centre, from the stage and the rig's box;
 * project and its segment and polygon forms turn stage points into pixels, and stagePoint casts a
 * pixel back onto the stage. The tests compare these with values worked out by hand, and with each
 * other by going from pixel to stage and back. They also cover the limits on the walker's view,
 * and the JSON form of the saved views. The random cases use fixed seeds, so a failure repeats on
 * the next run.
 */
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "model/geometry/StageGeometry.h"
#include "ui/stage/view/StageCamera.h"

using namespace lumora;

namespace {

// A flat 10 by 6 stage with its deck at floor level. The expected numbers in the framing tests,
// such as the eye at z = 13.5, hold for these sizes only.
Stage cameraTestStage() {
    Stage s;
    s.width = 10;
    s.depth = 6;
    s.height = 6;
    s.deckHeight = 0;
    return s;
}

void expectCameraNear(const Vec3& a, const Vec3& b, double tol = 1e-6) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// A camera looking straight down −z from the origin, for the near-plane cases.
StageCamera lookingAhead() {
    // Turn and height are both zero, so the view runs exactly along −z and a point's depth is
    // simply how far its z lies below the eye's.
    View3D v;
    v.target = {0, 5, -1.5};
    v.turn = 0;
    v.height = 0;
    v.distance = 1.5;  // eye at (0, 5.24, 0)
    return StageCamera(StageCamera::Mode::perspective, cameraTestStage(), {1000, 600}, v, std::nullopt, std::nullopt);
}

}  // namespace

TEST(StageFraming, TenBySixStageKeepsTheDefaultFrontEye) {
    const auto f = StageCamera::frontFraming(cameraTestStage(), std::nullopt, 1000, 600);
    expectCameraNear(f.eye, {0, 2.52, 13.5});
    expectCameraNear(f.target, {0, 2.52, -0.6});
    // A view of one pixel by one keeps the default eye, even with a rig 100 m wide that would
    // otherwise push it back.
    const auto tiny = StageCamera::frontFraming(cameraTestStage(), RigBox{{-50, 0, -50}, {50, 40, 50}}, 1, 1);
    expectCameraNear(tiny.eye, {0, 2.52, 13.5});
}

TEST(StageFraming, TallRigMakesTheFrontViewBackOffTowardItsCentre) {
    const RigBox tall{{-2, 0, -2}, {2, 20, 2}};
    const auto f = StageCamera::frontFraming(cameraTestStage(), tall, 1000, 600);
    // The expected box spans the stage and the rig widened by 0.4, and the camera aims at its
    // middle. The stage has to be included, or a narrow rig like this one would pull the target
    // off the deck's own centre.
    const RigBox box = *RigBox::of({RigBox::stageBox(cameraTestStage()).min, RigBox::stageBox(cameraTestStage()).max,
                                    tall.widened(0.4).min, tall.widened(0.4).max});
    expectCameraNear(f.target, (box.min + box.max) / 2);
    EXPECT_GT(f.eye.z, 13.5);
    // Same direction as the default view.
    const auto def = lookBasis({0, 2.52, 13.5}, {0, 2.52, -0.6});
    expectCameraNear(lookBasis(f.eye, f.target).forward, def.forward);
}

TEST(StageFraming, StandardWalkerOfATenBySixStage) {
    const View3D v = View3D::standard(cameraTestStage());
    // The two long factors are the sine and cosine of −28 degrees, the turn checked below. The
    // target therefore lies 7.5 from the origin in that direction, at about x = −3.52 and z =
    // 6.62.
    EXPECT_NEAR(v.target.x, -0.4694715627858908 * 7.5, 1e-9);
    EXPECT_NEAR(v.target.y, 1.6, 1e-9);
    EXPECT_NEAR(v.target.z, 0.882947592858927 * 7.5, 1e-9);
    EXPECT_EQ(v.turn, -28);
    EXPECT_EQ(v.height, -2);
    EXPECT_EQ(v.distance, 6);
    EXPECT_EQ(v.zoom, 1);
}

TEST(StageFraming, TopFramingPadsOnlyWhenTheRigReachesPastTheDefaultArea) {
    const auto plain = StageCamera::topFraming(cameraTestStage(), std::nullopt, 1000, 600);
    const Stage s = cameraTestStage();
    const double minZ = -0.7 * 6, maxZ = std::min(backOfHouse(s) + 0.5, downstageEdge(s) + 0.7 * 6);
    // The scale is in pixels per metre and the tighter fit wins: the height over the shown depth,
    // or the width over 12.5 m, which is 80 here.
    EXPECT_NEAR(plain.scale, std::min(600 / (maxZ - minZ), 1000 / 12.5), 1e-9);
    EXPECT_NEAR(plain.centerZ, (minZ + maxZ) / 2, 1e-9);

    const RigBox far{{0, 0, -20}, {0, 5, -20}};
    const auto grown = StageCamera::topFraming(s, far, 1000, 600);
    // The rig's edge at −20 is padded by 0.6, and dividing by 0.9 lets the result fill nine tenths
    // of the usable height.
    const double deep = (maxZ - (-20.6)) / 0.9;
    EXPECT_NEAR(grown.scale, std::min((600 - 44) / deep, 1000 / 12.5), 1e-9);
    // The 44 pixels taken off the height stay free at the bottom of the picture. Half of them, 22,
    // divided by the scale gives metres, and moving the centre by that much toward +z lifts the
    // contents by 22 pixels.
    EXPECT_NEAR(grown.centerZ, (-20.6 + maxZ) / 2 + 22 / grown.scale, 1e-9);
}

TEST(StageCameraProjection, NearPlaneLimitsOfAPoint) {
    const StageCamera cam = lookingAhead();
    const Vec3 eye = cam.eye();
    // A single point is dropped up to and including 0.05 m ahead. Segments and polygons are cut at
    // 0.1 m instead, so the two limits must not be mixed up.
    EXPECT_FALSE(cam.project(eye + Vec3{0, 0, -0.05}));
    EXPECT_TRUE(cam.project(eye + Vec3{0, 0, -0.0501}));
}

TEST(StageCameraProjection, SegmentCrossingTheEyeStartsAtTheNearPlane) {
    const StageCamera cam = lookingAhead();
    const Vec3 eye = cam.eye();
    // Runs from 2 m behind the eye to 3 m ahead of it, so the first end has to be moved and the
    // second stays. The x of 500 in the checks is the middle of the 1000-pixel width.
    const auto seg = cam.projectSegment(eye + Vec3{0.5, 0, 2}, eye + Vec3{0.5, 0, -3});
    ASSERT_TRUE(seg);
    const double f = cam.focalLength();
    // The clipped end lies 0.1 m ahead: its x offset of 0.5 m seen at 0.1 m.
    EXPECT_NEAR(seg->first.x(), 500 + f * 0.5 / 0.1, 1e-6);
    EXPECT_NEAR(seg->second.x(), 500 + f * 0.5 / 3, 1e-6);
    // Both ends lie behind the eye, which leaves nothing to draw.
    EXPECT_FALSE(cam.projectSegment(eye + Vec3{0, 0, 2}, eye + Vec3{0, 0, 1}));
}

TEST(StageCameraProjection, PolygonsAreCutAtTheNearPlane) {
    const StageCamera cam = lookingAhead();
    const Vec3 e = cam.eye();
    // One corner is behind the eye and two are ahead. Cutting it off replaces it with two points
    // on the near plane, so the triangle comes back with four.
    const auto quad = cam.projectPolygon({e + Vec3{-1, 0, 1}, e + Vec3{1, 0, -3}, e + Vec3{-1, 1, -3}});
    ASSERT_TRUE(quad);
    EXPECT_EQ(quad->size(), 4u);
    EXPECT_FALSE(cam.projectPolygon({e + Vec3{-1, 0, 1}, e + Vec3{1, 0, 2}, e + Vec3{0, 1, 3}}));
    // Both points are in view, but two points do not make a polygon.
    EXPECT_FALSE(cam.projectPolygon({e + Vec3{0, 0, -2}, e + Vec3{1, 0, -2}}));
}

TEST(StageCameraProjection, TopIgnoresHeightAndProjectsEverything) {
    const StageCamera cam(StageCamera::Mode::top, cameraTestStage(), {800, 500}, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(cam.project({1, 0, 2}), cam.project({1, 50, 2}));
    EXPECT_TRUE(cam.project({1, 500, 2}));
    // One metre right of the centre and one toward +z lands one scale right of and below the pixel
    // (400, 250), the middle of the view: +z runs down the picture.
    const auto p = cam.project({cam.topCenterX() + 1, 0, cam.topCenterZ() + 1});
    EXPECT_NEAR(p->x(), 400 + cam.topScale(), 1e-9);
    EXPECT_NEAR(p->y(), 250 + cam.topScale(), 1e-9);
}

TEST(StageCameraProjection, MissingWalkerUsesTheStandardViewEveryTime) {
    const StageCamera a(StageCamera::Mode::perspective, cameraTestStage(), {800, 500}, std::nullopt, std::nullopt, std::nullopt);
    const StageCamera b(StageCamera::Mode::perspective, cameraTestStage(), {800, 500}, View3D::standard(cameraTestStage()),
                        std::nullopt, std::nullopt);
    EXPECT_EQ(a.project({1, 1, 1}), b.project({1, 1, 1}));
    EXPECT_EQ(a.eye(), b.eye());
}

TEST(StageCameraProjection, WalkerClampsActOnUseNotOnTheRecord) {
    View3D wild{{0, 2, 0}, 30, 95, 0.5, 9};
    View3D tame{{0, 2, 0}, 30, 80, 1.5, 5};
    const StageCamera a(StageCamera::Mode::perspective, cameraTestStage(), {800, 500}, wild, std::nullopt, std::nullopt);
    const StageCamera b(StageCamera::Mode::perspective, cameraTestStage(), {800, 500}, tame, std::nullopt, std::nullopt);
    // The wild view must act like the tame one: a height of 95 as 80, a distance of 0.5 as 1.5 and
    // a zoom of 9 as 5.
    EXPECT_EQ(a.eye(), b.eye());
    EXPECT_DOUBLE_EQ(a.focalLength(), b.focalLength());
    // The stored record keeps what it was given; the limits apply only when the values are used.
    EXPECT_EQ(a.walker().height, 95);
    EXPECT_EQ(a.walker().distance, 0.5);
    EXPECT_EQ(a.walker().zoom, 9);
    // Comparisons with NaN are false, so it could slip through a range check. Each value must
    // still come out as a definite number.
    View3D nan{{0, 2, 0}, 0, std::nan(""), std::nan(""), std::nan("")};
    EXPECT_EQ(nan.usedPitch(), -80);
    EXPECT_EQ(nan.usedDistance(), 1.5);
    EXPECT_EQ(nan.usedZoom(), 0.4);
}

TEST(StageCameraProjection, LowWalkerEyeSitsAt30CentimetresLookingTheSameWay) {
    View3D low{{0, 0, 0}, 0, -30, 4, 1};
    const Vec3 eye = low.eye();
    EXPECT_DOUBLE_EQ(eye.y, 0.3);
    // The look point is 10 m from the eye. Raising the eye to 0.3 must not tilt the view, so the
    // direction is still that of −30 degrees: (0, 0.5, −0.866).
    const Vec3 look = low.lookPoint() - eye;
    const double p = -30 * M_PI / 180;
    expectCameraNear(look / 10, {0, -std::sin(p), -std::cos(p)});
}

TEST(StageCameraProjection, ZoomsAndOffsetsOfTheFramedViews) {
    const Stage s = cameraTestStage();
    const StageCamera lowFront(StageCamera::Mode::front, s, {1000, 600}, std::nullopt, std::nullopt, ViewAdjust{{}, 0.1});
    const StageCamera quarterFront(StageCamera::Mode::front, s, {1000, 600}, std::nullopt, std::nullopt,
                                   ViewAdjust{{}, 0.25});
    EXPECT_DOUBLE_EQ(lowFront.focalLength(), quarterFront.focalLength());
    const StageCamera top(StageCamera::Mode::top, s, {1000, 600}, std::nullopt, std::nullopt, std::nullopt);
    const StageCamera lowTop(StageCamera::Mode::top, s, {1000, 600}, std::nullopt, std::nullopt, ViewAdjust{{}, 0.1});
    // A zoom of 0.1 acts as 0.25 here too, so the scale is exactly a quarter of the plain one.
    EXPECT_DOUBLE_EQ(lowTop.topScale(), top.topScale() * 0.25);

    const ViewAdjust shift{{1, 2, 3}, 1};
    const StageCamera movedTop(StageCamera::Mode::top, s, {1000, 600}, std::nullopt, std::nullopt, shift);
    // The top view takes x and z from the offset. The front view moves eye and target by all three
    // parts, which keeps its direction.
    EXPECT_DOUBLE_EQ(movedTop.topCenterX(), top.topCenterX() + 1);
    EXPECT_DOUBLE_EQ(movedTop.topCenterZ(), top.topCenterZ() + 3);
    const StageCamera front(StageCamera::Mode::front, s, {1000, 600}, std::nullopt, std::nullopt, std::nullopt);
    const StageCamera movedFront(StageCamera::Mode::front, s, {1000, 600}, std::nullopt, std::nullopt, shift);
    expectCameraNear(movedFront.frontEye(), front.frontEye() + Vec3{1, 2, 3});
    expectCameraNear(movedFront.frontTarget(), front.frontTarget() + Vec3{1, 2, 3});
}

TEST(StageCameraProjection, WalkingDownStopsAtTheLowestTarget) {
    View3D v{{0, 2, 0}, 0, 0, 6, 1};
    v.moveTarget({0, -3, 0}, 0);
    EXPECT_DOUBLE_EQ(v.target.y, 1.6);
    // A slanted move that would go below 1.6 turns into a level one of the same length: (3, −4) is
    // 5 long, so x goes from 0 to 5 and y stays at 2. A move straight down has no sideways
    // direction and simply stops at 1.6, while one that ends above it, 2 − 0.2 = 1.8, is taken as
    // it is.
    View3D slant{{0, 2, 0}, 0, 0, 6, 1};
    slant.moveTarget({3, -4, 0}, 0);
    EXPECT_DOUBLE_EQ(slant.target.y, 2);
    EXPECT_DOUBLE_EQ(slant.target.x, 5);
    View3D up{{0, 2, 0}, 0, 0, 6, 1};
    up.moveTarget({1, -0.2, 0}, 0);
    expectCameraNear(up.target, {1, 1.8, 0});
}

TEST(StageCameraProjection, ConvexHullDropsInnerAndCollinearPoints) {
    const auto square = convexHull({{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 1}});
    EXPECT_EQ(square.size(), 4u);
    EXPECT_EQ(std::count(square.begin(), square.end(), QPointF(1, 1)), 0);
    // Points on one line have no area, and only the two ends remain.
    const auto line = convexHull({{0, 0}, {1, 1}, {2, 2}});
    EXPECT_EQ(line, (std::vector<QPointF>{{0, 0}, {2, 2}}));
}

TEST(StageCameraProjection, RayAboveTheHorizonInFrontMissesTheRoom) {
    const StageCamera cam(StageCamera::Mode::front, cameraTestStage(), {1000, 600}, std::nullopt, std::nullopt, std::nullopt);
    // This pixel lies far above the picture, so its ray climbs and never meets the room.
    EXPECT_FALSE(cam.stagePoint({500, -2000}));
    EXPECT_TRUE(cam.stagePoint({500, 500}));
}

TEST(StageCameraProjection, CastAndReprojectAgreeInEveryMode) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> xs(0, 1100), ys(0, 650);
    Stage raked = cameraTestStage();
    raked.rake = 8;
    raked.deckHeight = 1;
    for (const Stage& stage : {cameraTestStage(), raked})
        for (auto mode : {StageCamera::Mode::front, StageCamera::Mode::perspective, StageCamera::Mode::top}) {
            const StageCamera cam(mode, stage, {1100, 650}, std::nullopt, std::nullopt, std::nullopt);
            int checked = 0;
            for (int i = 0; i < 400; ++i) {
                const QPointF at(xs(random), ys(random));
                const auto hit = cam.stagePoint(at);
                // A ray may miss the stage, and then there is nothing to compare. The count below
                // makes sure that enough rays did hit, or the test could pass without checking a
                // thing.
                if (!hit) continue;
                const auto back = cam.project(*hit);
                ASSERT_TRUE(back) << rawValue(mode).toStdString();
                EXPECT_LT(std::hypot(back->x() - at.x(), back->y() - at.y()), 0.5) << rawValue(mode).toStdString();
                ++checked;
            }
            EXPECT_GT(checked, 50);
        }
}

TEST(StageCameraProjection, ClippedPolygonsNeverKeepPointsBehindTheEye) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> coord(-15, 15);
    View3D v{{0, 1.6, 4}, 20, 10, 3, 1};
    const StageCamera cam(StageCamera::Mode::perspective, cameraTestStage(), {1100, 650}, v, std::nullopt, std::nullopt);
    const CameraBasis b = cam.basis();
    for (int i = 0; i < 500; ++i) {
        std::vector<Vec3> poly;
        // Dividing the height by 3 keeps it within ±5 while x and z range over ±15, so polygons
        // fall on both sides of the eye.
        for (int k = 0; k < 5; ++k) poly.push_back({coord(random), coord(random) / 3, coord(random)});
        // The dot product with the forward direction is the depth ahead of the eye. The 1e-9
        // allows for rounding at points cut exactly on the plane.
        for (const Vec3& p : cam.clipToNearPlane(poly)) EXPECT_GE((p - cam.eye()).dot(b.forward), 0.1 - 1e-9);
    }
}

TEST(StageCameraJson, EveryKeyIsRequired) {
    const View3D v{{1, 2, 3}, 10, 20, 5, 2};
    EXPECT_EQ(view3DFromJson(toJson(v)), v);
    QJsonObject partial = toJson(v).toObject();
    // A view with a missing key is refused as a whole and not filled in with a default.
    partial.remove("zoom");
    EXPECT_FALSE(view3DFromJson(partial));
    EXPECT_FALSE(view3DFromJson(QJsonValue("not a view")));
    const ViewAdjust a{{1, 0, 2}, 3};
    EXPECT_EQ(viewAdjustFromJson(toJson(a)), a);
    EXPECT_FALSE(viewAdjustFromJson(QJsonObject{{"offset", QJsonObject{{"x", 1}, {"y", 0}, {"z", 0}}}}));
}

TEST(StageCameraJson, ModesHaveTheirRawNames) {
    EXPECT_EQ(rawValue(StageCamera::Mode::perspective), "perspective");
    EXPECT_EQ(cameraModeFromRawValue("top"), StageCamera::Mode::top);
    // An unknown name gives no mode, so the caller has to decide what to fall back on.
    EXPECT_FALSE(cameraModeFromRawValue("side"));
}
