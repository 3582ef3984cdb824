// The stage's right-click menu for fixtures with the move tool: mounting, aligning, distributing.
#include <gtest/gtest.h>

#include <QMenu>
#include <QTemporaryDir>

#include "fixtures/BuiltInProfiles.h"
#include "store/ShowStore.h"
#include "ui/inspector/rules/MountRules.h"
#include "ui/stage/StageMenus.h"
#include "UiTestSupport.h"
#include "WindowTestSupport.h"

// Failing comparisons of texts show the text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

using namespace lumora;

namespace {

QStringList titles(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions()) out << (a->isSeparator() ? QStringLiteral("—") : a->text());
    return out;
}

// Returns the first match, or null when no action has the title; the align test relies on null to
// show that an entry is left out.
QAction* item(QMenu* menu, const QString& title) {
    for (QAction* a : menu->actions())
        if (a->text() == title) return a;
    return nullptr;
}

// Goes down into submenus and puts the parent's title before each inner mark, as in "Pipe ▸
// Bottom". An inner mark is listed even if its parent has none, so an empty list means no mark at
// any depth.
QStringList checkedTitles(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions()) {
        if (a->isChecked()) out << a->text();
        if (a->menu())
            for (const QString& inner : checkedTitles(a->menu())) out << a->text() + QStringLiteral(" ▸ ") + inner;
    }
    return out;
}

struct Rig {
    // Must stay above `s`, which refers to the store inside this window: members are set up in the
    // order they are declared.
    uitest::Window w;
    ShowStore& s = w.store();
    std::vector<QUuid> ids;
    QUuid truss;

    Rig() {
        for (const PatchedFixture& f : s.addFixtures(builtInDimmer(), "1ch", 3, 1).fixtures) ids.push_back(f.id);
        truss = s.addTruss(TrussPlace::overhead, Truss::Kind::pipe).id;
        s.renameTruss(truss, "Pipe");
    }
    // n may be at most the three fixtures of the rig. The set is ordered by id and not by patch
    // order, so a particular fixture is reached through ids[i].
    std::set<QUuid> first(size_t n) const { return {ids.begin(), ids.begin() + long(n)}; }
    // Builds the menu anew from the store as it stands, so marks and enabled entries reflect the
    // mounts at the time of the call. A menu made earlier doesn't show later changes.
    std::unique_ptr<QMenu> menu(size_t n, bool frontView = true) {
        auto m = std::make_unique<QMenu>();
        StageMenus::Context context{&s, StageDrawTool::move, {}, frontView};
        StageMenus::fixtureMenu(m.get(), context, first(n));
        return m;
    }
};

}  // namespace

