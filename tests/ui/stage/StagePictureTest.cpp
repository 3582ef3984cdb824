/*
 * Compares a StageRenderer kept from frame to frame, which redraws just the parts that changed,
 * with a new one that draws the same frame whole. PictureRig supplies the show and the lit frame;
 * the steps then change the frame, the time or the marquee, and after each step both pictures must
 * be equal to the last pixel. Steps build on one another, so the kept renderer carries its history
 * through the whole run, once for each camera. The first test also limits how much may be redrawn,
 * and the second puts screens behind the lights.
 */
#include <algorithm>
#include <functional>
#include <vector>

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "fixtures/BuiltInProfiles.h"
#include "model/screens/ScreenTemplate.h"
#include "model/show/ShowFile.h"
#include "ui/stage/view/StageRenderer.h"

using namespace lumora;

namespace {

PatchedFixture rigFixture(const FixtureProfile& profile, int number, Vec3 at) {
    PatchedFixture f;
    f.id = QUuid::createUuid();
    f.profileID = profile.id;
    f.number = number;
    f.name = QStringLiteral("Light %1").arg(number);
    f.position = at;
    return f;
}

DMXRenderer::Emission litAs(RGB colour, double level = 1) {
    DMXRenderer::Emission e;
    e.color = colour;
    e.level = level;
    return e;
}

// Pars along a truss, two moving washes, a pixel bar and a spot with a drawn gobo, each lit.
struct PictureRig {
    // Fixture numbers follow the order of adding: 1 to 4 are the pars, 5 and 6 the washes, 7 the
    // bar, 8 the spot. The steps address fixtures by these numbers, so a new fixture belongs at
    // the end.
    PictureRig() {
        for (const FixtureProfile* p : {&builtInRGBPar(), &builtInMovingWash(), &builtInPixelBar12(), &builtInMovingSpot()})
            show.profiles[p->id] = *p;
        for (int i = 0; i < 4; ++i) {
            // The pars stand 3 apart, at x -4.5, -1.5, 1.5 and 4.5.
            show.fixtures.push_back(rigFixture(builtInRGBPar(), i + 1, {-4.5 + 3 * i, 5, 0}));
            frame.emissions[show.fixtures.back().id] = litAs({1, 0.4 + 0.15 * i, 0.2});
        }
        for (int i = 0; i < 2; ++i) {
            show.fixtures.push_back(rigFixture(builtInMovingWash(), 5 + i, {-2.0 + 4 * i, 5.5, -1}));
            DMXRenderer::Emission e = litAs({0.2, 0.5, 1});
            // The washes are panned in opposite directions, -0.2 for the first and 0.2 for the
            // second.
            e.pan = 0.2 * (i ? 1 : -1);
            e.tilt = 0.3;
            frame.emissions[show.fixtures.back().id] = e;
        }
        show.fixtures.push_back(rigFixture(builtInPixelBar12(), 7, {0, 0.3, 2}));
        DMXRenderer::Emission bar = litAs({1, 1, 1});
        for (int c = 0; c < 12; ++c) bar.cells.push_back({{1, 0.1 * c, 1 - 0.08 * c}, 0.5 + 0.04 * c});
        frame.emissions[show.fixtures.back().id] = bar;
        show.fixtures.push_back(rigFixture(builtInMovingSpot(), 8, {3, 6, 1}));
        DMXRenderer::Emission spot = litAs({1, 1, 0.8});
        spot.beamAngle = 14;
        spot.gobo = 1;
        spot.goboArt = QStringLiteral("shape:ring");
        frame.emissions[show.fixtures.back().id] = spot;
    }
    // Numbers start at 1 and indexes at 0, so number 5 reads fixtures[4]. Asking for a fixture
    // whose emission was erased adds a fresh default one.
    DMXRenderer::Emission& emission(int number) { return frame.emissions[show.fixtures[size_t(number - 1)].id]; }

    ShowFile show;
    StageFrameCopy frame;
};

// The view is fitted to the rig's own points. The kept and the new renderer get the same camera as
// long as the show stays as it was, which is why the steps change the frame and leave the show
// alone.
StageCamera pictureCamera(StageCamera::Mode mode, const ShowFile& show) {
    return StageCamera(mode, show.stage, {420, 260}, std::nullopt, RigBox::of(StageCamera::rigPoints(show)), std::nullopt);
}

// Parts that overlap are counted twice, so the sum is never below the area really redrawn, and the
// limits hold for the work done.
double partsArea(const std::vector<QRect>& parts) {
    double area = 0;
    for (const QRect& r : parts) area += double(r.width()) * r.height();
    return area;
}

}  // namespace

