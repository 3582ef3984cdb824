/*
 * Checks the store's direct setters by counting, per field, the notices a FieldLog receives and by
 * looking at whether a save task is pending afterwards. Each log is attached after any setup of
 * the show, so setup changes are not counted.
 */
#include <gtest/gtest.h>

#include "store/ShowStore.h"
#include "StoreHarness.h"

using namespace lumora;
using lumora::test::FieldLog;
using lumora::test::StoreHarness;
using Field = ShowStore::Field;

TEST(ShowStoreDirectWrites, ReplacingAFixtureWritesItInPlaceOrNothingWhenItIsNotPatched) {
    StoreHarness h;
    ShowStore& s = *h.store;
    PatchedFixture a, b;
    a.id = QUuid::createUuid();
    b.id = QUuid::createUuid();
    // The entry a is listed twice, so the test can tell a write to the first match from a write to
    // every match.
    s.changeShow([&](ShowFile& show) { show.fixtures = {a, b, a}; });
    FieldLog log(s);

    PatchedFixture stranger;
    stranger.id = QUuid::createUuid();
    s.replaceFixture(stranger);
    EXPECT_EQ(log.total(), 0);

    PatchedFixture moved = a;
    moved.name = "Moved";
    s.replaceFixture(moved);
    EXPECT_EQ(log.count(Field::show), 1);
    ASSERT_EQ(s.show().fixtures.size(), 3u);
    EXPECT_EQ(s.show().fixtures[0].name, "Moved");
    EXPECT_EQ(s.show().fixtures[2].name, "") << "only the first entry with the id";

    s.replaceFixture(moved);  // identical: still told
    EXPECT_EQ(log.count(Field::show), 2);
    EXPECT_EQ(s.saveTask(), nullptr);
}

TEST(ShowStoreDirectWrites, ListsAreWrittenAndToldEveryTimeAndOnlyMidiFeedbackSchedulesASave) {
    StoreHarness h;
    h.open(h.path("show.json"));
    ShowStore& s = *h.store;
    FieldLog log(s);
    // Handing the current list back changes no value, yet observers must still be told.
    s.setTrusses(s.show().trusses);
    EXPECT_EQ(log.count(Field::show), 1);
    EXPECT_EQ(s.saveTask(), nullptr);
    s.setMidiFeedback(s.show().midiFeedback);
    EXPECT_EQ(log.count(Field::show), 2);
    EXPECT_NE(s.saveTask(), nullptr);
}

TEST(ShowStoreDirectWrites, NamingATrussTellsObserversOnlyWhenItChanges) {
    StoreHarness h;
    FieldLog log(*h.store);
    const QUuid id = QUuid::createUuid();
    h.store->setNamingTruss(id);
    h.store->setNamingTruss(id);
    EXPECT_EQ(log.count(Field::namingTruss), 1);
    // Clearing the id counts as a change too, so the total goes from 1 to 2.
    h.store->setNamingTruss(std::nullopt);
    EXPECT_EQ(log.count(Field::namingTruss), 2);
}
