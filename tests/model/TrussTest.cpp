/*
 * Pins down the rig's trusses and the mounts that attach fixtures to them: what their JSON
 * accepts, the stock size tables, the default section for a kind, and the plan geometry worked out
 * from the two end points. Cases sit in tables and are run through one loop, mostly on trusses
 * made by a small helper. Plan angles turn from +x toward −z, with y pointing up, and lengths are
 * in metres.
 */
#include "model/rig/Truss.h"

#include <cmath>
#include <limits>

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "model/rig/FixtureMount.h"

#include "support/Expect.h"

using namespace lumora;

namespace {



// The kind is assigned directly, without setKind, so even a beam made here keeps the default size
// and has no height. Every call gives a new id.
Truss member(Vec3 start, Vec3 end, Truss::Kind kind = Truss::Kind::truss) {
    Truss t;
    t.id = QUuid::createUuid();
    t.start = start;
    t.end = end;
    t.kind = kind;
    return t;
}

// Leaves out size, kind and height, the three values a reader has to fill in or leave empty.
const char* minimalTruss =
    R"({"id": "0f8fad5b-d9cb-469f-a165-70867728950e", "name": "FOH", "start": {"x": 0, "y": 5, "z": 0},
        "end": {"x": 4, "y": 5, "z": 0}})";

}  // namespace

TEST(TrussJson, MinimalObjectReadsAsDefaultTrussAndWritesBackWithoutHeight) {
    const Truss t = trussFromJson(test::jsonObject(minimalTruss));
    EXPECT_EQ(t.name, "FOH");
    // The size for a missing key is 0.3, not the 0.3048 that setKind gives a truss. Merging the
    // two would change how such files read.
    EXPECT_EQ(t.size, 0.3);
    EXPECT_EQ(t.kind, Truss::Kind::truss);
    EXPECT_FALSE(t.height);
    // The id is read in lower case and written back in upper case.
    EXPECT_EQ(json::fromUuid(t.id).toString(), "0F8FAD5B-D9CB-469F-A165-70867728950E");

    const QJsonObject written = toJson(t).toObject();
    // QJsonObject keeps its keys sorted, so the list is alphabetical. A missing height leaves its
    // key out rather than writing null.
    EXPECT_EQ(written.keys(), (QStringList{"end", "id", "kind", "name", "size", "start"}));
    EXPECT_EQ(written["kind"], "truss");
    EXPECT_EQ(trussFromJson(written), t);

    // The truss is level, so setKind gives the beam a height, which must now be written and
    // survive the round trip.
    Truss beam = t;
    beam.setKind(Truss::Kind::beam);
    EXPECT_EQ(toJson(beam).toObject()["height"].toDouble(), *beam.height);
    EXPECT_EQ(trussFromJson(toJson(beam)), beam);
}

