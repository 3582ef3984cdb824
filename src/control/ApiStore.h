#pragma once

#include <QJsonObject>

namespace lumora {

class ControlScenes;
class ShowStore;

// The control API's operations over the show store; main thread only. A refusal throws
// LumoraAPI::Failure before anything has changed, unless the operation says otherwise.
namespace LumoraAPI {

// GET /status.
QJsonObject statusReport(ShowStore& store, const ControlScenes& scenes);
// GET /rig.
QJsonObject stateReport(ShowStore& store, const ControlScenes& scenes);
// POST /look.
QJsonObject applyLook(ShowStore& store, const QJsonObject& body);
// POST /save, /recall, /restore.
QJsonObject saveScene(ShowStore& store, ControlScenes& scenes, const QJsonObject& body);
QJsonObject recallScene(ShowStore& store, ControlScenes& scenes, const QJsonObject& body);
QJsonObject restoreSnapshot(ShowStore& store, const QJsonObject& body);

// To `places` decimals, halves away from zero.
double rounded(double value, int places);

}  // namespace LumoraAPI
}  // namespace lumora
