// Pixel cells of red, green and blue (and white) take a walk of their own in the render. Which modes
// take it, and that it gives what the general walk of the cells gives, bit for bit.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RigBuilders.h"
#include "engine/DMXRenderer.h"
#include "engine/RenderPlan.h"
#include "fixtures/BuiltInProfiles.h"
#include "model/look/FixtureState.h"
#include "support/XorShift.h"

namespace lumora::test {
namespace {

// `lights` per cell, each a function; `fineRed` gives each cell's red a fine channel.
FixtureProfile cellProfile(const std::vector<std::vector<F>>& lights, bool fineRed = false) {
    // A light's place in the outer list, counted from 1, becomes its cell number, so an inner list
    // of a different length or order gives a cell laid out differently.
    std::vector<ChannelDef> channels;
    for (size_t cell = 0; cell < lights.size(); ++cell)
        for (size_t k = 0; k < lights[cell].size(); ++k) {
            // Names count cells from 1 and lights from 0: the second light of the first cell is
            // "c1l1". drawnCells relies on this when it sets a raw value by name.
            const std::string name = "c" + std::to_string(cell + 1) + "l" + std::to_string(k);
            channels.push_back(inCell(channel(name.c_str(), lights[cell][k]), int(cell) + 1));
            if (fineRed && lights[cell][k] == F::red) {
                const std::string fineName = name + " fine";
                channels.push_back(inCell(fine(fineName.c_str(), name.c_str(), F::red), int(cell) + 1));
            }
        }
    return profileOf(channels);
}

// Draws follow from the seed alone, so a failure reported as "state 57" comes back on the next
// run.
class CellDraw : public XorShift {
public:
    explicit CellDraw(uint64_t seed) : XorShift(seed * 0x9E3779B97F4A7C15ull + 1) {}
    // Mostly within 0...1, now and then just outside it or not a number.
    double level() {
        // Four draws in ten land on 0, 1, or just past them at -0.05 and 1.05; the rest are
        // thousandths, such as 437 giving 0.437.
        switch (below(10)) {
        case 0: return 0;
        case 1: return 1;
        case 2: return -0.05;
        case 3: return 1.05;
        default: return double(below(1001)) / 1000;
        }
    }
    // Braces fix the order of the three draws from left to right, which keeps the sequence the
    // same whichever compiler builds it.
    RGB color() { return {level(), level(), level()}; }
};

FixtureState drawnCells(CellDraw& d, int cells) {
    FixtureState s;
    s.intensity = d.level();
    s.color = d.color();
    if (d.below(3) == 0) s.white = d.level();
    // Carried from cell to cell and redrawn about one time in three, so neighbouring cells often
    // hold equal colors and sometimes differ.
    RGB shared = d.color();
    // A cell beyond the mode's, and cells left out, as a state may hold.
    for (int cell = 0; cell <= cells + 1; ++cell) {
        if (d.below(5) == 0) continue;
        CellState c;
        if (d.below(2) == 0) c.intensity = d.level();
        if (d.below(3) == 0) shared = d.color();
        if (d.below(4) != 0) c.color = shared;
        // A cell that drew neither a level nor a color is left out, just like one skipped at the
        // top of the loop.
        if (!c.isEmpty()) s.cells[cell] = c;
    }
    // In profiles from cellProfile this is the first light of cell 1, so now and then a raw value
    // meets a light that the cell's color also drives.
    if (d.below(8) == 0) s.raw[QStringLiteral("c1l0")] = 77;
    return s;
}

TEST(PrimaryCells, takeTheirOwnWalkAndRenderAsTheGeneralOne) {
    struct Case {
        const char* name;
        FixtureProfile profile;
        bool ownWalk;
    };
    const std::vector<F> rgb{F::red, F::green, F::blue};
    const std::vector<F> rgbw{F::red, F::green, F::blue, F::white};
    // Going by the expected flags, the order of the lights may differ between cells and cold white
    // passes for white, but a cell with a light missing, doubled or added, or cells of unlike
    // make-up, send the whole mode to the general walk.
    const std::vector<Case> cases{
        {"red, green, blue", cellProfile({rgb, rgb, rgb}), true},
        {"red, green, blue, white", cellProfile({rgbw, rgbw, rgbw}), true},
        {"white first, cold white", cellProfile({{F::white, F::red, F::green, F::blue}, {F::coldWhite, F::blue, F::green, F::red}}), true},
        {"a fine red", cellProfile({rgb, rgb}, true), true},
        {"white in some cells only", cellProfile({rgb, rgbw}), false},
        {"warm white", cellProfile({{F::red, F::green, F::blue, F::warmWhite}}), false},
        {"amber", cellProfile({{F::red, F::green, F::blue, F::amber}}), false},
        {"a dimmer per cell", cellProfile({{F::intensity, F::red, F::green, F::blue}}), false},
        {"no blue", cellProfile({{F::red, F::green}}), false},
        {"red twice", cellProfile({{F::red, F::green, F::blue, F::red}}), false},
        {"the built-in bar, RGBW", builtInPixelBar12(), true},
    };
    DMXRenderer renderer;
    CellDraw d(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Profiles from profileOf have a single mode; the built-in bar has a different number, so
        // its mode is picked by name.
        const QString mode = c.profile.modes.size() == 1 ? c.profile.modes.front().name
                                                         : QStringLiteral("48ch · Red Green Blue White");
        const auto plan = renderer.plan(c.profile, mode);
        EXPECT_EQ(!plan->primaryCells.empty(), c.ownWalk);
        // The same plan without its primary cells walks them the general way.
        auto general = std::make_shared<RenderPlan>(*plan);
        // Where ownWalk is false the list is empty already, and both sides take the general walk.
        general->primaryCells.clear();
        DMXRenderer::Patch patch;
        patch.mode = mode;
        // Rendering with a second renderer keeps anything the first one holds between calls out of
        // the comparison.
        DMXRenderer other;
        // One generator runs through all cases, so adding a case or a draw changes the states that
        // later cases see.
        for (int n = 0; n < 200; ++n) {
            const FixtureState s = drawnCells(d, int(plan->cells.size()));
            DMXRenderer::Emission own, walked;
            const auto bytes = renderer.render(*plan, s, patch, std::nullopt, own);
            const std::vector<uint8_t> ownBytes(bytes.begin(), bytes.end());
            const auto generalBytes = other.render(*general, s, patch, std::nullopt, walked);
            EXPECT_EQ(ownBytes, std::vector<uint8_t>(generalBytes.begin(), generalBytes.end())) << "state " << n;
            EXPECT_EQ(own, walked) << "state " << n;
            // Both emissions still hold the result of render here, so this call also has to cope
            // with one that was filled before.
            renderer.renderEmission(*plan, s, patch, own);
            other.renderEmission(*general, s, patch, walked);
            EXPECT_EQ(own, walked) << "state " << n << ", emission alone";
            // The first differing state ends the whole test, later cases included, instead of
            // reporting up to 200 alike.
            if (HasFailure()) return;
        }
    }
}

}  // namespace
}  // namespace lumora::test