TEST(TrussJson, KindAndHeightForgiveButEverythingElseFails) {
    QJsonObject o = test::jsonObject(minimalTruss);
    // A null value in this table means that the key is removed, not that null is stored.
    struct Case {
        const char* key;
        QJsonValue value;
        bool fails;
    } cases[] = {
        {"kind", "scaffold", false}, {"kind", 3, false},     {"height", "tall", false}, {"size", "big", true},
        {"id", "nope", true},        {"name", 5, true},      {"start", QJsonValue(), true}, {"end", "x", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        QJsonObject bad = o;
        if (c.value.isNull()) bad.remove(c.key);
        else bad[c.key] = c.value;
        if (c.fails) {
            EXPECT_THROW(trussFromJson(bad), JsonError);
            continue;
        }
        // The report is not passed to trussFromJson, yet it collects what the read drops, so it
        // has to exist before the call.
        json::ReadReport report;
        const Truss t = trussFromJson(bad);
        EXPECT_EQ(t.kind, Truss::Kind::truss);
        EXPECT_FALSE(t.height);
        // A forgiven value still leaves exactly one entry under its key, so the loss can be told
        // to the user.
        ASSERT_EQ(report.dropped().size(), 1u);
        EXPECT_EQ(report.dropped()[0].path, c.key);
    }
    EXPECT_THROW(trussFromJson(QJsonValue("truss")), JsonError);
}

TEST(FixtureMountJson, ReadsTheThreeCasesAndRejectsOthers) {
    const QUuid id = QUuid::createUuid();
    const QString idText = json::uuidText(id);
    // A missing or unknown side falls back to bottom. Keys that don't belong to the mount are
    // ignored, so a ground mount reads even with a junk truss id.
    struct Case {
        QJsonObject json;
        FixtureMount mount;
    } cases[] = {
        {{{"on", "truss"}, {"truss", idText}}, FixtureMount::onTruss(id, MountSide::bottom)},
        {{{"on", "truss"}, {"truss", idText.toLower()}, {"side", "stageLeft"}}, FixtureMount::onTruss(id, MountSide::stageLeft)},
        {{{"on", "truss"}, {"truss", idText}, {"side", "left"}}, FixtureMount::onTruss(id, MountSide::bottom)},
        {{{"on", "free"}, {"side", "top"}}, FixtureMount::freeInSpace()},
        {{{"on", "ground"}, {"truss", "junk"}}, FixtureMount::onGround()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QJsonDocument(c.json).toJson(QJsonDocument::Compact).toStdString());
        EXPECT_EQ(fixtureMountFromJson(c.json), c.mount);
        EXPECT_EQ(fixtureMountFromJson(toJson(c.mount)), c.mount);
    }
    EXPECT_EQ(toJson(FixtureMount::onTruss(id, MountSide::top)).toObject(),
              (QJsonObject{{"on", "truss"}, {"truss", idText}, {"side", "top"}}));

    // Caught by hand because EXPECT_THROW checks only the type, and here the path and reason
    // matter too.
    try {
        fixtureMountFromJson(QJsonObject{{"on", "ceiling"}});
        FAIL();
    } catch (const JsonError& e) {
        EXPECT_EQ(e.path, "on");
        EXPECT_EQ(e.reason, "unknown mount ceiling");
    }
    // Unlike the side, the truss id has no fallback: without a readable one the mount can't be
    // read.
    for (const QJsonObject& bad : {QJsonObject{}, QJsonObject{{"on", 1}}, QJsonObject{{"on", "truss"}},
                                   QJsonObject{{"on", "truss"}, {"truss", "x"}}})
        EXPECT_THROW(fixtureMountFromJson(bad), JsonError);
}

TEST(FixtureMount, EqualityIgnoresMemberAndSideExceptOnTruss) {
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid();
    EXPECT_EQ((FixtureMount{FixtureMount::On::free, a, MountSide::top}), FixtureMount::freeInSpace());
    // Equal mounts must hash alike, or a QSet or QHash could hold the same mount twice. The hash
    // therefore has to skip the same leftover fields as equality.
    EXPECT_EQ(qHash(FixtureMount{FixtureMount::On::free, a, MountSide::top}), qHash(FixtureMount::freeInSpace()));
    EXPECT_NE(FixtureMount::freeInSpace(), FixtureMount::onGround());
    EXPECT_NE(FixtureMount::onTruss(a, MountSide::top), FixtureMount::onTruss(b, MountSide::top));
    EXPECT_NE(FixtureMount::onTruss(a, MountSide::top), FixtureMount::onTruss(a, MountSide::bottom));
}

TEST(MountSide, LabelsPhrasesAndSides) {
    // The name is the JSON spelling, the label stands alone, and the phrase fits inside a
    // sentence. Only the four lateral places count as sides and get the word "side" in their
    // phrase.
    struct Case {
        MountSide side;
        const char* name;
        const char* label;
        const char* phrase;
        bool isSide;
    } cases[] = {
        {MountSide::bottom, "bottom", "Bottom", "bottom", false},
        {MountSide::downstage, "downstage", "Downstage", "downstage side", true},
        {MountSide::upstage, "upstage", "Upstage", "upstage side", true},
        {MountSide::stageLeft, "stageLeft", "Stage left", "stage left side", true},
        {MountSide::stageRight, "stageRight", "Stage right", "stage right side", true},
        {MountSide::top, "top", "Top", "top", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(json::enumToJson(c.side, mountSideNames), c.name);
        EXPECT_EQ(label(c.side), c.label);
        EXPECT_EQ(phrase(c.side), c.phrase);
        EXPECT_EQ(isSide(c.side), c.isSide);
    }
}

TEST(TrussTables, SizesInInchesAndMetres) {
    // The second number is the first in metres: 20.5 × 0.0254 = 0.5207.
    EXPECT_EQ(Truss::trussSizes()[2], (Truss::TrussSize{20.5, 0.5207}));
    ASSERT_EQ(Truss::lumberSizes().size(), 11u);
    // Lumber is named by its nominal size but stored with its real one, so a 2×10 measures 1.5 by
    // 9.25 inches.
    EXPECT_EQ(Truss::lumberSizes()[0], (Truss::Lumber{"2×10", {1.5, 9.25}}));
    EXPECT_EQ(Truss::lumberSizes()[10], (Truss::Lumber{"8×12", {7.5, 11.5}}));
    EXPECT_EQ(Truss::postLumber(), (Truss::Lumber{"6×6", {5.5, 5.5}}));
    EXPECT_EQ(Truss::beamLumber(), (Truss::Lumber{"6×12", {5.5, 11.5}}));
    // The names use the multiplication sign, not the letter x, so a lookup typed with an x would
    // not match.
    EXPECT_EQ(Truss::lumberSizes()[0].name.at(1), QChar(0x00D7));
    ASSERT_EQ(Truss::strutChannels().size(), 2u);
    EXPECT_EQ(Truss::defaultStrut().name, QString::fromUtf8("1\u215D\" \u00D7 1\u215D\""));
    EXPECT_EQ(Truss::strutChannels()[1].name, QString::fromUtf8("1\u215D\" \u00D7 13\u204416\" shallow"));
    // The fractions in the name match the numbers: 1⅝ is 1.625 and 13⁄16 is 0.8125.
    EXPECT_EQ(Truss::strutChannels()[1].inches, (std::array<double, 2>{1.625, 0.8125}));
    ASSERT_EQ(Truss::pipeSizes().size(), 3u);
    EXPECT_EQ(Truss::pipeSizes()[0], (Truss::PipeSize{QString::fromUtf8("1\u00BC\""), 1.66}));
    EXPECT_EQ(Truss::pipeSizes()[2], (Truss::PipeSize{"2\"", 2.375}));
    EXPECT_NE(qHash(Truss::lumberSizes()[0]), qHash(Truss::lumberSizes()[1]));

    const auto lengths = member({}, {1, 0, 0}, Truss::Kind::unistrut).strutLengths();
    ASSERT_EQ(lengths.size(), 7u);
    // Stock lengths pair feet with metres: 2 × 0.3048 = 0.6096, and the last, 6.096, is 20 feet.
    EXPECT_EQ(lengths[0], (Truss::StockLength{2, 0.6096}));
    EXPECT_NEAR(lengths[6].meters, 6.096, 1e-12);
    EXPECT_TRUE(member({}, {1, 0, 0}, Truss::Kind::pipe).strutLengths().empty());
}

TEST(Truss, DisplayNameFallsBackToTheKindLabel) {
    // Spaces, tabs and no-break spaces count as blank, but a newline does not and is shown as it
    // is. A name with other text keeps its outer spaces.
    struct Case {
        QString name;
        Truss::Kind kind;
        QString shown;
    } cases[] = {
        {"   ", Truss::Kind::truss, "Truss"}, {"", Truss::Kind::beam, "Beam"},
        {"\t", Truss::Kind::pipe, "Pipe"},   {QString::fromUtf8("\u00A0"), Truss::Kind::unistrut, "Unistrut"},
        {" Front ", Truss::Kind::truss, " Front "}, {"\n", Truss::Kind::truss, "\n"},
    };
    for (const auto& c : cases) {
        Truss t = member({}, {1, 0, 0}, c.kind);
        t.name = c.name;
        EXPECT_EQ(t.displayName(), c.shown) << c.name.toStdString();
    }
}

TEST(Truss, SetKindGivesTheKindsDefaultSection) {
    // A beam's section depends on its direction: upright it gets the square 6×6 post, 5.5 × 0.0254
    // = 0.1397, and level it gets the 6×12, whose height is 11.5 × 0.0254 = 0.2921. The end points
    // must therefore be set before the kind.
    struct Case {
        Vec3 start, end;
        Truss::Kind kind;
        double size;
        std::optional<double> height;
    } cases[] = {
        {{0, 0, 0}, {0, 3, 0}, Truss::Kind::beam, 0.1397, 0.1397},
        {{0, 5, 0}, {4, 5, 0}, Truss::Kind::beam, 0.1397, 0.2921},
        {{0, 5, 0}, {4, 5, 0}, Truss::Kind::pipe, 0.04826, std::nullopt},
        {{0, 5, 0}, {4, 5, 0}, Truss::Kind::unistrut, 0.041275, 0.041275},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(label(c.kind).toStdString());
        Truss t = member(c.start, c.end);
        // A leftover height shows that setKind replaces it, or clears it for a pipe.
        t.height = 1.0;
        t.setKind(c.kind);
        EXPECT_EQ(t.kind, c.kind);
        EXPECT_NEAR(t.size, c.size, 1e-12);
        EXPECT_EQ(t.height.has_value(), c.height.has_value());
        if (c.height) {
            EXPECT_NEAR(*t.height, *c.height, 1e-12);
        }
    }
    Truss t = member({0, 5, 0}, {4, 5, 0}, Truss::Kind::beam);
    t.size = 0.2;
    t.height = 0.4;
    t.setKind(Truss::Kind::beam);  // same kind keeps a typed section
    EXPECT_EQ(t.size, 0.2);
    EXPECT_EQ(t.height, 0.4);
    t.setKind(Truss::Kind::truss);
    EXPECT_EQ(t.size, 0.3048);
    EXPECT_FALSE(t.height);
    EXPECT_TRUE(hasHeight(Truss::Kind::beam) && hasHeight(Truss::Kind::unistrut));
    EXPECT_FALSE(hasHeight(Truss::Kind::truss) || hasHeight(Truss::Kind::pipe));
}

TEST(Truss, DirectionAndUprightTest) {
    const Truss point = member({1, 2, 3}, {1, 2, 3});
    // With no length there is nothing to normalise, so the direction falls back to straight down.
    // That is why a point counts as vertical and has no plan angle.
    EXPECT_EQ(point.direction(), (Vec3{0, -1, 0}));
    EXPECT_TRUE(point.isVertical());
    EXPECT_FALSE(point.planAngle());
    test::expectNear(member({0, 0, 0}, {3, 0, 4}).direction(), {0.6, 0, 0.8}, 1e-9);
    EXPECT_TRUE(member({0, 0, 0}, {0.5, 1, 0}).isVertical());    // y 0.894
    EXPECT_FALSE(member({0, 0, 0}, {0.6, 1, 0}).isVertical());   // y 0.857
}

TEST(Truss, PlanAngle) {
    // The angle describes a line, not an arrow, so swapping the ends changes nothing and results
    // lie from 0 up to but not including 180. Toward (1, 0, 1) the turn is -45, which becomes 135.
    // A vertical member, or one only 1e-7 long in plan, has no angle.
    struct Case {
        Vec3 start, end;
        std::optional<double> angle;
    } cases[] = {
        {{0, 0, 0}, {1, 0, -1}, 45},   {{1, 0, -1}, {0, 0, 0}, 45},  {{0, 5, 0}, {4, 5, 0}, 0},
        {{4, 5, 0}, {0, 5, 0}, 0},     {{0, 0, 0}, {0, 0, -2}, 90},  {{0, 0, 0}, {0, 0, 2}, 90},
        {{0, 0, 0}, {1, 0, 1}, 135},   {{0, 0, 0}, {0, 3, 0}, std::nullopt},
        {{0, 0, 0}, {1e-7, 0, 0}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto a = member(c.start, c.end).planAngle();
        ASSERT_EQ(a.has_value(), c.angle.has_value());
        if (a) {
            EXPECT_NEAR(*a, *c.angle, 1e-9);
        }
    }
}

TEST(Truss, ResizedAboutItsMiddle) {
    Truss t = member({0, 5, 0}, {4, 5, 0});
    t.name = "Keep";
    // The length asked for is 0.05, but the result runs from 1.95 to 2.05: lengths stop at 0.1,
    // centred on x = 2. The copy keeps its id and name.
    const Truss shrunk = t.resized(0.05);
    test::expectNear(shrunk.start, {1.95, 5, 0}, 1e-9);
    test::expectNear(shrunk.end, {2.05, 5, 0}, 1e-9);
    EXPECT_EQ(shrunk.name, "Keep");
    EXPECT_EQ(shrunk.id, t.id);

    // A member without length is laid along x, not along the downward direction it reports: 1 - 3
    // = -2 to 1 + 3 = 4.
    const Truss laid = member({1, 2, 3}, {1, 2, 3}).resized(6);
    test::expectNear(laid.start, {-2, 2, 3}, 1e-9);
    test::expectNear(laid.end, {4, 2, 3}, 1e-9);
}

TEST(Truss, DistanceFromTheLine) {
    const Truss t = member({0, 5, 0}, {4, 5, 0});
    // Measured to the endless line, not the segment: x = 10 lies past the end at 4, yet the
    // distance is 3. In the next check, 4 down and 3 across give 5.
    EXPECT_NEAR(t.distance({10, 5, 3}), 3, 1e-12);
    EXPECT_NEAR(t.distance({-3, 1, 3}), 5, 1e-12);
}

TEST(Truss, RotatePointInPlan) {
    const Truss t = member({0, 5, 0}, {4, 5, 0});
    // The pivot is the member's middle, (2, 5, 0), so the point's offset of +1 in x becomes -1 in
    // z while its height of 7 stays.
    test::expectNear(t.rotatePoint({3, 7, 0}, 90), {2, 7, -1}, 1e-9);  // +x turns toward −z
    test::expectNear(t.rotatePoint({3.3, 1, 0.7}, 360), {3.3, 1, 0.7}, 1e-6);
    // Even a turn of zero rounds the result to six decimals.
    const Vec3 r = t.rotatePoint({2.123456789, 0, 0}, 0);
    EXPECT_EQ(r.x, 2.123457);
}

TEST(Truss, PlanTurnBetweenVersions) {
    const Truss alongX = member({0, 5, 0}, {4, 5, 0});
    const Truss reversed = member({4, 5, 0}, {0, 5, 0});
    const Truss alongZ = member({0, 5, 0}, {0, 5, 4});
    // The turn is the shortest one between two undirected lines, so 135 becomes -45 and a right
    // angle is +90 both ways. If either member has no plan angle, as when upright or tiny, the
    // turn is 0.
    struct Case {
        Truss a, b;
        double turn;
    } cases[] = {
        {alongX, reversed, 0},
        {alongX, alongZ, 90},
        {alongZ, alongX, 90},
        {alongX, member({0, 5, 0}, {1, 5, -1}), 45},
        {alongX, member({0, 5, 0}, {1, 5, 1}), -45},
        {alongX, member({0, 0, 0}, {0, 3, 0}), 0},
        {alongX, member({0, 5, 0}, {1e-7, 5, 0}), 0},
    };
    for (const auto& c : cases) EXPECT_NEAR(c.a.planTurn(c.b), c.turn, 1e-9);
}

TEST(Truss, SlotOffsetsCentredOnUnistrut) {
    const Truss strut = member({0, 0, 0}, {1, 0, 0}, Truss::Kind::unistrut);
    // The count is how many whole spacings fit the length, and the row is centred: 0.3 fits three
    // times into 1, so the margin is (1 - 2 × 0.3) / 2 = 0.2. A spacing longer than the member, or
    // one that is zero, negative or NaN, gives no slots.
    struct Case {
        double spacing;
        std::vector<double> offsets;
    } cases[] = {
        {0.3, {0.2, 0.5, 0.8}}, {1.0, {0.5}}, {1.2, {}}, {0, {}}, {-1, {}},
        {std::numeric_limits<double>::quiet_NaN(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spacing);
        const auto got = strut.slotOffsets(c.spacing);
        // Stops here on a wrong count, because the loop below indexes both lists together.
        ASSERT_EQ(got.size(), c.offsets.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.offsets[i], 1e-12);
    }
    EXPECT_TRUE(member({0, 0, 0}, {1, 0, 0}, Truss::Kind::pipe).slotOffsets(0.3).empty());
    // A vast member with a tiny spacing gives no row rather than exhausting memory.
    EXPECT_TRUE(member({0, 0, 0}, {1e300, 0, 0}, Truss::Kind::unistrut).slotOffsets(1e-300).empty());
}
