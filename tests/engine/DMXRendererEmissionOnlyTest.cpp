#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RigBuilders.h"
#include "engine/DMXRenderer.h"
#include "engine/RenderPlan.h"
#include "fixtures/BuiltInProfiles.h"
#include "model/look/FixtureState.h"

using namespace lumora;
using namespace lumora::test;

namespace {

// Hue, saturation and colour filters, which no built-in profile has.
FixtureProfile filterProfile() {
    FixtureProfile p = profileOf({
        channel("dimmer", F::intensity), channel("hue", F::hue), channel("sat", F::saturation),
        channel("c", F::cyan), channel("m", F::magenta), channel("y", F::yellow),
        channel("prism", F::prism, {capability(0, 9, Kind::open), capability(10, 255, Kind::prism, "Three")}),
        channel("shutter", F::shutter, {capability(0, 7, Kind::closed), capability(8, 15, Kind::open), capability(16, 255, Kind::strobe)}),
        channel("zoom", F::zoom, {capability(0, 255, Kind::continuous)}),
    });
    p.id = QStringLiteral("filters");
    p.physical.beamMin = 8;
    p.physical.beamMax = 30;
    return p;
}

std::vector<FixtureState> emissionStates() {
    FixtureState dark;
    FixtureState red;
    red.intensity = 0.8;
    red.color = {1, 0, 0};
    FixtureState moving;
    moving.intensity = 0.5;
    moving.color = {0.2, 0.4, 1};
    moving.white = 0.3;
    moving.pan = 100;
    moving.tilt = -40;
    moving.zoom = 0.7;
    moving.strobe = 0.6;
    moving.goboSpin = 0.4;
    moving.prismSpin = -0.2;
    FixtureState picked = moving;
    picked.cct = 3200;
    for (const char* name : {"Gobo", "Color", "Colour wheel", "Prism", "prism", "Gobo wheel"}) picked.picks[name] = 24;
    for (const char* name : {"Shutter", "Dimmer", "shutter", "hue", "Red"}) picked.raw[name] = 77;
    FixtureState cells;
    cells.intensity = 1;
    cells.color = {0, 1, 0.5};
    cells.cells[2] = {0.25, RGB{1, 0, 0}};
    cells.cells[5] = {std::nullopt, RGB{0, 0, 1}};
    cells.cells[12] = {0.0, std::nullopt};
    return {dark, red, moving, picked, cells};
}

// Two channels of one name: a blue the emission reads and an iris it does not, which writes the
// same value; the emission-only render must still run the iris.
FixtureProfile sharedNameProfile() {
    FixtureProfile p = profileOf({channel("dimmer", F::intensity), channel("blue", F::blue)},
                                 std::vector<std::optional<QString>>{QStringLiteral("dimmer"), QStringLiteral("blue"),
                                                                     QStringLiteral("iris")});
    p.channels[QStringLiteral("iris")] = channel("blue", F::iris, {capability(0, 255, Kind::continuous)});
    p.id = QStringLiteral("shared names");
    return p;
}

std::vector<FixtureProfile> emissionProfiles() {
    std::vector<FixtureProfile> profiles{filterProfile(), sharedNameProfile()};
    for (const FixtureProfile* p :
         {&builtInDimmer(), &builtInRGBPar(), &builtInRGBWPar(), &builtInRGBAPar(), &builtInRGBAWUVPar(),
          &builtInPixelBar12(), &builtInMovingWash(), &builtInMovingSpot(), &builtInMovingBeam(), &builtInStrobe(),
          &builtInDartz360(), &builtInHazer1DX(), &builtInHazer4D()})
        profiles.push_back(*p);
    return profiles;
}

std::vector<QString> modesOf(const FixtureProfile& profile) {
    std::vector<QString> modes{QStringLiteral("no such mode")};
    for (const auto& m : profile.modes) modes.push_back(m.name);
    return modes;
}

}  // namespace

// The Blind path: what is seen must not differ from a full render of the same fixture, whatever
// the renderer rendered just before (its byte buffer holds another fixture's slots).
TEST(DMXRendererEmissionOnly, GivesTheFullRendersEmissionForEveryProfileModeAndState) {
    const std::vector<FixtureProfile> profiles = emissionProfiles();
    const std::vector<FixtureState> states = emissionStates();

    DMXRenderer full;
    DMXRenderer emissionOnly;
    DMXRenderer::Emission previous;
    for (const FixtureProfile& profile : profiles) {
        for (const QString& mode : modesOf(profile)) {
            const auto plan = full.plan(profile, mode);
            const auto samePlan = emissionOnly.plan(profile, mode);
            DMXRenderer::Patch patch;
            patch.mode = mode;
            patch.invertPan = true;
            patch.restTilt = 12;
            for (size_t s = 0; s < states.size(); ++s) {
                SCOPED_TRACE((profile.id + " / " + mode + " / state " + QString::number(s)).toStdString());
                DMXRenderer::Emission expected;
                full.render(*plan, states[s], patch, DMXRenderer::Haze{0.5, 0.5}, expected);
                // The emission is written over the last fixture's, as in the frame loop.
                DMXRenderer::Emission got = previous;
                emissionOnly.renderEmission(*samePlan, states[s], patch, got);
                EXPECT_EQ(got, expected);
                // Leave a lit, full render in the renderer's buffer for the next fixture.
                emissionOnly.render(*samePlan, states[(s + 1) % states.size()], patch, std::nullopt, previous);
            }
        }
    }
}

// A Blind fixture that only moves keeps its emission and is re-aimed: the result must be the
// emission a full render of the moved state gives, on every profile and wherever it is sent.
TEST(DMXRendererEmissionOnly, ReAimingGivesTheMovedStatesEmission) {
    struct Aim {
        double pan;
        double tilt;
    };
    const Aim aims[] = {{0, 0}, {-30, 75}, {400, -400}, {-1e9, 1e9}, {std::nan(""), 20}, {15, std::nan("")}};
    DMXRenderer renderer;
    for (const FixtureProfile& profile : emissionProfiles()) {
        for (const QString& mode : modesOf(profile)) {
            const auto plan = renderer.plan(profile, mode);
            DMXRenderer::Patch patch;
            patch.mode = mode;
            patch.restPan = -7;
            patch.restTilt = 12;
            for (const FixtureState& state : emissionStates()) {
                DMXRenderer::Emission before;
                renderer.render(*plan, state, patch, std::nullopt, before);
                for (const Aim& aim : aims) {
                    SCOPED_TRACE((profile.id + " / " + mode).toStdString() + " pan " + std::to_string(aim.pan) +
                                 " tilt " + std::to_string(aim.tilt));
                    FixtureState moved = state;
                    moved.pan = aim.pan;
                    moved.tilt = aim.tilt;
                    DMXRenderer::Emission expected;
                    renderer.render(*plan, moved, patch, std::nullopt, expected);
                    DMXRenderer::Emission aimed = before;
                    DMXRenderer::aimEmission(*plan, moved, patch, aimed);
                    EXPECT_EQ(aimed, expected);
                }
            }
        }
    }
}
