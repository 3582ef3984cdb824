/*
 * Works out what the output detail's menus, labels and state pill show, and what a changed kind or
 * typed id becomes. These are free functions that take the current state as arguments and hand
 * back new values, so storing a result is left to the caller. The one thing kept between calls is
 * the fixed table of kinds.
 */
#include "ui/screens/editor/OutputDetailRules.h"

#include <algorithm>
#include <cmath>

#include <QSet>

#include "ui/kit/PlainText.h"
#include "ui/screens/OutputStates.h"

namespace lumora {

QString OutputDetailRules::frameRateText(double rate) {
    // The finite and 1e15 tests run before llround, whose result is unspecified for NaN or values
    // too big for a 64-bit integer. So 60.0 gives "60 fps", while 29.97 goes through "%g", which
    // keeps six significant digits.
    const bool whole = std::isfinite(rate) && std::abs(rate) < 1e15 && std::round(rate) == rate;
    const QString number = whole ? QString::number(qint64(std::llround(rate))) : QString::asprintf("%g", rate);
    return number + QStringLiteral(" fps");
}

std::vector<double> OutputDetailRules::frameRateEntries(double current) {
    std::vector<double> rates;
    // An exact match: 25 gives just the listed rates, while 48 is put ahead of them so that the
    // menu can show it as current.
    if (std::find(std::begin(kFrameRates), std::end(kFrameRates), current) == std::end(kFrameRates))
        rates.push_back(current);
    rates.insert(rates.end(), std::begin(kFrameRates), std::end(kFrameRates));
    return rates;
}

std::vector<OutputDetailRules::SizeEntry> OutputDetailRules::sizeEntries(const std::vector<ScreenCanvas>& canvases) {
    auto label = [](const ScreenSize& s) { return QStringLiteral("%1\u00D7%2").arg(s.width).arg(s.height); };
    std::vector<SizeEntry> entries;
    for (const ScreenSize s : {ScreenSize{1920, 1080}, ScreenSize{1280, 720}, ScreenSize{3840, 2160}})
        entries.push_back({label(s), s, false});
    // Only the first canvas asks for a separator; with no canvases there is none left dangling.
    bool first = true;
    for (const ScreenCanvas& c : canvases) {
        // The two-argument arg() fills both places in one pass, so a canvas name that itself
        // contains "%2" stays as typed.
        entries.push_back({QStringLiteral("As %1 (%2)").arg(c.name, label(c.size)), c.size, first});
        first = false;
    }
    return entries;
}

std::vector<OutputDetailRules::SliceEntry> OutputDetailRules::sliceEntries(const std::vector<ScreenCanvas>& canvases) {
    std::vector<SliceEntry> entries;
    for (const ScreenCanvas& c : canvases) {
        entries.push_back({c.name + QStringLiteral(": whole canvas 1:1"), c.id, false});
        entries.push_back({c.name + QStringLiteral(": fitted into 1080p"), c.id, true});
    }
    return entries;
}

const std::vector<OutputDetailRules::KindChoice>& OutputDetailRules::kindChoices() {
    static const std::vector<KindChoice> all{
        {ScreenDevice::Kind::display, QStringLiteral("Display (HDMI)")},
        {ScreenDevice::Kind::deckLink, QStringLiteral("DeckLink SDI")},
        {ScreenDevice::Kind::ndi, QStringLiteral("NDI")},
        {ScreenDevice::Kind::preview, QStringLiteral("Preview only")},
    };
    return all;
}

ScreenDevice OutputDetailRules::withKind(ScreenDevice device, ScreenDevice::Kind kind) {
    // Leaving DeckLink forgets the port: port 3, changed to NDI and back, returns as port 1.
    device.kind = kind;
    if (kind != ScreenDevice::Kind::deckLink)
        device.port.reset();
    else if (!device.port)
        device.port = 1;
    return device;
}

QString OutputDetailRules::newID(const QString& typed, const ScreenLayout& layout, const QString& ownID) {
    QSet<QString> existing;
    // The output's own id isn't counted as taken, so typing it again is no clash with itself.
    for (const ScreenOutput& o : layout.outputs)
        if (o.id != ownID) existing.insert(o.id);
    return ScreenLayout::uniqueID(typed, existing);
}

std::optional<OutputDetailRules::StatePill> OutputDetailRules::statePill(bool connected,
                                                                        const std::optional<VistrelHealth>& health,
                                                                        const QString& id) {
    // Checked before the report, so one still held after the link drops shows no pill.
    if (!connected) return std::nullopt;
    const VistrelHealth::Output* reported = output_states::reported(health, id);
    if (!reported) return std::nullopt;
    using State = VistrelHealth::Output::State;
    const StatusLevel level = reported->state == State::running   ? StatusLevel::ok
                              : reported->state == State::missing ? StatusLevel::warning
                              : reported->state == State::failed  ? StatusLevel::alert
                                                                  : StatusLevel::idle;
    // The detail comes from the network: no control characters, and short enough for a tooltip.
    const QString detail = reported->detail ? outsideName(reported->detail->trimmed(), 240) : QString();
    // A missing detail, or one that is blank once trimmed, falls back to the general tip.
    return StatePill{{level, output_states::stateText(*reported), std::nullopt}, detail.isEmpty() ? kStateTip : detail};
}

}  // namespace lumora
