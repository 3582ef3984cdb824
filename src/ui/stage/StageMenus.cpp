/*
 * Fills right-click menus for fixtures, groups and trusses on the stage. The builders read the
 * show and the selection while the menu is put together, so titles, ticks and greyed items
 * describe that moment, and the edits run later, when an item is triggered. For that the actions
 * keep ids, sets and choices by value but the store by reference, so the store must outlive the
 * menu. groupMenu, trussMenu and fixtureMenu are the outer builders, each taking a Context; the
 * group and fixture menus share the items of fixtureItems, and the move tool unlocks the items
 * that mount, turn and arrange.
 */
#include "ui/stage/StageMenus.h"

#include <cmath>

#include <QMenu>

#include "model/rig/FixtureGroup.h"
#include "model/screens/ScreenLayout.h"
#include "model/show/SettingsStore.h"
#include "store/ShowStore.h"
#include "ui/inspector/rules/MountRules.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/PlainText.h"
#include "ui/paste/LookMenus.h"
#include "ui/stage/PracticalMenu.h"
#include "ui/stage/view/DrawingAids.h"

namespace lumora::StageMenus {

namespace {

// An empty function gives a greyed item, which is how callers show a choice that can't be used
// now. The menu is the connection's context object, so the callback goes when the menu does. The
// action is returned for callers that add a tick, an icon or a tip.
QAction* menuItem(QMenu* menu, const QString& title, std::function<void()> run) {
    QAction* a = menu->addAction(title);
    if (run) QObject::connect(a, &QAction::triggered, menu, [run = std::move(run)] { run(); });
    else a->setEnabled(false);
    return a;
}

// Only a marked item is checkable, so the others show no empty box.
void checked(QAction* a, bool on) {
    if (!on) return;
    a->setCheckable(true);
    a->setChecked(true);
}

}  // namespace

// Reads the mount of each target first, then offers every truss with its sides, the ground and no
// mount at all. The new mount goes to all targets in one store call.
void mountOnMenu(QMenu* menu, ShowStore& store, const std::set<QUuid>& targets) {
    const QString title = targets.size() == 1 ? QStringLiteral("Mount On")
                                              : QStringLiteral("Mount %1 Fixtures On").arg(targets.size());
    std::vector<FixtureMount> mounts;
    for (const PatchedFixture& f : store.show().fixtures)
        if (targets.count(f.id)) mounts.push_back(store.effectiveMount(f, store.show().trusses));
    // A check mark only where the whole selection is: fixtures on two sides of one truss get none.
    const std::vector<FixtureMount> places = mounting::distinct(mounts);
    // With no single place this stays empty, and an empty optional equals no mount, so every tick
    // below falls away by itself. Six fixtures under one truss give one place and a tick; four
    // under it and two on top give two places and none.
    const std::optional<FixtureMount> only = places.size() == 1 ? std::optional(places.front()) : std::nullopt;
    QMenu* sub = menu->addMenu(title);
    for (const Truss& t : store.show().trusses) {
        QMenu* sides = sub->addMenu(menuText(t.displayName()));
        // Compares the truss without the side, so the submenu's own entry is ticked along with the
        // side inside it and the mount can be found without opening each truss.
        checked(sides->menuAction(), only && only->on == FixtureMount::On::truss && only->truss == t.id);
        for (MountSide side : trussSides(t)) {
            const FixtureMount mount = FixtureMount::onTruss(t.id, side);
            checked(menuItem(sides, sideTitle(side), [&store, targets, mount] { store.mount(targets, mount); }), only == mount);
        }
    }
    // Without trusses the ground comes first, and a separator would have nothing above it.
    if (!store.show().trusses.empty()) sub->addSeparator();
    checked(menuItem(sub, QStringLiteral("The Ground"), [&store, targets] { store.mount(targets, FixtureMount::onGround()); }),
            only == FixtureMount::onGround());
    checked(menuItem(sub, QStringLiteral("Nothing"), [&store, targets] { store.mount(targets, FixtureMount::freeInSpace()); }),
            only == FixtureMount::freeInSpace());
}

// Adds nothing for fewer than two targets, since one fixture has nothing to line up with.
void alignMenu(QMenu* menu, ShowStore& store, const std::set<QUuid>& targets, bool frontView) {
    if (targets.size() < 2) return;
    QMenu* align = menu->addMenu(QStringLiteral("Align"));
    // QMenu hides the tips of its actions unless told otherwise.
    align->setToolTipsVisible(true);
    bool first = true;
    // The same choices as the mounting card's align buttons.
    for (const std::vector<mounting::AlignChoice>& group : mounting::alignGroups(frontView)) {
        if (!first) align->addSeparator();
        first = false;
        for (const mounting::AlignChoice& c : group) {
            // Asked by axis and not by edge, so the choices of one axis are greyed together. They
            // stay in the menu, which keeps its layout the same for every selection.
            const bool can = store.alignOptions(targets, c.axis);
            QAction* a = menuItem(align, c.title, can ? std::function<void()>([&store, targets, c] { store.align(targets, c.axis, c.edge); })
                                                      : std::function<void()>());
            a->setIcon(QIcon(Icons::pixmap(c.symbol, Color::textPrimary(), 32)));
            a->setToolTip(mounting::alignTip(c.axis, c.edge));
        }
    }
}

// Needs three targets, as two have none between them to space out. The items go straight into the
// caller's menu, so turning tips on here turns them on for that whole menu.
void distributeMenu(QMenu* menu, ShowStore& store, const std::set<QUuid>& targets, bool frontView) {
    if (targets.size() < 3) return;
    menu->setToolTipsVisible(true);
    // The second axis follows the view, while the title stays "Vertically" in both: what counts as
    // vertical on the drawing differs between the front view and the others.
    for (const StageAxis axis : {StageAxis::across, mounting::verticalAxis(frontView)}) {
        const QString title = axis == StageAxis::across ? QStringLiteral("Distribute Horizontally") : QStringLiteral("Distribute Vertically");
        menuItem(menu, title, [&store, targets, axis] { store.distribute(targets, axis); })->setToolTip(mounting::distributeTip(axis));
    }
}

QString sideTitle(MountSide side) {
    switch (side) {
    case MountSide::bottom: return QStringLiteral("Bottom");
    case MountSide::downstage: return QStringLiteral("Downstage");
    case MountSide::upstage: return QStringLiteral("Upstage");
    case MountSide::stageLeft: return QStringLiteral("Stage left");
    case MountSide::stageRight: return QStringLiteral("Stage right");
    case MountSide::top: return QStringLiteral("Top");
    }
    return {};
}

QString kindWord(Truss::Kind kind) {
    switch (kind) {
    case Truss::Kind::truss: return QStringLiteral("Truss");
    case Truss::Kind::beam: return QStringLiteral("Beam");
    case Truss::Kind::pipe: return QStringLiteral("Pipe");
    case Truss::Kind::unistrut: return QStringLiteral("Unistrut");
    }
    return {};
}

// Whole steps lose their decimals and others are rounded to one: 15 gives "15°", 22.5 gives
// "22.5°" and 11.26 gives "11.3°". Only the label is rounded; the turn itself uses the full step.
QString stepText(double step) {
    return (step == std::floor(step) ? QString::number(qint64(step)) : QString::asprintf("%.1f", step)) + QChar(0x00B0);
}

// The sides a fixture can be mounted on, by the way the truss runs. An upright one has four faces
// around it and a top, but no bottom.
std::vector<MountSide> trussSides(const Truss& truss) {
    const Vec3 d = truss.direction();
    // trussMenu uses the same limit to leave out the turn items, so the two must change together.
    // A steep truss with a y of 0.8 still counts as lying down.
    if (std::abs(d.y) > 0.866)
        return {MountSide::downstage, MountSide::upstage, MountSide::stageLeft, MountSide::stageRight, MountSide::top};
    // A lying truss offers the faces beside its run: one along x has downstage and upstage, one
    // along z has stage left and right. A direction of (0.6, 0, 0.8) goes to the second, and an
    // exact diagonal to the first.
    if (std::abs(d.x) >= std::abs(d.z)) return {MountSide::bottom, MountSide::downstage, MountSide::upstage, MountSide::top};
    return {MountSide::bottom, MountSide::stageLeft, MountSide::stageRight, MountSide::top};
}

// A click on a selected fixture acts on the whole selection, a click on any other on that fixture
// alone. The selection itself is left as it is.
std::set<QUuid> menuTargets(const ShowStore& store, const QUuid& fixture) {
    if (store.selection().count(fixture)) return store.selection();
    return {fixture};
}

void fixtureItems(QMenu* menu, ShowStore& store, const std::set<QUuid>& ids) {
    LookMenus::addStageLookMenu(menu, store, ids);
    const std::vector<DisableChoice> choices = store.disableChoices(ids);
    // Returning before the separator keeps a menu without disable choices from ending in a bare
    // line.
    if (choices.empty()) return;
    menu->addSeparator();
    for (const DisableChoice& c : choices)
        menuItem(menu, c.title, [&store, c] { store.setDisabled(c.disables, c.ids); });
}

// One item that switches both ways. It offers to stop only when every member takes its colour from
// the screen; with three of four on, it offers to take, which brings in the fourth. Without a
// canvas in the room there is no item.
std::optional<ScreenColourItem> screenColourItem(const ShowFile& show, const FixtureGroup& group) {
    if (!ScreenLayout::anyInRoom(show.screens.canvases)) return std::nullopt;
    const std::set<QUuid> ids(group.fixtureIDs.begin(), group.fixtureIDs.end());
    int members = 0;
    bool allOn = true;
    for (const PatchedFixture& f : show.fixtures) {
        if (!ids.count(f.id)) continue;
        ++members;
        allOn = allOn && f.colorFromScreen.value_or(false);
    }
    // The count matters because allOn starts true: a group with no fixture left in the show would
    // otherwise be offered "Stop".
    if (members > 0 && allOn) return ScreenColourItem{QStringLiteral("Stop Taking Colour from the Screen"), false};
    return ScreenColourItem{QStringLiteral("Take Colour from the Screen"), true};
}

bool addScreenColourItem(QMenu* menu, ShowStore& store, const FixtureGroup& group) {
    const std::optional<ScreenColourItem> item = screenColourItem(store.show(), group);
    if (!item) return false;
    const std::set<QUuid> ids(group.fixtureIDs.begin(), group.fixtureIDs.end());
    menuItem(menu, item->title, [&store, ids, on = item->turnOn] { store.setColorFromScreen(on, ids); });
    return true;
}

void groupMenu(QMenu* menu, const Context& context, const FixtureGroup& group) {
    ShowStore& store = *context.store;
    const std::set<QUuid> members(group.fixtureIDs.begin(), group.fixtureIDs.end());
    menuItem(menu, QStringLiteral("Select \u201C%1\u201D").arg(group.name), [&store, members] { store.setSelection(members); });
    const size_t n = store.selection().size();
    // The count in the title is from now, but the callback passes only the group's id, not the
    // fixtures that were counted.
    if (n > 0)
        menuItem(menu, QStringLiteral("Update from Selection (%1 fixtures)").arg(n),
                 [&store, id = group.id] { store.updateGroupFromSelection(id); });
    else
        menuItem(menu, QStringLiteral("Update from Selection"), nullptr);
    // The context is copied into the callback, so the name prompt is still at hand when the item
    // is triggered. The rename itself waits for the prompt to call done.
    menuItem(menu, QStringLiteral("Rename\u2026"), [&store, context, id = group.id, name = group.name] {
        if (!context.askName) return;
        NameRequest r;
        r.title = QStringLiteral("Rename group");
        r.name = name;
        r.action = QStringLiteral("Rename");
        r.done = [&store, id](const QString& text) { store.renameGroup(id, text); };
        context.askName(r);
    });
    addScreenColourItem(menu, store, group);
    menu->addSeparator();
    fixtureItems(menu, store, members);
    menu->addSeparator();
    menuItem(menu, QStringLiteral("Delete Group"), [&store, id = group.id] { store.deleteGroup(id); });
}

void trussMenu(QMenu* menu, const Context& context, const Truss& truss) {
    ShowStore& store = *context.store;
    const QString word = kindWord(truss.kind);
    menuItem(menu, QStringLiteral("Rename \u201C%1\u201D\u2026").arg(menuText(truss.displayName())),
             [&store, context, id = truss.id, name = truss.name, word] {
                 if (!context.askName) return;
                 NameRequest r;
                 r.title = QStringLiteral("Rename ") + word.toLower();
                 r.name = name;
                 r.action = QStringLiteral("Rename");
                 r.done = [&store, id](const QString& text) { store.renameTruss(id, text); };
                 context.askName(r);
             });
    const std::vector<PatchedFixture> riders = store.fixturesOn(truss.id);
    std::set<QUuid> riderIDs;
    for (const PatchedFixture& f : riders) riderIDs.insert(f.id);
    menuItem(menu, QStringLiteral("Select Its Fixtures (%1)").arg(riders.size()),
             riders.empty() ? std::function<void()>() : [&store, riderIDs] {
                 store.setSelection(riderIDs);
                 store.setScreenSelected(false);
                 store.setPickedTruss(std::nullopt);
             });
    // Renaming and selecting work with every tool; mounting, turning and removing a truss need the
    // move tool.
    if (context.tool != StageDrawTool::move) return;
    menu->addSeparator();
    // A copy, so that a click mounts the same fixtures the title counted.
    const std::set<QUuid> selected = store.selection();
    if (selected.empty()) {
        menuItem(menu, QStringLiteral("Mount Selected Fixtures"), nullptr);
    } else {
        QMenu* sides = menu->addMenu(QStringLiteral("Mount %1 Selected Fixture%2")
                                         .arg(selected.size())
                                         .arg(selected.size() == 1 ? QString() : QStringLiteral("s")));
        for (MountSide side : trussSides(truss))
            menuItem(sides, sideTitle(side), [&store, selected, id = truss.id, side] {
                store.mount(selected, FixtureMount::onTruss(id, side));
            });
    }
    const bool upright = std::abs(truss.direction().y) > 0.866;
    if (!upright) {
        menu->addSeparator();
        const DrawingAidsSettings aidsSettings(store.settings());
        const double stored = store.settings().value(QStringLiteral("drawingAngleStep")).toDouble();
        // A missing or unreadable setting reads as 0, so it falls back to 15 degrees, as does a
        // negative one.
        const double step = stored > 0 ? stored : 15;
        const DrawingSettings aids = aidsSettings.aids();
        const std::optional<MirrorLine> mirror = aids.mirrors ? std::optional(aids.line) : std::nullopt;
        const QUuid id = truss.id;
        // Left is the positive direction: with a step of 15 this passes 15 and "Turn Right" passes
        // -15. The mirror line goes along only while the mirror aid is on.
        menuItem(menu, QStringLiteral("Turn Left ") + stepText(step), [&store, id, step, mirror] { store.turnTruss(id, step, mirror); });
        menuItem(menu, QStringLiteral("Turn Right ") + stepText(step), [&store, id, step, mirror] { store.turnTruss(id, -step, mirror); });
        menuItem(menu, QStringLiteral("Turn 90°"), [&store, id, mirror] { store.turnTruss(id, 90, mirror); });
    }
    menu->addSeparator();
    menuItem(menu, QStringLiteral("Remove ") + word, [&store, id = truss.id] { store.removeTruss(id); });
}

void fixtureMenu(QMenu* menu, const Context& context, const std::set<QUuid>& targets) {
    ShowStore& store = *context.store;
    if (context.tool == StageDrawTool::move) {
        mountOnMenu(menu, store, targets);
        std::vector<PatchedFixture> fixtures;
        for (const PatchedFixture& f : store.show().fixtures)
            if (targets.count(f.id)) fixtures.push_back(f);
        // The whole list must match, in this order, so a selection with other or fewer choices
        // gets no toggle.
        if (store.orientationChoices(fixtures) == std::vector<Orientation>{Orientation::upThePost, Orientation::yokedOut}) {
            // Ticked only if every fixture is up the post and yoked. With two of three yoked it is
            // unticked and a click yokes all three; once all are, a click puts them back up the
            // post.
            bool yoked = true;
            for (const PatchedFixture& f : fixtures) yoked = yoked && store.isUpThePost(f) && f.yoked.value_or(false);
            QAction* a = menuItem(menu, QStringLiteral("Yoked Out"), [&store, targets, yoked] {
                store.setOrientation(targets, yoked ? Orientation::upThePost : Orientation::yokedOut);
            });
            // Checkable even when off, unlike the mount items, so that it reads as a switch.
            a->setCheckable(true);
            a->setChecked(yoked);
        }
        alignMenu(menu, store, targets, context.frontView);
        distributeMenu(menu, store, targets, context.frontView);
        PracticalMenu::makeMenu(menu, &store, targets);
        menu->addSeparator();
    }
    fixtureItems(menu, store, targets);
}

}  // namespace lumora::StageMenus