TEST(StageMenus, TheMountSubmenuMarksWhereTheWholeSelectionIs) {
    Rig r;
    const std::set<QUuid> all = r.first(3);
    r.s.mount(all, FixtureMount::onTruss(r.truss, MountSide::bottom));
    // Held in a variable because `mount` below points into it. The one-line checks further down
    // can use a temporary menu, which lives until the end of its statement.
    auto menu = r.menu(3);
    QMenu* mount = item(menu.get(), "Mount 3 Fixtures On")->menu();
    EXPECT_EQ(titles(mount), (QStringList{"Pipe", "—", "The Ground", "Nothing"}));
    EXPECT_EQ(checkedTitles(mount), (QStringList{"Pipe", "Pipe ▸ Bottom"}));

    // Two sides of one member: no mark anywhere.
    r.s.mount({r.ids[0]}, FixtureMount::onTruss(r.truss, MountSide::downstage));
    // Fixture 0 now hangs downstage and the other two at the bottom: they share the pipe, yet even
    // the pipe's own entry loses its mark.
    EXPECT_TRUE(checkedTitles(item(r.menu(3).get(), "Mount 3 Fixtures On")->menu()).isEmpty());
    // The ground and nothing, each the whole selection's; a mix marks nothing.
    r.s.mount(all, FixtureMount::onGround());
    EXPECT_EQ(checkedTitles(item(r.menu(3).get(), "Mount 3 Fixtures On")->menu()), QStringList{"The Ground"});
    r.s.mount(all, FixtureMount::freeInSpace());
    EXPECT_EQ(checkedTitles(item(r.menu(3).get(), "Mount 3 Fixtures On")->menu()), QStringList{"Nothing"});
    r.s.mount({r.ids[0]}, FixtureMount::onGround());
    EXPECT_TRUE(checkedTitles(item(r.menu(3).get(), "Mount 3 Fixtures On")->menu()).isEmpty());

    // Choosing a side mounts the menu's fixtures there.
    item(item(item(r.menu(2).get(), "Mount 2 Fixtures On")->menu(), "Pipe")->menu(), "Top")->trigger();
    // Goes through effectiveMount, so the check is on the mount the store works out against the
    // current trusses.
    for (const QUuid& id : r.first(2))
        EXPECT_EQ(r.s.effectiveMount(*r.s.fixture(id), r.s.show().trusses), FixtureMount::onTruss(r.truss, MountSide::top));

    // A member of no length stands upright: it offers the upright sides.
    Truss point = *r.s.truss(r.truss);
    // Start and end on one point give the pipe no direction; its side list then has Downstage,
    // Upstage and the two stage sides, with Top but no Bottom.
    point.end = point.start;
    r.s.storeTruss(point);
    // With one fixture the title is "Mount On", without a count.
    EXPECT_EQ(titles(item(item(r.menu(1).get(), "Mount On")->menu(), "Pipe")->menu()),
              (QStringList{"Downstage", "Upstage", "Stage left", "Stage right", "Top"}));
}

TEST(StageMenus, AlignAndDistributeAreTheCardsChoicesByViewAndWhatCanMove) {
    Rig r;
    EXPECT_EQ(item(r.menu(1).get(), "Align"), nullptr) << "one fixture: nothing to line up";
    EXPECT_NE(item(r.menu(2).get(), "Align"), nullptr);
    EXPECT_EQ(item(r.menu(2).get(), "Distribute Horizontally"), nullptr) << "two: no spreading";

    const std::set<QUuid> all = r.first(3);
    // Builds the menu for a view and returns each align entry with whether it is enabled. On the
    // way it checks the order of titles, the icons, and the tooltips against the choices
    // mounting::alignGroups gives for the same view, since one title can mean different axes.
    const auto alignItems = [&](bool frontView) {
        std::vector<std::pair<QString, bool>> out;
        auto menu = r.menu(3, frontView);
        QMenu* align = item(menu.get(), "Align")->menu();
        EXPECT_EQ(titles(align), (QStringList{"Left", "Center", "Right", "—", "Top", "Middle", "Bottom"}));
        const auto groups = mounting::alignGroups(frontView);
        for (QAction* a : align->actions()) {
            if (a->isSeparator()) continue;
            out.emplace_back(a->text(), a->isEnabled());
            EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
            for (const auto& group : groups)
                for (const mounting::AlignChoice& c : group)
                    if (c.title == a->text()) EXPECT_EQ(a->toolTip(), mounting::alignTip(c.axis, c.edge));
        }
        return out;
    };
    using Items = std::vector<std::pair<QString, bool>>;
    // All hung: nothing can move.
    r.s.mount(all, FixtureMount::onTruss(r.truss, MountSide::bottom));
    // Hung fixtures take their place from the truss, so all six entries are still shown but
    // disabled.
    EXPECT_EQ(alignItems(true), (Items{{"Left", false}, {"Center", false}, {"Right", false}, {"Top", false}, {"Middle", false}, {"Bottom", false}}));
    // One free among them: everything can.
    r.s.mount({r.ids[0]}, FixtureMount::freeInSpace());
    EXPECT_EQ(alignItems(true), (Items{{"Left", true}, {"Center", true}, {"Right", true}, {"Top", true}, {"Middle", true}, {"Bottom", true}}));
    // On the floor: they slide, but don't rise.
    r.s.mount(all, FixtureMount::onGround());
    EXPECT_EQ(alignItems(true), (Items{{"Left", true}, {"Center", true}, {"Right", true}, {"Top", false}, {"Middle", false}, {"Bottom", false}}));
    // Same fixtures, other view: here Top, Middle and Bottom work along the stage's depth, which
    // fixtures on the floor are free to change.
    EXPECT_EQ(alignItems(false), (Items{{"Left", true}, {"Center", true}, {"Right", true}, {"Top", true}, {"Middle", true}, {"Bottom", true}}));

    // In perspective "Top" lines them up with the one furthest upstage; the spread runs up the stage.
    std::map<QUuid, Vec3> spots;
    // Puts the three at z 0, -1 and -2. Upstage is negative z, so "Top" must bring them all to -2.
    for (size_t i = 0; i < 3; ++i) spots[r.ids[i]] = {double(i) - 1, 0, -double(i)};
    r.s.moveFixtures(spots);
    auto perspective = r.menu(3, false);
    item(item(perspective.get(), "Align")->menu(), "Top")->trigger();
    for (const QUuid& id : all) EXPECT_NEAR(r.s.fixture(id)->position.z, -2, 1e-9);

    auto front = r.menu(3, true);
    QAction* across = item(front.get(), "Distribute Horizontally");
    QAction* vertical = item(front.get(), "Distribute Vertically");
    ASSERT_TRUE(across && vertical);
    EXPECT_EQ(across->toolTip(), mounting::distributeTip(StageAxis::across));
    EXPECT_EQ(vertical->toolTip(), mounting::distributeTip(StageAxis::height));
    // The title stays the same while the axis changes: height in the front view, depth in
    // perspective.
    EXPECT_EQ(item(perspective.get(), "Distribute Vertically")->toolTip(), mounting::distributeTip(StageAxis::depth));
    // The outer two stand at -3 and 1, so an even spread puts the middle one at (-3 + 1) / 2 = -1.
    spots = {{r.ids[0], {0, 0, -3}}, {r.ids[1], {0, 0, -2.5}}, {r.ids[2], {0, 0, 1}}};
    r.s.moveFixtures(spots);
    // This menu was built before the fixtures were moved again. Getting -1 shows that the action
    // reads positions when it is triggered; those from before the move, all at -2, would leave the
    // fixture at -2.
    item(perspective.get(), "Distribute Vertically")->trigger();
    EXPECT_NEAR(r.s.fixture(r.ids[1])->position.z, -1, 1e-9);
}

