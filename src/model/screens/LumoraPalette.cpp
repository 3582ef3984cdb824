/*
 * Works out colours from the lights of a look and writes them into the backdrops that follow them.
 * Fixtures are first narrowed to those able to give a colour, and their states are then reduced to
 * a full-strength colour plus a level that serves as its weight. Single colours, main colours and
 * gradients are all built from that reduced list. The resolving step ties this together for a
 * whole look, choosing the lights for each following backdrop and replacing its media or its tint.
 */
#include "model/screens/LumoraPalette.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QSet>

#include "model/screens/ScreenPlane.h"

namespace lumora::LumoraPalette {

namespace {

// One of these channels is enough to qualify a mode.
bool givesColor(ChannelFunction f) {
    switch (f) {
    case ChannelFunction::red:
    case ChannelFunction::green:
    case ChannelFunction::blue:
    case ChannelFunction::cyan:
    case ChannelFunction::magenta:
    case ChannelFunction::yellow:
    case ChannelFunction::hue:
    case ChannelFunction::colorWheel:
        return true;
    default:
        return false;
    }
}

// NaN needs its own test because std::clamp would hand it back unchanged.
double unitClamp(double v) { return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0); }

double peakOf(const RGB& c) { return std::max({c.r, c.g, c.b}); }

// Keeps the ratio between the channels: (0.5, 0.25, 0) becomes (1, 0.5, 0). Black is returned as
// it is, which avoids dividing by zero.
RGB scaledToPeak(const RGB& c) {
    const double peak = peakOf(c);
    return peak > 0 ? RGB{c.r / peak, c.g / peak, c.b / peak} : c;
}

ScreenColor opaque(const RGB& c) { return {c.r, c.g, c.b, 1}; }

// Neighbouring lights merged into one gradient stop: key is the first light's place along the
// axis, color the mean weighted by level, and level the sum.
struct Run {
    double key = 0;
    RGB color;
    double level = 0;
};

}  // namespace

std::vector<Light> vazari(const std::vector<PatchedFixture>& fixtures, const std::map<QString, FixtureProfile>& profiles,
                          bool includeHeld) {
    std::vector<Light> lights;
    if (profiles.empty()) return lights;
    // Many fixtures share a profile and mode: the channel walk is done once per pair.
    std::map<std::pair<QString, QString>, bool> capable;
    for (const PatchedFixture& f : fixtures) {
        // Held fixtures are the only ones here that the caller can let back in.
        if (f.houseStyle || f.colorFromScreen == true || (f.held && !includeHeld)) continue;
        const auto p = profiles.find(f.profileID);
        if (p == profiles.end() || p->second.kind == FixtureKind::haze) continue;
        auto [known, fresh] = capable.try_emplace({f.profileID, f.mode}, false);
        // fresh is true only when the pair was not in the map yet, so a later fixture with the
        // same pair reuses the stored answer.
        if (fresh) {
            const std::set<ChannelFunction> functions = p->second.functions(f.mode);
            known->second = std::any_of(functions.begin(), functions.end(), givesColor);
        }
        if (known->second) lights.push_back({f.id, f.position});
    }
    return lights;
}

// Keeps the order of the lights and leaves out those without a state or too dim to count.
std::vector<LightColor> colors(const std::vector<Light>& lights, const std::map<QUuid, FixtureState>& states) {
    std::vector<LightColor> out;
    for (const Light& light : lights) {
        const auto s = states.find(light.id);
        if (s == states.end()) continue;
        const RGB c{unitClamp(s->second.color.r), unitClamp(s->second.color.g), unitClamp(s->second.color.b)};
        const double peak = peakOf(c);
        // Brightness held in the colour counts as well as intensity: colour (0.8, 0.4, 0) at
        // intensity 0.5 gives level 0.4 and colour (1, 0.5, 0).
        const double level = unitClamp(s->second.intensity) * peak;
        // This also drops black, so the division by peak below never meets zero.
        if (level <= lowestLevel) continue;
        out.push_back({light, {c.r / peak, c.g / peak, c.b / peak}, level});
    }
    return out;
}

std::optional<RGB> color(const std::vector<Light>& lights, const std::map<QUuid, FixtureState>& states) {
    return colorOf(colors(lights, states));
}

