/*
 * Checks that fixture numbers stay between 1 and 99999 on the ways into a patch tried here:
 * opening a file, duplicating, adding, renumbering and editing. A file's number is pulled into
 * range and reported as a loss, whereas an edit out of range is refused with a sentence and leaves
 * the patch as it was.
 */
#include <limits>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "RigBuilders.h"
#include "store/UndoRegistrar.h"

using namespace lumora;
using namespace lumora::test;
using namespace lumora::test::rig;

namespace {

const char* const numberRule = "A fixture number is a whole number from 1 to 99999.";

// Fails if the edit returns normally. Only RigEditRefused is caught, so another exception still
// ends the test as an error.
template <class Edit>
void expectRefused(Edit&& edit, const char* sentence) {
    try {
        edit();
        ADD_FAILURE() << "the edit went through";
    } catch (const RigEditRefused& e) {
        EXPECT_STREQ(e.what(), sentence);
    }
}

// Numbers come in patch order, not sorted, so a position in the result stands for a fixture.
std::vector<int> patchNumbers(const ShowStore& store) {
    std::vector<int> out;
    for (const PatchedFixture& f : store.show().fixtures) out.push_back(f.number);
    return out;
}

}  // namespace

TEST(FixtureNumbers, AFileNumberPastTheTopOpensHeldToItAndItsDuplicateStaysInRange) {
    StoreHarness h;
    ShowFile show = ShowFile::empty();
    const FixtureProfile type = typeOf(8, "t");
    addType(show, type);
    show.fixtures = {fixtureOn(1, type, 1, 1), fixtureOn(2, type, 1, 9)};
    // The number is changed in the written JSON, so that it reaches the store by opening a file
    // and not through an edit that would be refused.
    QJsonObject root = QJsonDocument::fromJson(writeShow(show)).object();
    QJsonArray fixtures = root["fixtures"].toArray();
    QJsonObject top = fixtures[1].toObject();
    top["number"] = 2147483647;
    fixtures[1] = top;
    root["fixtures"] = fixtures;
    const QString file = h.path("show.json");
    putFile(file, QJsonDocument(root).toJson());
    h.open(file);
    ASSERT_EQ(patchNumbers(*h.store), (std::vector<int>{1, 99999}));
    EXPECT_EQ(h.store->lossReport().size(), 1);

    // Asked for as 2 then 1, yet the copies come back in patch order. With 1 and 99999 taken,
    // nothing is left above the highest, so they get 2 and 3.
    const std::vector<PatchedFixture> copies = h.store->makeDuplicates({rigID(2), rigID(1)}, false);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].number, 2);  // the copy of 1
    EXPECT_EQ(copies[1].number, 3);  // nothing above 99999: the lowest number still free
}

// Two fixtures after 99998 would need 99999 and 100000, so the whole call is refused and not even
// the first is added. One alone fits.
TEST(FixtureNumbers, AddingPastTheTopIsRefusedAndChangesNothing) {
    StoreHarness h;
    ShowFile show = ShowFile::empty();
    const FixtureProfile type = typeOf(8, "t");
    addType(show, type);
    show.fixtures = {fixtureOn(1, type, 1, 1)};
    show.fixtures[0].number = 99998;
    h.store->setShow(std::move(show));
    const ShowFile before = h.store->show();
    expectRefused([&] { h.store->addFixtures(type, "Standard", 2, 1); },
                  "Fixture numbers stop at 99999, and new fixtures are numbered on from the highest in the patch "
                  "(99998): renumber the patch to make room.");
    EXPECT_TRUE(h.store->show() == before);
    const AddedFixtures added = h.store->addFixtures(type, "Standard", 1, 1);
    ASSERT_EQ(added.fixtures.size(), 1u);
    EXPECT_EQ(added.fixtures[0].number, 99999);
}

TEST(FixtureNumbers, RenumberingOrEditingToANumberOutsideTheRangeIsRefused) {
    StoreHarness h;
    ShowFile show = ShowFile::empty();
    const FixtureProfile type = typeOf(8, "t");
    addType(show, type);
    show.fixtures = {fixtureOn(1, type, 1, 1), fixtureOn(2, type, 1, 9)};
    h.store->setShow(std::move(show));
    auto undo = std::make_shared<UndoRegistrar>();
    for (int number : {0, -1, 100000, std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(number);
        // Fixture 1's new number 5 is valid, but the other one spoils the batch: the patch still
        // reads 1, 2 and no undo step is left.
        expectRefused([&] { h.store->renumberFixtures({{rigID(1), 5}, {rigID(2), number}}, undo); }, numberRule);
        PatchedFixture edited = *h.store->fixture(rigID(2));
        edited.number = number;
        expectRefused([&] { h.store->updateFixture(edited); }, numberRule);
        expectRefused([&] { h.store->updateFixtures({edited}); }, numberRule);
        EXPECT_EQ(patchNumbers(*h.store), (std::vector<int>{1, 2}));
        EXPECT_FALSE(undo->canUndo());
    }
    // The top number itself is allowed.
    h.store->renumberFixtures({{rigID(2), 99999}}, undo);
    EXPECT_EQ(patchNumbers(*h.store), (std::vector<int>{1, 99999}));
}
