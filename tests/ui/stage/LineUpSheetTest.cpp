/*
 * Checks the sheet that lines up one head: it takes over the live look while open, offers a quick
 * check by facings and a solver fed with marks, and puts the look back when closed. Tests drive it
 * through its methods and read the results from the store. Changes to the patched fixture, such as
 * its rotation, outlast the sheet, while the look and its effects do not. The solver runs on a
 * worker, so tests call finishSolving() before they read a result.
 */
#include <memory>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <QTest>
#include <gtest/gtest.h>

#include "fixtures/BuiltInProfiles.h"
#include "model/geometry/AimGeometry.h"
#include "store/ShowStore.h"
#include "ui/stage/LineUpSheet.h"
#include "WindowTestSupport.h"

using namespace lumora;

namespace {

// Two moving washes hanging over the stage, one of them the head being lined up.
struct LineUp : ::testing::Test {
    uitest::Window w;
    QUuid head;
    QUuid other;
    QStringList asked;
    // The reply given to each question the sheet asks; the hook reads it at that moment, so a test
    // can change it while the sheet is open.
    bool answer = true;

    void SetUp() override {
        const auto added = store().addFixtures(builtInMovingWash(), builtInMovingWash().modes.front().name, 2, 1);
        head = added.fixtures[0].id;
        other = added.fixtures[1].id;
        // The fixture is edited as a copy and handed back whole, since updateFixture takes a
        // complete one.
        PatchedFixture f = *store().fixture(head);
        f.position = {0, 6, 0};
        f.mount = FixtureMount::freeInSpace();
        store().updateFixture(f);
    }
    ShowStore& store() { return w.store(); }
    std::unique_ptr<LineUpSheet> open() {
        auto sheet = std::make_unique<LineUpSheet>(store(), head);
        // Stands in for a message box, which would wait for a user. It captures the test object,
        // so the sheet must not outlive the test.
        sheet->confirm = [this](const QString& title, const QString&) {
            asked << title;
            return answer;
        };
        return sheet;
    }
    // A head without an entry in the live look reads as a default state.
    FixtureState live(const QUuid& id) { return store().show().live.states.count(id) ? store().show().live.states.at(id) : FixtureState{}; }
};

}  // namespace

TEST_F(LineUp, AnyWayOfClosingPutsTheLookAndEffectsBackFromItsOwnCopy) {
    store().addEffect(LightEffect::Kind::dimmer, std::set<QUuid>{head, other});
    store().addEffect(LightEffect::Kind::rainbow, std::set<QUuid>{head});
    store().setSelectionIntensity(std::set<QUuid>{head}, 0.3);
    // Taken after the effects and the level are set, so the comparison covers all three.
    const LookState before = store().show().live;
    const size_t snapshots = store().snapshots().size();
    for (const char* how : {"Done", "Escape", "close"}) {
        SCOPED_TRACE(how);
        auto sheet = open();
        // While open: plain white at full, out of its effects; the shared one runs on without it.
        EXPECT_EQ(live(head).intensity, 1);
        // Of the two effects, the rainbow had this head alone and is gone; the dimmer stays with
        // the other head.
        ASSERT_EQ(store().show().live.effects.size(), 1u);
        EXPECT_EQ(store().show().live.effects.front().fixtureIDs, std::vector<QUuid>{other});
        // The quick check changes the look further, which gives closing more to undo than the
        // opening state.
        sheet->startQuickCheck();
        sheet->show();
        if (std::string(how) == "Done") sheet->accept();
        else if (std::string(how) == "Escape") QTest::keyClick(sheet.get(), Qt::Key_Escape);
        else sheet->close();
        // The sheet is still alive here, so the look has to be restored by closing it and not by
        // its destructor.
        EXPECT_EQ(store().show().live, before);
    }
    EXPECT_EQ(store().snapshots().size(), snapshots) << "the control API's snapshot ring is left alone";
}