// A picture kept from frame to frame, its changed parts drawn again, is the picture drawn whole:
// whatever moves, lights up, goes dark, spins or is dragged over, in every camera.
TEST(StagePicture, PartsDrawnFrameByFrameAreTheWholePicture) {
    struct Step {
        const char* name;
        std::function<void(PictureRig&, double& time, std::optional<QRectF>& marquee)> change;
        // An upper limit between 0 and 1; at 0, as for "nothing changed", no area at all may be
        // redrawn.
        double mostShare;  // of the picture drawn again
        int frames = 1;     // prepared and drawn after the change
    };
    // The order matters. Time passing moves the picture because the gobo was set spinning one step
    // before, and the washes have to stand still for 12 frames before one moves out of the sum of
    // still light.
    const std::vector<Step> steps = {
        {"nothing changed", [](PictureRig&, double&, std::optional<QRectF>&) {}, 0},
        {"a wash pans", [](PictureRig& r, double&, std::optional<QRectF>&) { r.emission(5).pan += 0.15; }, 0.15},
        {"the other wash tilts and turns green",
         [](PictureRig& r, double&, std::optional<QRectF>&) {
             r.emission(6).tilt -= 0.2;
             r.emission(6).color = {0.2, 1, 0.3};
         },
         0.6},
        // A par's wide beam and pool reach over most of this small view.
        {"a par goes dark", [](PictureRig& r, double&, std::optional<QRectF>&) { r.frame.emissions.erase(r.show.fixtures[1].id); },
         1},
        {"it comes back red", [](PictureRig& r, double&, std::optional<QRectF>&) { r.frame.emissions[r.show.fixtures[1].id] = litAs({1, 0, 0}); },
         1},
        {"the bar's cells change",
         [](PictureRig& r, double&, std::optional<QRectF>&) {
             for (auto& c : r.emission(7).cells) c.level = 1 - c.level;
         },
         0.6},
        {"the spot's gobo spins", [](PictureRig& r, double&, std::optional<QRectF>&) { r.emission(8).goboSpin = 0.8; }, 0.15},
        {"time passes under the spin", [](PictureRig&, double& t, std::optional<QRectF>&) { t += 0.4; }, 0.15},
        {"a marquee is drawn", [](PictureRig&, double&, std::optional<QRectF>& m) { m = QRectF(30, 40, 90, 60); }, 0.6},
        {"and dragged further", [](PictureRig&, double&, std::optional<QRectF>& m) { m = QRectF(30, 40, 150, 90); }, 0.6},
        {"and let go", [](PictureRig&, double&, std::optional<QRectF>& m) { m.reset(); }, 0.6},
        // Light that stands still a while is summed with the rest of the still light; when it
        // moves again it leaves that sum.
        {"the washes stand still", [](PictureRig&, double&, std::optional<QRectF>&) {}, 0.15, 12},
        {"one moves again", [](PictureRig& r, double&, std::optional<QRectF>&) { r.emission(5).pan -= 0.3; }, 0.2},
        {"and again", [](PictureRig& r, double&, std::optional<QRectF>&) { r.emission(5).pan -= 0.1; }, 0.2},
        {"everything dims", [](PictureRig& r, double&, std::optional<QRectF>&) {
             for (auto& [id, e] : r.frame.emissions) e.level *= 0.5;
         },
         1},
    };
    for (StageCamera::Mode mode : {StageCamera::Mode::front, StageCamera::Mode::perspective, StageCamera::Mode::top}) {
        PictureRig rig;
        StageRenderer kept;
        kept.setShow(rig.show);
        kept.setCamera(pictureCamera(mode, rig.show));
        double time = 100;
        std::optional<QRectF> marquee;
        // With no earlier picture to build on, the first update has to report a single part that
        // covers everything.
        const std::vector<QRect> first = kept.update(rig.frame, time, marquee);
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(first.front(), kept.picture().rect()) << "the first picture is drawn whole";
        for (const Step& step : steps) {
            SCOPED_TRACE(testing::Message() << "camera " << int(mode) << ": " << step.name);
            step.change(rig, time, marquee);
            std::vector<QRect> parts = kept.update(rig.frame, time, marquee);
            // Runs the rest of the step's frames on unchanged input and keeps the parts of the
            // last one, so for the 12-frame step the share is measured after the light has
            // settled.
            for (int i = 1; i < step.frames; ++i) parts = kept.update(rig.frame, time, marquee);
            EXPECT_LE(partsArea(parts), step.mostShare * kept.picture().width() * kept.picture().height());
            // A new renderer has nothing kept, so its picture cannot inherit a stale part. That
            // makes it the reference for the kept one, with no tolerance.
            StageRenderer whole;
            whole.setShow(rig.show);
            whole.setCamera(pictureCamera(mode, rig.show));
            whole.update(rig.frame, time, marquee);
            EXPECT_EQ(kept.picture(), whole.picture());
        }
    }
}

