#pragma once

#include <map>
#include <optional>
#include <variant>
#include <vector>

#include <QString>
#include <QUuid>

#include "model/core/Date.h"
#include "model/scenes/MirroredTimeline.h"
#include "model/scenes/SharedSceneList.h"
#include "model/scenes/ShowTimeline.h"

namespace lumora {

class ShowStore;

// The controller's service as rows: each list scene, then the sub-scenes of its own look.
struct RunOfShow {
    struct Row {
        struct SubScene {
            QString sceneID;  // the list scene whose look the sub-scene belongs to
            bool operator==(const SubScene&) const = default;
        };
        QString id;  // a list scene's id, or the sub-scene's UUID text
        std::variant<SharedScene, SubScene> source;
        QString name;
        std::optional<QUuid> lightID;  // the scene the row brings up
        bool operator==(const Row&) const = default;
    };

    std::vector<Row> rows;
    MirroredTimeline timeline;
    std::optional<QString> activeID;  // the row up on stage
    std::optional<QString> orvaneID;  // on air, when not the active row's scene
    std::optional<QString> onAirID;
    std::optional<QString> nextID;
    bool operator==(const RunOfShow&) const = default;

    // None without a mirrored list or with an empty one.
    static std::optional<RunOfShow> build(const ShowStore& store, Date now);

    const Row* row(const std::optional<QString>& id) const;
    std::optional<QString> activeListSceneID() const;
    std::optional<double> secondsToNext(Date now) const;
    std::vector<ShowTimeline::Entry> timelineEntries() const;
};

// The run through the show's own scenes when no controller list is mirrored.
struct OwnRunOfShow {
    std::vector<QUuid> ids;
    std::map<QUuid, QUuid> parents;
    std::optional<QUuid> activeID;
    std::optional<QUuid> nextID;
    bool operator==(const OwnRunOfShow&) const = default;

    static OwnRunOfShow build(const ShowStore& store);
    std::optional<QUuid> topID() const;
    std::vector<ShowTimeline::Entry> timelineEntries() const;
};

// A UUID as the rows write it: upper-case hex with hyphens, no braces.
QString uuidText(const QUuid& id);

}  // namespace lumora