TEST_F(LineUp, InBlindItsEditsReachTheStage) {
    // Blind is entered first, so that edits would normally go to the blind look when the sheet
    // opens.
    store().enterBlind();
    auto sheet = open();
    EXPECT_EQ(live(head).intensity, 1) << "the live look, not Blind's";
    // A head missing from the blind look counts as dark, so either no entry or an intensity of 0
    // will do.
    EXPECT_EQ(store().blind()->states.count(head) ? store().blind()->states.at(head).intensity : 0.0, 0.0);
    sheet->startQuickCheck();
    EXPECT_EQ(live(head).tilt, 45);
    EXPECT_FALSE(store().forcedLive()) << "only for the sheet's own edits";
    sheet->reject();
    EXPECT_NE(live(head).intensity, 1);
    EXPECT_TRUE(store().blind().has_value());
}

TEST_F(LineUp, TurningOnOutputAsksFirst) {
    ASSERT_FALSE(store().show().output.enabled);
    auto sheet = open();
    // A refusal must leave the output off, and the question must have been put exactly once by
    // then.
    answer = false;
    sheet->turnOnOutput();
    EXPECT_EQ(asked, QStringList{"Start sending DMX?"});
    EXPECT_FALSE(store().show().output.enabled);
    answer = true;
    sheet->turnOnOutput();
    EXPECT_TRUE(store().show().output.enabled);
}

TEST_F(LineUp, TheQuickCheckSetsRotationAndPanDirection) {
    using F = Calibration::Facing;
    struct Case {
        F leaning;
        F panned;
        std::optional<bool> invertPan;  // none: the answer fits no quarter turn
    };
    // Leaning to stage left means a rotation of 90. A further quarter turn leads to upstage at 180
    // if pan runs forwards, to audience at 0 if backwards; still facing stage left is no turn at
    // all.
    const Case cases[] = {{F::stageLeft, F::upstage, false}, {F::stageLeft, F::audience, true}, {F::stageLeft, F::stageLeft, std::nullopt}};
    for (const Case& c : cases) {
        // The case before leaves a rotation of 90 and perhaps an inverted pan in the store, so
        // both are cleared before the sheet opens.
        PatchedFixture reset = *store().fixture(head);
        reset.yaw = 0;
        reset.invertPan = false;
        store().updateFixture(reset);
        auto sheet = open();
        sheet->startQuickCheck();
        sheet->answerLeaning(c.leaning);
        EXPECT_EQ(store().fixture(head)->yaw, 90);
        EXPECT_EQ(sheet->step(), LineUpSheet::QuickStep::panned);
        sheet->answerPanned(c.panned);
        EXPECT_EQ(sheet->step(), LineUpSheet::QuickStep::done);
        // This asks whether an answer is expected, not whether it is true: an expected false goes
        // in here too.
        if (c.invertPan) {
            EXPECT_EQ(store().fixture(head)->invertPan, *c.invertPan);
            EXPECT_TRUE(sheet->quickResult()->startsWith("Rotation 90°, pan "));
        } else {
            EXPECT_FALSE(store().fixture(head)->invertPan);
            EXPECT_EQ(*sheet->quickResult(), "That doesn\u2019t fit a quarter turn either way \u2014 did it move? Try again.");
        }
        sheet->accept();
        EXPECT_EQ(store().fixture(head)->yaw, 90) << "the rotation survives Done";
    }
    // A tilt that ran backwards, seen leaning toward the audience: turned round, no longer inverted.
    PatchedFixture f = *store().fixture(head);
    f.yaw = 0;
    f.invertTilt = true;
    store().updateFixture(f);
    auto sheet = open();
    sheet->answerLeaning(F::audience);
    EXPECT_EQ(store().fixture(head)->yaw, 180);
    EXPECT_FALSE(store().fixture(head)->invertTilt);
}

