#pragma once

#include <optional>
#include <set>
#include <vector>

#include <QString>
#include <QUuid>

#include "model/geometry/LengthUnit.h"
#include "model/geometry/Vec3.h"
#include "model/screens/Backdrop.h"
#include "ui/stage/view/DrawingAids.h"

namespace lumora {

// The stage view's tool as the drawing sees it.
enum class StageDrawTool { select, aim, move };

// A fixture's line to the foot of its mount.
struct MountLine {
    Vec3 foot;
    Vec3 position;
    bool selected = false;
    bool operator==(const MountLine&) const = default;
};

// A group as its marker draws it: where the store says it stands.
struct GroupMarker {
    QUuid id;
    QString name;
    Vec3 centre;
    std::vector<QUuid> fixtureIDs;
    bool operator==(const GroupMarker&) const = default;
};

// The operator's picked screen and the stage's drag, as the marks read them.
struct ScreenMarksState {
    std::optional<BackdropTarget> selected;  // only while the stage is interactive and a screen is picked
    std::optional<QString> draggingScreen;
    std::optional<QString> draggingArea;
    bool carryAreas = true;

    bool operator==(const ScreenMarksState&) const = default;
};

// What the passes read of the view and the store besides the show and the camera.
struct StagePassOptions {
    StageDrawTool tool = StageDrawTool::select;
    DrawingSettings aids;
    LengthUnit unit = LengthUnit::metric;
    std::set<QUuid> selection;
    std::set<QUuid> highlightedMembers;
    std::optional<QUuid> hover;
    bool labelsByName = false;
    std::vector<MountLine> mountLines;
    std::vector<GroupMarker> groups;
    std::optional<QUuid> hoverGroup;
    std::set<QUuid> hazers;
    ScreenMarksState screenMarks;
    double ceiling = 6;  // the room's ceiling above the deck, where pendant cords and bulb cords start
    bool operator==(const StagePassOptions&) const = default;
};

}  // namespace lumora
