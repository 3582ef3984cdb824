/*
 * Provides test doubles for the show and for pairing, so the control side can be tested without
 * either. Most calls on FakeControlTarget pass through hop, which throws when notReady is set and
 * otherwise logs the call and hands back the answer a test placed in a field. FakePairing logs
 * what it was asked and gives a fixed answer.
 */
#pragma once

#include <QJsonArray>
#include <QStringList>

#include "control/LumoraControlTarget.h"
#include "control/PairingAuthority.h"

namespace lumora::test {

// Stands in for the show: answers from fields the test sets and records what it was asked.
class FakeControlTarget : public LumoraControlTarget {
public:
    int heard = 0;
    QStringList calls;
    QJsonObject status{{"app", "Lumora"}, {"bpm", 120}};
    // In this and the other optional answers, an empty value is itself an answer from the target;
    // a target that is not ready is signalled by an exception instead.
    std::optional<SceneTaken> taken = SceneTaken{QStringLiteral("Worship"), true};
    std::optional<SceneCue> lastCue;
    std::optional<ScreenLayout> layout;
    std::optional<QByteArray> jpeg;
    std::optional<ActionOutcome> media;
    std::map<QString, QString> lastQuery;
    ActionOutcome lookOutcome{{{"said", "Lights up"}}, std::nullopt};
    std::optional<LookAction> lastAction;
    QJsonObject lastBody;
    std::optional<double> bpm;
    std::optional<bool> blackout;
    bool notReady = false;  // every hop runs out of time

    // Does not go through hop, so it counts even while notReady is set and leaves no entry in
    // calls.
    void noteHeard() override { ++heard; }
    std::optional<QJsonObject> statusSnapshot() override { return hop("status", status); }
    std::optional<SceneTaken> takeScene(const SceneCue& cue) override {
        // Stored before the hop, so a test can see the cue even when the call then throws.
        lastCue = cue;
        // hop wraps the already optional field in a second optional; value_or flattens the two, so
        // an empty field comes back as empty.
        return hop("scene", taken).value_or(std::nullopt);
    }
    std::optional<SceneListReceipt> receiveScenes(const QJsonObject& body) override {
        // The list readers come with the show store; names are enough to stand in for them.
        const QJsonArray names = body.value("names").toArray();
        if (!body.value("names").isArray()) return hop("scenes", SceneListReceipt{false, 0, {}});
        int count = 0;
        // Only non-empty strings count: ["A", "", 3] gives 1, and the receipt is still an accepted
        // one.
        for (const QJsonValue& n : names) count += n.isString() && !n.toString().isEmpty();
        return hop("scenes", SceneListReceipt{true, count, 4});
    }
    std::optional<QJsonObject> stateReport() override { return hop("rig", QJsonObject{{"fixtures", QJsonArray{}}}); }
    std::optional<QJsonObject> shortcutList() override { return hop("shortcuts", QJsonObject{{"shortcuts", QJsonArray{}}}); }
    std::optional<ScreenLayout> screensLayout() override { return hop("screens", layout).value_or(std::nullopt); }
    // The id becomes part of the logged call, so a test can tell which preview was asked for.
    std::optional<QByteArray> previewJPEG(const QString& id) override { return hop("preview " + id, jpeg).value_or(std::nullopt); }
    std::optional<ActionOutcome> searchMedia(const std::map<QString, QString>& query) override {
        lastQuery = query;
        return hop("media", media).value_or(std::nullopt);
    }
    ActionOutcome runLookAction(LookAction action, const QJsonObject& body) override {
        lastAction = action;
        lastBody = body;
        // value() cannot fail here, since hop either returns a value or throws.
        return hop("look", lookOutcome).value();
    }
    // The comma runs the hop first, so a throw leaves bpm unset; setBlackout keeps the same order.
    void setBPM(double value) override { hop("bpm", 0), bpm = value; }
    void tap() override { hop("tap", 0); }
    void setBlackout(bool on) override { hop("blackout", 0), blackout = on; }

private:
    template <class T>
    std::optional<T> hop(const QString& call, T value) {
        // Thrown before the call is logged, so calls holds only the calls that got through.
        if (notReady) throw ControlNotReady();
        calls << call;
        return value;
    }
};

// Pairing that knows one token and one code.
class FakePairing : public PairingAuthority {
public:
    QStringList requested;
    QStringList paired;  // "code|id|name"
    std::variant<QString, PairingRefusal> answer = QStringLiteral("new-token");

    void requestCode(const QString& requestedBy) override { requested << requestedBy; }
    std::variant<QString, PairingRefusal> pair(const QString& code, const QString& id, const QString& name) override {
        paired << code + "|" + id + "|" + name;
        return answer;
    }
    // An absent token compares unequal to the text and is refused. The "new-token" handed out by
    // pair is not accepted here either.
    bool isAuthorized(const std::optional<QString>& token) override { return token == QStringLiteral("good"); }
};

}  // namespace lumora::test
