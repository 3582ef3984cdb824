#pragma once

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <QString>

#include "model/core/Numbers.h"
#include "model/look/RGB.h"

namespace lumora {

struct Capability;
struct ChannelDef;
struct FixtureProfile;
struct FixtureState;
class RenderPlan;

// Turns one fixture's state into the DMX bytes of its profile mode, and reads back from those bytes
// what the fixture visibly does. The static operations are pure and allocate as they please (the
// import tool, tests, a fixture being faded out). The frame loop instead keeps one renderer, asks it
// once per rig for each fixture's compiled plan, and renders through the plans: once warm, that path
// allocates nothing. A renderer object is used from one thread at a time.
class DMXRenderer {
public:
    using Universe = std::array<uint8_t, 512>;

    // What the renderer reads of a patched fixture.
    struct Patch {
        QString mode;
        bool invertPan = false;
        bool invertTilt = false;
        double restPan = 0;
        double restTilt = 0;
        std::optional<double> beamAngle;
        bool operator==(const Patch&) const = default;

        // Any patch record with these fields.
        template <class Fixture>
        static Patch of(const Fixture& f) {
            return {f.mode, f.invertPan, f.invertTilt, f.restPan, f.restTilt, f.beamAngle};
        }
    };

    // A hazer's output and fan levels, each 0...1.
    struct Haze {
        double output = 0;
        double fan = 0;
        bool operator==(const Haze&) const = default;
    };

    // What a fixture visibly does in one frame, for the stage picture and the screens.
    struct Emission {
        struct Cell {
            RGB color{1, 1, 1};  // largest component 1
            double level = 0;
            bool operator==(const Cell&) const = default;
        };

        RGB color{1, 1, 1};  // largest component 1; white when the light has no colour
        double level = 0;
        double beamAngle = 25;  // full angle, degrees
        std::optional<int> gobo;  // numbered across every gobo wheel of the mode
        std::optional<QString> goboArt;
        std::optional<QString> goboLabel;
        bool prism = false;
        double strobe = 0;  // 0 not strobing, else 0.05 (slowest) to 1
        double pan = 0;
        double tilt = 0;
        double goboSpin = 0;
        double prismSpin = 0;
        std::vector<Cell> cells;  // every pixel cell with light channels, ascending

        bool operator==(const Emission&) const = default;
    };

    struct Rendered {
        std::vector<uint8_t> values;  // one byte per slot of the resolved mode
        Emission emission;
        bool operator==(const Rendered&) const = default;
    };

    struct OffSlot {
        int slot = 0;  // 0-based within the mode
        uint8_t off = 0;
        bool operator==(const OffSlot&) const = default;
    };

    DMXRenderer();
    ~DMXRenderer();
    DMXRenderer(const DMXRenderer&) = delete;
    DMXRenderer& operator=(const DMXRenderer&) = delete;

    // Renders a fixture from scratch. Pure; never fails.
    static Rendered render(const FixtureState& state, const FixtureProfile& profile, const Patch& patch,
                           std::optional<Haze> haze);

    // The compiled form of a profile's mode, kept for the rig's life. Asking again for the same
    // profile and mode name gives the same plan while the profile is unchanged; a changed profile
    // under the same id compiles afresh. Call at rig intake, not per frame.
    std::shared_ptr<const RenderPlan> plan(const FixtureProfile& profile, const QString& mode);
    // Forgets every plan not held elsewhere; the rig's own plans stay valid.
    void dropUnusedPlans();

    // The frame loop's render: the slot bytes land in the renderer's own buffer, valid until the
    // next render, and the emission is written over `emission` reusing its storage.
    std::span<const uint8_t> render(const RenderPlan& plan, const FixtureState& state, const Patch& patch,
                                    std::optional<Haze> haze, Emission& emission);

    // The same emission as render() gives, without working out the slots the emission does not
    // read; for a look that is only previewed. Leaves the renderer's byte buffer undefined.
    void renderEmission(const RenderPlan& plan, const FixtureState& state, const Patch& patch, Emission& emission);

    // Points an emission rendered from one state as render() would for another that differs from
    // it in pan and tilt alone: nothing else of the emission depends on them.
    static void aimEmission(const RenderPlan& plan, const FixtureState& state, const Patch& patch,
                            Emission& emission);

    // Lays a fixture's bytes into its universe from a 1-based start address, dropping slots outside
    // 1...512. A slot already in `written` is marked in `overlapped`; the later fixture wins it.
    static void place(std::span<const uint8_t> values, int address, Universe& universe, std::bitset<512>& written,
                      std::bitset<512>& overlapped);

    // The state to render while a fixture is faded to `intensity`: its light rides on intensity
    // alone, and a fixture that only a shutter can darken gets the shutter closed at 0.
    static FixtureState dimmedState(const FixtureState& state, const FixtureProfile& profile, const Patch& patch,
                                    double intensity);
    // The slots of the fixture's mode that run a hazer, each with the byte that switches it off.
    static std::vector<OffSlot> hazerOffSlots(const FixtureProfile& profile, const Patch& patch);

    static constexpr RGB lampColor{1, 0.96, 0.88};
    static Emission neutralEmission();

    // The shared mappings. Wide values are 0...65535; byte values 0...255.
    static int wideValue(double x) {
        // std::round of a value in 0…65535, without the library call: the fraction left by
        // truncation is exact, and a half rounds up. NaN and values below 0 give 0.
        const double y = num::clamp01(x) * 65535;
        const int whole = int(y);
        return whole + int(y - whole >= 0.5);
    }
    static double brightness(const RGB& color, double intensity) {
        return num::clamp01(intensity) * std::max({num::clamp01(color.r), num::clamp01(color.g), num::clamp01(color.b)});
    }
    static int fullRangeValue(const ChannelDef& channel, double x);
    static int continuousValue(const ChannelDef& channel, double x);
    static int panTiltValue(double degrees, double range);
    static int speedValue(const Capability& capability, double x);
    static int shutterValue(const ChannelDef& channel, double strobe);
    static int spinValue(const ChannelDef& channel, double speed);
    static int hazeValue(const ChannelDef& channel, double x);
    static std::optional<int> kelvinValue(const ChannelDef& channel, double kelvin);
    static const Capability* nearestWheelCapability(const ChannelDef& channel, const RGB& color);
    // The byte a pick of `picked` sends: the middle of the capability starting there, else itself.
    static int pickedValue(const ChannelDef& channel, int picked);
    static int middle(const Capability& capability);

    // The renderer's working storage, reused every frame.
    struct Scratch;

private:
    std::unique_ptr<Scratch> scratch;
    // By profile id and the mode name asked for.
    std::map<std::pair<QString, QString>, std::shared_ptr<const RenderPlan>> plans;
};

}  // namespace lumora
