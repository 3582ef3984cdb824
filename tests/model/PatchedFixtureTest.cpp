/*
 * Pins down how a patched fixture is oriented, how it follows other fixtures, and how it is read
 * from and written to JSON, with a short check of the cell reference used as a key in sets. The
 * follow tests build small patches from five fixed ids. The JSON tests start from one minimal
 * object and change a key at a time, so a failure points to that key. Required keys throw when
 * they are bad, while most optional ones are dropped and noted in a report.
 */
#include <cmath>
#include <set>
#include <unordered_set>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "model/rig/CellRef.h"
#include "model/json/Json.h"
#include "model/rig/PatchedFixture.h"

#include "support/Expect.h"

using namespace lumora;

namespace {



// Every required key, nothing optional.
QJsonObject minimalFixture() {
    return test::jsonObject(R"({"id": "6f1d7c1e-3a52-4c8e-9a57-0d3b6f4a2b11", "name": "Wash 1", "number": 1,
                     "profileID": "builtin/par", "mode": "8ch", "universe": 1, "address": 17,
                     "position": {"x": 1, "y": 5, "z": -2}, "mounting": "hanging", "yaw": 0,
                     "restPan": 0, "restTilt": 0, "invertPan": false, "invertTilt": false})");
}

// Leaves everything but the id and the link at its default, so the follow cases depend on nothing
// else.
PatchedFixture fixture(const char* id, std::optional<QUuid> follows = std::nullopt) {
    PatchedFixture f;
    f.id = QUuid::fromString(QString::fromLatin1(id));
    f.follows = follows;
    return f;
}

QUuid uuid(const char* id) { return QUuid::fromString(QString::fromLatin1(id)); }

const char* const A = "00000000-0000-0000-0000-00000000000a";
const char* const B = "00000000-0000-0000-0000-00000000000b";
const char* const C = "00000000-0000-0000-0000-00000000000c";
const char* const D = "00000000-0000-0000-0000-00000000000d";
const char* const E = "00000000-0000-0000-0000-00000000000e";

}  // namespace

