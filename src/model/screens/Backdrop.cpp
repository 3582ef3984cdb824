/*
 * Keeps lists of backdrops in order by target, compares them and converts them to and from JSON.
 * The target, a canvas with an optional area, is the key throughout: setting leaves at most one
 * backdrop for the target it is given, find looks one up, and changedBackdropTargets uses both the
 * order and find to compare two lists. The readers insist on what identifies a backdrop and what
 * it shows, and let the remaining keys fall back.
 */
#include "model/screens/Backdrop.h"

#include <algorithm>

#include <QJsonObject>

#include "model/json/JsonClamp.h"
#include "model/screens/ScreensLenient.h"

namespace lumora {

namespace {

// QString::compare goes by code units and case, not by locale, so the order is the same on every
// machine and agrees with operator==.
std::strong_ordering compareText(const QString& a, const QString& b) {
    const int c = a.compare(b);
    return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

// Areas compare as optionals: a backdrop for the whole canvas doesn't match a target for one of
// its areas, nor the other way round.
bool sameTarget(const Backdrop& b, const BackdropTarget& t) { return b.canvas == t.canvas && b.area == t.area; }

QJsonValue textValue(const QString& s) { return s; }

}  // namespace

std::strong_ordering BackdropTarget::operator<=>(const BackdropTarget& o) const {
    if (const auto c = compareText(canvas, o.canvas); c != 0) return c;
    // With at least one area missing, the flags decide, and false sorts before true: canvas "A"
    // alone comes before "A" with area "1". Two missing areas are equal, in line with the
    // defaulted operator==.
    if (!area || !o.area) return bool(area) <=> bool(o.area);
    return compareText(*area, *o.area);
}

// The pointer leads into the list and is valid until the list changes.
const Backdrop* Backdrop::find(const std::vector<Backdrop>& list, const BackdropTarget& target) {
    const auto it = std::find_if(list.begin(), list.end(), [&](const Backdrop& b) { return sameTarget(b, target); });
    return it == list.end() ? nullptr : &*it;
}

// Removes every backdrop of the target first, so duplicates go too. Without a new backdrop it ends
// there and leaves the rest in the order it had.
void Backdrop::setting(std::vector<Backdrop>& list, const std::optional<Backdrop>& backdrop, const BackdropTarget& target) {
    std::erase_if(list, [&](const Backdrop& b) { return sameTarget(b, target); });
    if (!backdrop) return;
    Backdrop placed = *backdrop;
    // The target overrides the canvas and area the backdrop came with, so one made for another
    // place can be passed as it is.
    placed.canvas = target.canvas;
    placed.area = target.area;
    list.push_back(std::move(placed));
    // A stable sort keeps backdrops with equal targets in their order, and with it the one that
    // find returns.
    std::stable_sort(list.begin(), list.end(), [](const Backdrop& a, const Backdrop& b) { return a.target() < b.target(); });
}

bool Backdrop::usesAsset(const std::vector<Backdrop>& list, const QString& hash) {
    return std::any_of(list.begin(), list.end(), [&](const Backdrop& b) { return b.media.asset == hash; });
}

// Two or more stops are used as they are. Otherwise a single colour is doubled: the media's own
// colour first, then a lone stop, then the default, which also covers an empty list of stops.
std::vector<ScreenColor> Backdrop::gradientColors() const {
    if (media.colors && media.colors->size() > 1) return *media.colors;
    ScreenColor c = defaultColor;
    if (media.color) c = *media.color;
    else if (media.colors && media.colors->size() == 1) c = media.colors->front();
    return {c, c};
}

// If `a` holds targets A and B, and `b` holds a different B and a C, the result is A, B and C. A
// target found in just one list counts as changed.
std::vector<BackdropTarget> changedBackdropTargets(const std::vector<Backdrop>& a, const std::vector<Backdrop>& b) {
    std::vector<BackdropTarget> targets;
    for (const auto* list : {&a, &b})
        for (const Backdrop& backdrop : *list) targets.push_back(backdrop.target());
    std::sort(targets.begin(), targets.end());
    // unique drops only neighbours, so the sort above has to come first.
    targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
    std::erase_if(targets, [&](const BackdropTarget& t) {
        const Backdrop* x = Backdrop::find(a, t);
        const Backdrop* y = Backdrop::find(b, t);
        // Compares every field, not just what is visible; with several backdrops for one target,
        // the first in each list counts.
        return x && y && *x == *y;
    });
    return targets;
}

QJsonValue toJson(const BackdropTarget& t) {
    QJsonObject o{{"canvas", t.canvas}};
    json::putOptional(o, "area", t.area, textValue);
    return o;
}

// The mode is stored by its name in backdropFollowModeNames. Renaming an entry there makes older
// files fall back to color on reading.
QJsonValue toJson(const BackdropFollow& f) {
    QJsonObject o{{"mode", json::enumToJson(f.mode, backdropFollowModeNames)}, {"amount", f.amount}};
    json::putOptional(o, "group", f.group, json::fromUuid);
    return o;
}

QJsonValue toJson(const Backdrop& b) {
    QJsonObject o{
        {"canvas", b.canvas},
        {"media", toJson(b.media)},
        {"opacity", b.opacity},
        {"blend", json::enumToJson(b.blend, screenBlendNames)},
        {"fit", json::enumToJson(b.fit, screenFitNames)},
        {"effects", json::writeList(b.effects, [](const ScreenEffect& e) { return toJson(e); })},
    };
    json::putOptional(o, "area", b.area, textValue);
    json::putOptional(o, "follow", b.follow, [](const BackdropFollow& f) { return toJson(f); });
    return o;
}

// An unreadable area reads as none, which makes the target the whole canvas.
BackdropTarget backdropTargetFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    BackdropTarget t;
    t.canvas = json::required(o, "canvas", json::toString);
    t.area = json::optionalForgiving(o, "area", json::toString);
    return t;
}

BackdropFollow backdropFollowFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    BackdropFollow f;
    f.mode = json::forgivingEnum(o, "mode", backdropFollowModeNames, BackdropFollow::Mode::color);
    f.group = json::optionalForgiving(o, "group", json::toUuid);
    // An amount of 1.7 becomes 1, and a missing one keeps the struct's default of 0.5.
    f.amount = json::clampedNumber(o, "amount", f.amount, 0, 1);
    return f;
}

Backdrop backdropFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    Backdrop b;
    b.canvas = json::required(o, "canvas", json::toString);
    b.area = json::optionalForgiving(o, "area", json::toString);
    // Without readable media there is nothing to show, so this fails the backdrop instead of
    // putting in a default.
    b.media = json::required(o, "media", screenMediaFromJson);
    b.opacity = json::clampedNumber(o, "opacity", b.opacity, 0, 1);
    b.blend = json::forgivingEnum(o, "blend", screenBlendNames, ScreenLayer::Blend::normal);
    b.fit = json::forgivingEnum(o, "fit", screenFitNames, ScreenFit::fill);
    b.effects = decodeLenientList(o, "effects", screenEffectFromJson);
    b.follow = json::optionalForgiving(o, "follow", backdropFollowFromJson);
    return b;
}

}  // namespace lumora
