/*
 * Holds the wording and the small decisions behind the MIDI settings, as functions without state.
 * Two of them work on the saved feedback outputs: feedbackRows merges them with the outputs
 * present now into one list to show, and withFeedbackStyle gives back the saved list after a
 * choice in such a row. The tempo pair turns typed text into a number within the beat clock's
 * limits and a number into text for the field.
 */
#include "ui/settings/MidiTexts.h"

#include <algorithm>
#include <cmath>

#include <QLocale>

#include "engine/BeatClock.h"

namespace lumora::midi_texts {

QString buskingSummary(int mappings) {
    if (mappings <= 0) return QStringLiteral("No keys or faders mapped yet.");
    if (mappings == 1) return QStringLiteral("One key or fader mapped.");
    return QString::number(mappings) + QStringLiteral(" keys and faders mapped.");
}

std::vector<FeedbackRowEntry> feedbackRows(const std::vector<QString>& present, const std::vector<MidiFeedbackOutput>& saved) {
    std::vector<FeedbackRowEntry> rows;
    // Looks through the rows made so far, so a name repeated within one list is dropped as well as
    // one found in both.
    const auto listed = [&](const QString& name) {
        return std::any_of(rows.begin(), rows.end(), [&](const FeedbackRowEntry& r) { return r.destination == name; });
    };
    // Present outputs go first and therefore win: with A, A, B present and B, C saved, the rows
    // are A and B connected, then C not connected.
    for (const QString& name : present)
        if (!listed(name)) rows.push_back({name, true});
    for (const MidiFeedbackOutput& out : saved)
        if (!listed(out.destination)) rows.push_back({out.destination, false});
    return rows;
}

std::vector<MidiFeedbackOutput> withFeedbackStyle(std::vector<MidiFeedbackOutput> saved, MidiFeedbackStyle style,
                                                  std::optional<bool> exactColors, const QString& destination) {
    std::vector<MidiFeedbackOutput> out;
    std::optional<size_t> place;
    bool earlierExact = false;
    for (const MidiFeedbackOutput& o : saved) {
        if (o.destination != destination) {
            out.push_back(o);
            continue;
        }
        if (!place) {
            // The index is counted in the new list, where the other destinations are already in
            // place. For X, D, Y, D and a choice for D, place is 1 and the result is X, D, Y: the
            // first D sets the position and the earlier exact-colors choice, the second is
            // dropped.
            place = out.size();
            earlierExact = o.exactColors;
        }
    }
    // Off is stored as having no entry, so the exact-colors choice goes with it and starts as
    // false when a style is chosen again.
    if (style == MidiFeedbackStyle::off) return out;
    const MidiFeedbackOutput entry{destination, style, exactColors.value_or(earlierExact)};
    // A destination not saved before has no place and goes to the end.
    out.insert(out.begin() + std::ptrdiff_t(place.value_or(out.size())), entry);
    return out;
}

QString styleLabel(MidiFeedbackStyle style) {
    switch (style) {
    case MidiFeedbackStyle::off: return QStringLiteral("Off");
    case MidiFeedbackStyle::generic: return QStringLiteral("On/off (most controllers)");
    case MidiFeedbackStyle::apcMiniMK2: return QStringLiteral("Akai APC mini mk2");
    case MidiFeedbackStyle::launchpadX: return QStringLiteral("Novation Launchpad X");
    case MidiFeedbackStyle::launchpadMiniMK3: return QStringLiteral("Novation Launchpad Mini MK3");
    }
    // Reached only by a value outside the listed styles. The switch has no default, so a compiler
    // can warn when a new style is left out.
    return {};
}

QString styleHelp(MidiFeedbackStyle style) {
    switch (style) {
    case MidiFeedbackStyle::off: return {};
    case MidiFeedbackStyle::generic:
        return QStringLiteral("A mapped key or button gets velocity 127 while it’s on and 0 while it’s off (a controller its "
                              "value), on the note and channel it was learned on. Color keys light while their color is up.");
    case MidiFeedbackStyle::apcMiniMK2:
        return QStringLiteral("Pads show their colors, bright while on and dim while off; the track and scene buttons light "
                              "while on. Uses the nearest of its 128 colors unless Exact colors is on.");
    case MidiFeedbackStyle::launchpadX:
    case MidiFeedbackStyle::launchpadMiniMK3:
        return QStringLiteral("Switches it to Programmer mode when it connects (learn its pads after turning this on) and back "
                              "to Live mode when Lumora stops. Pads and buttons show their colors, bright while on and dim "
                              "while off. Choose its MIDI port, not its DAW port.");
    }
    return {};
}

QString lastHeard(const QString& message, const QString& did) { return message + QStringLiteral(" → ") + did; }

QString virtualDestination(const QString& name) {
    return QStringLiteral("Programs on this computer can send to the MIDI output “") + name + QStringLiteral("”.");
}

std::optional<double> manualBpm(const QString& typed) {
    bool ok = false;
    // The user's own number format is tried first, then the plain one with a point, so "128,5" and
    // "128.5" can both be read where the comma is the decimal mark.
    double v = QLocale().toDouble(typed.trimmed(), &ok);
    if (!ok) v = typed.trimmed().toDouble(&ok);
    // Not-a-number has to be turned away here, because it compares false with both limits and
    // clamp would hand it back unchanged.
    if (!ok || std::isnan(v)) return std::nullopt;
    return std::clamp(v, BeatClock::minBpm, BeatClock::maxBpm);
}

// Up to six significant digits without trailing zeros: 120.0 shows as 120 and 128.50 as 128.5. It
// uses the same locale that manualBpm tries first, so the text can be read back.
QString bpmText(double bpm) { return std::isfinite(bpm) ? QLocale().toString(bpm, 'g', 6) : QString(); }

}  // namespace lumora::midi_texts
