#pragma once

#include <map>
#include <optional>
#include <vector>

#include <QJsonArray>
#include <QJsonObject>

#include "model/look/LookState.h"
#include "model/media/MediaItem.h"
#include "model/screens/Backdrop.h"

namespace lumora {

class ControlScenes;
class ShowStore;
struct ShowFile;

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
// POST /media: a library item's trim and crop, read whole before anything is stored.
QJsonObject editClip(ShowStore& store, const QJsonObject& body);
// The item's trim, playing length, crop and black bars worth offering.
QJsonObject clipReport(const MediaItem& item);

// To `places` decimals, halves away from zero.
double rounded(double value, int places);

// One "screens" entry of POST /look read: where, the whole new backdrop (none: off), and the
// phrase for the reply. Nothing in the show changes.
struct BackdropChange {
    BackdropTarget target;
    std::optional<Backdrop> backdrop;
    QString said;
    bool operator==(const BackdropChange&) const = default;
};
struct ResolvedTarget {
    QString canvas;
    std::optional<QString> area;
    QString title;  // "Main wall" or "Main wall · Left"
};
// Each throws Failure with the sentence for the caller.
BackdropChange parseBackdrop(const QJsonObject& entry, const ShowFile& show);
ResolvedTarget backdropTarget(const QJsonObject& entry, const ShowFile& show);
std::optional<ScreenMedia::Playback> playback(const QString& word);
QString playbackPhrase(ScreenMedia::Playback playback);
std::optional<ScreenEffect::Kind> screenEffectKind(const QString& word);
std::optional<BackdropFollow::Mode> followMode(const QString& lowered);
BackdropChange finishBackdrop(Backdrop backdrop, const QJsonObject& entry, const ShowFile& show,
                              const ResolvedTarget& target, QStringList parts);

// The "screens" value of POST /look read into its changes in entry order; the first refusal throws
// and nothing is applied. An entry with an "output" text sets what a video-filled output shows
// between videos; any other is a backdrop entry.
std::vector<BackdropChange> backdropChanges(const QJsonValue& value, const ShowStore& store);
std::optional<BackdropChange> outputIdleChange(const QJsonObject& entry, const ShowStore& store);
// The state report's outputs a video fills, with what each shows between videos in the live look,
// and the outputs no video fills whose black the live look still keeps.
QJsonArray filledByVideosReport(const ShowStore& store);
QJsonArray blackUnusedReport(const ShowStore& store);

// GET /rig's screens backdrops (live, following ones as the lights colour them now) and the
// show's media library.
QJsonArray backdropsReport(const ShowStore& store);
QJsonObject backdropReport(const Backdrop& backdrop, const LookState& resolved, const ShowStore& store,
                           const std::map<QString, QString>& groupNames);
QJsonArray mediaReport(const ShowStore& store);
QJsonObject mediaItemReport(const MediaItem& item, const ShowStore& store, const QStringList& uses);

}  // namespace LumoraAPI
}  // namespace lumora
