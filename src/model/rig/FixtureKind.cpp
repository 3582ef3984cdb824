/*
 * Looks up the display text and icon name of a fixture kind in one shared switch, and tells which
 * kinds are moving heads.
 */
#include "model/rig/FixtureKind.h"

namespace lumora {
namespace {

// Both pointers refer to string literals, which last for the whole program, so the struct can be
// returned by value.
struct KindText {
    const char* label;
    const char* symbol;
};

KindText texts(FixtureKind kind) {
    switch (kind) {
    case FixtureKind::par: return {"Par", "circle.circle"};
    case FixtureKind::wash: return {"Moving wash", "circle.hexagongrid"};
    case FixtureKind::spot: return {"Moving spot", "scope"};
    case FixtureKind::beam: return {"Moving beam", "light.beacon.max"};
    case FixtureKind::bar: return {"Bar / batten", "rectangle.split.3x1"};
    case FixtureKind::strobe: return {"Strobe", "bolt"};
    case FixtureKind::dimmer: return {"Dimmer", "lightbulb"};
    case FixtureKind::blinder: return {"Blinder", "sun.max"};
    case FixtureKind::effect: return {"Effect", "sparkles"};
    case FixtureKind::haze: return {"Hazer", "cloud"};
    case FixtureKind::other: break;
    }
    // Serves other as well as any value that is no enumerator.
    return {"Other", "lightbulb.2"};
}

}  // namespace

// The literals must stay within Latin-1; plain ASCII, as now, reads the same in any common source
// encoding.
QString label(FixtureKind kind) { return QString::fromLatin1(texts(kind).label); }
QString symbol(FixtureKind kind) { return QString::fromLatin1(texts(kind).symbol); }

// Decided by the kind alone, not by whether the fixture has pan or tilt channels.
bool isMovingHead(FixtureKind kind) {
    return kind == FixtureKind::wash || kind == FixtureKind::spot || kind == FixtureKind::beam;
}

}  // namespace lumora
