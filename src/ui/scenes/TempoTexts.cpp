/*
 * Formats the tempo panel's texts, reads a typed tempo back, and turns a beat position into the
 * lit dot and the wait until the dots change. The functions keep no state of their own. beatDots
 * and refreshWaitMs must agree that a dot dims a quarter of the way into its beat, or the panel
 * would wake at the wrong moment.
 */
#include "ui/scenes/TempoTexts.h"

#include <algorithm>
#include <cmath>

#include <QLocale>

namespace lumora {

QString TempoTexts::bpmText(double bpm) { return QString::asprintf("%.1f", bpm); }

QString TempoTexts::typingText(double bpm) { return QString::asprintf("%.0f", bpm); }

std::optional<double> TempoTexts::typedTempo(const QString& text) {
    // Qt's number reading forgives surrounding spaces; a typed tempo must be the number alone.
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace()) return std::nullopt;
    bool ok = false;
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    const double v = c.toDouble(text, &ok);
    // NaN needs the finite check, since it compares false with both bounds and would otherwise
    // pass.
    if (!ok || !std::isfinite(v) || v < BeatClock::minBpm || v > BeatClock::maxBpm) return std::nullopt;
    return v;
}

QString TempoTexts::sourceName(BeatClock::Source source) {
    switch (source) {
    case BeatClock::Source::manual: return QStringLiteral("Manual");
    case BeatClock::Source::song: return QStringLiteral("Song");
    case BeatClock::Source::tap: return QStringLiteral("Tap");
    case BeatClock::Source::midiClock: return QStringLiteral("MIDI clock");
    }
    return {};
}

QString TempoTexts::tapHelp(const std::optional<QString>& key) {
    return QStringLiteral("Tap in time (") + (key ? *key + QStringLiteral(", or ") : QString()) +
           QStringLiteral("a learned MIDI pad — right-click to learn one)");
}

QString TempoTexts::learnTitle() { return QStringLiteral("Learn MIDI Trigger"); }

QString TempoTexts::removeTitle(const QString& messageLabel) {
    return QStringLiteral("Remove MIDI Trigger (") + messageLabel + QLatin1Char(')');
}

TempoTexts::BeatDots TempoTexts::beatDots(double beats) {
    if (!std::isfinite(beats)) return {0, 0.45};
    const double whole = std::floor(beats);
    const double phase = beats - whole;
    // fmod keeps the sign of a negative count; the dots count on from the last whole beat.
    int lit = int(std::fmod(whole, 4.0));
    // At beats -0.5 the floor is -1 and fmod gives -1, so the lit dot becomes 3.
    if (lit < 0) lit += 4;
    return {lit, phase < 0.25 ? 1.0 : 0.45};
}

int TempoTexts::refreshWaitMs(double beats, double bpm) {
    constexpr int soonest = 10, latest = 100;
    if (!std::isfinite(beats) || !std::isfinite(bpm) || bpm <= 0) return latest;
    const double phase = beats - std::floor(beats);
    // At beats 5.125 and 120 bpm the phase is 0.125, so 0.125 of a beat remains: 62.5 ms, rounded
    // up to 63 so the read doesn't land before the change. At 5.5 the remaining 250 ms is cut to
    // 100.
    const double toChange = (phase < 0.25 ? 0.25 : 1.0) - phase;
    const double ms = std::ceil(toChange * 60'000 / bpm);
    return int(std::clamp(ms, double(soonest), double(latest)));
}

void TempoTexts::setTypedTempo(BeatClock& clock, double bpm, double t) {
    clock.setTempo(std::min(bpm, BeatClock::maxBpm), BeatClock::Source::manual, t);
}

}  // namespace lumora
