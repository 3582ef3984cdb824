/*
 * Checks that a head's true rotation, inverted axes and position can be worked out from the pan
 * and tilt that put its beam on known marks. Each solving test sets up a true head, derives its
 * samples through samplesFrom, spoils a copy as the patched head, and expects the solver to
 * recover the truth from that copy. The last test covers the coarse check by facings and the list
 * of stage marks.
 */
#include <atomic>
#include <cmath>

#include <gtest/gtest.h>

#include "model/geometry/AimGeometry.h"
#include "ui/stage/view/Calibration.h"

using namespace lumora;

namespace {

PatchedFixture hangingHead(Vec3 at) {
    PatchedFixture f;
    f.id = QUuid::createUuid();
    f.position = at;
    f.mounting = PatchedFixture::Mounting::hanging;
    return f;
}

// The pan and tilt the real head, as `truth` stands, needs to put its beam on each mark.
std::vector<Calibration::Sample> samplesFrom(const PatchedFixture& truth, const std::vector<Vec3>& marks) {
    // Wide ranges keep the marks within reach, so the samples depend on where the head stands and
    // not on the limits of a profile.
    FixtureProfile::Physical wide;
    wide.panRange = 540;
    wide.tiltRange = 270;
    std::vector<Calibration::Sample> out;
    for (const Vec3& m : marks) {
        const auto pt = panTiltToward(truth, m, wide, 0, 0);
        EXPECT_TRUE(pt);
        double pan = pt->pan, tilt = pt->tilt;
        // An inverted axis needs the opposite value for the same beam: an angle of 35 is recorded
        // as -35.
        if (truth.invertPan) pan = -pan;
        if (truth.invertTilt) tilt = -tilt;
        out.push_back({pan, tilt, m});
    }
    return out;
}

}  // namespace

TEST(Calibration, TwoMarksSolveRotationAtThePatchedPosition) {
    PatchedFixture truth = hangingHead({1, 6, 0});
    truth.yaw = 30;
    const auto samples = samplesFrom(truth, {{0, 0, 0}, {3, 0, 2}});
    PatchedFixture patched = truth;
    patched.yaw = 0;
    // One mark is too little to solve from; two are the least that give an answer here.
    EXPECT_FALSE(Calibration::solve({samples.front()}, patched));
    const auto r = Calibration::solve(samples, patched);
    ASSERT_TRUE(r);
    EXPECT_NEAR(r->yaw, 30, 0.05);
    EXPECT_FALSE(r->invertPan);
    EXPECT_FALSE(r->invertTilt);
    EXPECT_EQ(r->position, patched.position);
    EXPECT_LT(r->errorDegrees, 0.1);
}

TEST(Calibration, BackwardsTiltKeepsTheFlagAndTurnsTheYaw) {
    PatchedFixture truth = hangingHead({0, 6, 0});
    truth.yaw = 40;
    truth.invertTilt = true;
    const auto samples = samplesFrom(truth, {{0, 0, 1}, {3, 0, 2}, {-2, 0, -1}});
    PatchedFixture patched = truth;
    patched.invertTilt = false;
    const auto r = Calibration::fit(samples, patched, false, patched.position);
    ASSERT_TRUE(r);
    // Inverting the tilt and turning 180° model the same beams: the present flag is kept.
    EXPECT_FALSE(r->invertTilt);
    // 40 + 180 = 220: the half turn makes up for the tilt flag that stays false.
    EXPECT_NEAR(r->yaw, 220, 0.05);
    EXPECT_LT(r->errorDegrees, 0.1);
}

TEST(Calibration, ThreeMarksFindWhereItReallyHangs) {
    PatchedFixture truth = hangingHead({0.3, 5.5, -1});
    truth.yaw = 120;
    truth.invertPan = true;
    const auto samples = samplesFrom(truth, {{0, 0, 0}, {3, 0, 2}, {-3, 0, 2}, {0, 0, -2}});
    PatchedFixture patched = truth;
    patched.position = {0, 5.5, -1};
    patched.yaw = 0;
    patched.invertPan = false;
    // The best error with the head held at its patched position, 0.3 off, is the figure the full
    // search has to beat.
    const double atPatched = Calibration::fit(samples, patched, false, patched.position)->errorDegrees;
    const auto r = Calibration::solve(samples, patched);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->invertPan);
    EXPECT_NEAR(r->yaw, 120, 1);
    // Leaving the head where it is patched would miss by 0.3, so this passes only if the search
    // moves it.
    EXPECT_LT((r->position - truth.position).length(), 0.06);
    EXPECT_LT(r->errorDegrees, atPatched);
    // A search asked to stop gives nothing.
    std::atomic<bool> cancel{true};
    EXPECT_FALSE(Calibration::solve(samples, patched, &cancel));
}

TEST(Calibration, FacingsAndThePanDirection) {
    using F = Calibration::Facing;
    // Facings lie a quarter turn apart, audience at 0 and stage left at 90. The ties at 45 and 225
    // go to the lower one, and 359 wraps round to audience.
    const std::pair<double, F> nearest[] = {{45, F::audience}, {46, F::stageLeft}, {-90, F::stageRight},
                                            {359, F::audience}, {225, F::upstage}};
    for (const auto& [a, f] : nearest) EXPECT_EQ(Calibration::nearest(a), f) << a;
    // From 0, a quarter turn of 90 should face stage left. Stage right is the same turn backwards,
    // and the other two facings fit neither direction.
    EXPECT_EQ(Calibration::panInverted(F::stageLeft, 0, 90), false);
    EXPECT_EQ(Calibration::panInverted(F::stageRight, 0, 90), true);
    EXPECT_EQ(Calibration::panInverted(F::upstage, 0, 90), std::nullopt);
    EXPECT_EQ(Calibration::panInverted(F::audience, 0, 90), std::nullopt);
    Stage s;
    s.width = 12;
    s.depth = 8;
    const auto marks = Calibration::marks(s);
    ASSERT_EQ(marks.size(), 5u);
    EXPECT_EQ(marks[2], (Calibration::Mark{"Downstage, stage left", {4, 0, 3.5}}));
    EXPECT_EQ(marks[4], (Calibration::Mark{"Upstage center", {0, 0, -3}}));
}
