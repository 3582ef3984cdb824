// The renderer's bytes and emissions for a fixed spread of states over every built-in profile and
// mode, folded into one number. Work on the render's speed must leave every byte and every bit of
// the emission as it was; a change meant to alter the output changes the number on purpose (print
// it with LUMORA_PRINT_RENDER_PRINT=1 and put it here).
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "RigBuilders.h"
#include "support/XorShift.h"
#include "engine/DMXRenderer.h"
#include "engine/RenderPlan.h"
#include "fixtures/BuiltInProfiles.h"
#include "model/look/FixtureState.h"

namespace lumora::test {
namespace {

class PrintDraw : public XorShift {
public:
    explicit PrintDraw(uint64_t seed) : XorShift(seed * 0x9E3779B97F4A7C15ull + 1) {}
    // Mostly inside lo...hi, now and then just outside it, and often a value seen before.
    double in(double lo, double hi) {
        switch (below(8)) {
        case 0: return lo;
        case 1: return hi;
        case 2: return lo - 0.05;
        case 3: return hi + 0.05;
        default: return lo + (hi - lo) * double(below(1001)) / 1000;
        }
    }
};

class Fold {
public:
    void add(uint64_t v) {
        for (int k = 0; k < 8; ++k) {
            h ^= (v >> (8 * k)) & 0xff;
            h *= 0x100000001b3ull;
        }
    }
    void add(double v) { add(std::bit_cast<uint64_t>(v)); }
    void add(const RGB& c) {
        add(c.r);
        add(c.g);
        add(c.b);
    }
    void add(const std::optional<QString>& s) {
        add(uint64_t(s.has_value()));
        if (s)
            for (const QChar c : *s) add(uint64_t(c.unicode()));
    }
    uint64_t value() const { return h; }

private:
    uint64_t h = 0xcbf29ce484222325ull;
};

RGB drawnColor(PrintDraw& d) { return {d.in(0, 1), d.in(0, 1), d.in(0, 1)}; }

FixtureState drawnState(PrintDraw& d, int cells) {
    FixtureState s;
    s.intensity = d.in(0, 1);
    s.color = drawnColor(d);
    if (d.below(3) == 0) s.white = d.in(0, 1);
    if (d.below(4) == 0) s.amber = d.in(0, 1);
    if (d.below(4) == 0) s.uv = d.in(0, 1);
    s.pan = d.in(-300, 300);
    s.tilt = d.in(-150, 150);
    s.zoom = d.in(0, 1);
    s.focus = d.in(0, 1);
    s.iris = d.in(0, 1);
    s.frost = d.in(0, 1);
    if (d.below(4) == 0) s.strobe = d.in(0, 1);
    if (d.below(4) == 0) s.goboSpin = d.in(-1, 1);
    if (d.below(5) == 0) s.cct = d.in(2000, 8000);
    // Cells: some with their own level or colour, runs of them sharing one.
    RGB shared = drawnColor(d);
    for (int cell = 1; cell <= cells; ++cell) {
        if (d.below(4) == 0) continue;
        CellState c;
        if (d.below(2) == 0) c.intensity = d.in(0, 1);
        if (d.below(3) == 0) shared = drawnColor(d);
        if (d.below(4) != 0) c.color = shared;
        if (!c.isEmpty()) s.cells[cell] = c;
    }
    return s;
}

// A dimmer over two cells of RGB with a dimmer each, and a warm and cool cell: the cell paths the
// built-in profiles do not take.
FixtureProfile cellDimmers() {
    FixtureProfile p = profileOf({
        channel("dim", F::intensity),
        inCell(channel("d1", F::intensity), 1), inCell(channel("r1", F::red), 1), inCell(channel("g1", F::green), 1),
        inCell(channel("b1", F::blue), 1),
        inCell(channel("d2", F::intensity), 2), inCell(channel("r2", F::red), 2), inCell(channel("g2", F::green), 2),
        inCell(channel("b2", F::blue), 2), inCell(channel("w2", F::white), 2),
        inCell(channel("ww3", F::warmWhite), 3), inCell(channel("cw3", F::coldWhite), 3),
    });
    p.id = QStringLiteral("cell dimmers");
    return p;
}

TEST(DMXRendererAsBefore, BytesAndEmissionsOfEveryBuiltInModeStayTheSame) {
    std::vector<FixtureProfile> profiles = builtInProfiles();
    profiles.push_back(cellDimmers());
    DMXRenderer renderer;
    PrintDraw d(11);
    Fold fold;
    for (const FixtureProfile& profile : profiles) {
        for (const FixtureProfile::ModeDef& mode : profile.modes) {
            const auto plan = renderer.plan(profile, mode.name);
            DMXRenderer::Patch patch;
            patch.mode = mode.name;
            DMXRenderer::Emission e;
            for (int n = 0; n < 60; ++n) {
                if (n % 20 == 19) patch.invertPan = !patch.invertPan;
                FixtureState s = drawnState(d, std::max(profile.physical.cells, 3));
                // Runs that change only the aim, as heads under a position effect do.
                const int repeats = d.below(3) == 0 ? 3 : 1;
                for (int k = 0; k < repeats; ++k) {
                    if (k > 0) s.pan += 7;
                    const std::optional<DMXRenderer::Haze> haze =
                        d.below(5) == 0 ? std::optional(DMXRenderer::Haze{d.in(0, 1), d.in(0, 1)}) : std::nullopt;
                    const auto bytes = renderer.render(*plan, s, patch, haze, e);
                    for (const uint8_t b : bytes) fold.add(uint64_t(b));
                    fold.add(e.color);
                    fold.add(e.level);
                    fold.add(e.beamAngle);
                    fold.add(uint64_t(e.gobo.value_or(-1)));
                    fold.add(e.goboArt);
                    fold.add(e.goboLabel);
                    fold.add(uint64_t(e.prism));
                    fold.add(e.strobe);
                    fold.add(e.pan);
                    fold.add(e.tilt);
                    fold.add(e.goboSpin);
                    fold.add(e.prismSpin);
                    for (const auto& cell : e.cells) {
                        fold.add(cell.color);
                        fold.add(cell.level);
                    }
                }
            }
        }
    }
    if (std::getenv("LUMORA_PRINT_RENDER_PRINT")) std::printf("render print: 0x%016llx\n", (unsigned long long)fold.value());
    EXPECT_EQ(fold.value(), 0x83da118e2436dba0ull);
}

}  // namespace
}  // namespace lumora::test