// Mean weighted by level, then brought back to full strength. Red at 0.6 and blue at 0.2 average
// to (0.75, 0, 0.25) and come out as (1, 0, 0.33). An empty list gives no colour.
std::optional<RGB> colorOf(const std::vector<LightColor>& found) {
    double total = 0;
    for (const LightColor& c : found) total += c.level;
    if (total <= 0) return std::nullopt;
    RGB mean;
    for (const LightColor& c : found) {
        const double w = c.level / total;
        mean.r += c.color.r * w;
        mean.g += c.color.g * w;
        mean.b += c.color.b * w;
    }
    if (peakOf(mean) <= 0) return std::nullopt;
    return scaledToPeak(mean);
}

// Each light joins the first group near enough, and the group's colour shifts as it does, so the
// grouping can depend on the order of the lights.
std::vector<RGB> mainColors(const std::vector<Light>& lights, const std::map<QUuid, FixtureState>& states, int limit) {
    struct Group {
        RGB color;
        double weight = 0;
    };
    std::vector<Group> groups;
    for (const LightColor& c : colors(lights, states)) {
        auto near = std::find_if(groups.begin(), groups.end(), [&](const Group& g) {
            const double dr = g.color.r - c.color.r, dg = g.color.g - c.color.g, db = g.color.b - c.color.b;
            // The sum is a squared distance, so 0.04 stands for a distance of 0.2. Against pure
            // red, (1, 0.2, 0) gives about 0.024 and merges, while (1, 0.3, 0) gives about 0.053
            // and starts its own group.
            return 0.3 * dr * dr + 0.59 * dg * dg + 0.11 * db * db <= 0.04;
        });
        if (near == groups.end()) {
            groups.push_back({c.color, c.level});
            continue;
        }
        // Running mean: the newcomer's share is its level over the combined weight, so earlier
        // members need not be kept.
        const double w = c.level / (near->weight + c.level);
        near->color = {near->color.r * (1 - w) + c.color.r * w, near->color.g * (1 - w) + c.color.g * w,
                       near->color.b * (1 - w) + c.color.b * w};
        near->weight += c.level;
    }
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.weight > b.weight; });
    std::vector<RGB> out;
    for (const Group& g : groups) {
        // A limit of 0 or less gives an empty list.
        if (int(out.size()) >= limit) break;
        out.push_back(scaledToPeak(g.color));
    }
    return out;
}

std::vector<RGB> gradient(const std::vector<Light>& lights, const std::map<QUuid, FixtureState>& states, int stops,
                          const Vec3& axis) {
    return gradientOf(colors(lights, states), stops, axis);
}

// Sorts the lights along the axis, merges close ones into runs and returns one stop per run,
// thinned out when there are too many.
std::vector<RGB> gradientOf(const std::vector<LightColor>& found, int stops, const Vec3& axis) {
    std::vector<std::pair<double, LightColor>> keyed;
    keyed.reserve(found.size());
    for (const LightColor& c : found) keyed.emplace_back(c.light.position.dot(axis), c);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Run> runs;
    for (const auto& [key, c] : keyed) {
        // Measured from the first light of the run, not the previous one, so a long row of close
        // lights is not swallowed whole. Places 0, 0.2 and 0.4 give two runs: the first two
        // lights, then the third.
        if (!runs.empty() && key - runs.back().key < mergeDistance) {
            Run& run = runs.back();
            const double w = c.level / (run.level + c.level);
            run.color = {run.color.r * (1 - w) + c.color.r * w, run.color.g * (1 - w) + c.color.g * w,
                         run.color.b * (1 - w) + c.color.b * w};
            run.level += c.level;
        } else {
            runs.push_back({key, c.color, c.level});
        }
    }
    for (Run& run : runs) run.color = scaledToPeak(run.color);
    if (runs.empty()) return {};
    // A gradient needs two ends, so a single run is repeated and shows as a flat colour.
    if (runs.size() == 1) return {runs[0].color, runs[0].color};
    const int count = int(runs.size());
    std::vector<RGB> out;
    // Requiring at least two stops keeps stops − 1 from being zero below; with fewer, the runs are
    // returned unthinned.
    if (count > stops && stops >= 2) {
        for (int i = 0; i < stops; ++i) {
            // Spreads the stops evenly over the run indexes, keeping both end colours. Ten runs to
            // 8 stops puts the second at 9/7, about 1.29: run 1 blended 29 percent towards run 2.
            const double h = double(count - 1) * (double(i) / double(stops - 1));
            // The last stop falls exactly on the last run, and the cap keeps lo + 1 inside the
            // list; f is then 1.
            const int lo = std::min(count - 2, int(std::floor(h)));
            const double f = h - lo;
            const RGB& a = runs[size_t(lo)].color;
            const RGB& b = runs[size_t(lo) + 1].color;
            out.push_back({a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f});
        }
        return out;
    }
    for (const Run& run : runs) out.push_back(run.color);
    return out;
}

