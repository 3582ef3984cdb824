/*
 * Checks that the numbers, names and pills drawn over the stage keep clear of fixtures, of each
 * other and of the walker. A LabelLayout is the shared state: bodies are blocked first, then each
 * builder places its labels in it, and every box it takes is closed to the builders that follow.
 * The order of those calls therefore decides who gets the better place. The last test goes through
 * StageRenderer, which does all of this itself.
 */
#include <gtest/gtest.h>

#include "fixtures/BuiltInProfiles.h"
#include "ui/stage/view/FixturePass.h"
#include "ui/stage/view/LabelLayout.h"
#include "ui/stage/view/MarkPass.h"
#include "ui/stage/view/StageRenderer.h"

using namespace lumora;

namespace {

StageCamera labelCamera(StageCamera::Mode mode) {
    return StageCamera(mode, Stage{}, {1100, 650}, std::nullopt, std::nullopt, std::nullopt);
}

PatchedFixture parAt(int number, Vec3 at) {
    PatchedFixture f;
    // Groups and the selection refer to fixtures by id, so each par needs one of its own.
    f.id = QUuid::createUuid();
    f.number = number;
    f.profileID = builtInRGBPar().id;
    f.mode = "3ch RGB";
    f.position = at;
    return f;
}

std::vector<QString> textsOf(const StageScene& scene) {
    std::vector<QString> out;
    for (const StagePrimitive& p : scene.items())
        if (p.kind == StagePrimitive::Kind::text) out.push_back(p.text);
    return out;
}

}  // namespace

TEST(StageLabels, LayoutTakesTheFirstFreePlaceOrLeavesTheLabelOut) {
    LabelLayout layout;
    layout.block({0, 0, 10, 10});
    const QRectF onBody(5, 5, 10, 10), beside(20, 0, 10, 10), further(40, 0, 10, 10);
    // The order of these calls matters, since each place found stays taken. The first candidate
    // overlaps the blocked body from 5 to 10 both ways, so the second is used.
    EXPECT_EQ(layout.place({onBody, beside}), beside);
    EXPECT_EQ(layout.place({beside, further}), further);  // the first is taken now
    // All three candidates are covered by now, and the label is left out.
    EXPECT_EQ(layout.place({onBody, beside, further}), std::nullopt);
    // A mark that must show goes where it covers least.
    const QRectF half(35, 0, 10, 10), most(21, 0, 10, 10);
    // The place called half covers a strip 5 by 10 of the one at 40, and most covers 9 by 10 of
    // the one at 20. The smaller loss wins, although it comes second in the list.
    EXPECT_EQ(layout.placeAnyway({most, half}), half);
    // Touching edges do not count as covering.
    EXPECT_TRUE(layout.isFree({10, 10, 5, 5}));
}

TEST(StageLabels, CloseFixturesKeepBothNumbersApartAndPillsStayOffThem) {
    // Two pars a hand's width apart, as the deck pars of the demo rig stand, and a group whose
    // pill would sit right on them.
    ShowFile show;
    show.profiles.emplace(builtInRGBPar().id, builtInRGBPar());
    // Pars 20 and 23 differ only in height, by 0.3, so they fall on the same spot in the top view,
    // which ignores height.
    show.fixtures = {parAt(14, {0, 0.5, 1}), parAt(17, {0.15, 0.5, 1}), parAt(20, {3, 6, 1}), parAt(23, {3, 6.3, 1})};
    StagePassOptions options;
    options.groups.push_back({QUuid::createUuid(), "Deck", {0.07, 0.5, 1}, {show.fixtures[0].id, show.fixtures[1].id}});
    options.selection = {show.fixtures[0].id, show.fixtures[1].id};
    for (StageCamera::Mode mode : {StageCamera::Mode::front, StageCamera::Mode::top, StageCamera::Mode::perspective}) {
        SCOPED_TRACE(int(mode));
        const StageCamera camera = labelCamera(mode);
        const std::vector<FixtureMark> marks = fixtureMarks(show, camera, {}, options);
        LabelLayout layout;
        // The bodies go in before any label is placed, and the fixture numbers before the group
        // pill, which has to find room round both.
        for (const FixtureMark& m : marks) layout.block(m.body);
        const StageScene labels = buildFixtureLabels(marks, layout);
        std::vector<QRectF> pills;
        buildGroupMarkers(show.fixtures, camera, options, &layout, &pills);
        ASSERT_EQ(pills.size(), 1u);
        const auto& boxes = layout.taken();
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j) EXPECT_FALSE(boxes[i].intersects(boxes[j])) << i << " " << j;
        for (const FixtureMark& m : marks) EXPECT_FALSE(pills.front().intersects(m.body)) << m.label.toStdString();
        // Only the front view promises every number; elsewhere a label without a free place may be
        // dropped.
        if (mode == StageCamera::Mode::front) {
            // Nudged, not dropped: every number is still there.
            const auto texts = textsOf(labels);
            for (const char* n : {"14", "17", "20", "23"}) EXPECT_NE(std::find(texts.begin(), texts.end(), n), texts.end()) << n;
        }
    }
}

