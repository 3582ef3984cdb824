/*
 * Decides which parts of a copied look a fixture type can take, and supplies the texts that go
 * with each part. A mode's functions are tested against fixed function sets: takes looks at one
 * fixture type alone, while sharesAny asks whether two sides have a function of such a set in
 * common. The sets are static locals, built on first use and kept until the program ends, so the
 * references handed out stay valid. The remaining functions turn a part or a list of words into
 * text and hold no state.
 */
#include "store/PasteParts.h"

#include <algorithm>

namespace lumora {

using CF = ChannelFunction;

const std::vector<PastePart>& singlePasteParts() {
    // Dropping the last element works only while everything stands last in allPasteParts: nine
    // entries give eight here. A part appended after it would be lost from this list and
    // everything would slip in.
    static const std::vector<PastePart> parts(allPasteParts.begin(), allPasteParts.end() - 1);
    return parts;
}

QString rawName(PastePart part) {
    switch (part) {
    case PastePart::color: return QStringLiteral("color");
    case PastePart::intensity: return QStringLiteral("intensity");
    case PastePart::position: return QStringLiteral("position");
    case PastePart::beam: return QStringLiteral("beam");
    case PastePart::picks: return QStringLiteral("picks");
    case PastePart::spins: return QStringLiteral("spins");
    case PastePart::strobe: return QStringLiteral("strobe");
    case PastePart::effects: return QStringLiteral("effects");
    case PastePart::everything: return QStringLiteral("everything");
    }
    // Reached only by a value outside the enum. With no default case above, a compiler can warn
    // when a new part has no text.
    return {};
}

QString label(PastePart part) {
    switch (part) {
    case PastePart::color: return QStringLiteral("Color");
    case PastePart::intensity: return QStringLiteral("Intensity");
    case PastePart::position: return QStringLiteral("Position");
    case PastePart::beam: return QStringLiteral("Beam");
    case PastePart::picks: return QStringLiteral("Gobos & wheels");
    case PastePart::spins: return QStringLiteral("Spin");
    case PastePart::strobe: return QStringLiteral("Strobe");
    case PastePart::effects: return QStringLiteral("Effects");
    case PastePart::everything: return QStringLiteral("Everything");
    }
    return {};
}

QString symbol(PastePart part) {
    switch (part) {
    case PastePart::color: return QStringLiteral("paintpalette");
    case PastePart::intensity: return QStringLiteral("sun.max");
    case PastePart::position: return QStringLiteral("scope");
    case PastePart::beam: return QStringLiteral("circle.dashed");
    case PastePart::picks: return QStringLiteral("circle.grid.cross");
    case PastePart::spins: return QStringLiteral("arrow.triangle.2.circlepath");
    case PastePart::strobe: return QStringLiteral("bolt");
    case PastePart::effects: return QStringLiteral("metronome");
    case PastePart::everything: return QStringLiteral("square.stack");
    }
    return {};
}

// The count only chooses the verb: 1 gives "has", any other number, 0 included, gives "have".
// Position needs no verb, as "can’t move" fits both.
QString lackPhrase(PastePart part, int count) {
    const QString verb = count == 1 ? QStringLiteral("has") : QStringLiteral("have");
    switch (part) {
    case PastePart::position: return QStringLiteral("can’t move");
    case PastePart::beam: return verb + QStringLiteral(" no zoom, focus, iris or frost to match");
    case PastePart::picks: return verb + QStringLiteral(" no gobos or wheels to match");
    case PastePart::spins: return verb + QStringLiteral(" no spin to match");
    // Builds on the display label, so a changed label changes this sentence too: color with a
    // count of 2 gives "have no color".
    default: return verb + QStringLiteral(" no ") + label(part).toLower();
    }
}

namespace paste {

const std::set<ChannelFunction>& colorFunctions() {
    // The whites are left out on purpose of the test in takes, which counts them as color only as
    // a pair.
    static const std::set<ChannelFunction> set{CF::red,     CF::green,   CF::blue,   CF::amber,      CF::lime,
                                               CF::uv,      CF::indigo,  CF::cyan,   CF::magenta,    CF::yellow,
                                               CF::hue,     CF::saturation, CF::colorTemperature, CF::colorWheel,
                                               CF::colorMacro};
    return set;
}
const std::set<ChannelFunction>& beamFunctions() {
    static const std::set<ChannelFunction> set{CF::zoom, CF::focus, CF::iris, CF::frost};
    return set;
}
const std::set<ChannelFunction>& pickFunctions() {
    static const std::set<ChannelFunction> set{CF::gobo, CF::prism, CF::effect};
    return set;
}
const std::set<ChannelFunction>& spinFunctions() {
    static const std::set<ChannelFunction> set{CF::goboRotation, CF::prismRotation};
    return set;
}
const std::set<ChannelFunction>& wheelColorFunctions() {
    // Each of these is in colorFunctions too, so a fixture with just a color wheel still takes
    // color.
    static const std::set<ChannelFunction> set{CF::colorWheel, CF::colorMacro, CF::colorTemperature};
    return set;
}
const std::set<ChannelFunction>& matchedFunctions(PastePart part) {
    // An empty set makes sharesAny false for any pair, so a caller has to tell "not matched by
    // functions" from "nothing in common".
    static const std::set<ChannelFunction> none;
    switch (part) {
    case PastePart::beam: return beamFunctions();
    case PastePart::picks: return pickFunctions();
    case PastePart::spins: return spinFunctions();
    default: return none;
    }
}

bool sharesAny(const std::set<ChannelFunction>& a, const std::set<ChannelFunction>& b, const std::set<ChannelFunction>& of) {
    // Both sides need the same function: zoom on one and focus on the other share nothing, though
    // both belong to the beam set.
    return std::any_of(of.begin(), of.end(), [&](ChannelFunction f) { return a.contains(f) && b.contains(f); });
}

bool takes(const FixtureProfile& profile, PastePart part, const std::set<ChannelFunction>& functions) {
    // Must come before the switch, where intensity, effects and everything are accepted without a
    // look at the functions.
    if (profile.kind == FixtureKind::haze) return false;
    const auto holdsAny = [&](const std::set<ChannelFunction>& of) {
        return std::any_of(of.begin(), of.end(), [&](ChannelFunction f) { return functions.contains(f); });
    };
    switch (part) {
    case PastePart::color:
        // A single white cannot change its tint, so {warmWhite} is refused while {warmWhite,
        // coldWhite} is taken.
        return holdsAny(colorFunctions()) || (functions.contains(CF::warmWhite) && functions.contains(CF::coldWhite));
    // Movement is read from the physical ranges, not from the mode's functions; one range above
    // zero is enough.
    case PastePart::position: return profile.physical.panRange > 0 || profile.physical.tiltRange > 0;
    case PastePart::beam: return holdsAny(beamFunctions());
    case PastePart::picks: return holdsAny(pickFunctions());
    case PastePart::spins: return holdsAny(spinFunctions());
    case PastePart::strobe: return functions.contains(CF::shutter);
    case PastePart::intensity:
    case PastePart::effects:
    case PastePart::everything: return true;
    }
    return false;
}

bool takes(const FixtureProfile& profile, PastePart part, const QString& mode) {
    return takes(profile, part, profile.functions(mode));
}

QString joinedList(const std::vector<QString>& words, const QString& conjunction) {
    // Also keeps the empty list away from words.back() below.
    if (words.empty()) return QStringLiteral("nothing");
    if (words.size() == 1) return words.front();
    QStringList head;
    // Takes all but the last word. Two words leave one in head, so no comma appears; "color",
    // "intensity", "beam" with "and" become "color, intensity and beam".
    for (size_t i = 0; i + 1 < words.size(); ++i) head << words[i];
    return head.join(QStringLiteral(", ")) + u' ' + conjunction + u' ' + words.back();
}

}  // namespace paste
}  // namespace lumora
