/*
 * Turns a paint into colours per fixture and cell, and writes them into fixture states. A gradient
 * first gives its cells and single fixtures a place along a direction, and the place then picks a
 * colour from the stops. The result travels as a map of Painted by fixture, which can be extended
 * to lamps that follow a leader and summed with other paints by weight before it reaches a state.
 * The busking entry point runs that whole chain for the mix mappings of one target, reading their
 * amounts from the session, so the new amount has to be stored there before the sum is made.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/ColorGradientCells.h"
#include "fixtures/FixtureCellPositions.h"
#include "model/busking/BuskTexts.h"
#include "model/look/FixtureState.h"
#include "model/core/Numbers.h"
#include "store/BuskWrites.h"
#include "store/ShowStore.h"

namespace lumora {

namespace {

template <class... Ts>
struct PaintVisit : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
PaintVisit(Ts...) -> PaintVisit<Ts...>;  // clang 14 does not deduce it for aggregates yet


// Weighted sums can pass 1. Each channel is cut on its own, so (1.4, 0.5, 0) becomes (1, 0.5, 0)
// and the balance between channels may shift.
RGB clampedColor(RGB c) { return RGB{num::clamp01(c.r), num::clamp01(c.g), num::clamp01(c.b)}; }

}  // namespace

// Without cells the whole colour is set, with its colour temperature if it has one. With cells
// only the listed ones are written and `whole` is not used. Both ways replace the gradient link,
// so a paint that has none removes the old one.
void Painted::apply(FixtureState& state) const {
    if (cells.empty()) {
        edits::setColor(state, whole, cct);
        state.gradient = gradient;
        return;
    }
    // The cells now carry the colour, and a white or colour temperature from an earlier paint
    // would otherwise stay in the state beside them.
    state.white.reset();
    state.cct.reset();
    state.gradient = gradient;
    for (const auto& [cell, color] : cells) state.cells[cell].color = color;
}

// Sums the paints that reach the fixture and applies the result: red at 0.5 and green at 1 give
// (0.5, 1, 0). If none reaches it the sum stays black, and that black is written too.
void mixPaints(FixtureState& state, const std::vector<std::pair<double, std::map<QUuid, Painted>>>& contributions,
         const QUuid& fixture, bool raiseDark, double amount) {
    std::vector<std::pair<double, const Painted*>> reaching;
    for (const auto& [weight, painted] : contributions)
        if (const auto it = painted.find(fixture); it != painted.end()) reaching.emplace_back(weight, &it->second);
    // Summed, not averaged: full red and full green make yellow.
    RGB whole{0, 0, 0};
    // The union of the cells of all reaching paints, as one paint may colour cells while another
    // is flat.
    std::set<int> cellNumbers;
    for (const auto& [weight, p] : reaching) {
        whole = RGB{whole.r + weight * p->whole.r, whole.g + weight * p->whole.g, whole.b + weight * p->whole.b};
        for (const auto& [cell, _] : p->cells) cellNumbers.insert(cell);
    }
    // The blend has no colour temperature and no gradient link, so applying it unlinks the fixture
    // from a gradient it was part of.
    Painted blend{clampedColor(whole), std::nullopt, {}, std::nullopt};
    for (int cell : cellNumbers) {
        RGB sum{0, 0, 0};
        for (const auto& [weight, p] : reaching) {
            // A paint without this cell counts with its whole colour. Otherwise a flat red mixed
            // with a gradient would be missing from the gradient's cells.
            const auto it = p->cells.find(cell);
            const RGB c = it == p->cells.end() ? p->whole : it->second;
            sum = RGB{sum.r + weight * c.r, sum.g + weight * c.g, sum.b + weight * c.b};
        }
        blend.cells[cell] = clampedColor(sum);
    }
    blend.apply(state);
    // Colour on a dark fixture would not show, so it goes to full, but only when the caller says
    // the mix started dark. A fixture dimmed to 0 during a running mix stays dark.
    if (raiseDark && amount > 0 && state.intensity == 0) state.intensity = 1;
}

// Gives a lamp its leader's paint unless it was painted itself. A leader that was not painted
// passes nothing on.
std::map<QUuid, Painted> sharedWithLamps(std::map<QUuid, Painted> painted, const std::vector<PatchedFixture>& patch) {
    for (const auto& [lamp, leader] : PatchedFixture::leaders(patch))
        if (lamp != leader && !painted.contains(lamp))
            if (const auto it = painted.find(leader); it != painted.end()) {
                const Painted copy = it->second;
                painted[lamp] = copy;
            }
    return painted;
}

// Maps each entry to its place along the direction, from 0 to 1. No entries give an empty map, and
// a single one sits at 0, which also keeps the division by n - 1 below from meeting zero.
std::map<CellRef, double> ShowStore::gradientPlaces(const std::vector<GradientEntry>& entries,
                                                    ColorGradient::Direction direction) {
    std::map<CellRef, double> places;
    const size_t n = entries.size();
    if (n == 0) return places;
    if (n == 1) {
        places[entries[0].ref] = 0;
        return places;
    }
    Vec3 mean;
    for (const GradientEntry& e : entries) {
        mean.x += e.position.x / double(n);
        mean.y += e.position.y / double(n);
        mean.z += e.position.z / double(n);
    }
    double height = 0, depth = 0;
    for (const GradientEntry& e : entries) {
        height = std::max(height, std::abs(e.position.y - mean.y));
        depth = std::max(depth, std::abs(e.position.z - mean.z));
    }
    // The axis that goes with x for the round directions: height or depth, whichever reaches
    // further from the mean. Lights spread 2 up and down but 0.5 in depth are measured by height.
    const auto second = [&](const GradientEntry& e) {
        return height >= depth ? e.position.y - mean.y : mean.z - e.position.z;
    };
    using D = ColorGradient::Direction;
    if (direction == D::around) {
        for (const GradientEntry& e : entries) {
            // The angle as a fraction of a turn, starting where `second` is positive and x is at
            // the mean, and growing towards larger x. Straight out to smaller x gives -0.25, which
            // the floor below turns into 0.75.
            const double a = std::atan2(e.position.x - mean.x, second(e)) / (2 * std::numbers::pi);
            places[e.ref] = a - std::floor(a);
        }
        return places;
    }
    // The value the entries are sorted by. centerOut measures from x = 0, middleOut from the mean
    // of the entries. `around` has already returned above and is listed to complete the switch.
    const auto key = [&](const GradientEntry& e) {
        switch (direction) {
            case D::leftToRight: return e.position.x;
            case D::frontToBack: return -e.position.z;
            case D::bottomToTop: return e.position.y;
            case D::centerOut: return std::abs(e.position.x);
            case D::middleOut: return std::hypot(e.position.x - mean.x, second(e));
            case D::selectionOrder:
            case D::around: return e.order;
        }
        return e.order;
    };
    std::vector<std::pair<double, const GradientEntry*>> sorted;
    for (const GradientEntry& e : entries) sorted.emplace_back(key(e), &e);
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second->order < b.second->order;
    });
    const double lo = sorted.front().first, hi = sorted.back().first;
    // Places keep the real spacing: keys 0, 1 and 4 give 0, 0.25 and 1. When the keys hardly
    // differ the rank decides instead, so three lights at one spot get 0, 0.5 and 1.
    for (size_t k = 0; k < n; ++k)
        places[sorted[k].second->ref] = hi - lo > 0.001 ? (sorted[k].first - lo) / (hi - lo) : double(k) / double(n - 1);
    return places;
}

// Colours cells or whole fixtures, where cell 0 stands for a fixture without several cells. An
// empty filter takes everything. Any other filter takes just the listed cells and leaves out the
// single-cell fixtures.
std::map<CellRef, RGB> ShowStore::paintTargets(const std::vector<RGB>& stops, ColorGradient::Direction direction,
                                               ColorGradient::Style style, const std::vector<PatchedFixture>& fixtures,
                                               const std::map<QUuid, std::vector<int>>& cellFilter) const {
    using D = ColorGradient::Direction;
    std::vector<GradientEntry> entries;
    std::map<CellRef, double> ownPlaces;
    const auto listed = [&](const QUuid& id, int cell) {
        const auto it = cellFilter.find(id);
        return it != cellFilter.end() && std::find(it->second.begin(), it->second.end(), cell) != it->second.end();
    };
    for (const PatchedFixture& f : fixtures) {
        const FixtureProfile* p = profile(f);
        const int count = p ? p->highestCell(f.mode) : 1;
        if (count > 1) {
            const std::vector<Vec3> positions = cellPositions(f, count, p->physical);
            // For these two directions a fixture with several cells runs the gradient within
            // itself. Its cells skip the shared entries, so they do not shift the mean or the
            // range of the others.
            std::vector<double> own;
            if (direction == D::middleOut || direction == D::around)
                own = ColorGradient::cellPlaces(p->physical, count, direction);
            for (int cell = 1; cell <= count; ++cell) {
                if (!cellFilter.empty() && !listed(f.id, cell)) continue;
                const CellRef ref{f.id, cell};
                if (size_t(cell) <= own.size()) {
                    ownPlaces[ref] = own[size_t(cell - 1)];
                    continue;
                }
                // A layout with fewer positions than cells: the rest stand where the fixture does.
                const Vec3 at = size_t(cell) <= positions.size() ? positions[size_t(cell - 1)] : f.position;
                // The order puts cells behind their fixture's number: cell 3 of fixture 12 gets
                // 12.003, still before fixture 13.
                entries.push_back({ref, at, f.number + cell / 1000.0});
            }
        } else if (cellFilter.empty()) {
            entries.push_back({CellRef{f.id, 0}, f.position, double(f.number)});
        }
    }
    std::map<CellRef, double> places = gradientPlaces(entries, direction);
    for (const auto& [ref, place] : ownPlaces) places[ref] = place;

    std::map<CellRef, RGB> colors;
    const size_t n = stops.size();
    // Here the place serves for ranking alone and the stops repeat along it: two stops over five
    // places give 0, 1, 0, 1, 0.
    if (style == ColorGradient::Style::alternate && n > 0) {
        std::vector<std::pair<double, CellRef>> order;
        for (const auto& [ref, place] : places) order.emplace_back(place, ref);
        std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first : a.second.cell < b.second.cell;
        });
        for (size_t k = 0; k < order.size(); ++k) colors[order[k].second] = stops[k % n];
        return colors;
    }
    // With three bands, place 0.5 falls in band 1, and place 1 would be band 3, so it is held to
    // the last one, 2. Without stops everything turns white.
    for (const auto& [ref, place] : places) {
        if (n == 0)
            colors[ref] = RGB{1, 1, 1};
        else if (style == ColorGradient::Style::bands)
            colors[ref] = stops[std::min(n - 1, size_t(std::floor(double(n) * num::clamp01(place))))];
        else
            colors[ref] = ColorGradient::color(stops, place, direction == D::around);
    }
    return colors;
}

std::map<QUuid, Painted> ShowStore::paint(const BuskPaint& paint, const std::set<QUuid>& fixtures) const {
    std::map<QUuid, Painted> out;
    if (const auto* c = std::get_if<BuskPaint::Color>(&paint.value)) {
        for (const QUuid& id : fixtures) out[id] = Painted{c->rgb, std::nullopt, {}, std::nullopt};
        return out;
    }
    if (const auto* w = std::get_if<BuskPaint::White>(&paint.value)) {
        for (const QUuid& id : fixtures) out[id] = Painted{RGB::fromKelvin(w->kelvin), w->kelvin, {}, std::nullopt};
        return out;
    }
    const GradientFill& fill = std::get<BuskPaint::Gradient>(paint.value).fill;
    // Repainting exactly the members of one link keeps that link's identity.
    GradientLink link{QUuid::createUuid(), fill};
    {
        // The link's id is reused if all painted fixtures share one gradient id and no other
        // fixture in the current look has it. Painting a part of a link therefore gets the new id,
        // and the rest keeps the old one.
        std::optional<QUuid> shared;
        bool one = !fixtures.empty();
        for (const QUuid& id : fixtures) {
            const auto it = currentLook().states.find(id);
            if (it == currentLook().states.end() || !it->second.gradient ||
                (shared && *shared != it->second.gradient->id)) {
                one = false;
                break;
            }
            shared = it->second.gradient->id;
        }
        if (one)
            for (const auto& [id, state] : currentLook().states)
                if (state.gradient && state.gradient->id == *shared && !fixtures.contains(id)) one = false;
        if (one) link.id = *shared;
    }
    std::vector<PatchedFixture> patched;
    for (const PatchedFixture& f : show().fixtures)
        if (fixtures.contains(f.id)) patched.push_back(f);
    for (const auto& [ref, color] : paintTargets(fill.stops, fill.direction, fill.style, patched, {})) {
        auto [it, made] = out.try_emplace(ref.fixture, Painted{color, std::nullopt, {}, link});
        // Overwritten by each cell in turn, so `whole` ends as the colour of the last cell
        // visited.
        it->second.whole = color;
        if (ref.cell > 0) it->second.cells[ref.cell] = color;
    }
    return out;
}

// Stores the mapping's amount and repaints the fixtures from all mix mappings on the same target,
// so moving one keeps the others' share. Returns whether any of the fixtures is lit afterwards.
bool ShowStore::mixPaint(const BuskMapping& mapping, const std::set<QUuid>& fixtures, double amount) {
    BuskingSession& session = busking();
    std::vector<const BuskMapping*> group;
    for (const BuskMapping& m : show().buskMappings)
        if (m.target == mapping.target && busk::isMix(m.action)) group.push_back(&m);
    // Read before the new amount is stored, or the mapping's own move away from 0 would already
    // count as a running mix. A mapping without an amount counts as 0.
    bool darkStart = true;
    for (const BuskMapping* m : group)
        if (const auto it = session.amounts.find(m->id); it != session.amounts.end() && it->second != 0)
            darkStart = false;
    session.amounts[mapping.id] = amount;
    std::vector<std::pair<double, std::map<QUuid, Painted>>> contributions;
    for (const BuskMapping* m : group) {
        const auto it = session.amounts.find(m->id);
        if (it == session.amounts.end() || !(it->second > 0)) continue;
        if (const std::optional<BuskPaint> p = BuskPaint::of(m->action))
            contributions.emplace_back(it->second, sharedWithLamps(paint(*p, fixtures), show().fixtures));
    }
    buskUpdateStates(fixtures, [&](const QUuid& id, FixtureState& state) { mixPaints(state, contributions, id, darkStart, amount); });
    return std::any_of(fixtures.begin(), fixtures.end(), [&](const QUuid& id) { return state(id).intensity > 0; });
}

}  // namespace lumora
