#pragma once

#include <optional>
#include <vector>

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include "model/scenes/SceneLineageKey.h"
#include "model/scenes/SceneType.h"

namespace lumora {

// The controller app's records. Read strictly where a field is the record's identity and
// forgivingly everywhere else: one odd member never costs the rest of the list.

struct SharedShowInfo {
    QString id;
    QString name;
    std::optional<QString> kind;
    std::optional<QString> planID;
    std::optional<QString> serviceTypeID;
    std::optional<QString> planDate;
    bool operator==(const SharedShowInfo&) const = default;
};

struct SharedScenePart {
    QString id;
    QString name;
    std::optional<double> bpm;
    bool operator==(const SharedScenePart&) const = default;
};

// The item the controller links to a scene, by default a song.
struct SharedContentLink {
    QString itemID;
    QString kind = QStringLiteral("song");
    QString name;
    std::optional<QString> arrangement;
    bool enabled = true;
    bool operator==(const SharedContentLink&) const = default;
};

struct SharedScene {
    QString id;
    QString name;
    std::optional<SceneType> type;
    int order = 0;
    SceneLineageKey lineage;  // empty until the list fills it
    std::optional<QString> symbol;
    std::optional<QString> planItemID;
    std::optional<QString> planPosition;  // "pre", "during" or "post"
    std::optional<int> lengthSeconds;
    std::optional<QString> key;
    std::optional<double> bpm;
    std::optional<QString> subtitle;
    std::optional<QString> lead;
    std::optional<SharedContentLink> contentLink;
    std::vector<SharedScenePart> parts;
    bool operator==(const SharedScene&) const = default;

    // The first part whose normal-form name is not empty and equals the name's.
    const SharedScenePart* partNamed(const QString& name) const;
};

struct SharedSceneList {
    static constexpr int currentVersion = 1;

    // The older row form of a list.
    struct LegacyRow {
        std::optional<QString> id;
        QString name;
        std::optional<QString> parentID;
        std::optional<double> bpm;
        std::optional<QString> type;
        bool operator==(const LegacyRow&) const = default;
    };

    int version = currentVersion;
    int revision = 0;
    QString source = QStringLiteral("Orvane");
    std::optional<SharedShowInfo> show;
    std::vector<SharedScene> scenes;
    bool operator==(const SharedSceneList&) const = default;

    const SharedScene* scene(const std::optional<QString>& id) const;
    const SharedScene* sceneContainingPart(const std::optional<QString>& id) const;
    SharedSceneList withoutRevision() const;
    // Gives scenes without a lineage name the one their place in the list makes.
    void fillLineages();

    static SharedSceneList fromLegacyRows(const std::vector<LegacyRow>& rows);
    static SharedSceneList fromNames(const QStringList& names);
};

// Decoders. A list fails only when the value is not an object; a scene or part only without a
// string "id"; a link only without a string "itemID". Failing is a thrown json error.
SharedSceneList sharedSceneListFromJson(const QJsonValue& v);
SharedScene sharedSceneFromJson(const QJsonValue& v);
SharedScenePart sharedScenePartFromJson(const QJsonValue& v);
SharedContentLink sharedContentLinkFromJson(const QJsonValue& v);
SharedShowInfo sharedShowInfoFromJson(const QJsonValue& v);
// A row without a non-empty string "name" is none.
std::optional<SharedSceneList::LegacyRow> legacyRowFromJson(const QJsonValue& v);

QJsonObject toJson(const SharedSceneList& list);
QJsonObject toJson(const SharedScene& scene);
QJsonObject toJson(const SharedScenePart& part);
QJsonObject toJson(const SharedContentLink& link);
QJsonObject toJson(const SharedShowInfo& show);

}  // namespace lumora
