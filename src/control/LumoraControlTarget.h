#pragma once

#include <map>
#include <optional>
#include <stdexcept>

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include "model/screens/ScreenLayout.h"

namespace lumora {

// The five look operations, named by the word after the "/" of their path.
enum class LookAction { look, save, recall, restore, media };
std::optional<LookAction> lookActionFromWord(const QString& word);

// Thrown by a target or pairing operation whose hop to the main thread did not finish in time;
// the router answers 503 "not ready" and nothing has changed.
struct ControlNotReady : std::runtime_error {
    ControlNotReady() : std::runtime_error("not ready") {}
};

// A scene cue of POST /scene. `live` is the body's "live" object as sent (empty when absent).
struct SceneCue {
    QString name;
    std::optional<QString> id;
    std::optional<QString> parent;
    std::optional<QString> parentID;
    std::optional<QString> type;
    std::optional<double> bpm;
    std::optional<double> fade;
    QJsonObject live;

    bool operator==(const SceneCue&) const = default;
};

struct SceneTaken {
    std::optional<QString> matched;
    bool following = false;
    bool operator==(const SceneTaken&) const = default;
};

// What a POST /scenes body gave: no usable list, or the list kept, by its size and revision.
struct SceneListReceipt {
    bool usable = false;
    int count = 0;
    QJsonValue revision;
    bool operator==(const SceneListReceipt&) const = default;
};

// A result object, or the sentence of a refusal.
struct ActionOutcome {
    QJsonObject object;
    std::optional<QString> failure;
    bool operator==(const ActionOutcome&) const = default;
};

// How the routes reach the show. Every operation runs on the main thread through a bounded hop;
// "none" means the show behind the target has gone away. An operation whose hop runs out of time
// throws ControlNotReady without having changed anything.
class LumoraControlTarget {
public:
    virtual ~LumoraControlTarget() = default;

    // Never blocks the caller.
    virtual void noteHeard() = 0;
    virtual std::optional<QJsonObject> statusSnapshot() = 0;
    virtual std::optional<SceneTaken> takeScene(const SceneCue& cue) = 0;
    // Reads the controller's list from the body ("list", "scenes" or "names") and its "timing",
    // keeps them, and says what it kept.
    virtual std::optional<SceneListReceipt> receiveScenes(const QJsonObject& body) = 0;
    virtual std::optional<QJsonObject> stateReport() = 0;
    virtual std::optional<QJsonObject> shortcutList() = 0;
    virtual std::optional<ScreenLayout> screensLayout() = 0;
    virtual std::optional<QByteArray> previewJPEG(const QString& outputID) = 0;
    virtual std::optional<ActionOutcome> searchMedia(const std::map<QString, QString>& query) = 0;
    virtual ActionOutcome runLookAction(LookAction action, const QJsonObject& body) = 0;
    // Given a value already checked to lie in 30...300.
    virtual void setBPM(double bpm) = 0;
    virtual void tap() = 0;
    virtual void setBlackout(bool on) = 0;
};

}  // namespace lumora