TEST_F(LineUp, MarksAreSolvedOffTheMainThreadAndApplied) {
    // The real head hangs 0.3 m across from where it is patched, turned 60°.
    PatchedFixture truth = *store().fixture(head);
    truth.position = {0.3, 6, 0};
    truth.yaw = 60;
    auto sheet = open();
    const FixtureProfile::Physical physical = store().profile(truth)->physical;
    // Acts as the operator at the real head: the angles come from truth, while the store keeps the
    // patched position, so the samples carry the 0.3 m error.
    const auto put = [&](int index) {
        sheet->chooseMark(index);
        const auto pt = panTiltToward(truth, sheet->marks()[size_t(index)].point, physical, 0, 0);
        // A failed assertion leaves only this lambda; the test itself goes on.
        ASSERT_TRUE(pt);
        store().setPanTiltFromPad(std::set<QUuid>{head}, pt->pan, pt->tilt);
        sheet->recordMark(index);
    };
    // The sheet's live look supplies the angles, so they are set before the mark is recorded.
    put(0);
    put(1);
    put(0);
    ASSERT_EQ(sheet->samples().size(), 2u) << "the same mark twice keeps the later one";
    EXPECT_EQ(sheet->samples().back().name, "Center stage");
    sheet->workItOut();
    // Waits for the worker's search, so that solved() can be read on the next line.
    sheet->finishSolving();
    ASSERT_TRUE(sheet->solved());
    // At the patched position, 0.3 m off, two marks give the rotation only roughly.
    EXPECT_NEAR(sheet->solved()->yaw, 60, 6);
    sheet->apply();
    EXPECT_EQ(store().fixture(head)->position, (Vec3{0, 6, 0})) << "two marks leave where it hangs alone";

    // With four marks the solver may also move the head, so apply() now writes a position as well
    // as a rotation.
    put(2);
    put(3);
    sheet->workItOut();
    // Has to be checked before finishSolving(), which ends the search.
    EXPECT_TRUE(sheet->solving()) << "the search runs on a worker; the window goes on";
    sheet->finishSolving();
    ASSERT_TRUE(sheet->solved());
    EXPECT_LT(sheet->solved()->errorDegrees, 2);
    sheet->apply();
    // The patched position is 0.3 m away, well outside this limit, so the head must really have
    // been moved.
    EXPECT_LT((store().fixture(head)->position - truth.position).length(), 0.06);
    EXPECT_NEAR(store().fixture(head)->yaw, 60, 1);

    // Closing while a search runs stops it; nothing arrives afterwards.
    sheet->workItOut();
    sheet->reject();
    EXPECT_FALSE(sheet->solving());
    // Delivers whatever the worker may have posted before it stopped; a late result would show up
    // in the check that follows.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(sheet->solved());
}

// The sheet as it opens and with three marks worked out (LUMORA_UI_SNAPSHOTS keeps the pictures).
TEST_F(LineUp, PicturesOfTheSheet) {
    const QString kept = qEnvironmentVariable("LUMORA_UI_SNAPSHOTS");
    // Declared whether used or not, because it must live to the end of the test; its folder is
    // deleted with it.
    QTemporaryDir temp;
    const QString folder = kept.isEmpty() ? temp.path() : kept;
    QDir().mkpath(folder);
    auto sheet = open();
    sheet->resize(640, 640);
    sheet->show();
    // Widgets put into a shown layout appear on the next turn of the event loop.
    QCoreApplication::processEvents();
    QImage opened = sheet->grab().toImage();
    EXPECT_TRUE(opened.save(QDir(folder).filePath("lineup-open.png")));
    PatchedFixture truth = *store().fixture(head);
    truth.yaw = 60;
    truth.position = {0.3, 6, 0};
    for (int i : {0, 1, 2}) {
        sheet->chooseMark(i);
        const auto pt = panTiltToward(truth, sheet->marks()[size_t(i)].point, store().profile(truth)->physical, 0, 0);
        store().setPanTiltFromPad(std::set<QUuid>{head}, pt->pan, pt->tilt);
        sheet->recordMark(i);
    }
    // A fourth mark is chosen but not recorded, so the picture shows three finished marks and the
    // next one waiting.
    sheet->chooseMark(3);
    sheet->workItOut();
    sheet->finishSolving();
    // Lets widgets added for the result appear before the picture is taken.
    QCoreApplication::processEvents();
    const QImage solved = sheet->grab().toImage();
    // The result must fit into the sheet's size and not make it grow.
    EXPECT_EQ(solved.size(), QSize(640, 640));
    EXPECT_TRUE(solved.save(QDir(folder).filePath("lineup-solved.png")));
}
