/*
 * Builds the Show As menu over a real store, triggers its items and reads the fixtures back. The
 * helpers find the submenu, its checked titles and an item by title. Marks are read from a newly
 * built menu after each change, while the button form brings its own up to date when its menu is
 * about to show.
 */
#include <QMenu>
#include <gtest/gtest.h>

#include "fixtures/BuiltInProfiles.h"
#include "store/ShowStore.h"
#include "ui/stage/PracticalMenu.h"
#include "WindowTestSupport.h"

using namespace lumora;

namespace {

// The submenu is taken from the last entry, so it has to stay last. An empty menu, or a last entry
// without a submenu, gives null.
QMenu* showAsOf(QMenu& parent) {
    const auto actions = parent.actions();
    return actions.isEmpty() ? nullptr : actions.back()->menu();
}

QStringList markedTitles(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions())
        if (a->isChecked()) out << a->text();
    return out;
}

// Returns the first match or null. The callers trigger the result directly, so the title must
// match exactly.
QAction* showAsItem(QMenu* menu, const QString& title) {
    for (QAction* a : menu->actions())
        if (a->text() == title) return a;
    return nullptr;
}

}  // namespace

TEST(PracticalMenuTest, MarksTheSharedChoiceAndAppliesToEveryFixture) {
    uitest::Window w;
    ShowStore& store = w.store();
    const auto added = store.addFixtures(builtInDimmer(), "1ch", 2, 1);
    ASSERT_EQ(added.fixtures.size(), 2u);
    const QUuid a = added.fixtures[0].id, b = added.fixtures[1].id;
    // Only the first fixture becomes a tree; the second stays a light, so the two disagree.
    store.setPracticalShape(Practical::tree, {a});

    QMenu parent;
    PracticalMenu::makeMenu(&parent, &store, {a, b});
    QMenu* showAs = showAsOf(parent);
    ASSERT_NE(showAs, nullptr);
    EXPECT_EQ(parent.actions().back()->text(), "Show As");
    QStringList titles;
    for (QAction* act : showAs->actions()) titles << (act->isSeparator() ? "—" : act->text());
    EXPECT_EQ(titles, (QStringList{"A Light", "—", "Christmas tree", "Wreath", "Table lamp", "Floor lamp", "Edison bulb"}));
    EXPECT_TRUE(markedTitles(showAs).isEmpty());  // a tree and a light: no shared choice

    // The items act on the fixtures they were built for, whatever is selected since.
    store.setSelection({});
    showAsItem(showAs, "Wreath")->trigger();
    EXPECT_EQ(store.fixture(a)->practical, Practical::wreath);
    EXPECT_EQ(store.fixture(b)->practical, Practical::wreath);

    QMenu again;
    PracticalMenu::makeMenu(&again, &store, {a, b});
    EXPECT_EQ(markedTitles(showAsOf(again)), QStringList{"Wreath"});
    showAsItem(showAsOf(again), "A Light")->trigger();
    // "A Light" is stored as no practical at all, not as a shape of its own.
    EXPECT_FALSE(store.fixture(a)->practical.has_value());

    // Ids that match no fixture: nothing marked, nothing changes.
    QMenu none;
    PracticalMenu::makeMenu(&none, &store, {QUuid::createUuid()});
    EXPECT_TRUE(markedTitles(showAsOf(none)).isEmpty());
    // A copy taken before the trigger, so the comparison below is with the old fixtures.
    const ShowFile before = store.show();
    showAsItem(showAsOf(none), "Christmas tree")->trigger();
    EXPECT_EQ(store.show().fixtures, before.fixtures);

    // The button form re-reads the marks as it opens.
    PracticalMenu button(&store, {a, b});
    // Emitting the signal by hand runs the refresh without opening a popup.
    emit button.menu()->aboutToShow();
    EXPECT_EQ(markedTitles(button.menu()), QStringList{"A Light"});
    EXPECT_TRUE(button.toolTip().contains("A practical is part of the set"));
}