// With screens in the room, a part drawn over screens that stand still (copied from the kept
// picture of them) is what the whole picture draws, and so is a part drawn while they change or
// pulse on the beat.
TEST(StagePicture, PartsDrawnOverScreensAreTheWholePicture) {
    struct Step {
        const char* name;
        std::function<void(PictureRig&, ScreenFrame&)> change;
    };
    // Turns the beat pulse on or off for layers that show an area other than "main"; the main area
    // stays still, so pulsing and still screens are on view together.
    const auto columnsPulse = [](ScreenFrame& s, bool on) {
        for (ScreenLayer& l : s.layers)
            if (l.area && *l.area != QLatin1String("main"))
                l.effects = on ? std::vector<ScreenEffect>{ScreenEffect::defaults(ScreenEffect::Kind::beatPulse)} : std::vector<ScreenEffect>{};
    };
    const std::vector<Step> steps{
        {"a wash moves in front of still screens", [](PictureRig& r, ScreenFrame&) { r.emission(5).pan += 0.2; }},
        {"and again", [](PictureRig& r, ScreenFrame&) { r.emission(5).pan += 0.2; }},
        {"the main area turns blue", [](PictureRig&, ScreenFrame& s) { s.layers.front().media = ScreenMedia::colorMedia({0, 0, 1, 1}); }},
        {"a par dims", [](PictureRig& r, ScreenFrame&) { r.emission(2).level = 0.3; }},
        {"the columns pulse", [&](PictureRig&, ScreenFrame& s) { columnsPulse(s, true); }},
        {"on the next beat", [](PictureRig& r, ScreenFrame& s) {
             s.beats += 0.4;
             r.emission(6).pan -= 0.2;
         }},
        {"the pulse stops", [&](PictureRig&, ScreenFrame& s) { columnsPulse(s, false); }},
        {"a wash moves once more", [](PictureRig& r, ScreenFrame&) { r.emission(5).pan -= 0.4; }},
    };
    for (StageCamera::Mode mode : {StageCamera::Mode::front, StageCamera::Mode::perspective}) {
        PictureRig rig;
        const ScreenLayout wall = screenTemplateLayout(ScreenTemplate::videoWall, rig.show.stage);
        // The canvases have to be in the show before setShow below, since the kept renderer is
        // given the show once.
        rig.show.screens.canvases = wall.canvases;
        // A reference into the rig's frame, so what a step does to the screens reaches the next
        // update.
        ScreenFrame& screens = rig.frame.screens;
        for (const ScreenArea& a : wall.canvases.front().areas) {
            ScreenLayer l;
            l.canvas = wall.canvases.front().id;
            l.area = a.id;
            l.media = ScreenMedia::colorMedia({1, 0.5, 0.1, 1});
            l.opacity = 0.8;
            screens.layers.push_back(l);
        }
        StageRenderer kept;
        kept.setShow(rig.show);
        kept.setCamera(pictureCamera(mode, rig.show));
        // The clock stands still through all steps; the pulse is moved on by adding to the frame's
        // beats instead.
        const double time = 100;
        // Draws the first whole picture. The steps after it start from a renderer that already
        // holds the screens.
        kept.update(rig.frame, time);
        for (const Step& step : steps) {
            SCOPED_TRACE(testing::Message() << "camera " << int(mode) << ": " << step.name);
            step.change(rig, screens);
            kept.update(rig.frame, time);
            StageRenderer whole;
            whole.setShow(rig.show);
            whole.setCamera(pictureCamera(mode, rig.show));
            whole.update(rig.frame, time);
            EXPECT_EQ(kept.picture(), whole.picture());
        }
    }
}
