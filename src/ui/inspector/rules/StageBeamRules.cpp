/*
 * Decides which fixtures the stage-beam card covers, words its values and turns edited values into
 * what is stored. An empty optional from spreadOverride() or falloffValue() stands for no stored
 * value. The falloff text and the stored falloff share the 0.005 threshold, so what reads "None"
 * is also stored as none; change both together.
 */
#include "ui/inspector/rules/StageBeamRules.h"

#include <cmath>

#include "model/rig/CellShape.h"

namespace lumora::stagebeam {

bool applies(const PatchedFixture& fixture, const FixtureProfile* profile) {
    if (!profile) return false;
    const FixtureProfile::Physical& ph = profile->physical;
    // Equal limits mean a fixed beam angle.
    if (ph.beamMin != ph.beamMax) return false;
    if (fixture.practical || fixture.houseStyle) return false;
    if (profile->kind == FixtureKind::haze) return false;
    const std::set<ChannelFunction> functions = profile->functions(fixture.mode);
    // The channels of the fixture's mode can rule it out even when the profile's kind is not haze.
    if (functions.contains(ChannelFunction::haze) || functions.contains(ChannelFunction::fan)) return false;
    if (profile->kind == FixtureKind::effect) return ph.panRange > 0 || ph.tiltRange > 0 || !ph.shape;
    return true;
}

QString title(int covered, int selected) {
    if (covered == selected) return QStringLiteral("Beam");
    return QStringLiteral("Beam (%1 of them)").arg(covered);
}

QString spreadText(double degrees) { return QStringLiteral("%1°").arg(roundHalfAway(degrees)); }

QString falloffText(double amount) {
    if (amount < 0.005) return QStringLiteral("None");
    return QStringLiteral("%1%").arg(roundHalfAway(amount * 100));
}

std::optional<double> spreadOverride(double value, const FixtureProfile* profile) {
    // Rounding comes before the comparison: for a type of 25 degrees, 25.4 becomes 25 and gives
    // none, while 25.5 becomes 26 and is kept.
    const double a = roundHalfAway(value);
    if (profile && std::abs(profile->physical.beamMin - a) < 0.5) return std::nullopt;
    return a;
}

std::optional<double> falloffValue(double value) {
    if (value < 0.005) return std::nullopt;
    return value;
}

QString asItsTypeTip(double typeAngle) {
    return QStringLiteral("Back to its type’s spread (%1°), with no falloff").arg(roundHalfAway(typeAngle));
}

}  // namespace lumora::stagebeam
