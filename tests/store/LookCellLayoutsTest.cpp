// Cell layouts of the show's profiles and the gradients spread again across them.
#include <limits>

#include <gtest/gtest.h>

#include "LookRig.h"
#include "store/ShowStore.h"
#include "store/UndoRegistrar.h"

using namespace lumora;
using namespace lumora::test;

namespace {

// A rig whose pixel bar (and one par) carry one gradient link in every look, with a spreader that
// marks what it recolours.
struct LayoutRig : LookRig {
    // The bar starts with 8 columns, so grid(8) is the layout it already has and any other is a
    // change. The link sits in three looks: the live one, one scene and one preset.
    LayoutRig() {
        link.id = QUuid::createUuid();
        FixtureState s = lit(1);
        s.gradient = link;
        ShowFile show = store().show();
        show.profiles[QStringLiteral("bar")].physical.columns = 8;
        for (int n : {bar, leader}) show.live.states[idOf(n)] = s;
        VazarIcene scene;
        scene.id = QUuid::createUuid();
        scene.look.states[idOf(bar)] = s;
        show.scenes.push_back(scene);
        LightPreset preset;
        preset.id = QUuid::createUuid();
        preset.look.states[idOf(bar)] = s;
        show.presets.push_back(preset);
        store().setShow(std::move(show));
        // The lambda keeps `this`, so the rig must stay where it was built. It counts one call for
        // each look, not for each fixture: the live look holds both the bar and the leader and
        // still adds one.
        store().setGradientSpreader([this](const GradientLink& l, std::map<QUuid, FixtureState>& states) {
            ++spreads;
            for (auto& [id, state] : states)
                if (state.gradient && state.gradient->id == l.id) state.color = spread;
        });
    }
    const FixtureProfile& barProfileInShow() const { return harness.store->show().profiles.at(QStringLiteral("bar")); }

    GradientLink link;
    RGB spread{0.1, 0.2, 0.3};
    int spreads = 0;
};

TEST(CellLayouts, ANewLayoutSpreadsTheGradientsAgainEverywhere) {
    LayoutRig h;
    // Blind is opened before the change so that its look holds the link as well and has to be
    // spread along with the stored ones.
    h.store().enterBlind();
    const auto fades = h.media->sentFades.size();
    h.store().setCellLayout(CellLayout::grid(4), std::nullopt, QStringLiteral("bar"));
    EXPECT_EQ(h.barProfileInShow().physical.columns, 4);
    EXPECT_EQ(h.live(LookRig::bar).color, h.spread);
    EXPECT_EQ(h.live(LookRig::leader).color, h.spread);  // another type sharing the link
    EXPECT_EQ(h.store().show().scenes[0].look.states.at(idOf(LookRig::bar)).color, h.spread);
    EXPECT_EQ(h.store().show().presets[0].look.states.at(idOf(LookRig::bar)).color, h.spread);
    EXPECT_EQ(h.store().blind()->states.at(idOf(LookRig::bar)).color, h.spread);
    // Blind is open: its preview takes the spread look, the live push does not run.
    EXPECT_EQ(h.preview()->states.at(idOf(LookRig::bar)).color, h.spread);
    EXPECT_EQ(h.media->sentFades.size(), fades);
}

TEST(CellLayouts, LayoutsAndTheirFields) {
    CellShape ring;
    struct Case {
        const char* name;
        CellLayout layout;
        std::optional<int> columns;
        bool shaped;
    };
    // Each row starts from the rig's 8 columns, so even the plain row is a real change and spreads
    // three times. Zero or negative columns are not stored: grid(0) and grid(-2) leave the field
    // empty.
    for (const Case& c : std::vector<Case>{{"grid", CellLayout::grid(3), 3, false},
                                           {"shape clears the columns", CellLayout::shape(ring), std::nullopt, true},
                                           {"row clears both", CellLayout::row(), std::nullopt, false},
                                           {"a grid of no columns is a row", CellLayout::grid(0), std::nullopt, false},
                                           {"a grid of negative columns is a row", CellLayout::grid(-2), std::nullopt, false}}) {
        SCOPED_TRACE(c.name);
        LayoutRig h;
        h.store().setCellLayout(c.layout, std::nullopt, QStringLiteral("bar"));
        EXPECT_EQ(h.barProfileInShow().physical.columns, c.columns);
        EXPECT_EQ(h.barProfileInShow().physical.shape.has_value(), c.shaped);
        EXPECT_EQ(h.spreads, 3);  // the live look, the scene and the preset
    }
}

TEST(CellLayouts, TheSameLayoutWithoutALengthChangesNothing) {
    LayoutRig h;
    FieldLog log(h.store());
    const int saves = h.media->preloads;
    // All three calls must do nothing: the first asks for the 8 columns the bar already has, the
    // other two name a profile the show does not hold.
    h.store().setCellLayout(CellLayout::grid(8), std::nullopt, QStringLiteral("bar"));
    h.store().setCellLayout(CellLayout::row(), std::nullopt, QStringLiteral("no such profile"));
    h.store().setLedsPerCell(3, QStringLiteral("no such profile"));
    EXPECT_EQ(log.total(), 0);
    EXPECT_EQ(h.media->preloads, saves);
}

TEST(CellLayouts, ALengthAloneRefreshesTheRigButSendsNoLook) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // The shortest length stored is 0.05: 0.01 and -3 are raised to it and 1.2 is kept. NaN has to
    // end there too; it compares false with every number, itself included, so a stored NaN would
    // also fail the equality check below.
    for (const auto& [asked, stored] : std::vector<std::pair<double, double>>{{1.2, 1.2}, {0.01, 0.05}, {-3, 0.05}, {nan, 0.05}}) {
        SCOPED_TRACE(asked);
        LayoutRig h;
        const auto fades = h.media->sentFades.size();
        const int saves = h.media->preloads;
        // The grid is the one the bar has, so the length is the only difference. That must reach
        // the engine's rig without a spread or a fade.
        h.store().setCellLayout(CellLayout::grid(8), asked, QStringLiteral("bar"));
        EXPECT_EQ(h.barProfileInShow().physical.length, stored);
        EXPECT_EQ(h.spreads, 0);
        EXPECT_EQ(h.media->sentFades.size(), fades);
        EXPECT_GT(h.media->preloads, saves);
        // The engine's own rig is read under its lock. The guard is declared after the rig `h`, so
        // it lets go before `h` is torn down.
        std::lock_guard guard(h.engine().lock);
        EXPECT_EQ(h.engine().rig().profiles.at(QStringLiteral("bar")).physical.length, stored);
    }
}

