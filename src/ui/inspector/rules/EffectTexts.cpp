/*
 * Supplies the words and choices of the effect controls, and answers which effects and options
 * apply to a selection. The titles are switches on an enum, ending in an empty value for a number
 * outside it. The beat lists start from fixed steps and pass through one helper that fits in the
 * effect's present value. The questions about fixtures follow an id to the patched fixture and
 * from there to its profile, and skip the id when either is absent.
 */
#include "ui/inspector/rules/EffectTexts.h"

#include <algorithm>
#include <cmath>

#include "model/look/LookState.h"
#include "model/show/ShowFile.h"

namespace lumora::inspector {

const std::vector<LightEffect::Kind>& effectKinds() {
    using K = LightEffect::Kind;
    // Built on the first call and then shared, so the returned reference stays valid for later
    // callers. A kind added to the enum needs an entry here as well as a case in kindTitle.
    static const std::vector<K> kinds{K::dimmer, K::colorStep, K::colorFade, K::rainbow,  K::strobeHit,
                                      K::circle, K::panSweep,  K::tiltSweep, K::position};
    return kinds;
}

KindTitle kindTitle(LightEffect::Kind kind) {
    using K = LightEffect::Kind;
    switch (kind) {
    case K::dimmer: return {QStringLiteral("Dimmer pulse"), QStringLiteral("waveform.path")};
    case K::colorStep: return {QStringLiteral("Color step"), QStringLiteral("square.stack.3d.forward.dottedline")};
    case K::colorFade: return {QStringLiteral("Color fade"), QStringLiteral("paintpalette")};
    case K::rainbow: return {QStringLiteral("Rainbow"), QStringLiteral("rainbow")};
    case K::strobeHit: return {QStringLiteral("Flash on beat"), QStringLiteral("bolt.fill")};
    case K::circle: return {QStringLiteral("Circle"), QStringLiteral("circle.dotted")};
    case K::panSweep: return {QStringLiteral("Pan sweep"), QStringLiteral("arrow.left.and.right")};
    case K::tiltSweep: return {QStringLiteral("Tilt sweep"), QStringLiteral("arrow.up.and.down")};
    case K::position: return {QStringLiteral("Position animation"), QStringLiteral("scribble.variable")};
    }
    return {};
}

const std::vector<LightEffect::Waveform>& waveforms() {
    using W = LightEffect::Waveform;
    static const std::vector<W> list{W::sine, W::ramp, W::square, W::chase};
    return list;
}

QString waveformTitle(LightEffect::Waveform w) {
    using W = LightEffect::Waveform;
    switch (w) {
    case W::sine: return QStringLiteral("Smooth");
    case W::ramp: return QStringLiteral("Hit & decay");
    case W::square: return QStringLiteral("On / off");
    case W::chase: return QStringLiteral("One at a time");
    }
    return {};
}

namespace {

// The fixed steps, with the effect's own value added in its place when it is none of them (set
// through the control API, say), labelled as it is: a picker never shows another step's label.
std::vector<BeatChoice> withOwnBeats(std::vector<BeatChoice> choices, double beats) {
    // Quarters, halves and whole numbers are exact as doubles, so a stored 0.25 finds its step
    // without a tolerance.
    const bool listed = std::any_of(choices.begin(), choices.end(), [&](const BeatChoice& c) { return c.value == beats; });
    // Infinity and NaN get no entry: NaN has no place in the sort order below, and neither can be
    // converted to qint64.
    if (!listed && std::isfinite(beats)) {
        const double whole = std::round(beats);
        // Whole values go through qint64 because %.2g would write 128 as 1.3e+02; a value such as
        // 1.5 keeps its fraction.
        const QString label = whole == beats ? QString::number(qint64(whole)) : QString::asprintf("%.2g", beats);
        choices.push_back({label, beats});
        // The new entry was put at the end; sorting by value moves 1.5 between 1 and 2.
        std::stable_sort(choices.begin(), choices.end(),
                         [](const BeatChoice& a, const BeatChoice& b) { return a.value < b.value; });
    }
    return choices;
}

}  // namespace

std::vector<BeatChoice> rowBeatChoices(double beats) {
    return withOwnBeats({{QStringLiteral("¼"), 0.25}, {QStringLiteral("½"), 0.5}, {QStringLiteral("1"), 1}, {QStringLiteral("2"), 2},
                         {QStringLiteral("4"), 4}, {QStringLiteral("8"), 8}, {QStringLiteral("16"), 16}, {QStringLiteral("32"), 32}},
                        beats);
}

std::vector<BeatChoice> editorBeatChoices(double beats) {
    std::vector<BeatChoice> choices;
    // These steps hold no fractions, so 0.5 is added ahead of 1 with the label "0.5", where the
    // row's list already has it as ½.
    for (int v : {1, 2, 4, 8, 16, 32, 64}) choices.push_back({QString::number(v), double(v)});
    return withOwnBeats(std::move(choices), beats);
}

// Zero and fractions take the plural too: 0.5 reads "beats".
QString beatWord(double beats) { return beats == 1 ? QStringLiteral("beat") : QStringLiteral("beats"); }

// An effect is listed once however many of its fixtures are selected, and an empty selection gives
// an empty list. The result holds copies, so changing one leaves the look as it was.
std::vector<LightEffect> shownEffects(const LookState& look, const std::set<QUuid>& selected) {
    std::vector<LightEffect> shown;
    for (const LightEffect& e : look.effects)
        if (std::any_of(e.fixtureIDs.begin(), e.fixtureIDs.end(), [&](const QUuid& id) { return selected.contains(id); }))
            shown.push_back(e);
    return shown;
}

bool offersPixels(const LightEffect& effect, const ShowFile& show) {
    for (const QUuid& id : effect.fixtureIDs) {
        const auto f = std::find_if(show.fixtures.begin(), show.fixtures.end(), [&](const PatchedFixture& p) { return p.id == id; });
        // An id without a patched fixture is passed over, so the remaining ones can still answer
        // yes.
        if (f == show.fixtures.end()) continue;
        const auto profile = show.profiles.find(f->profileID);
        if (profile == show.profiles.end()) continue;
        // The cells are asked for in the fixture's own mode, so two fixtures with the same profile
        // can give different answers.
        if (profile->second.highestCell(f->mode) > 1) return true;
    }
    return false;
}

// Takes the same path from id to profile as offersPixels, but the mode plays no part. It stops at
// the first fixture that moves; an empty list gives false.
bool canMove(const std::vector<QUuid>& fixtures, const ShowFile& show) {
    for (const QUuid& id : fixtures) {
        const auto f = std::find_if(show.fixtures.begin(), show.fixtures.end(), [&](const PatchedFixture& p) { return p.id == id; });
        if (f == show.fixtures.end()) continue;
        const auto profile = show.profiles.find(f->profileID);
        if (profile == show.profiles.end()) continue;
        // One axis is enough: a pan range of 0 with a tilt range of 270 counts as moving.
        if (profile->second.physical.panRange > 0 || profile->second.physical.tiltRange > 0) return true;
    }
    return false;
}

QString edgeTitle(PanTiltBox::Edge edge) {
    switch (edge) {
    case PanTiltBox::Edge::panMin: return QStringLiteral("Pan min");
    case PanTiltBox::Edge::panMax: return QStringLiteral("Pan max");
    case PanTiltBox::Edge::tiltMin: return QStringLiteral("Tilt min");
    case PanTiltBox::Edge::tiltMax: return QStringLiteral("Tilt max");
    }
    return {};
}

QString edgeHelp(PanTiltBox::Edge edge, int count) {
    // This name lands in the middle of a sentence, so it is lower case and spelled out, unlike the
    // button's own title from edgeTitle.
    QString name;
    switch (edge) {
    case PanTiltBox::Edge::panMin: name = QStringLiteral("pan minimum (one side)"); break;
    case PanTiltBox::Edge::panMax: name = QStringLiteral("pan maximum (the other side)"); break;
    case PanTiltBox::Edge::tiltMin: name = QStringLiteral("tilt minimum"); break;
    case PanTiltBox::Edge::tiltMax: name = QStringLiteral("tilt maximum"); break;
    }
    // The count changes only the wording: 1 gives "the selected fixture", 4 gives "the 4 selected
    // fixtures".
    const QString subject =
        count == 1 ? QStringLiteral("the selected fixture") : QStringLiteral("the %1 selected fixtures").arg(count);
    return QStringLiteral("Point ") + subject +
           QStringLiteral(" where this edge should be (hold Ctrl and click the stage), then press: where each one is ") +
           QStringLiteral("aimed now becomes its box's ") + name +
           QStringLiteral(". Switch the animation off first to see the beams hold still while you aim.");
}

}  // namespace lumora::inspector