// The area's own placement comes first, then the canvas's, then the room's x axis. An area that is
// named but has no placement falls through to the canvas.
Vec3 gradientAxis(const Backdrop& backdrop, const std::vector<ScreenCanvas>& canvases) {
    const Vec3 across{1, 0, 0};
    const auto canvas = std::find_if(canvases.begin(), canvases.end(), [&](const ScreenCanvas& c) { return c.id == backdrop.canvas; });
    if (canvas == canvases.end()) return across;
    if (backdrop.area)
        if (const ScreenArea* area = canvas->area(*backdrop.area); area && area->placement) {
            const ScreenAreaPlacement& p = *area->placement;
            return ScreenPlane::rotation(p.yaw, p.pitch, p.roll).across;
        }
    if (canvas->placement) {
        // Only yaw is used for the canvas, so the axis stays level: 0 degrees gives (1, 0, 0) and
        // 90 gives (0, 0, −1).
        const double yaw = canvas->placement->yaw * std::numbers::pi / 180;
        return {std::cos(yaw), 0, -std::sin(yaw)};
    }
    return across;
}

bool hasFollowing(const LookState& look) {
    return std::any_of(look.backdrops.begin(), look.backdrops.end(), [](const Backdrop& b) { return b.follow.has_value(); });
}

LookState resolve(LookState look, const std::vector<Light>& lights, const std::vector<FixtureGroup>& groups,
                  const std::vector<ScreenCanvas>& canvases) {
    if (!hasFollowing(look)) return look;
    // Each light's colour is read from the states once; a group takes its members from that list.
    std::optional<std::vector<LightColor>> every;
    // Filled on first use and then shared by the backdrops. The loop changes only media and
    // effects, so the list stays true to the states.
    const auto lit = [&]() -> const std::vector<LightColor>& {
        if (!every) every = colors(lights, look.states);
        return *every;
    };
    for (Backdrop& backdrop : look.backdrops) {
        if (!backdrop.follow) continue;
        const BackdropFollow& follow = *backdrop.follow;
        const FixtureGroup* group = nullptr;
        if (follow.group)
            for (const FixtureGroup& g : groups)
                if (g.id == *follow.group) {
                    group = &g;
                    break;
                }
        std::vector<LightColor> inGroup;
        if (group) {
            const QSet<QUuid> members(group->fixtureIDs.begin(), group->fixtureIDs.end());
            for (const LightColor& c : lit())
                if (members.contains(c.light.id)) inGroup.push_back(c);
        }
        // A group that is not found falls back to all the lights, but a group that is found with
        // none of its members lit gives an empty list and so no colour.
        const std::vector<LightColor>& from = group ? inGroup : lit();
        switch (follow.mode) {
        case BackdropFollow::Mode::color:
            // Without a colour the backdrop keeps the media it had, and the gradient case does the
            // same.
            if (const auto c = colorOf(from)) backdrop.media = ScreenMedia::colorMedia(opaque(*c));
            break;
        case BackdropFollow::Mode::gradient: {
            const std::vector<RGB> stops = gradientOf(from, mostStops, gradientAxis(backdrop, canvases));
            if (stops.empty()) break;
            std::vector<ScreenColor> shown;
            for (const RGB& s : stops) shown.push_back(opaque(s));
            backdrop.media = ScreenMedia::gradientMedia(std::move(shown), 0);
            break;
        }
        case BackdropFollow::Mode::tint: {
            // Old tints go before the new one is added, so resolving a look again does not stack
            // them. With no light showing, the backdrop is left without a tint.
            std::erase_if(backdrop.effects, [](const ScreenEffect& e) { return e.kind == ScreenEffect::Kind::tint; });
            if (const auto c = colorOf(from)) {
                ScreenEffect tint;
                tint.kind = ScreenEffect::Kind::tint;
                tint.amount = follow.amount;
                tint.color = opaque(*c);
                backdrop.effects.push_back(tint);
            }
            break;
        }
        }
    }
    return look;
}

}  // namespace lumora::LumoraPalette
