// The rules of the inspector's layout cards (stage beam, mounting, truss) and the cell-layout
// button: what each covers, the numbers it stores and the texts it shows.
#include <gtest/gtest.h>

#include "model/geometry/AimGeometry.h"
#include "model/rig/ChannelDef.h"
#include "ui/inspector/rules/CellLayoutTexts.h"
#include "ui/inspector/rules/MountRules.h"
#include "ui/inspector/rules/PixelGrid.h"
#include "ui/inspector/rules/SelectionTexts.h"
#include "ui/inspector/rules/StageBeamRules.h"
#include "ui/stage/TrussRules.h"

using namespace lumora;

namespace {

// Builds a profile with one mode, "m", that lists one channel for each function passed, in the
// order given. Shape, tilt range and the rest stay at their defaults, so a test that needs them
// sets them on the result.
FixtureProfile rigCardProfile(FixtureKind kind, std::vector<ChannelFunction> functions, double beamMin, double beamMax) {
    FixtureProfile p;
    p.id = QStringLiteral("p");
    p.kind = kind;
    p.physical.beamMin = beamMin;
    p.physical.beamMax = beamMax;
    FixtureProfile::ModeDef mode{QStringLiteral("m"), {}};
    int n = 0;
    for (ChannelFunction f : functions) {
        ChannelDef c;
        // The counter is raised before use, so two functions give c1 and c2. The same name is the
        // key in the profile's channels and the entry in the mode, and the two have to match for a
        // lookup from the mode to find the channel.
        c.name = QStringLiteral("c%1").arg(++n);
        c.function = f;
        p.channels[c.name] = c;
        mode.channels.push_back(c.name);
    }
    p.modes = {mode};
    return p;
}

TEST(StageBeamRules, WhichFixturesTheCardCovers) {
    using F = ChannelFunction;
    PatchedFixture f;
    // The name must match the one mode that rigCardProfile builds.
    f.mode = QStringLiteral("m");
    const FixtureProfile par = rigCardProfile(FixtureKind::par, {F::red}, 25, 25);
    const FixtureProfile zoomer = rigCardProfile(FixtureKind::wash, {F::zoom}, 10, 40);
    const FixtureProfile hazer = rigCardProfile(FixtureKind::other, {F::fan}, 25, 25);
    FixtureProfile ring = rigCardProfile(FixtureKind::effect, {F::red}, 25, 25);
    ring.physical.shape = CellShape::standard(CellShape::Kind::circle, 12);
    // A copy that differs from the ring in its tilt range alone, so the two cases show that tilt
    // is what brings an effect under the card.
    FixtureProfile tiltingRing = ring;
    tiltingRing.physical.tiltRange = 90;
    PatchedFixture house = f;
    house.houseStyle = HouseStyle::can;
    struct Case {
        const char* what;
        // The fixture is held by reference and the profile by pointer, so the locals above must
        // outlive the loop. The pointer lets a case have no profile at all.
        const PatchedFixture& fixture;
        const FixtureProfile* profile;
        bool covered;
    };
    // The par profile is covered with a plain fixture but not with one that has a house style, so
    // the fixture can rule the card out by itself. A null profile must give false, not a crash.
    for (const Case& c : {Case{"par", f, &par, true}, Case{"zooming", f, &zoomer, false}, Case{"fan", f, &hazer, false},
                          Case{"ring effect", f, &ring, false}, Case{"tilting ring", f, &tiltingRing, true},
                          Case{"house light", house, &par, false}, Case{"no profile", f, nullptr, false}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(stagebeam::applies(c.fixture, c.profile), c.covered);
    }
}

TEST(StageBeamRules, TextsAndStoredValues) {
    // The count appears when the first number falls short of the second, as with 1 out of 2.
    EXPECT_EQ(stagebeam::title(2, 2), "Beam");
    EXPECT_EQ(stagebeam::title(1, 2), "Beam (1 of them)");
    // A half rounds up: 24.5 reads as 25, where rounding to the even number would give 24.
    EXPECT_EQ(stagebeam::spreadText(24.5), "25°");
    // Text and stored value switch at the same point, half a percent. 0.004 is 0.4%, which rounds
    // to nothing, and 0.005 rounds up to 1%.
    EXPECT_EQ(stagebeam::falloffText(0.004), "None");
    EXPECT_EQ(stagebeam::falloffText(0.005), "1%");
    // Below half a percent no value is stored. From there on the value is kept as it came, 0.005,
    // not the 1% that the text shows.
    EXPECT_EQ(stagebeam::falloffValue(0.004), std::nullopt);
    EXPECT_EQ(stagebeam::falloffValue(0.005), 0.005);
    const FixtureProfile par = rigCardProfile(FixtureKind::par, {}, 25, 25);
    // Onto the type's own angle drops the override.
    EXPECT_EQ(stagebeam::spreadOverride(25.4, &par), std::nullopt);
    EXPECT_EQ(stagebeam::spreadOverride(40.2, &par), 40);
    EXPECT_EQ(stagebeam::asItsTypeTip(24.5), "Back to its type’s spread (25°), with no falloff");
}

// Each call makes a fresh id, so mounts that refer to a truss by id can tell two of them apart
// even when they lie in the same place.
Truss trussFrom(Vec3 a, Vec3 b) {
    Truss t;
    t.id = QUuid::createUuid();
    t.start = a;
    t.end = b;
    return t;
}

TEST(MountRules, PlaceOfTheSelectionAndTheSideOnAMove) {
    using mounting::CardPlace;
    // One truss for each direction: across runs along x, frontToBack along z and post straight up
    // along y. The last has both ends in one spot, so no direction can be worked out from it.
    const Truss across = trussFrom({-3, 5, 0}, {3, 5, 0}), frontToBack = trussFrom({0, 5, -3}, {0, 5, 3}),
                post = trussFrom({2, 0, 0}, {2, 4, 0}), point = trussFrom({1, 1, 1}, {1, 1, 1});
    const FixtureMount bottom = FixtureMount::onTruss(across.id, MountSide::bottom),
                       top = FixtureMount::onTruss(across.id, MountSide::top),
                       downstage = FixtureMount::onTruss(across.id, MountSide::downstage);
    // The side plays no part here: bottom and top of the same truss are still one place and carry
    // its id. Adding a mount on the ground makes the selection mixed.
    EXPECT_EQ(mounting::cardPlace({bottom, top}), (CardPlace{CardPlace::Case::truss, across.id}));
    EXPECT_EQ(mounting::cardPlace({bottom, FixtureMount::onGround()}).kind, CardPlace::Case::mixed);
    EXPECT_EQ(mounting::cardPlace({FixtureMount::freeInSpace()}).kind, CardPlace::Case::free);
    // Here the side does count: the repeated bottom mount drops out, and bottom and top stay as
    // two.
    EXPECT_EQ(mounting::distinct({bottom, bottom, top}).size(), 2u);

    // A side that the whole selection shares is carried over to suit the new truss. One that runs
    // up and down stage has no downstage side along its length, so downstage turns into stage
    // left.
    EXPECT_EQ(mounting::sideOnMove({downstage, downstage}, frontToBack), MountSide::stageLeft);
    // A fixture on the ground has no truss side to carry over, so it goes to the bottom.
    EXPECT_EQ(mounting::sideOnMove({FixtureMount::onGround()}, across), MountSide::bottom);
    // Bottom and top mean nothing on an upright, so the fixtures go to its downstage side. An
    // empty selection on a truss without length gets the same answer, so neither case may fail.
    EXPECT_EQ(mounting::sideOnMove({bottom, top}, post), MountSide::downstage);
    EXPECT_EQ(mounting::sideOnMove({}, point), MountSide::downstage);
}

TEST(MountRules, AnglesAndSizesAsTyped) {
    struct Case {
        double typed, stored;
    };
    // Angles wrap into 0 up to, but not including, 360. So 360 and 720 both become 0, -90 becomes
    // 270 and 370 becomes 10.
    for (const Case c : {Case{360, 0}, Case{-0.5, 359.5}, Case{370, 10}, Case{-90, 270}, Case{720, 0}}) {
        SCOPED_TRACE(c.typed);
        EXPECT_DOUBLE_EQ(mounting::storedRotation(c.typed), c.stored);
    }
    // No stored size means the normal 100%. Stored factors are shown as percent and held between
    // 10 and 1000: 0.05 would be 5% and shows as 10, and 20 would be 2000% and shows as 1000.
    EXPECT_EQ(mounting::shownSize(std::nullopt), 100);
    EXPECT_EQ(mounting::shownSize(0.05), 10);
    EXPECT_EQ(mounting::shownSize(20), 1000);
    // The way back, with the same limits: 5% is stored as 0.1 and 2000% as 10. 100.4 rounds to
    // 100, the normal size, so nothing is stored.
    EXPECT_EQ(mounting::storedSize(50), 0.5);
    EXPECT_EQ(mounting::storedSize(100.4), std::nullopt);
    EXPECT_EQ(mounting::storedSize(5), 0.1);
    EXPECT_EQ(mounting::storedSize(2000), 10);

    PatchedFixture hanging;
    hanging.mounting = PatchedFixture::Mounting::hanging;
    // Elevation runs from -90, straight down, to 90, straight up. A hanging fixture rests at -90,
    // and a rest tilt of 90 swings it up to level: -90 + 90 = 0.
    EXPECT_EQ(mounting::restingTilt(hanging), -90);
    PatchedFixture level = hanging;
    level.restTilt = 90;
    EXPECT_EQ(mounting::restingTilt(level), 0);
    // The turn brings the resting beam to the typed elevation; beyond straight up or down it stops there.
    for (const double typed : {-30.0, 45.0, 120.0, -135.0}) {
        SCOPED_TRACE(typed);
        // A round trip: tiltTurn works out the turn from the present rest to the typed angle,
        // turnRestAim applies it and restingTilt reads it back. Typing 120 must come back as 90,
        // and -135 as -90, to within one degree.
        const PatchedFixture turned = turnRestAim(level, mounting::tiltTurn(level, typed));
        EXPECT_NEAR(mounting::restingTilt(turned), std::clamp(typed, -90.0, 90.0), 1);
    }
}

TEST(MountRules, PlacesDifferBeyondFiveMillimetres) {
    const MountPlace a{0, 1, 2};
    // Each number is 3 mm off, which is under the limit. The straight distance would be about 5.2
    // mm, over it, so the comparison has to go number by number.
    EXPECT_FALSE(mounting::placesDiffer({a, {0.003, 1.003, 2.003}}, false));
    // The flag excuses a difference in the first number alone. 20 cm in the second or 1 cm in the
    // third still counts.
    EXPECT_TRUE(mounting::placesDiffer({a, {0, 1.2, 2}}, true));
    EXPECT_TRUE(mounting::placesDiffer({a, {0, 1, 2.01}}, true));
    // Along a member they are meant to differ in along.
    EXPECT_FALSE(mounting::placesDiffer({a, {3, 1, 2}}, true));
    EXPECT_TRUE(mounting::placesDiffer({a, {3, 1, 2}}, false));
}

TEST(MountRules, PlaceFieldTips) {
    const Truss across = trussFrom({-3, 5, 0}, {3, 5, 0});
    const FixtureMount onIt = FixtureMount::onTruss(across.id, MountSide::downstage);
    const MountFrame frame = across.mountFrame(MountSide::downstage);
    // The truss runs from x -3 to x 3, so its positive direction points to stage left.
    EXPECT_EQ(mounting::alongTip(LengthUnit::metric, onIt, frame), "Meters along it from its middle: + is toward stage left");
    EXPECT_EQ(mounting::outTip(LengthUnit::metric, FixtureMount::onGround()), "Meters above the floor it stands on");
    EXPECT_EQ(mounting::outTip(LengthUnit::imperial, FixtureMount::freeInSpace()), "Feet above the deck");
    // The expected text takes its direction from the frame's own label, so the tip has to follow
    // the side the fixture hangs on.
    EXPECT_EQ(mounting::acrossTip(LengthUnit::metric, onIt, frame),
              "Meters off the middle of that side: + is " + frame.acrossLabel.toLower());
    // The frame is passed here too, but a fixture on the ground is measured from the center of the
    // stage, so the frame's direction must not show.
    EXPECT_EQ(mounting::alongTip(LengthUnit::metric, FixtureMount::onGround(), frame),
              "Meters from center: + is the audience’s right (stage left)");
}

TEST(MountRules, AlignFollowsTheCamera) {
    const auto front = mounting::alignGroups(true), top = mounting::alignGroups(false);
    ASSERT_EQ(front.size(), 2u);
    // Each view has two groups. The first runs across the stage, and the second is height from the
    // front and depth from above.
    EXPECT_EQ(front[0][0], (mounting::AlignChoice{"Left", "align.horizontal.left", StageAxis::across, AlignEdge::low}));
    EXPECT_EQ(front[1][0].axis, StageAxis::height);
    EXPECT_EQ(front[1][0].edge, AlignEdge::high);
    // On depth the low edge is upstage, as the tip below calls the high edge furthest downstage.
    // So this group starts low, while the height group starts high.
    EXPECT_EQ(top[1][0].axis, StageAxis::depth);
    EXPECT_EQ(top[1][0].edge, AlignEdge::low);
    EXPECT_EQ(top[1][2].edge, AlignEdge::high);
    // What may move depends on the axis. A fixture on the floor can't change its height but can
    // slide in depth, and a hung one stays put in both.
    EXPECT_EQ(mounting::alignTip(StageAxis::height, AlignEdge::low),
              "Down to the lowest one: only ones on nothing move; ones on the floor or hung stay put");
    EXPECT_EQ(mounting::alignTip(StageAxis::depth, AlignEdge::high),
              "Line them up with the one furthest downstage: ones hung on a truss or beam stay put; ones on the floor stay on it");
    EXPECT_EQ(mounting::distributeTip(mounting::verticalAxis(true)),
              "Even gaps up and down: the highest and the lowest stay where they are");
    EXPECT_EQ(mounting::orientationLabel(Orientation::upThePost), "Up the post");
}

TEST(TrussRules, CardTexts) {
    EXPECT_EQ(trusscard::cardTitle(Truss::Kind::beam), "Wooden beam");
    EXPECT_EQ(trusscard::ridersText(1), "1 fixture on it");
    EXPECT_EQ(trusscard::ridersText(4), "4 fixtures on it");
    // With no riders the text is a hint in place of a count, and only its opening is fixed here.
    EXPECT_TRUE(trusscard::ridersText(0).startsWith("Nothing on it yet."));
    // The pair holds the length in feet and in meters. Metric adds the meters to two decimals, so
    // 3.048 reads 3.05, and imperial leaves them out.
    EXPECT_EQ(trusscard::stockLengthTitle({10, 3.048}, LengthUnit::metric), "10 ft (3.05 m), a full stick");
    EXPECT_EQ(trusscard::stockLengthTitle({20, 6.096}, LengthUnit::metric), "20 ft (6.10 m), a long stick");
    EXPECT_EQ(trusscard::stockLengthTitle({6, 1.8288}, LengthUnit::imperial), "6 ft");
    EXPECT_EQ(trusscard::degreesText(90), "90°");
    EXPECT_EQ(trusscard::degreesText(-15), "-15°");
    EXPECT_EQ(trusscard::degreesText(7.5), "7.5°");
    // A step of 0 would turn nothing, so turnStep makes it 15, while 7.5 passes through unchanged.
    EXPECT_EQ(trusscard::turnTip(trusscard::turnStep(0), true, false), "Turn it 15° clockwise, seen from above");
    EXPECT_EQ(trusscard::turnTip(trusscard::turnStep(7.5), false, true),
              "Turn it 7.5° counterclockwise, seen from above; its mirror twin turns the other way");
}

TEST(TrussRules, SectionSizesReadAndWritten) {
    struct Shown {
        double meters;
        LengthUnit unit;
        const char* text;
    };
    // Metric shows centimeters with at most one decimal and imperial shows inches with at most
    // two: 0.04826 m is 4.826 cm and reads 4.8, and 0.1 m is 3.937 inches and reads 3.94. Trailing
    // zeros are dropped.
    for (const Shown c : {Shown{0.3, LengthUnit::metric, "30"}, Shown{0.04826, LengthUnit::metric, "4.8"},
                          Shown{2.375 * 0.0254, LengthUnit::imperial, "2.38"}, Shown{0.1, LengthUnit::imperial, "3.94"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(trusscard::sectionText(c.meters, c.unit), c.text);
    }
    struct Typed {
        const char* text;
        LengthUnit unit;
        std::optional<double> meters;
    };
    // A bare number takes the unit passed in: 5 is 0.05 m in metric and 0.127 m in imperial. A
    // unit that was typed wins over it. Blanks around the text and a decimal comma are accepted,
    // and "inf" is refused although Qt's number parsing would read it.
    for (const Typed c : {Typed{"5", LengthUnit::metric, 0.05}, Typed{"5", LengthUnit::imperial, 0.127},
                          Typed{" 1,9\t", LengthUnit::imperial, 1.9 * 0.0254}, Typed{"2 ft", LengthUnit::metric, 0.6096},
                          Typed{"30 cm", LengthUnit::imperial, 0.3}, Typed{"wide", LengthUnit::metric, std::nullopt},
                          Typed{"inf", LengthUnit::metric, std::nullopt}}) {
        SCOPED_TRACE(c.text);
        const std::optional<double> read = trusscard::sectionParse(QString::fromUtf8(c.text), c.unit);
        // Stops here when only one of the two has a value, so the comparison below never reads an
        // empty one.
        ASSERT_EQ(read.has_value(), c.meters.has_value());
        if (read) {
            EXPECT_NEAR(*read, *c.meters, 1e-9);
        }
    }
}

TEST(TrussRules, SizesMenus) {
    const auto boxes = trusscard::sectionChoices(Truss::Kind::truss, LengthUnit::metric);
    EXPECT_EQ(boxes.front().title, "30 cm box (12\")");
    EXPECT_EQ(boxes.front().height, std::nullopt);
    EXPECT_EQ(trusscard::sectionChoices(Truss::Kind::truss, LengthUnit::imperial)[2].title, "20.5\" box");
    const auto lumber = trusscard::sectionChoices(Truss::Kind::beam, LengthUnit::metric);
    // The name gives the nominal size and the brackets the real one: 1.5 by 9.25 inches is 3.81 by
    // 23.495 cm. The stored height is the real 9.25 inches in meters.
    EXPECT_EQ(lumber.front().title, "2×10 (3.8 × 23.5cm)");
    EXPECT_NEAR(*lumber.front().height, 9.25 * 0.0254, 1e-12);
    const auto pipes = trusscard::sectionChoices(Truss::Kind::pipe, LengthUnit::metric);
    EXPECT_TRUE(pipes[2].title.endsWith("pipe (6 cm across)"));
    EXPECT_TRUE(pipes[1].title.endsWith(", the usual batten"));
    EXPECT_FALSE(pipes[0].title.contains("batten"));
    EXPECT_TRUE(trusscard::sectionChoices(Truss::Kind::pipe, LengthUnit::imperial)[2].title.endsWith("pipe (2.38\" across)"));
    EXPECT_TRUE(trusscard::sectionChoices(Truss::Kind::unistrut, LengthUnit::metric)[1].title.endsWith("(4.1 × 2.1 cm)"));
    EXPECT_EQ(trusscard::heightTip(true), "How deep it is, up and down stage");
}

TEST(CellLayoutTexts, TitlesColumnsAndLengths) {
    EXPECT_EQ(inspector::cellLayoutTitle(CellLayout::row()), "Row…");
    EXPECT_EQ(inspector::cellLayoutTitle(CellLayout::grid(5)), "5 across…");
    EXPECT_EQ(inspector::cellLayoutTitle(CellLayout::shape(CellShape::standard(CellShape::Kind::cone, 20))), "Cone…");
    // The count is added unless the name already ends with that same count. A name that says 24
    // still gets ": 12 cells" when the fixture has 12.
    EXPECT_EQ(inspector::cellLayoutPopoverTitle("Bar", 8), "Bar: 8 cells");
    EXPECT_EQ(inspector::cellLayoutPopoverTitle("Ring 24 cells", 24), "Ring 24 cells");
    EXPECT_EQ(inspector::cellLayoutPopoverTitle("Ring 24 cells", 12), "Ring 24 cells: 12 cells");
    struct Case {
        int count, columns;
    };
    // The results fit the rounded square root of the count, with 2 as the least: 24 gives 4.9 and
    // so 5, 30 gives 5.5 and still 5, and 0 and 1 are lifted to 2.
    for (const Case c : {Case{24, 5}, Case{3, 2}, Case{1, 2}, Case{0, 2}, Case{30, 5}}) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(inspector::freshGridColumns(c.count), c.columns);
    }
    // Rows are the count divided by the columns, rounded up: one cell in two columns still takes a
    // row, and no cells take none.
    EXPECT_EQ(inspector::gridStepperLabel(2, 1), "2 across, 1 down");
    EXPECT_EQ(inspector::gridStepperLabel(2, 0), "2 across, 0 down");
    EXPECT_EQ(inspector::gridStepperLabel(6, 24), "6 across, 4 down");
    FixtureProfile::Physical row;
    // Without a set length each cell counts for 0.08 up to a limit of 1.2: 8 cells make 0.64, and
    // 24 would make 1.92 but stop at 1.2.
    EXPECT_NEAR(inspector::shownCellLength(row, 8), 0.64, 1e-12);
    EXPECT_NEAR(inspector::shownCellLength(row, 24), 1.2, 1e-12);
    FixtureProfile::Physical grid;
    grid.columns = 5;
    // A grid is measured by its columns, not its cells: 5 times 0.08 is 0.4, however many rows
    // there are. A length that is set wins as it is, even above 1.2.
    EXPECT_NEAR(inspector::shownCellLength(grid, 25), 0.4, 1e-12);
    grid.length = 2;
    EXPECT_EQ(inspector::shownCellLength(grid, 25), 2);
    EXPECT_EQ(inspector::currentCellLayout(grid), CellLayout::grid(5));
}

TEST(PixelShapes, GrabbedCellsAndTexts) {
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid();
    const std::vector<std::pair<QUuid, int>> counts{{a, 12}, {b, 5}};
    EXPECT_EQ(PixelGrid::refs({4, 7}, a, false, counts), (std::set<CellRef>{{a, 4}, {a, 7}}));
    // Alike: the twins on each fixture, as far as its own cells go.
    EXPECT_EQ(PixelGrid::refs({4, 7}, a, true, counts), (std::set<CellRef>{{a, 4}, {a, 7}, {b, 4}}));
    EXPECT_EQ(inspector::pixelShapeHelp("Ring", 24, QStringLiteral("ring")), "Ring: 24 pixels. Double-click for a whole ring.");
    EXPECT_EQ(inspector::pixelShapeHelp("Ring", 12, std::nullopt), "Ring: 12 pixels");
    // Differing values come first. Otherwise the hint shows only while the second flag is off.
    EXPECT_EQ(inspector::rollNote(true, true), "Not all the same.");
    EXPECT_EQ(inspector::rollNote(false, false), "90 stands a bar upright, cell 1 at the top.");
    EXPECT_EQ(inspector::rollNote(false, true), "");
}

}  // namespace
