#pragma once

#include <optional>
#include <set>
#include <vector>

#include <QString>
#include <QUuid>

#include "model/Date.h"
#include "model/LookState.h"
#include "model/MirrorCopies.h"
#include "model/VazarIcene.h"
#include "model/SharedSceneList.h"
#include "model/SharedSceneLive.h"
#include "model/SharedShowTiming.h"

// Records the store holds for the look side, the scenes logic and the controller app. Each keeps
// what the store needs today and grows with the code that fills it.
namespace lumora {

// A scene recalled by hand that the controller's cues must not replace.
struct HandHold {
    QUuid sceneID;
    std::optional<QString> onAirID;    // the controller scene on air when it was taken
    std::optional<QString> onAirName;
    bool operator==(const HandHold&) const = default;
};

// What the last clearing of mirror copies removed, for its undo.
struct CopiesCleared {
    struct Removed {
        int64_t index = 0;  // its place in the scene list before the clearing
        VazarIcene scene;
        bool operator==(const Removed&) const = default;
    };
    std::vector<Removed> removed;  // in list order
    MirrorCopies before;
    Date at;
    bool operator==(const CopiesCleared&) const = default;
};

// One look change with what undoes it.
struct LookChange {
    QUuid id;
    QString name;
    LookState before;
    LookState after;
    bool operator==(const LookChange&) const = default;
};

// A pending request to colour the vazari from a palette.
struct PaletteRequest {
    QUuid id;
    QString name;
    bool operator==(const PaletteRequest&) const = default;
};

// A look copied from fixtures, and the paste that goes with it.
struct CopiedLook {
    std::map<QUuid, FixtureState> states;
};
struct PastePart {
    QString name;
    bool operator==(const PastePart&) const = default;
};
struct PasteRequest {
    QUuid id;
    std::set<QUuid> targets;
    bool operator==(const PasteRequest&) const = default;
};
struct LookNotice {
    QString text;
    Date at;
    bool operator==(const LookNotice&) const = default;
};

}  // namespace lumora