// The menus as drawn: the mount submenu with its marks, the align groups with their symbols.
TEST(StageMenus, SnapshotTheMountAndAlignSubmenus) {
    Rig r;
    r.s.mount(r.first(3), FixtureMount::onTruss(r.truss, MountSide::bottom));
    r.s.mount({r.ids[0]}, FixtureMount::freeInSpace());
    // Together with the line above this replaces the truss mount for all three: one is free and
    // two are on the ground, a mix in which every align entry is enabled.
    r.s.mount({r.ids[1], r.ids[2]}, FixtureMount::onGround());
    QTemporaryDir temp;
    const QString folder = uitest::keptPictures(temp);
    auto menu = r.menu(3);
    const auto save = [&](QMenu* m, const QString& name) {
        // The menu is not popped up here, so it is styled and sized to its entries before its
        // picture is taken.
        m->ensurePolished();
        m->adjustSize();
        const QPixmap picture = m->grab();
        // The width is the one thing asserted about the picture, enough to catch a menu that came
        // out empty or was not laid out.
        EXPECT_GT(picture.width(), 60);
        picture.save(folder + "/" + name + ".png");
    };
    save(menu.get(), "stage-menu-fixtures");
    save(item(menu.get(), "Align")->menu(), "stage-menu-align");
    // All on the ground, so the mount submenu is drawn with a mark on "The Ground". The menu has
    // to be built again for the mark to show.
    r.s.mount(r.first(3), FixtureMount::onGround());
    auto again = r.menu(3);
    save(item(again.get(), "Mount 3 Fixtures On")->menu(), "stage-menu-mount");
}
