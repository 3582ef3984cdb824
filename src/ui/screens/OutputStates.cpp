/*
 * Turns the states and frame rates of a health report into colours and words, and finds one
 * output's entry in it. onLinkChange() tells a view when to read the link again. Nothing here
 * keeps state between calls.
 */
#include "ui/screens/OutputStates.h"

#include <functional>

#include "model/core/Numbers.h"
#include "screens/VistrelLink.h"
#include "ui/kit/Palette.h"

namespace lumora::output_states {

namespace {
// No screen draws faster than this; anything above is a broken report, not a rate to show.
constexpr qint64 largestFps = 1'000'000;
}  // namespace

QColor color(State state) {
    switch (state) {
    case State::running: return Color::fromHex(0x34D399);
    case State::missing: return Color::fromHex(0xFBBF24);
    case State::failed: return Color::fromHex(0xF87171);
    case State::disabled: return Color::fromHex(0x6B7280);
    }
    // A value outside the four states gets the same grey as disabled.
    return Color::fromHex(0x6B7280);
}

QString word(State state) {
    switch (state) {
    case State::running: return QStringLiteral("Running");
    case State::missing: return QStringLiteral("Missing");
    case State::failed: return QStringLiteral("Failed");
    case State::disabled: return QStringLiteral("Off");
    }
    return {};
}

std::optional<qint64> wholeFps(double fps) { return num::roundedInt(fps, -largestFps, largestFps); }

QString stateText(const VistrelHealth::Output& output) {
    QString text = word(output.state);
    if (output.fps)
        if (const auto fps = wholeFps(*output.fps)) text += QStringLiteral(" · %1 fps").arg(*fps);
    return text;
}

double pictureRatio(const ScreenSize& size) {
    // Guards the division. A zero width still gives 0, so a caller sizing by the ratio needs its
    // own minimum.
    if (size.height < 1) return 16.0 / 9.0;
    return double(size.width) / double(size.height);
}

// The result points into the health passed in and must not outlive it.
const VistrelHealth::Output* reported(const std::optional<VistrelHealth>& health, const QString& id) {
    if (!health) return nullptr;
    for (const auto& o : health->outputs)
        if (o.id == id) return &o;
    return nullptr;
}

void onLinkChange(VistrelLink* link, QObject* receiver, const std::function<void()>& changed) {
    if (!link) return;
    using L = VistrelLink;
    // The braced list needs signals of one type, so a signal with other parameters needs its own
    // connect. The connections end with the receiver, and an update that emits several signals
    // runs the callback several times.
    for (auto signal : {&L::settingsChanged, &L::statusChanged, &L::healthChanged, &L::isLocalChanged, &L::baseURLChanged,
                        &L::problemChanged, &L::claimProblemChanged, &L::pairingChanged, &L::foundChanged,
                        &L::uploadingChanged, &L::launchedAtChanged, &L::updateRequestChanged, &L::eventsOpenChanged,
                        &L::preloadingChanged, &L::releaseChanged, &L::releaseCheckChanged})
        QObject::connect(link, signal, receiver, changed);
}

}  // namespace lumora::output_states
