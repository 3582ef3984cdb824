/*
 * Turns the state of the store into the words on the paste sheet, the menus and the haze and house
 * buttons. The functions keep nothing between calls, so a caller has to ask again whenever the
 * state may have changed. offeredParts is the base of what the sheet lets the user pick, and
 * roundedPercent is shared by the paste, haze and house texts.
 */
#include "ui/paste/PasteTexts.h"

#include <algorithm>
#include <cmath>

#include "store/ShowStore.h"

namespace lumora {

namespace {

// Halves away from zero, as the console shows every percentage.
long long roundedPercent(double level) { return std::llround(level * 100); }

}  // namespace

namespace PasteTexts {

QString pasteAgainTitle(const std::optional<PastePart>& picked) {
    if (!picked) return QStringLiteral("Paste Attribute Again");
    QStringList words = label(*picked).split(u' ');
    // An empty word, as from two spaces in a row, has no first letter to change.
    for (QString& w : words)
        if (!w.isEmpty()) w[0] = w[0].toUpper();
    return QStringLiteral("Paste ") + words.join(u' ') + QStringLiteral(" Again");
}

QString effectKindName(LightEffect::Kind kind) { return label(kind); }

// Goes through the patched fixtures and not through the ids, so unknown ids drop out; if none is
// left the text is "0 fixtures".
QString targetName(const ShowStore& store, const std::set<QUuid>& targets) {
    std::vector<const PatchedFixture*> found;
    for (const PatchedFixture& f : store.show().fixtures)
        if (targets.contains(f.id)) found.push_back(&f);
    if (found.size() == 1) return found.front()->name;
    return QStringLiteral("%1 fixtures").arg(found.size());
}

// Keeps the order of allPasteParts, which decides what firstOffered returns and how the sheet's
// arrows move.
std::vector<PastePart> offeredParts(const ShowStore& store, const std::set<QUuid>& targets) {
    std::vector<PastePart> out;
    for (PastePart p : allPasteParts)
        if (!store.pasteProblem(p, targets)) out.push_back(p);
    return out;
}

// The fallback colour is itself refused by the store, so callers must still ask pasteProblem
// before they paste.
PastePart firstOffered(const ShowStore& store, const std::set<QUuid>& targets) {
    const std::vector<PastePart> offered = offeredParts(store, targets);
    return offered.empty() ? PastePart::color : offered.front();
}

// The gradient line goes first, then the fixed text for effects, then the shortcut hint.
// Everything gets the gradient line or nothing.
QString note(const ShowStore& store, const std::set<QUuid>& targets, PastePart picked) {
    if (!store.copied()) return {};
    if (picked == PastePart::color || picked == PastePart::everything) {
        for (const CopiedLook::Source& s : store.copied()->sources) {
            if (!s.state.gradient) continue;
            int others = 0;
            const QUuid id = s.state.gradient->id;
            // Counts the fixtures outside the targets that hold the same gradient in the current
            // look. With five holding it, two of them targets, the line says "3 others"; with none
            // outside, the cases further down decide.
            for (const PatchedFixture& f : store.show().fixtures) {
                const auto state = store.currentLook().states.find(f.id);
                if (state != store.currentLook().states.end() && state->second.gradient && state->second.gradient->id == id &&
                    !targets.contains(f.id))
                    ++others;
            }
            if (others >= 1) return QStringLiteral("Joins the gradient across %1 other%2.").arg(others).arg(others == 1 ? "" : "s");
            // Only the first source with a gradient is looked at.
            break;
        }
    }
    if (picked == PastePart::effects) return QStringLiteral("Into the same effects, and out of others.");
    if (picked == PastePart::everything) return {};
    // The hint needs both a key store and a key for the action; if either is missing, the note is
    // empty.
    if (store.keys())
        if (const auto k = store.keys()->keyLabel(QStringLiteral("edit.pasteAgain")))
            return *k + QStringLiteral(" pastes ") + label(picked).toLower() + QStringLiteral(" again.");
    return {};
}

// Intensity, position, strobe and effects are shown for a single source only, since several
// sources have no one value to show.
QString preview(const ShowStore& store, PastePart part) {
    if (!store.copied()) return part == PastePart::everything ? QStringLiteral("Ctrl+V") : QString();
    const auto& sources = store.copied()->sources;
    const CopiedLook::Source* one = sources.size() == 1 ? &sources.front() : nullptr;
    switch (part) {
    case PastePart::intensity: return one ? QStringLiteral("%1%").arg(roundedPercent(one->state.intensity)) : QString();
    case PastePart::position:
        // The angles are left out for a profile with neither a pan nor a tilt range. Otherwise a
        // pan of 45.5 and a tilt of 30.2 read "46° / 30°".
        if (one && (one->profile.physical.panRange > 0 || one->profile.physical.tiltRange > 0))
            return QStringLiteral("%1° / %2°").arg(std::llround(one->state.pan)).arg(std::llround(one->state.tilt));
        return {};
    case PastePart::strobe:
        if (!one) return {};
        return one->state.strobe == 0 ? QStringLiteral("Off") : QStringLiteral("%1%").arg(int(one->state.strobe * 100));
    case PastePart::effects: {
        if (!one) return {};
        // "None" means one source without effects, while a blank means several sources.
        if (one->effects.empty()) return QStringLiteral("None");
        QStringList names;
        for (const LightEffect& e : one->effects) names << effectKindName(e.kind);
        return names.join(QStringLiteral(", "));
    }
    case PastePart::everything: return QStringLiteral("Ctrl+V");
    default: return {};
    }
}

}  // namespace PasteTexts

namespace HazeTexts {

QString hazeClock(double seconds) {
    // Rounding comes before the split into units, so the seconds cannot read 60: 24.2 gives
    // "0:25", and 3599.5 becomes 3600 and so "1:00:00". Negative time reads "0:00".
    const long long s = std::max(0LL, (long long)std::ceil(seconds));
    if (s < 3600) return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QChar(u'0'));
    return QStringLiteral("%1:%2:%3").arg(s / 3600).arg((s / 60) % 60, 2, 10, QChar(u'0')).arg(s % 60, 2, 10, QChar(u'0'));
}

QString burstEveryText(double seconds) {
    // Drops the fraction, unlike hazeClock: 90.9 gives "1 min 30 s". Negative values count as 0.
    const long long s = std::max(0LL, (long long)seconds);
    const long long m = s / 60, r = s % 60;
    if (r != 0) return QStringLiteral("%1 min %2 s").arg(m).arg(r);
    return QStringLiteral("%1 min").arg(m);
}

QString autoOffHoursText(double hours) {
    if (hours == 1) return QStringLiteral("1 hour");
    if (hours != std::floor(hours)) return QString::asprintf("%.1f hours", hours);
    return QStringLiteral("%1 hours").arg((long long)hours);
}

QString hazeStatusText(const AtmosphereStatus& status) {
    if (status.mode == HazeMode::off) return status.stoppedByAutoOff ? QStringLiteral("Turned itself off") : QStringLiteral("Off");
    // A missing nextChange is caught here, so the lines below can read its value.
    if (status.mode == HazeMode::continuous || !status.nextChange) return QStringLiteral("Hazing nonstop");
    if (status.bursting) return QStringLiteral("Hazing · stops in ") + hazeClock(*status.nextChange);
    return QStringLiteral("Next burst in ") + hazeClock(*status.nextChange);
}

QString modeLabel(HazeMode mode) {
    switch (mode) {
    case HazeMode::off: return QStringLiteral("Off");
    case HazeMode::continuous: return QStringLiteral("Continuous");
    case HazeMode::interval: return QStringLiteral("Interval");
    }
    return {};
}

QString presetLabel(HazePreset preset) {
    switch (preset) {
    case HazePreset::off: return QStringLiteral("Off");
    case HazePreset::light: return QStringLiteral("Light");
    case HazePreset::medium: return QStringLiteral("Medium");
    case HazePreset::heavy: return QStringLiteral("Heavy");
    }
    return {};
}

QString presetHelp(HazePreset preset) {
    const std::optional<HazerLevel> l = level(preset);
    // A preset with no level is read as the one that stops the haze.
    if (!l) return QStringLiteral("Stop the haze");
    return QStringLiteral("Every hazer at %1% (fan %2%)").arg(roundedPercent(l->output)).arg(roundedPercent(l->fan));
}

QString buttonText(const ShowStore& store, const AtmosphereStatus& status) {
    if (status.mode == HazeMode::off) return QStringLiteral("Off");
    if (status.mode == HazeMode::interval) return QStringLiteral("Interval");
    // In continuous mode the strongest hazer gives the number, and one with no stored level counts
    // as 0.4. A hazer at 0.55 beside one without a level reads "Haze 55%"; the latter alone reads
    // "Haze 40%".
    double most = 0;
    for (const PatchedFixture& h : store.hazers()) {
        const auto& levels = store.show().atmosphere.hazers;
        const auto found = levels.find(h.id);
        most = std::max(most, found == levels.end() ? 0.4 : found->second.output);
    }
    return QStringLiteral("Haze %1%").arg(roundedPercent(most));
}

std::vector<std::pair<QString, bool>> widestButtonTexts() {
    return {{QStringLiteral("Off"), false}, {QStringLiteral("Interval"), true}, {QStringLiteral("Haze 100%"), true}};
}

}  // namespace HazeTexts

namespace HouseTexts {

QString percent(double level) { return QStringLiteral("%1%").arg(roundedPercent(level)); }

double houseLevel(const ShowStore& store) {
    double most = 0;
    for (const HouseZone& z : store.show().houseZones) most = std::max(most, store.houseZoneLevel(z));
    return most;
}

QString buttonText(const ShowStore& store) {
    // Keeps a show without zones apart from one whose zones are all at 0, which reads "House 0%".
    if (store.show().houseZones.empty()) return QStringLiteral("House");
    return QStringLiteral("House ") + percent(houseLevel(store));
}

QString widestButtonText() { return QStringLiteral("House ") + percent(1); }

// The comparison is strict, so a level of exactly 0.01 leaves the bulb dark.
bool bulbLit(const ShowStore& store) { return houseLevel(store) > 0.01; }

}  // namespace HouseTexts
}  // namespace lumora
