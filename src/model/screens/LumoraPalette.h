#pragma once

#include <map>
#include <optional>
#include <vector>

#include <QString>
#include <QUuid>

#include "model/geometry/Vec3.h"
#include "model/look/LookState.h"
#include "model/look/RGB.h"
#include "model/rig/FixtureGroup.h"
#include "model/rig/FixtureProfile.h"
#include "model/rig/PatchedFixture.h"
#include "model/screens/Backdrop.h"
#include "model/screens/ScreenLayout.h"

namespace lumora {

// Backdrops that take their colours from the lights: which fixtures can give a colour, and the
// look with every following backdrop rewritten from those fixtures' states.
namespace LumoraPalette {

struct Light {
    QUuid id;
    Vec3 position;

    bool operator==(const Light&) const = default;
};

// One light's colour in a look, scaled so its largest component is 1, and how strongly it shows.
struct LightColor {
    Light light;
    RGB color;
    double level = 0;
};

inline constexpr double lowestLevel = 0.02;
inline constexpr double mergeDistance = 0.3;
inline constexpr int mostStops = 8;

// Fixtures that can give a colour, in fixture order. House lights, fixtures that take their
// colour from a screen, hazers, unknown profiles and modes without a colour channel never do.
std::vector<Light> vazari(const std::vector<PatchedFixture>& fixtures, const std::map<QString, FixtureProfile>& profiles,
                          bool includeHeld);
std::vector<LightColor> colors(const std::vector<Light>& lights, const std::map<QUuid, FixtureState>& states);
std::optional<RGB> color(const std::vector<Light>& lights, const std::map<QUuid, FixtureState>& states);
std::optional<RGB> colorOf(const std::vector<LightColor>& lightColors);
// The look's main colours, heaviest first, at most `limit`: near colours (within 0.04 by
// weighted RGB distance) merge into one; each is scaled so its largest channel is 1.
std::vector<RGB> mainColors(const std::vector<Light>& lights, const std::map<QUuid, FixtureState>& states, int limit);
// Empty, or 2 up to `stops` colours along the axis.
std::vector<RGB> gradient(const std::vector<Light>& lights, const std::map<QUuid, FixtureState>& states, int stops,
                          const Vec3& axis);
std::vector<RGB> gradientOf(const std::vector<LightColor>& lightColors, int stops, const Vec3& axis);
// The room direction along which a backdrop's gradient runs.
Vec3 gradientAxis(const Backdrop& backdrop, const std::vector<ScreenCanvas>& canvases);
bool hasFollowing(const LookState& look);
LookState resolve(LookState look, const std::vector<Light>& lights, const std::vector<FixtureGroup>& groups,
                  const std::vector<ScreenCanvas>& canvases);

}  // namespace LumoraPalette

}  // namespace lumora
