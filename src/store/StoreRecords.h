#pragma once

#include <map>
#include <optional>
#include <variant>
#include <set>
#include <vector>

#include <QString>
#include <QUuid>

#include "model/core/Date.h"
#include "model/scenes/LightPreset.h"
#include "model/look/LookState.h"
#include "model/scenes/MirrorCopies.h"
#include "model/scenes/VazarIcene.h"
#include "model/scenes/SharedSceneList.h"
#include "model/scenes/SharedSceneLive.h"
#include "model/scenes/SharedShowTiming.h"
#include "store/CopiedLook.h"
#include "store/PasteParts.h"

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

// Blind as it stood: its look, scene and preset, to put Blind back after an undo or a recall.
struct BlindMemo {
    std::optional<LookState> look;
    std::optional<QUuid> scene;
    std::optional<QUuid> preset;
    bool operator==(const BlindMemo&) const = default;
};

// One recorded look change, with how to take it live (a change in Blind) and how to put it back.
struct LookChange {
    struct Scene {
        QUuid id;
        bool operator==(const Scene&) const = default;
    };
    struct Preset {
        QUuid id;
        bool operator==(const Preset&) const = default;
    };
    struct Blind {
        bool operator==(const Blind&) const = default;
    };
    struct Live {
        bool operator==(const Live&) const = default;
    };
    using Place = std::variant<Scene, Preset, Blind, Live>;

    // Show this media item on that target live.
    struct MediaStep {
        QString sha256;
        BackdropTarget target;
        QString name;
        bool operator==(const MediaStep&) const = default;
    };
    // Give these fixtures these colours live.
    struct ColorsStep {
        std::map<QUuid, RGB> colors;
        QString source;
        bool operator==(const ColorsStep&) const = default;
    };
    using LiveStep = std::variant<MediaStep, ColorsStep>;

    // A change in Blind: whether it opened Blind, Blind's look right after, whom Blind was opened
    // for, the target whose backdrop was set with its backdrop before, and the changed fixtures'
    // states before.
    struct UndoBlind {
        bool entered = false;
        LookState after;
        std::optional<QUuid> owner;
        std::optional<BackdropTarget> backdrop;
        std::optional<Backdrop> before;
        std::map<QUuid, FixtureState> states;
        bool operator==(const UndoBlind&) const = default;
    };
    // A change of the live look: the snapshot taken before it, Blind before it, the live look after.
    struct UndoLive {
        QString snapshot;
        BlindMemo blind;
        LookState after;
        bool operator==(const UndoLive&) const = default;
    };
    struct UndoScene {
        VazarIcene before;
        VazarIcene after;
        bool operator==(const UndoScene&) const = default;
    };
    struct UndoPreset {
        LightPreset before;
        LightPreset after;
        bool operator==(const UndoPreset&) const = default;
    };
    // A pasted look: the look being edited before and after, and whether that was Blind's.
    struct UndoLook {
        LookState before;
        LookState after;
        bool blind = false;
        bool operator==(const UndoLook&) const = default;
    };
    using Undo = std::variant<UndoBlind, UndoLive, UndoScene, UndoPreset, UndoLook>;

    QUuid id;
    Place place = Live{};
    QString message;
    Date at;
    std::optional<LiveStep> liveStep;
    Undo undo = UndoLook{};
    // What becomes the latest change again once this one is put back.
    std::vector<LookChange> earlier;
    std::optional<double> lasts;  // seconds after `at` it is offered; none: until replaced

    bool operator==(const LookChange&) const = default;
};

// What a palette colours: a stored scene or preset in place, or the look being edited.
struct PaletteTarget {
    struct Scene {
        QUuid id;
        bool operator==(const Scene&) const = default;
    };
    struct Preset {
        QUuid id;
        bool operator==(const Preset&) const = default;
    };
    struct Editing {
        bool operator==(const Editing&) const = default;
    };
    std::variant<Scene, Preset, Editing> value = Editing{};
    bool operator==(const PaletteTarget&) const = default;
};

// A pending request to colour the lights from a palette: a media item (by its SHA-256) or a
// screen backdrop's own colours.
struct PaletteRequest {
    QUuid id;
    QString name;  // the source as the operator knows it
    std::variant<QString, Backdrop> source;
    PaletteTarget target;
    bool operator==(const PaletteRequest&) const = default;
};

// A unit of the rig that takes one palette colour, and the colour it is given.
struct PaletteUnit {
    QString name;
    std::vector<QUuid> fixtureIDs;
    bool lit = false;
    bool operator==(const PaletteUnit&) const = default;
};
struct PaletteAssignment {
    PaletteUnit unit;
    RGB color;
    bool operator==(const PaletteAssignment&) const = default;
};

// The paste sheet asked for: what to paste onto. A new id for every ask.
struct PasteRequest {
    QUuid id;
    std::set<QUuid> targets;
    bool operator==(const PasteRequest&) const = default;
};
// A short sentence about a copy or paste, with when it was posted.
struct LookNotice {
    QString text;
    Date at;
    bool operator==(const LookNotice&) const = default;
};

}  // namespace lumora
