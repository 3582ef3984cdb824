#pragma once

#include <array>

#include <QJsonValue>

#include "model/json/Json.h"

namespace lumora {

struct FixtureState;

// The attribute groups of a fixture state: what scenes own, the engine fades and the store
// compares group by group.
enum class FixtureAttribute { intensity, color, position, beam, strobe, spins, picks };

inline constexpr std::array<json::EnumName<FixtureAttribute>, 7> fixtureAttributeNames{{
    {FixtureAttribute::intensity, "intensity"},
    {FixtureAttribute::color, "color"},
    {FixtureAttribute::position, "position"},
    {FixtureAttribute::beam, "beam"},
    {FixtureAttribute::strobe, "strobe"},
    {FixtureAttribute::spins, "spins"},
    {FixtureAttribute::picks, "picks"},
}};

// Whether two states agree in every field of the group; doubles compare exactly.
bool matches(FixtureAttribute group, const FixtureState& a, const FixtureState& b);

// Copies the group's fields from `from` into `into`.
void copy(FixtureAttribute group, const FixtureState& from, FixtureState& into);

// Moves the group of `into` from `from`'s values toward its own at fraction x: x <= 0 is `from`'s,
// x >= 1 leaves `into` alone. Strobe and picks do not fade: they hold `from`'s until x reaches 1.
void blend(FixtureAttribute group, const FixtureState& from, FixtureState& into, double x);

QJsonValue toJson(FixtureAttribute a);
FixtureAttribute fixtureAttributeFromJson(const QJsonValue& v);

}  // namespace lumora