// Roll turns the fixture about its own z before yaw turns it about the vertical. With both at 90,
// roll sends x to (0, -1, 0) and y to (1, 0, 0); yaw then leaves x alone and carries y to (0, 0,
// -1). Mounting matters only when liesFlat is true, where hanging and standing share x and y and
// differ in the sign of z.
TEST(PatchedFixtureBasis, FollowsYawRollAndLyingFlat) {
    using M = PatchedFixture::Mounting;
    // The cosine and sine of 45 degrees, which differ from the computed ones by rounding at most;
    // hence the 1e-12 tolerance below.
    const double s = std::sqrt(0.5);
    struct Case {
        const char* what;
        double yaw, roll;
        std::optional<bool> liesFlat;
        M mounting;
        Vec3 x, y, z;
    } cases[] = {
        {"upright", 0, 0, std::nullopt, M::hanging, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"mounting counts only when flat", 0, 0, false, M::standing, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"yaw 90", 90, 0, std::nullopt, M::hanging, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
        {"yaw 45", 45, 0, std::nullopt, M::hanging, {s, 0, -s}, {0, 1, 0}, {s, 0, s}},
        {"roll 90 turns x and y about z", 0, 90, std::nullopt, M::hanging, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {"yaw 90 roll 90", 90, 90, std::nullopt, M::hanging, {0, -1, 0}, {0, 0, -1}, {1, 0, 0}},
        {"flat hanging", 0, 0, true, M::hanging, {1, 0, 0}, {0, 0, -1}, {0, -1, 0}},
        {"flat standing", 0, 0, true, M::standing, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {"flat hanging yaw 90", 90, 0, true, M::hanging, {0, 0, -1}, {-1, 0, 0}, {0, -1, 0}},
        {"flat roll 90", 0, 90, true, M::hanging, {0, 0, 1}, {1, 0, 0}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PatchedFixture f;
        f.yaw = c.yaw;
        f.roll = c.roll;
        f.liesFlat = c.liesFlat;
        f.mounting = c.mounting;
        const auto axes = f.basis();
        test::expectNear(axes.x, c.x, 1e-12);
        test::expectNear(axes.y, c.y, 1e-12);
        test::expectNear(axes.z, c.z, 1e-12);
    }
}

// A leader is the end of the chain, not the next link: with A following B and B following C, both
// A and B get C. A chain that ends in a loop or at an id outside the patch has no leader, and its
// fixtures count as following nobody.
TEST(PatchedFixtureFollow, FindsRootLeadersAndWidensToWholeFamilies) {
    const std::nullopt_t none = std::nullopt;
    struct Case {
        const char* what;
        std::vector<PatchedFixture> patch;
        std::vector<std::optional<QUuid>> leaderOf;  // per fixture of the patch
        // Holds an entry only for ids that have a leader, so roots, loops and broken links do not
        // appear in it.
        std::map<QUuid, QUuid> leaders;
        // Widening adds the leader and all its followers, so giving A from the chain of three also
        // brings in B and C. Ids without a family stay as they were, even E in the first case,
        // which is not in the patch.
        std::set<QUuid> given, widened;
    } cases[] = {
        {"nobody follows", {fixture(A), fixture(B)}, {none, none}, {}, {uuid(A), uuid(E)}, {uuid(A), uuid(E)}},
        {"a chain of three",
         {fixture(A, uuid(B)), fixture(B, uuid(C)), fixture(C)},
         {uuid(C), uuid(C), none},
         {{uuid(A), uuid(C)}, {uuid(B), uuid(C)}},
         {uuid(A)},
         {uuid(A), uuid(B), uuid(C)}},
        {"a loop has no leader", {fixture(A, uuid(B)), fixture(B, uuid(A))}, {none, none}, {}, {uuid(A)}, {uuid(A)}},
        {"following itself", {fixture(A, uuid(A))}, {none}, {}, {uuid(A)}, {uuid(A)}},
        {"a broken link",
         {fixture(A, uuid(E)), fixture(B, uuid(C)), fixture(C)},
         {none, uuid(C), none},
         {{uuid(B), uuid(C)}},
         {uuid(A)},
         {uuid(A)}},
        {"a leader widens to its own followers only",
         {fixture(A, uuid(C)), fixture(B, uuid(C)), fixture(C), fixture(D, uuid(E)), fixture(E)},
         {uuid(C), uuid(C), none, uuid(E), none},
         {{uuid(A), uuid(C)}, {uuid(B), uuid(C)}, {uuid(D), uuid(E)}},
         {uuid(C)},
         {uuid(A), uuid(B), uuid(C)}},
        {"a chain into a loop",
         {fixture(A, uuid(B)), fixture(B, uuid(C)), fixture(C, uuid(B))},
         {none, none, none},
         {},
         {uuid(A)},
         {uuid(A)}},
        // The chain goes through the first fixture of an id.
        {"first of a duplicated id wins",
         {fixture(A, uuid(B)), fixture(B, uuid(C)), fixture(B), fixture(C)},
         {uuid(C), uuid(C), none, none},
         {{uuid(A), uuid(C)}, {uuid(B), uuid(C)}},
         {uuid(A)},
         {uuid(A), uuid(B), uuid(C)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PatchedFixture::leaders(c.patch), c.leaders);
        EXPECT_EQ(PatchedFixture::widenToFollowers(c.given, c.patch), c.widened);
        // Goes by position and not by id, because duplicates can differ: in the last case the
        // second B follows nobody and has no leader, although the map holds B with leader C.
        for (size_t i = 0; i < c.patch.size(); ++i) {
            SCOPED_TRACE(i);
            const PatchedFixture* root = c.patch[i].leader(c.patch);
            // A null result means that there is no leader, so the pointer is tested before it is
            // read.
            EXPECT_EQ(root ? std::optional(root->id) : std::nullopt, c.leaderOf[i]);
            if (root) {
                EXPECT_EQ(root->follows, std::nullopt);
            }
        }
    }
}

TEST(PatchedFixtureJson, WritesOptionalsOnlyWhenPresentAndReadsThemBack) {
    PatchedFixture f = patchedFixtureFromJson(minimalFixture());
    // QJsonObject returns its keys sorted, so this list has to stay alphabetical. It holds the 14
    // required keys and roll, which is written even at 0 although the reader can do without it.
    const QStringList always{"address",  "id",       "invertPan", "invertTilt", "mode",     "mounting", "name",    "number",
                             "position", "profileID", "restPan",  "restTilt",   "roll",     "universe", "yaw"};
    EXPECT_EQ(toJson(f).toObject().keys(), always);
    EXPECT_EQ(patchedFixtureFromJson(toJson(f)), f);

    f.mounting = PatchedFixture::Mounting::standing;
    f.roll = 12.5;
    FixtureState lit;
    lit.intensity = 0.75;
    f.home = FixtureHome{lit, {FixtureAttribute::intensity, FixtureAttribute::color}};
    f.houseStyle = HouseStyle::pendant;
    f.colorFromScreen = true;
    f.held = lit;
    // An explicit false still counts as present and has to be written, since it is not the same as
    // an unset value.
    f.liesFlat = false;
    f.yoked = true;
    f.mount = FixtureMount::onTruss(QUuid::createUuid(), MountSide::downstage);
    f.follows = QUuid::createUuid();
    f.practical = Practical::wreath;
    f.practicalSize = 0.5;
    f.beamAngle = 19;
    f.beamFalloff = 0.3;
    const QJsonObject o = toJson(f).toObject();
    // The 15 keys that are always written plus the 12 optional ones set above. A new optional
    // field that is set here raises the count.
    EXPECT_EQ(o.size(), 27);
    EXPECT_EQ(o.value("mounting"), QJsonValue("standing"));
    EXPECT_EQ(o.value("follows"), QJsonValue(json::uuidText(*f.follows)));
    EXPECT_EQ(patchedFixtureFromJson(o), f);
    // What was written reads back the same after a trip through text.
    EXPECT_EQ(patchedFixtureFromJson(QJsonDocument::fromJson(QJsonDocument(o).toJson()).object()), f);
}

TEST(PatchedFixtureJson, RequiredKeysFailTheFixture) {
    // Roll is not listed because a missing roll is read as 0.
    for (const char* key : {"id", "name", "number", "profileID", "mode", "universe", "address", "position", "mounting",
                            "yaw", "restPan", "restTilt", "invertPan", "invertTilt"}) {
        SCOPED_TRACE(key);
        QJsonObject missing = minimalFixture();
        missing.remove(key);
        EXPECT_THROW(patchedFixtureFromJson(missing), JsonError);
        QJsonObject wrong = minimalFixture();
        // An empty array is the wrong type for every key in the list, whether it expects text, a
        // number, a flag or an object.
        wrong.insert(key, QJsonArray{});
        EXPECT_THROW(patchedFixtureFromJson(wrong), JsonError);
    }
    QJsonObject capitalised = minimalFixture();
    capitalised.insert("mounting", "Hanging");
    EXPECT_THROW(patchedFixtureFromJson(capitalised), JsonError);
    QJsonObject fraction = minimalFixture();
    // JSON has one number type, so the reader itself has to refuse a value that is not whole.
    fraction.insert("address", 1.5);
    EXPECT_THROW(patchedFixtureFromJson(fraction), JsonError);
    EXPECT_THROW(patchedFixtureFromJson(QJsonArray{}), JsonError);
}

TEST(PatchedFixtureJson, ReadsEachOptionalKeyByItsOwnRule) {
    // What a bad value leads to: the whole read throws, the field stays unset, held becomes a
    // default state, or roll becomes 0. The last two keep apart what differs in meaning: a fixture
    // with an unreadable held state is still held.
    enum Rule { fails, absent, dark, zero };
    struct Case {
        const char* key;
        QJsonValue bad;
        Rule rule;
    } cases[] = {
        {"roll", "ten", zero},
        {"home", 5, fails},
        {"home", QJsonObject{{"state", QJsonObject{}}}, fails},
        {"houseStyle", "chandelier", absent},
        {"colorFromScreen", "yes", fails},
        {"held", 5, dark},
        {"held", QJsonObject{{"zoom", "wide"}}, dark},
        {"liesFlat", 1, absent},
        {"yoked", "true", absent},
        {"mount", "truss", absent},
        {"follows", "not a uuid", absent},
        {"practical", "candle", absent},
        {"practicalSize", "big", absent},
        {"beamAngle", true, absent},
        {"beamFalloff", QJsonArray{}, absent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        QJsonObject o = minimalFixture();
        o.insert(c.key, c.bad);
        if (c.rule == fails) {
            EXPECT_THROW(patchedFixtureFromJson(o), JsonError);
            continue;
        }
        // The report is not handed to the reader, so it has to exist before the read in order to
        // collect what is dropped. It is still alive during the second read below, which adds
        // nothing because the minimal fixture has no bad key.
        json::ReadReport report;
        const PatchedFixture f = patchedFixtureFromJson(o);
        // Only the bad key differs from the fixture without it, and its loss is reported.
        PatchedFixture expected = patchedFixtureFromJson(minimalFixture());
        if (c.rule == dark) expected.held = FixtureState{};
        EXPECT_EQ(f, expected);
        // Asserted rather than expected, because the next line reads the first entry and must not
        // run on an empty list.
        ASSERT_EQ(report.dropped().size(), 1u);
        EXPECT_EQ(report.dropped()[0].path, QString::fromLatin1(c.key));
    }
}

TEST(PatchedFixtureJson, NullOrMissingOptionalsReadAsAbsent) {
    QJsonObject o = minimalFixture();
    for (const char* key : {"roll", "home", "houseStyle", "colorFromScreen", "held", "liesFlat", "yoked", "mount",
                            "follows", "practical", "practicalSize", "beamAngle", "beamFalloff"})
        o.insert(key, QJsonValue::Null);
    // Null is a normal way to say absent, so unlike a value of the wrong type it must leave the
    // report empty. This covers home and colorFromScreen too, whose wrong types throw.
    json::ReadReport report;
    const PatchedFixture f = patchedFixtureFromJson(o);
    EXPECT_EQ(f, patchedFixtureFromJson(minimalFixture()));
    EXPECT_FALSE(f.isHeld());
    EXPECT_EQ(f.roll, 0);
    EXPECT_TRUE(report.dropped().empty());

    // An empty object differs from null here: it names no values but still makes the fixture held.
    o.insert("held", QJsonObject{});
    EXPECT_TRUE(patchedFixtureFromJson(o).isHeld());
}

TEST(CellRef, ComparesAndHashesByFixtureThenCell) {
    const QUuid a = uuid(A), b = uuid(B);
    // The last entry repeats the first, so four references leave three in either kind of set.
    const std::vector<CellRef> refs{{a, 1}, {a, 2}, {b, 1}, {a, 1}};
    // The extra parentheses keep the macro from splitting its arguments at the commas inside
    // template arguments and braces.
    EXPECT_EQ((std::unordered_set<CellRef>(refs.begin(), refs.end()).size()), 3u);
    EXPECT_EQ((std::set<CellRef>(refs.begin(), refs.end())), (std::set<CellRef>{{a, 2}, {b, 1}, {a, 1}}));
    EXPECT_NE((CellRef{a, 1}), (CellRef{b, 1}));
    EXPECT_EQ(qHash(CellRef{a, 1}), qHash(CellRef{a, 1}));
}
