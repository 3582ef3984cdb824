#pragma once

#include <functional>
#include <optional>
#include <set>
#include <vector>

#include <QPointF>
#include <QUuid>

#include "model/rig/MountSide.h"
#include "model/rig/Truss.h"
#include "ui/kit/NameSheet.h"
#include "ui/stage/view/StagePassOptions.h"

class QMenu;

namespace lumora {

class ShowStore;
struct FixtureGroup;
struct ShowFile;

// The stage's right-click menus: a group's pill, fixtures and members. Built afresh on each click
// from the store as it stands; every item keeps the values it was built with.
namespace StageMenus {

struct Context {
    ShowStore* store = nullptr;
    StageDrawTool tool = StageDrawTool::select;
    // Brings up the name sheet for a rename.
    std::function<void(const NameRequest&)> askName;
    // Seen from the front, the second align group and the vertical spread work on height; else on depth.
    bool frontView = true;
};

// The selection when it holds the fixture, else the fixture alone.
std::set<QUuid> menuTargets(const ShowStore& store, const QUuid& fixture);
void groupMenu(QMenu* menu, const Context& context, const FixtureGroup& group);
// The group menus' screen-colour item: its title and whether choosing it turns taking colour from
// the screen on for the group's fixtures; none while no screen stands in the room.
struct ScreenColourItem {
    QString title;
    bool turnOn = true;
    bool operator==(const ScreenColourItem&) const = default;
};
std::optional<ScreenColourItem> screenColourItem(const ShowFile& show, const FixtureGroup& group);
// Adds that item when there is one; false when not.
bool addScreenColourItem(QMenu* menu, ShowStore& store, const FixtureGroup& group);
void trussMenu(QMenu* menu, const Context& context, const Truss& truss);
// The look items, then the disable and enable choices.
void fixtureItems(QMenu* menu, ShowStore& store, const std::set<QUuid>& ids);
// Mounting, orientation, arranging and Show As with the move tool, then the fixture items.
void fixtureMenu(QMenu* menu, const Context& context, const std::set<QUuid>& targets);

// The mount submenu (check marks where the whole selection is), the align submenu for two or more,
// the two distribute items for three or more.
void mountOnMenu(QMenu* menu, ShowStore& store, const std::set<QUuid>& targets);
void alignMenu(QMenu* menu, ShowStore& store, const std::set<QUuid>& targets, bool frontView);
void distributeMenu(QMenu* menu, ShowStore& store, const std::set<QUuid>& targets, bool frontView);

// The sides a member offers by its direction.
std::vector<MountSide> trussSides(const Truss& truss);
QString sideTitle(MountSide side);
QString kindWord(Truss::Kind kind);
// "15°", "7.5°".
QString stepText(double step);

}  // namespace StageMenus
}  // namespace lumora