TEST(StageLabels, PlanNamesOfMembersMakeWayOrAreLeftOut) {
    Truss a;
    a.id = QUuid::createUuid();
    a.name = "Upstage truss";
    a.start = {-4, 6, -2};
    a.end = {4, 6, -2};
    // The copy keeps the start and end of the first truss, so both names want the same place in
    // the plan.
    Truss b = a;
    b.id = QUuid::createUuid();
    b.name = "Overhead truss";
    const StageCamera top = labelCamera(StageCamera::Mode::top);
    StagePassOptions options;
    LabelLayout layout;
    const StageScene names = buildMemberNames({a, b}, top, options, layout);
    EXPECT_EQ(textsOf(names), (std::vector<QString>{"Upstage truss", "Overhead truss"}));
    ASSERT_EQ(layout.taken().size(), 2u);
    EXPECT_FALSE(layout.taken()[0].intersects(layout.taken()[1]));
    // A member crowded along its length and with a fixture hanging at each end still shows its
    // name, further out past an end.
    LabelLayout crowded;
    const QPointF ea = *top.project(a.start), eb = *top.project(a.end);
    // Blocks the truss along its whole length, 12 pixels past each end and 30 to either side,
    // which leaves only places further out.
    crowded.block(QRectF(QPointF(std::min(ea.x(), eb.x()) - 12, ea.y() - 30), QPointF(std::max(ea.x(), eb.x()) + 12, ea.y() + 30)));
    EXPECT_EQ(textsOf(buildMemberNames({a}, top, options, crowded)), std::vector<QString>{"Upstage truss"});
    options.tool = StageDrawTool::move;  // the tags take over
    EXPECT_TRUE(buildMemberNames({a, b}, top, options, layout).empty());
    EXPECT_TRUE(buildMemberNames({a}, labelCamera(StageCamera::Mode::front), {}, layout).empty());
}

TEST(StageLabels, NoLabelHidesBehindTheWalker) {
    // Pars standing round the walker's body, as the deck pars of the demo rig stand behind it.
    const StageCamera camera = labelCamera(StageCamera::Mode::perspective);
    const Vec3 t = camera.walker().target;
    ShowFile show;
    show.profiles.emplace(builtInRGBPar().id, builtInRGBPar());
    int number = 1;
    for (double dx : {-0.3, 0.0, 0.3})
        for (double dy : {-1.2, -0.8, -0.4}) show.fixtures.push_back(parAt(number++, {t.x + dx, t.y + dy, t.z - 0.5}));
    StageRenderer renderer;
    renderer.setShow(show);
    renderer.setCamera(camera);
    const StageMarks& marks = renderer.marks({});
    const auto figure = walkerFigure(marks.walker);
    ASSERT_TRUE(figure.has_value());
    // An empty figure would intersect nothing and let the next check pass for no reason.
    EXPECT_GT(figure->width(), 10);
    for (const QRectF& box : marks.labelBoxes) EXPECT_FALSE(box.intersects(*figure)) << box.x() << "," << box.y();
    // The top view has no standing figure to keep clear of.
    EXPECT_FALSE(walkerFigure(buildWalker(labelCamera(StageCamera::Mode::top))).has_value());
}
