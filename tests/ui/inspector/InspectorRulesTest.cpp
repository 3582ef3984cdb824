// The inspector's rules: folds, the gradient editor's stops, the flow layout, which cards a
// selection gets, the position graph's drags and the pixel grid.
#include <gtest/gtest.h>

#include "model/rig/ChannelDef.h"
#include "model/show/ShowFile.h"
#include "ui/inspector/rules/CardPlan.h"
#include "ui/inspector/rules/EffectTexts.h"
#include "ui/inspector/rules/FlowLayout.h"
#include "ui/inspector/rules/FoldKeys.h"
#include "ui/inspector/rules/GradientStops.h"
#include "ui/inspector/rules/PixelGrid.h"
#include "ui/inspector/rules/PositionGraphMath.h"
#include "ui/inspector/rules/RgbComponents.h"

using namespace lumora;
using namespace lumora::inspector;

namespace {

// Folded cards are stored as one string with a key on every line. Reading it gives a set, and
// toggling rewrites the whole string from that set, so blank lines vanish and the keys come out
// sorted whatever the input looked like.
TEST(FoldKeys, ReadCleanToggleAndWriteSorted) {
    EXPECT_EQ(FoldKeys::folded(QStringLiteral("beam\n\ncolor")), (std::set<QString>{"beam", "color"}));
    // A carriage return with its line feed and the Unicode line separator also end a key, so no
    // stray character sticks to a name.
    EXPECT_EQ(FoldKeys::folded(QStringLiteral("a\r\nb\u2028c")), (std::set<QString>{"a", "b", "c"}));
    EXPECT_EQ(FoldKeys::toggle(QStringLiteral("intensity"), QStringLiteral("beam\n\ncolor")), "beam\ncolor\nintensity");
    EXPECT_EQ(FoldKeys::toggle(QStringLiteral(" haze\t"), QString()), "haze");
    // A key that is blank once trimmed toggles nothing, yet the list still comes back sorted.
    EXPECT_EQ(FoldKeys::toggle(QStringLiteral(" \n "), QStringLiteral("b\na")), "a\nb");
    // Two toggles of one key cancel out, but the text is not restored to the letter: color, beam
    // returns as beam, color.
    const QString twice = FoldKeys::toggle("pixels", FoldKeys::toggle("pixels", QStringLiteral("color\nbeam")));
    EXPECT_EQ(twice, "beam\ncolor");
    EXPECT_TRUE(FoldKeys::isFolded(QStringLiteral(" beam"), QStringLiteral("beam")));
    // The empty query must not match the empty pieces on either side of a lone newline.
    EXPECT_FALSE(FoldKeys::isFolded(QString(), QStringLiteral("\n")));
}

GradientFill stops(std::vector<RGB> colors) {
    GradientFill f;
    f.stops = std::move(colors);
    return f;
}

// The edits take the picked index by reference and change it together with the stops, since an
// index left behind would name another colour or point past the end.
TEST(GradientStops, EditsKeepTheRightStopPicked) {
    const RGB red{1, 0, 0}, green{0, 1, 0}, blue{0, 0, 1};
    GradientFill f = stops({red, green, blue});
    int active = 2;
    // Reversing mirrors the index: with three stops, 2 becomes 3 - 1 - 2 = 0, so blue stays
    // picked.
    GradientStops::reverse(f, active);
    EXPECT_EQ(f.stops, (std::vector<RGB>{blue, green, red}));
    EXPECT_EQ(active, 0);

    active = 0;
    // Removing the first stop leaves the index at 0, which now names green, the stop that moved
    // into its place.
    GradientStops::removePicked(f, active);
    EXPECT_EQ(f.stops, (std::vector<RGB>{green, red}));
    EXPECT_EQ(active, 0);
    GradientStops::removePicked(f, active);  // two stops stay
    EXPECT_EQ(f.stops.size(), 2u);

    active = 9;  // beyond the end: the last stop
    // The index 9 is read as 1, the last of two stops. The new stop is a copy of that red, goes in
    // at 2 and becomes the picked one.
    GradientStops::addAfterPicked(f, active);
    EXPECT_EQ(f.stops, (std::vector<RGB>{green, red, red}));
    EXPECT_EQ(active, 2);
    // Six stops fill the gradient. Adding to a full one changes nothing, so the limit holds even
    // when canAdd was not asked.
    f = stops({red, green, blue, red, green, blue});
    EXPECT_FALSE(GradientStops::canAdd(f));
    GradientStops::addAfterPicked(f, active);
    EXPECT_EQ(f.stops.size(), 6u);
    // Taking away the last of six leaves indexes 0 to 4, so the pick has to step back from 5.
    active = 5;
    GradientStops::removePicked(f, active);
    EXPECT_EQ(active, 4);

    // A lone marker sits in the middle of the width. The last of three stands 7 short of the right
    // edge, at 214 - 7 = 207.
    EXPECT_EQ(GradientStops::markerX(0, 1, 200), 100);
    EXPECT_EQ(GradientStops::markerX(2, 3, 214), 207);
    f = stops({red, blue});
    // Bands give these two stops half the width each, and the repeated position 0.5 makes the hard
    // edge between them. A blend needs one position for each stop.
    f.style = ColorGradient::Style::bands;
    EXPECT_EQ(GradientStops::swatch(f),
              (std::vector<std::pair<double, RGB>>{{0, red}, {0.5, red}, {0.5, blue}, {1, blue}}));
    f.style = ColorGradient::Style::blend;
    EXPECT_EQ(GradientStops::swatch(f), (std::vector<std::pair<double, RGB>>{{0, red}, {1, blue}}));
}

TEST(FlowLayout, WrapsWhenTheRowRunsOut) {
    // The row is 100 wide with gaps of 4. Two items end at 40 + 4 + 40 = 84 and a third would run
    // to 128, so it starts a new row at y 20 + 4 = 24. The height is that 24 plus the last row's
    // own 24.
    const auto placed = FlowLayout::place({{40, 20}, {40, 20}, {40, 24}}, 100, 4);
    EXPECT_EQ(placed.origins, (std::vector<QPoint>{{0, 0}, {44, 0}, {0, 24}}));
    EXPECT_EQ(placed.size, QSize(100, 48));
    EXPECT_EQ(FlowLayout::place({}, 100, 4).size, QSize(100, 0));
    // A width of 0 is replaced by 300, so the result still has a usable size.
    EXPECT_EQ(FlowLayout::place({{10, 10}}, 0, 4).size.width(), 300);
    // An item wider than the whole row is still placed, at the left of the next row, here at y 10
    // + 4 = 14.
    const auto wide = FlowLayout::place({{30, 10}, {150, 10}}, 100, 4);
    EXPECT_EQ(wide.origins[1], QPoint(0, 14));
}

TEST(RgbComponents, SrgbOrWhite) {
    EXPECT_EQ(rgbComponents(QColor(255, 0, 0)), (RGB{1, 0, 0}));
    // A default QColor is invalid and its components read as black, so validity has to be checked
    // before they are used.
    EXPECT_EQ(rgbComponents(QColor()), (RGB{1, 1, 1}));
    // QColor keeps components outside 0 to 1 in its extended format, so rgbComponents has to clamp
    // them: 1.5 comes out as 1 and -0.2 as 0.
    const RGB extended = rgbComponents(QColor::fromRgbF(1.5f, -0.2f, 0.f));
    EXPECT_EQ(extended, (RGB{1, 0, 0}));
}

// --- which cards ---

FixtureProfile profileWith(const QString& id, FixtureKind kind, std::vector<ChannelFunction> functions,
                           double panRange = 0) {
    FixtureProfile p;
    p.id = id;
    p.kind = kind;
    p.physical.panRange = panRange;
    // The mode is called m because fixtureOf patches its fixtures in a mode of that name.
    FixtureProfile::ModeDef mode{QStringLiteral("m"), {}};
    int n = 0;
    for (ChannelFunction f : functions) {
        ChannelDef c;
        // Names run c1, c2 and so on, because the channels map is keyed by name and a repeated one
        // would overwrite the earlier channel.
        c.name = QStringLiteral("c%1").arg(++n);
        c.function = f;
        p.channels[c.name] = c;
        mode.channels.push_back(c.name);
    }
    p.modes = {mode};
    return p;
}

PatchedFixture fixtureOf(int number, const QString& profile) {
    PatchedFixture f;
    // A fresh id keeps fixtures of the same profile distinct; the tests recognise them by number.
    // The profile id is not checked here, which lets a test patch a fixture whose profile does not
    // exist.
    f.id = QUuid::createUuid();
    f.number = number;
    f.profileID = profile;
    f.mode = QStringLiteral("m");
    return f;
}

TEST(CardPlan, CardsFollowWhatTheSelectionCanDo) {
    using F = ChannelFunction;
    std::map<QString, FixtureProfile> profiles{
        {"hazer", profileWith("hazer", FixtureKind::haze, {F::haze, F::fan, F::intensity})},
        {"rgbhazer", profileWith("rgbhazer", FixtureKind::haze, {F::haze, F::red, F::green, F::blue})},
        {"par", profileWith("par", FixtureKind::par, {F::intensity, F::red, F::shutter})},
        {"mover", profileWith("mover", FixtureKind::spot, {F::pan, F::tilt, F::zoom}, 540)},
    };
    const PatchedFixture hazer = fixtureOf(1, "hazer"), rgbHazer = fixtureOf(2, "rgbhazer"),
                         par = fixtureOf(3, "par"), mover = fixtureOf(4, "mover"), unknown = fixtureOf(5, "gone");

    // With nothing selected both the header and the hint show. The third argument, when set, takes
    // the header away, and the fourth takes the hint.
    const CardPlan none = CardPlan::of({}, profiles, false, false);
    EXPECT_TRUE(none.header && none.hint);
    EXPECT_FALSE(CardPlan::of({}, profiles, true, false).header);
    EXPECT_FALSE(CardPlan::of({}, profiles, false, true).hint);

    // An intensity channel does not make this hazer a light, so it gets no light cards. The
    // selection passed here is a temporary, so the plan's counts and flags may be read afterwards
    // but its pointers must not be followed.
    const CardPlan onlyHazer = CardPlan::of({hazer}, profiles, false, false);
    EXPECT_EQ(onlyHazer.hazers.size(), 1u);
    EXPECT_FALSE(onlyHazer.lightCards);

    // Colour channels do make a hazer a light as well, so it is listed as a hazer and still gets
    // the light cards.
    const CardPlan colouredHazer = CardPlan::of({rgbHazer}, profiles, false, false);
    EXPECT_EQ(colouredHazer.hazers.size(), 1u);
    EXPECT_TRUE(colouredHazer.lightCards);
    // A fan channel makes a hazer of any kind, as the store counts hazers.
    profiles["fanpar"] = profileWith("fanpar", FixtureKind::par, {F::fan, F::red});
    // The plan points into the selection, so the selection outlives it.
    const std::vector<PatchedFixture> fanSelection{par, fixtureOf(6, "fanpar")};
    const CardPlan fanPar = CardPlan::of(fanSelection, profiles, false, false);
    ASSERT_EQ(fanPar.hazers.size(), 1u);
    EXPECT_EQ(fanPar.hazers.front()->number, 6);
    // The fixture with the fan counts twice: as a hazer and, having a red channel, as a light
    // beside the par.
    EXPECT_EQ(fanPar.lights.size(), 2u);

    // Mixed kinds: channel cards offer what any light has; a lost profile is a plain light.
    const CardPlan mixed = CardPlan::of({par, mover, unknown}, profiles, false, false);
    EXPECT_EQ(mixed.lights.size(), 3u);
    // The par's shutter brings the strobe, and the mover brings pan, tilt and zoom, so one able
    // light is enough to offer a control to the whole selection.
    EXPECT_TRUE(mixed.canStrobe);
    EXPECT_TRUE(mixed.position);
    EXPECT_TRUE(mixed.beam);
    EXPECT_EQ(mixed.positionProfiles.size(), 1u);
    // Without the mover neither card appears and firstMover is null, so code that uses it has to
    // test it first.
    const CardPlan plain = CardPlan::of({par, unknown}, profiles, false, false);
    EXPECT_FALSE(plain.position || plain.beam);
    EXPECT_TRUE(plain.lightCards);
    EXPECT_FALSE(plain.firstMover);
    // The Position card reads the first light that can move, whatever comes before it.
    const std::vector<PatchedFixture> parsThenHeads{par, unknown, mover, fixtureOf(7, "mover")};
    const CardPlan heads = CardPlan::of(parsThenHeads, profiles, false, false);
    ASSERT_TRUE(heads.firstMover);
    EXPECT_EQ(heads.firstMover->number, 4);

    // A disabled fixture keeps its cards: its changes wait in the look.
    PatchedFixture held = par;
    held.held = FixtureState{};
    EXPECT_TRUE(CardPlan::of({held}, profiles, false, false).lightCards);

    // The select-all shortcut is optional: without one the hint ends at dragging, with one its
    // text is worked into a further clause.
    EXPECT_TRUE(nothingSelectedHint(std::nullopt).endsWith("drag across empty stage to select several."));
    EXPECT_TRUE(nothingSelectedHint(QStringLiteral("Ctrl+A")).endsWith("select several; Ctrl+A selects all."));
}

// --- the position graph ---

TEST(PositionGraph, FrameFitsTheBoxesAndTheEmptyChart) {
    // The box is 60 degrees wide and the frame shows 78 across 260 points, which leaves a margin
    // at the sides. At that scale the 20 degrees of tilt take about 67 of the 130 points, so pan
    // is the tighter axis and sets the scale for both.
    const GraphFrame f = GraphFrame::fit({PanTiltBox{-30, 30, -10, 10}}, {}, QSizeF(260, 130));
    EXPECT_EQ(f.centerPan, 0);
    EXPECT_EQ(f.centerTilt, 0);
    EXPECT_NEAR(f.scale, 260.0 / 78, 1e-9);
    const GraphFrame empty = GraphFrame::fit({}, {}, QSizeF(200, 150));
    EXPECT_EQ(empty.point(0, 0), QPointF(100, 75));
    EXPECT_EQ(PositionGraph::rangeText({}), "—");
    // The text gives the lowest and highest value in whole degrees, so the 12 between them does
    // not appear.
    EXPECT_EQ(PositionGraph::rangeText({-45.2, 30.4, 12}), "-45…30°");
}

TEST(PositionGraph, PressesTakeCornersOverEdgesAndInsideMovesAll) {
    // The centre stays at 0, 0, so at scale 1 a point is x = 100 + pan and y = 100 - tilt: higher
    // tilt lies further up.
    GraphFrame f;
    f.size = QSizeF(200, 200);
    f.scale = 1;
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid();
    // Box a spans x 80…120, y 80…120; box b x 125…165, y 100…140: its top-left corner is 5 points
    // right of the middle of a's right edge.
    const PositionGraph::Boxed boxes{{a, {-20, 20, -20, 20}}, {b, {25, 65, -40, 0}}};
    using K = PositionGraph::Grab::Kind;
    using E = PanTiltBox::Edge;
    EXPECT_EQ(PositionGraph::grab({100, 100}, boxes, f).kind, K::whole);
    EXPECT_EQ(PositionGraph::grab({5, 5}, boxes, f).kind, K::nothing);
    // The press is one point outside the box, so edges can be caught from either side. The corner
    // of b at 125, 100 is more than 10 points away and does not compete.
    EXPECT_EQ(PositionGraph::grab({121, 90}, boxes, f).edges, (std::vector<E>{E::panMax}));
    // Nearer a's right edge than b's top-left corner, yet the corner wins.
    EXPECT_EQ(PositionGraph::grab({122, 100}, boxes, f).edges, (std::vector<E>{E::panMin, E::tiltMax}));
    EXPECT_EQ(PositionGraph::grab({100, 100}, {}, f).kind, K::nothing);
}

TEST(PositionGraph, DragsKeepEveryBoxInsideItsFixturesTravel) {
    const QUuid wide = QUuid::createUuid(), narrow = QUuid::createUuid(), stray = QUuid::createUuid();
    // The stray box has no entry in the reach below, so nothing limits its travel.
    const std::map<QUuid, PanTiltBox> start{{wide, {-20, 20, -10, 10}}, {narrow, {50, 80, 0, 10}}, {stray, {0, 0, 0, 0}}};
    const PositionGraph::Reach reach{{wide, {270, 135}}, {narrow, {90, 45}}};
    using K = PositionGraph::Grab::Kind;
    using E = PanTiltBox::Edge;

    // The whole set stops when the box with least room reaches its limit.
    const auto whole = *PositionGraph::moved({K::whole, {}}, start, 30, -100, reach);
    // The narrow box has pan room of 90 - 80 = 10 and tilt room down to -45, so the asked 30 and
    // -100 shrink to 10 and -45. That one shift then goes to all three boxes, which keeps their
    // spacing.
    EXPECT_EQ(whole.at(narrow), (PanTiltBox{60, 90, -45, -35}));
    EXPECT_EQ(whole.at(wide), (PanTiltBox{-10, 30, -55, -35}));
    EXPECT_EQ(whole.at(stray), (PanTiltBox{10, 10, -45, -45}));

    // An edge drag moves that edge of every box, each clamped to its own travel.
    const auto edge = *PositionGraph::moved({K::edges, {E::panMax, E::tiltMin}}, start, 300, 20, reach);
    // The right edge would land at 20 + 300 = 320 and is held at 270, while the lower tilt edge
    // moves from -10 to 10 and meets the upper one.
    EXPECT_EQ(edge.at(wide), (PanTiltBox{-20, 270, 10, 10}));
    EXPECT_EQ(edge.at(narrow), (PanTiltBox{50, 90, 20, 10}));  // dragged past its opposite: inverted
    EXPECT_EQ(edge.at(stray), (PanTiltBox{0, 300, 20, 0}));

    EXPECT_FALSE(PositionGraph::moved({K::nothing, {}}, start, 5, 5, reach));
    // A fixture with no pan travel cannot be shifted in pan at all.
    const auto still = *PositionGraph::moved({K::whole, {}}, {{wide, {0, 0, 0, 0}}}, 40, 0, {{wide, {0, 45}}});
    // A reach of 0 leaves no room, so the asked 40 shrinks to 0.
    EXPECT_EQ(still.at(wide).panMin, 0);
    EXPECT_EQ(PositionGraph::path(PositionPattern::circle, {-10, 10, -10, 10}).size(), 241u);
}

TEST(PixelGrid, GridCellsRunsAndPicks) {
    // With no row length given, the pixels lie in one row.
    const PixelGrid bar = PixelGrid::of(12, std::nullopt);
    EXPECT_EQ(bar.rows, 1);
    const PixelGrid matrix = PixelGrid::of(25, 5);
    EXPECT_EQ(matrix.rows, 5);
    EXPECT_EQ(matrix.height(), 98);
    // Cells count from 1, left to right and then down, so the bottom right corner is 25. A point
    // beyond the right edge is held to the last column, which makes 500, 1 the fifth cell.
    EXPECT_EQ(matrix.cellAt({99, 97}, {100, 98}), 25);
    EXPECT_EQ(matrix.cellAt({500, 1}, {100, 98}), 5);
    // A row is not made longer than the pixels there are.
    EXPECT_EQ(PixelGrid::of(4, 10).perRow, 4);

    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid();
    const std::vector<std::pair<QUuid, int>> counts{{a, 12}, {b, 5}};
    // The ends may come in either order: 7 to 3 is five cells. The flag repeats the run on the
    // other fixtures, cut to what they have, so b with 5 pixels adds 3, 4 and 5.
    const std::set<CellRef> run = PixelGrid::run(7, 3, a, true, counts);
    EXPECT_EQ(run.size(), 5u + 3u);
    EXPECT_TRUE(run.contains(CellRef{b, 5}));
    EXPECT_FALSE(run.contains(CellRef{b, 6}));
    EXPECT_EQ(PixelGrid::run(7, 3, a, false, counts).size(), 5u);
    // Even cells are 2 to 12 on a, six of them, and 2 and 4 on b.
    EXPECT_EQ(PixelGrid::pick(PixelGrid::Pick::even, counts).size(), 6u + 2u);
    // A fixture that reports no pixels still counts as one cell.
    EXPECT_EQ(PixelGrid::pick(PixelGrid::Pick::all, {{a, 0}}), (std::set<CellRef>{CellRef{a, 1}}));
}

TEST(EffectTexts, BeatChoicesAndAimHelp) {
    std::vector<QString> labels;
    // A count that is not a step is slotted in by size, so 3 lands between 2 and 4. One that is
    // already a step, like the 4 below, adds nothing and leaves seven choices.
    for (const BeatChoice& c : editorBeatChoices(3)) labels.push_back(c.label);
    EXPECT_EQ(labels, (std::vector<QString>{"1", "2", "3", "4", "8", "16", "32", "64"}));
    EXPECT_EQ(editorBeatChoices(0.5).front().label, "0.5");
    EXPECT_EQ(editorBeatChoices(2.75)[2].label, "2.8");
    EXPECT_EQ(editorBeatChoices(4).size(), 7u);
    // The singular is for exactly 1; a fraction of a beat takes the plural.
    EXPECT_EQ(beatWord(1), "beat");
    EXPECT_EQ(beatWord(0.5), "beats");
    EXPECT_TRUE(edgeHelp(PanTiltBox::Edge::tiltMax, 1).startsWith("Point the selected fixture where"));
    EXPECT_TRUE(edgeHelp(PanTiltBox::Edge::panMin, 3).contains("the 3 selected fixtures"));
    EXPECT_TRUE(edgeHelp(PanTiltBox::Edge::panMin, 3).contains("box's pan minimum (one side)."));
    EXPECT_EQ(kindTitle(LightEffect::Kind::strobeHit).title, "Flash on beat");
    EXPECT_EQ(waveformTitle(LightEffect::Waveform::ramp), "Hit & decay");
}

}  // namespace