TEST(CellLayouts, LedsPerCell) {
    // One LED a cell or fewer is stored as no value, and 16 is the most: 3 stays 3, 40 becomes 16.
    for (const auto& [asked, stored] : std::vector<std::pair<int, std::optional<int>>>{
             {1, std::nullopt}, {0, std::nullopt}, {-5, std::nullopt}, {3, 3}, {16, 16}, {40, 16}}) {
        SCOPED_TRACE(asked);
        LayoutRig h;
        h.store().setLedsPerCell(asked, QStringLiteral("bar"));
        EXPECT_EQ(h.barProfileInShow().physical.ledsPerCell, stored);
        EXPECT_EQ(h.spreads, 0);
    }
}

}  // namespace

TEST(CellLayouts, WithARegistrarEachChangeIsOneUndoStepThatPutsTheLayoutBack) {
    LayoutRig h;
    auto undo = std::make_shared<UndoRegistrar>();
    const FixtureProfile::Physical before = h.barProfileInShow().physical;
    ASSERT_FALSE(before.length.has_value());
    // No registrar is passed here, so this change is not a step, and the two undos below must
    // leave its 3 in place.
    h.store().setLedsPerCell(3, QStringLiteral("bar"));
    CellShape ring = CellShape::standard(CellShape::Kind::donut, 8);
    h.store().setCellLayout(CellLayout::shape(ring), 0.8, QStringLiteral("bar"), undo);
    // Only the sweep differs from the shape just stored, which is enough for a second step. The
    // nullopt length in the next call leaves the 0.8 alone.
    ring.sweep = 180;
    h.store().setCellLayout(CellLayout::shape(ring), std::nullopt, QStringLiteral("bar"), undo);
    // The same layout again is no step.
    h.store().setCellLayout(CellLayout::shape(ring), std::nullopt, QStringLiteral("bar"), undo);
    EXPECT_EQ(undo->undoName(), "Cell Layout");

    // Had the repeated layout been registered as a step, this undo would still show a sweep of 180
    // instead of the standard 360.
    undo->undo();
    EXPECT_EQ(h.barProfileInShow().physical.shape->sweep, 360);
    undo->undo();
    // The grid and the absent length come back; the LEDs a cell set in between stay.
    EXPECT_EQ(h.barProfileInShow().physical.columns, 8);
    EXPECT_EQ(h.barProfileInShow().physical.shape, std::nullopt);
    EXPECT_EQ(h.barProfileInShow().physical.length, std::nullopt);
    EXPECT_EQ(h.barProfileInShow().physical.ledsPerCell, 3);
    // Nothing is left after two undos, so the four calls above made exactly two steps.
    EXPECT_FALSE(undo->canUndo());
    undo->redo();
    undo->redo();
    // The second step was made without a length, so after both redos the 180 degree ring stands
    // together with the 0.8 from the first.
    EXPECT_EQ(h.barProfileInShow().physical.shape, ring);
    EXPECT_EQ(h.barProfileInShow().physical.length, 0.8);
}
