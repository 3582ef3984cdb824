#pragma once

#include <functional>
#include <optional>

#include <QColor>
#include <QString>

#include "model/screens/ScreenGeometry.h"
#include "model/screens/VistrelHealth.h"

class QObject;

namespace lumora {

class VistrelLink;

// How the screens views name and colour what the screens app reports of its outputs.
namespace output_states {

using State = VistrelHealth::Output::State;

QColor color(State state);
// "Running", "Missing", "Failed", "Off".
QString word(State state);
// The frames per second as a whole number, halves away from zero; none when the number is not
// finite or too large to be a frame rate.
std::optional<qint64> wholeFps(double fps);
// The state word, then " · 30 fps" when the app gave a frame rate that can be shown.
QString stateText(const VistrelHealth::Output& output);
// Width over height of the output's pictures; 16:9 when the height is below 1.
double pictureRatio(const ScreenSize& size);
// What health reports of that output, or none.
const VistrelHealth::Output* reported(const std::optional<VistrelHealth>& health, const QString& id);

// Calls `changed` on `receiver` whenever an observed field of the link changes.
void onLinkChange(VistrelLink* link, QObject* receiver, const std::function<void()>& changed);

}  // namespace output_states
}  // namespace lumora
