#pragma once

#include <array>

#include <QString>

#include "model/json/Json.h"

namespace lumora {

// What sort of light a fixture type is.
enum class FixtureKind { par, wash, spot, beam, bar, strobe, dimmer, blinder, effect, haze, other };

// Also the order in which kinds are listed.
inline constexpr std::array<json::EnumName<FixtureKind>, 11> fixtureKindNames{{
    {FixtureKind::par, "par"},
    {FixtureKind::wash, "wash"},
    {FixtureKind::spot, "spot"},
    {FixtureKind::beam, "beam"},
    {FixtureKind::bar, "bar"},
    {FixtureKind::strobe, "strobe"},
    {FixtureKind::dimmer, "dimmer"},
    {FixtureKind::blinder, "blinder"},
    {FixtureKind::effect, "effect"},
    {FixtureKind::haze, "haze"},
    {FixtureKind::other, "other"},
}};

// The text shown for the kind ("Moving wash").
QString label(FixtureKind kind);
// The system symbol-image name used as the kind's icon.
QString symbol(FixtureKind kind);
bool isMovingHead(FixtureKind kind);

}  // namespace lumora
